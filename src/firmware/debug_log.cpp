/*
 * Sends each firmware debug line to a single process-wide sink when one is set, otherwise to the
 * Qt logging category.
 */
#include "firmware/debug_log.h"

#include <QLoggingCategory>
#include <QString>

namespace korvex::firmware {

Q_LOGGING_CATEGORY(lcFirmware, "korvex.firmware")

namespace {
// Being local to the function, the sink is built on first use, even by a call during static
// initialisation.
DebugSink& sink() {
    static DebugSink current;
    return current;
}
}  // namespace

void debugLog(std::string_view line) {
    if (sink()) {
        sink()(std::string(line));
        return;
    }
    if (!lcFirmware().isDebugEnabled())
        return;
    qCDebug(lcFirmware).noquote() << QString::fromUtf8(line.data(),
                                                       static_cast<qsizetype>(line.size()));
}

DebugSink setDebugSink(DebugSink next) {
    DebugSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

}  // namespace korvex::firmware
