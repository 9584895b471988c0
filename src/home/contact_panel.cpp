/*
 * Turns the configured support contacts into panel entries, each pairing the shown text with the
 * action and target of a tap, and forms telephone links.
 */
#include "home/contact_panel.h"

#include "core/settings/support_contacts.h"

namespace korvex {

std::vector<ContactEntry> contactEntries() {
    const SupportContacts contacts = readSupportContacts();
    std::vector<ContactEntry> out;
    for (const SupportPhone& phone : contacts.phones)
        out.push_back({ContactIcon::phone, phone.display, ContactEntry::Action::dial,
                       phone.dialling});
    // The target stays empty for mail, so a supportMail handler finds the address only in the
    // text.
    if (!contacts.email.isEmpty())
        out.push_back({ContactIcon::mail, contacts.email, ContactEntry::Action::supportMail, {}});
    if (contacts.web)
        out.push_back({ContactIcon::web, contacts.web->display, ContactEntry::Action::openWeb,
                       contacts.web->link});
    return out;
}

QString noContactText() {
    return QString::fromLatin1(kNoSupportContact);
}

QUrl telephoneUrl(const QString& dialling) {
    return QUrl(QStringLiteral("tel:") + dialling);
}

}  // namespace korvex
