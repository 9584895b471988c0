#pragma once

#include <vector>

#include <QString>
#include <QUrl>

namespace korvex {

enum class ContactIcon { phone, mail, web };

// One entry of the contact panel: what it shows and what a tap opens.
struct ContactEntry {
    ContactIcon icon;
    QString text;
    enum class Action { dial, supportMail, openWeb } action;
    QString target;  // the dialling form, or the full web address
};

// The support contacts this station's settings give (readSupportContacts), in the panel's
// order: the telephone numbers, the mail address, the web address. Only those set; none at all
// when nobody configured them, and the views then say so (noContactText) with no link.
std::vector<ContactEntry> contactEntries();
QString noContactText();
// "tel:" and the number in dialling form.
QUrl telephoneUrl(const QString& dialling);
// Compact sizes below this window width.
inline constexpr double kContactCompactWidth = 400;
inline bool isCompactContactPanel(double windowWidth) {
    return windowWidth < kContactCompactWidth;
}

}  // namespace korvex
