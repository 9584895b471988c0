/*
 * Writes debug lines to one Qt logging category, with Wi-Fi password values masked first; a
 * disabled category returns before the masking, so silenced lines cost no text scan.
 */
#include "device/debug_log.h"

#include <QLoggingCategory>
#include <QString>

#include "device/console_text.h"

namespace korvex::device {

Q_LOGGING_CATEGORY(lcDevice, "korvex.device")

bool debugEnabled() {
    return lcDevice().isDebugEnabled();
}

void debugLog(std::string_view line) {
    if (!lcDevice().isDebugEnabled()) return;
    const std::string masked = console::maskSecrets(line);
    qCDebug(lcDevice).noquote() << QString::fromUtf8(masked.data(),
                                                     static_cast<qsizetype>(masked.size()));
}

}  // namespace korvex::device
