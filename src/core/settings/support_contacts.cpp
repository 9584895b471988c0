/*
 * Turns the support entries of the settings store into contacts ready to show. readSupportContacts
 * fetches each key's text through setValue, passes it to the parser for its kind and keeps only
 * what the parser accepts. The parsers share no state and answer a refusal with nullopt, so each
 * can also check a single value by itself.
 */
#include "core/settings/support_contacts.h"

#include <QStringList>
#include <QUrl>

#include "core/logging/app_logger.h"
#include "core/settings/preferences.h"

namespace korvex {

namespace {

// Compares code points because QChar's own letter and digit tests also accept accented letters and
// other scripts' digits. An internationalised domain therefore passes only in its "xn--" form.
bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// Labels of letters, digits and inner "-", joined by dots; two labels at least.
bool isDomain(const QString& text) {
    const QStringList labels = text.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        // split() keeps empty parts, so "club..org", ".org" and "club.org." each yield an empty
        // label and fail here. 63 is the longest label DNS allows.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label)
            if (!isAsciiLetterOrDigit(c) && c != QLatin1Char('-'))
                return false;
    }
    return true;
}

bool isMailLocalPart(const QString& text) {
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')) ||
        text.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : text)
        if (!isAsciiLetterOrDigit(c) && !QStringLiteral("._%+-").contains(c))
            return false;
    return true;
}

// What the settings hold under `key` as text; nothing when the key is unset or empty.
std::optional<QString> setValue(const Preferences& store, const char* key) {
    const std::optional<std::string> value = store.readString(QString::fromLatin1(key));
    if (!value)
        return std::nullopt;
    // A value of blanks alone counts as unset, so it is skipped without a warning.
    const QString text = QString::fromStdString(*value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// `what` completes the sentence: "Support contact support/email left out: not a mail address".
void logLeftOut(const char* key, const char* what) {
    AppLogger::log(std::string("Support contact ") + key + " left out: not " + what,
                   "SupportContacts", LogLevel::warning);
}

}  // namespace

// Builds the dialled form while counting digits: " 0800  12 34 " has 8 of them and gives "0800 12
// 34" to show and "08001234" to dial.
std::optional<SupportPhone> parseSupportPhone(const QString& text) {
    const QString trimmed = text.trimmed();
    QString dialling;
    int digits = 0;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            ++digits;
            dialling += c;
        } else if (c == QLatin1Char('+') && i == 0) {
            // The index runs over the trimmed text, so blanks before the "+" do no harm; a "+"
            // further in falls through to the refusal.
            dialling += c;
        } else if (c != QLatin1Char(' ')) {
            // Only the plain space is skipped. A tab, hyphen or bracket refuses the whole number
            // rather than being dropped from it.
            return std::nullopt;
        }
    }
    if (digits < 3)
        return std::nullopt;
    return SupportPhone{trimmed.simplified(), dialling};
}

std::optional<QString> parseSupportEmail(const QString& text) {
    const QString trimmed = text.trimmed();
    const QStringList parts = trimmed.split(QLatin1Char('@'));
    // Exactly two parts means exactly one "@"; the size test must come first, as it guards
    // parts[1].
    if (parts.size() != 2 || !isMailLocalPart(parts[0]) || !isDomain(parts[1]))
        return std::nullopt;
    return trimmed;
}

std::optional<SupportWeb> parseSupportWeb(const QString& text) {
    const QString trimmed = text.trimmed();
    QString scheme = QStringLiteral("https");
    QString rest = trimmed;
    for (const QString& given : {QStringLiteral("https"), QStringLiteral("http")}) {
        const QString prefix = given + QStringLiteral("://");
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive)) {
            scheme = given;
            rest = trimmed.mid(prefix.size());
            break;
        }
    }
    qsizetype hostEnd = rest.size();
    // The host ends at whichever mark comes first: in "club.example.org?x=/a" the "?" at 16 wins
    // over the "/" at 19.
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = rest.indexOf(end);
        if (at >= 0 && at < hostEnd)
            hostEnd = at;
    }
    const QString host = rest.left(hostEnd);
    const QString path = rest.mid(hostEnd);
    // A user name or a port would leave "@" or ":" in the host, which no label may contain.
    if (!isDomain(host))
        return std::nullopt;
    for (const QChar c : path)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return std::nullopt;
    const QString link = scheme + QStringLiteral("://") + host + path;
    const QUrl url(link, QUrl::StrictMode);
    // The comparison confirms that QUrl sees the same host as the split above; it ignores case
    // because QUrl lower-cases hosts.
    if (!url.isValid() || url.host().compare(host, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QString display = host + path;
    // Only the shown text loses its closing slash; `link` keeps the path as entered.
    if (display.endsWith(QLatin1Char('/')))
        display.chop(1);
    return SupportWeb{display, link};
}

SupportContacts readSupportContacts(const Preferences& store) {
    SupportContacts contacts;
    // A skipped key leaves no gap: with phone1 malformed, phone2 becomes phones[0], so an index
    // does not tell the key.
    for (const char* key : {settings_keys::kSupportPhone1, settings_keys::kSupportPhone2,
                            settings_keys::kSupportPhone3}) {
        if (const std::optional<QString> text = setValue(store, key)) {
            if (std::optional<SupportPhone> phone = parseSupportPhone(*text))
                contacts.phones.push_back(std::move(*phone));
            else
                logLeftOut(key, "a telephone number");
        }
    }
    if (const std::optional<QString> text = setValue(store, settings_keys::kSupportEmail)) {
        if (std::optional<QString> email = parseSupportEmail(*text))
            contacts.email = *email;
        else
            logLeftOut(settings_keys::kSupportEmail, "a mail address");
    }
    if (const std::optional<QString> text = setValue(store, settings_keys::kSupportWeb)) {
        contacts.web = parseSupportWeb(*text);
        if (!contacts.web)
            logLeftOut(settings_keys::kSupportWeb, "a web address");
    }
    return contacts;
}

SupportContacts readSupportContacts() {
    const Preferences store;
    return readSupportContacts(store);
}

}  // namespace korvex
