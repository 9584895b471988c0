/*
 * Checks the support contacts that an installer can set: telephone numbers, a mail address and a
 * web address. One parser for each kind returns either a cleaned value or nullopt, and
 * readSupportContacts applies them to the settings file, leaves out what they refuse and logs the
 * key. The first three tests call the parsers directly with text; the last one writes a settings
 * file for each case and reads it back through Preferences.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <string>

#include "core/settings/preferences.h"
#include "core/settings/support_contacts.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace korvex {
namespace {

TEST(SupportContactsTest, TelephoneNumbersAreDigitsBlanksAndALeadingPlus) {
    // An accepted number has two forms: the text to show, trimmed and with runs of blanks reduced
    // to one, and the same number without blanks for dialling. "  0049   30  1234567 " becomes
    // "0049 30 1234567" and "0049301234567". Three digits are enough, as 112 shows. A tab inside
    // the number is refused, while a line break at the end is trimmed away.
    const struct {
        const char* text;
        std::optional<SupportPhone> expected;
    } cases[] = {
        {"+44 20 7946 0000", SupportPhone{"+44 20 7946 0000", "+442079460000"}},
        {"  0049   30  1234567 ", SupportPhone{"0049 30 1234567", "0049301234567"}},
        {"112", SupportPhone{"112", "112"}},
        {"+1 555", SupportPhone{"+1 555", "+1555"}},
        {"12", std::nullopt},                // too few digits to dial
        {"+", std::nullopt},
        {"", std::nullopt},
        {"44 +20 7946", std::nullopt},       // a plus inside
        {"++44 20", std::nullopt},
        {"(020) 7946-0000", std::nullopt},   // only digits, blanks and the leading plus
        {"call 0800 123", std::nullopt},
        {"+44\t20 7946", std::nullopt},
        {"+000000000001\n", SupportPhone{"+000000000001", "+000000000001"}},  // trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSupportPhone(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(SupportContactsTest, MailAddressesHaveOneAtBetweenALocalPartAndADomain) {
    // Blanks around the address are trimmed, but a blank inside refuses it. The local part may
    // hold dots, plus, underscore and percent signs, though no dot at its start and no two in a
    // row. The domain needs at least two labels, none of them empty or starting with a hyphen.
    const struct {
        const char* text;
        const char* expected;  // nullptr: left out
    } cases[] = {
        {"help@club.example.org", "help@club.example.org"},
        {" first.last+range@shooting-club.example ", "first.last+range@shooting-club.example"},
        {"a_b%c@x.io", "a_b%c@x.io"},
        {"help@localhost", nullptr},          // a domain of one label
        {"help@@club.example.org", nullptr},
        {"help@club@example.org", nullptr},
        {"@club.example.org", nullptr},
        {"help@", nullptr},
        {"help club@example.org", nullptr},
        {".help@example.org", nullptr},
        {"he..lp@example.org", nullptr},
        {"help@-club.example.org", nullptr},
        {"help@club..example.org", nullptr},
        {"help?subject=x@example.org", nullptr},  // would break the mail link
        {"<help@example.org>", nullptr},
        {"support.example.org", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> parsed = parseSupportEmail(QString::fromUtf8(c.text));
        // The two branches keep a null expected pointer from reaching QString::fromUtf8, which
        // would turn it into an empty string and not into nullopt.
        if (c.expected)
            EXPECT_EQ(parsed, QString::fromUtf8(c.expected)) << c.text;
        else
            EXPECT_EQ(parsed, std::nullopt) << c.text;
    }
}

TEST(SupportContactsTest, WebAddressesAreHttpOrABareDomain) {
    // The first text is for showing and drops the scheme and a trailing slash; the second is the
    // link and keeps both. A bare domain gets https, while a given http stays http. The scheme is
    // matched in any letter case and written in lower case, but the host keeps its capitals. Other
    // schemes, a user name or a port refuse the whole address.
    const struct {
        const char* text;
        std::optional<SupportWeb> expected;
    } cases[] = {
        {"club.example.org", SupportWeb{"club.example.org", "https://club.example.org"}},
        {"www.example.org/help/", SupportWeb{"www.example.org/help", "https://www.example.org/help/"}},
        {"https://club.example.org/", SupportWeb{"club.example.org", "https://club.example.org/"}},
        {"http://club.example.org/range?lane=7",
         SupportWeb{"club.example.org/range?lane=7", "http://club.example.org/range?lane=7"}},
        {"HTTPS://Club.Example.org", SupportWeb{"Club.Example.org", "https://Club.Example.org"}},
        {"ftp://club.example.org", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"mailto:help@example.org", std::nullopt},
        {"https://user@club.example.org", std::nullopt},  // no user name in a help link
        {"club.example.org:8080", std::nullopt},
        {"https://", std::nullopt},
        {"localhost", std::nullopt},
        {"club example.org", std::nullopt},
        {"club.example.org/a b", std::nullopt},
        {"<b>club.example.org</b>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSupportWeb(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The settings an installer writes, read back as every view sees them: only the well-formed
// values, each malformed one named in the log (its key, never its value's place in a view).
TEST(SupportContactsTest, ReaderGivesOnlyTheWellFormedValuesSet) {
    test::TempFolder dir;
    const QString ini = QString::fromStdString(dir.path("prefs.ini"));
    // Accepted telephone numbers move up in key order, so with phone1 unset phone2 comes first in
    // the list. A blank value counts as unset and is not logged, unlike a malformed one. One
    // malformed value does not affect the others: phone2 is still read between a bad phone1 and a
    // bad email.
    const struct {
        const char* name;
        const char* file;
        SupportContacts expected;
        std::vector<std::string> logged;  // keys named as left out
    } cases[] = {
        {"none", "", {}, {}},
        {"only mail", "[support]\nemail=help@club.example.org\n",
         {.email = "help@club.example.org"}, {}},
        {"all five",
         "[support]\nphone1=+44 20 7946 0001\nphone2=+44 20 7946 0002\nphone3=0800 123 456\n"
         "email=help@club.example.org\nweb=https://club.example.org/help\n",
         {.phones = {{"+44 20 7946 0001", "+442079460001"},
                     {"+44 20 7946 0002", "+442079460002"},
                     {"0800 123 456", "0800123456"}},
          .email = "help@club.example.org",
          .web = SupportWeb{"club.example.org/help", "https://club.example.org/help"}},
         {}},
        {"gaps keep the order", "[support]\nphone2=112\nphone3=+1 555 0100\n",
         {.phones = {{"112", "112"}, {"+1 555 0100", "+15550100"}}}, {}},
        {"blank values are unset", "[support]\nphone1=\"  \"\nemail=\nweb=\" \"\n", {}, {}},
        {"malformed values",
         "[support]\nphone1=call us\nphone2=+44 20 7946 0002\nemail=help at club\n"
         "web=javascript:alert(1)\n",
         {.phones = {{"+44 20 7946 0002", "+442079460002"}}},
         {"support/phone1", "support/email", "support/web"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the file before Preferences opens it; without that, the text
            // could still sit in the write buffer. Truncate removes the previous case's settings,
            // since all cases share one path.
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.file);
        }
        // The capture has to start before the read that logs the refused keys.
        test::LogCapture logs;
        EXPECT_EQ(readSupportContacts(Preferences(ini)), c.expected);
        const std::string log = logs.read();
        for (const std::string& key : c.logged)
            EXPECT_NE(log.find("Support contact " + key + " left out"), std::string::npos)
                << log;
        // A case that expects no refused key must not log one at all, which also covers blank
        // values and the empty file.
        if (c.logged.empty()) {
            EXPECT_EQ(log.find("left out"), std::string::npos) << log;
        }
        // isEmpty must hold exactly when no telephone number, mail address or web address was
        // accepted. The malformed case is therefore not empty: it still has phone2.
        EXPECT_EQ(readSupportContacts(Preferences(ini)).isEmpty(),
                  c.expected.phones.empty() && c.expected.email.isEmpty() && !c.expected.web);
    }
}

}  // namespace
}  // namespace korvex
