#include "home/contact_panel.h"

#include "core/build_info.h"

namespace korvex {

std::vector<ContactEntry> contactEntries() {
    std::vector<ContactEntry> out;
    for (const auto& phone : build_info::kSupportPhones) {
        const QString code = QString::fromUtf8(phone.countryCode);
        const QString number = QString::fromUtf8(phone.nationalNumber);
        out.push_back({ContactIcon::phone, code + QLatin1Char(' ') + number,
                       ContactEntry::Action::dial, code + number});
    }
    out.push_back({ContactIcon::mail,
                   QString::fromUtf8(build_info::kSupportEmail),
                   ContactEntry::Action::supportMail,
                   {}});
    const QString domain = QString::fromUtf8(build_info::kSupportWebDomain);
    out.push_back({ContactIcon::web, domain, ContactEntry::Action::openWeb,
                   QStringLiteral("https://") + domain});
    return out;
}

QUrl telephoneUrl(const QString& dialling) {
    return QUrl(QStringLiteral("tel:") + dialling);
}

}  // namespace korvex
