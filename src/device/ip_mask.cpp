#include "device/ip_mask.h"

#include <QRegularExpression>
#include <QString>

namespace korvex {

std::string IpMask::mask(std::string_view text) {
    // A quick test first: most console lines hold no dotted number at all.
    bool maybe = false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '.' && i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') {
            maybe = true;
            break;
        }
    }
    if (!maybe) return std::string(text);
    static const QRegularExpression pattern(QStringLiteral(R"(\b(\d{1,3}\.){3}\d{1,3}\b)"));
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(pattern, QStringLiteral("*.*.*.*"));
    return s.toStdString();
}

}  // namespace korvex
