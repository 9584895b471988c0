#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace korvex {

class Preferences;

// Who a user of this station can turn to for help. The program ships no contact of its own: a
// club or a distributor that installs it writes theirs into the settings store, under these keys
// (the user's store, or the machine-wide one every user falls back to). A key left unset, or
// holding a value that is not a telephone number, a mail address or a web address, shows
// nothing.
namespace settings_keys {
inline constexpr const char* kSupportPhone1 = "support/phone1";
inline constexpr const char* kSupportPhone2 = "support/phone2";
inline constexpr const char* kSupportPhone3 = "support/phone3";
inline constexpr const char* kSupportEmail = "support/email";
inline constexpr const char* kSupportWeb = "support/web";
}  // namespace settings_keys

// A telephone number as shown ("+44 20 7946 0000": blanks kept, runs of them made one) and as
// dialled ("+442079460000").
struct SupportPhone {
    QString display;
    QString dialling;
    bool operator==(const SupportPhone&) const = default;
};

// A web address as shown (without "https://" and a closing "/": "club.example.org/help") and as
// opened (the full address; "https://" before a bare domain).
struct SupportWeb {
    QString display;
    QString link;
    bool operator==(const SupportWeb&) const = default;
};

// The support contacts set for this station: only the well-formed ones, in the keys' order.
struct SupportContacts {
    std::vector<SupportPhone> phones{};  // up to three
    QString email{};                     // empty when none is set
    std::optional<SupportWeb> web{};

    bool isEmpty() const { return phones.empty() && email.isEmpty() && !web; }
    bool operator==(const SupportContacts&) const = default;
};

// The one line every view shows in place of the contacts when none is set.
inline constexpr const char* kNoSupportContact = "No support contact is configured for this station.";

// The contacts of the program's settings store (Preferences()), or of `store`. Each value that
// is set but malformed is left out with a log line naming its key.
SupportContacts readSupportContacts();
SupportContacts readSupportContacts(const Preferences& store);

// The checks behind the reader, one value at a time (surrounding blanks are ignored):
// - a telephone number: digits and blanks, with one "+" at its start, and at least three digits;
// - a mail address: one "@" between a local part of letters, digits and "._%+-" (no dot at
//   either end, none doubled) and a domain: labels of letters, digits and "-" joined by dots,
//   at least two of them;
// - a web address: "http://" or "https://" with a domain as above (a path may follow, no user
//   name, no port), or such a domain alone, optionally followed by a path.
std::optional<SupportPhone> parseSupportPhone(const QString& text);
std::optional<QString> parseSupportEmail(const QString& text);
std::optional<SupportWeb> parseSupportWeb(const QString& text);

}  // namespace korvex
