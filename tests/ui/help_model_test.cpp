/*
 * Checks the help topics, their categories and colours, the contact texts and the topic search
 * against tables written out here. helpTopics builds the list from a version text, and HelpModel
 * narrows its topics by a selected category and a search text that must both match. Contact bodies
 * and rows also depend on the station's settings, so a test that reads them first creates a
 * SupportContactsSetting and keeps it alive while it reads. Adding, moving or renaming a topic
 * usually means changing several tables, because titles, order, counts and subtitles are each
 * pinned.
 */
#include "core/help/help_model.h"
#include "core/assets_dir.h"
#include "support/support_contacts_setting.h"
#include "ui/app_fonts.h"
#include "ui/screens/help_screen.h"
#include "support/visible_text.h"

#include <QRawFont>
#include <QStringList>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace korvex {
namespace {

TEST(HelpTopics, SixtySixTopicsInListOrderWithTheirCategories) {
    // The order is that of the list, not strictly grouped by category: "Lumivo Firmware Update" is
    // topic 49, after the Hardware pair, and "Mode Selection Popup" is topic 50, far from the
    // other Getting Started topics.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"Player Profiles", "Getting Started"},
        {"Starting a Match", "Getting Started"},
        {"Target Models", "Getting Started"},
        {"Player PIN", "Getting Started"},
        {"Screen Layout", "Shooting Screen"},
        {"Series Grid", "Shooting Screen"},
        {"Fullscreen Target", "Shooting Screen"},
        {"Auto-Zoom", "Shooting Screen"},
        {"Sighting Period", "Shooting Screen"},
        {"Match Timer", "Shooting Screen"},
        {"Scoring Toggles", "Shooting Screen"},
        {"Floating Shot Info", "Shooting Screen"},
        {"10m Events", "Events & Modes"},
        {"25m Events", "Events & Modes"},
        {"50m Events", "Events & Modes"},
        {"Practice Mode", "Events & Modes"},
        {"Finals Mode", "Events & Modes"},
        {"System Controls", "Toolbar"},
        {"LED Brightness", "Toolbar"},
        {"Paper Controls", "Toolbar"},
        {"Review", "Toolbar"},
        {"Announcements", "Toolbar"},
        {"Follow Through", "Training"},
        {"Rhythm Timing", "Training"},
        {"Stamina Training", "Training"},
        {"VA Dezuzir", "VA Dezuzir"},
        {"DU Ruzezuredo", "VA Dezuzir"},
        {"ZA Zevore", "VA Dezuzir"},
        {"Darir Ed", "VA Dezuzir"},
        {"Certificates", "VA Dezuzir"},
        {"Vovivi Rurad", "VA Dezuzir"},
        {"Shadow Finals", "VA Dezuzir"},
        {"Championship Sim", "VA Dezuzir"},
        {"Revi Va", "VA Dezuzir"},
        {"KX Finals", "VA Dezuzir"},
        {"Academy Tour", "VA Dezuzir"},
        {"Score Trends", "Analysis"},
        {"Timing Analysis", "Analysis"},
        {"Fatigue Analysis", "Analysis"},
        {"Session Comparison", "Analysis"},
        {"PDF Export", "Analysis"},
        {"Session History", "Analysis"},
        {"Lumivo Setup", "Lumivo"},
        {"Focus Tracking", "Lumivo"},
        {"Focus Analysis", "Lumivo"},
        {"Headband Specs", "Lumivo"},
        {"Calibration", "Hardware"},
        {"OTA Update", "Hardware"},
        {"Lumivo Firmware Update", "Lumivo"},
        {"Mode Selection Popup", "Getting Started"},
        {"Direct Mode", "Connection"},
        {"Range Mode", "Connection"},
        {"LAN Mode", "Connection"},
        {"Network Scan", "Connection"},
        {"Can't Find Target", "Troubleshooting"},
        {"Connection Drops", "Troubleshooting"},
        {"No Scores", "Troubleshooting"},
        {"Lumivo Issues", "Troubleshooting"},
        {"Training Hidden", "Troubleshooting"},
        {"Academy Locked", "Troubleshooting"},
        {"Contact Support", "Troubleshooting"},
        {"About Korvex", "About"},
        {"Version & Updates", "About"},
        {"Trademark Notice", "About"},
        {"Data & Privacy", "About"},
        {"Open-Source Licenses", "About"},
    };
    const auto topics = helpTopics("1.0.0+1");
    // The loop runs over the topics but also indexes `expected`, so a longer list must stop here
    // before it reads past the table. The table itself has to keep 66 rows for the same reason.
    ASSERT_EQ(topics.size(), 66u);
    for (std::size_t i = 0; i < topics.size(); ++i) {
        EXPECT_EQ(topics[i].title, expected[i].first) << "topic " << i + 1;
        EXPECT_EQ(topics[i].category, expected[i].second) << topics[i].title.toStdString();
        EXPECT_FALSE(topics[i].body.isEmpty());
        // Topics 55 to 60 have no subtitle; every other one has.
        EXPECT_EQ(topics[i].subtitle.isEmpty(), i >= 54 && i <= 59)
            << topics[i].title.toStdString();
    }
}

// A topic's picture is a glyph of the shipped icon face: a code point the face lacks draws an
// empty box.
TEST(HelpTopics, EveryPictureIsAGlyphOfTheIconFace) {
    // Has to come before assetsRoot() is read for the font path below.
    test::useSourceAssets();
    // A QRawFont stands for this one font file and never falls back to another font, so its answer
    // is about the shipped face alone. The pixel size of 24 has no bearing on which characters it
    // holds.
    const QRawFont face(assetsRoot() + QStringLiteral("/fonts/") +
                            QString::fromLatin1(AppFonts::kIconFontFile),
                        24);
    // An unreadable file would make every topic below fail; stopping here reports the real cause
    // once.
    ASSERT_TRUE(face.isValid());
    // QChar holds a single UTF-16 unit, so this check suits code points up to U+FFFF. The message
    // prints the glyph in hex to make a missing one easy to look up.
    for (const HelpTopic& topic : helpTopics("1.0.0+1"))
        EXPECT_TRUE(face.supportsCharacter(QChar(helpIconGlyph(topic.icon))))
            << topic.title.toStdString() << ": U+" << std::hex
            << std::uint32_t(helpIconGlyph(topic.icon));
}

// "All" heads the list although no topic has it as its category; it is the choice that lets every
// topic through.
TEST(HelpTopics, CategoriesInFilterOrderWithTheirColours) {
    const std::vector<std::pair<const char*, std::uint32_t>> expected{
        {"All", 0xFF374151},
        {"Getting Started", 0xFF3B82F6},
        {"Shooting Screen", 0xFF10B981},
        {"Events & Modes", 0xFF8B5CF6},
        {"Toolbar", 0xFF6366F1},
        {"Training", 0xFFF59E0B},
        {"VA Dezuzir", 0xFFEF4444},
        {"Analysis", 0xFF06B6D4},
        {"Lumivo", 0xFFEC4899},
        {"Hardware", 0xFF78716C},
        {"Connection", 0xFF22C55E},
        {"Troubleshooting", 0xFFEA580C},
        {"About", 0xFF6B7280},
    };
    const auto& categories = helpCategories();
    // The sizes must agree before the loop, which indexes both lists with the same `i`.
    ASSERT_EQ(categories.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(categories[i].name, expected[i].first);
        EXPECT_EQ(categories[i].color, expected[i].second);
        // The lookup by name must give the same colour as the entry in the list, so the two cannot
        // drift apart.
        EXPECT_EQ(helpCategoryColor(expected[i].first), expected[i].second);
    }
    // An unknown category name gets the colour of "All".
    EXPECT_EQ(helpCategoryColor("Nothing like it"), 0xFF374151u);
}

TEST(HelpTopics, SpecialBodies) {
    // Topics are looked up by title. operator[] makes an empty topic for a title that is not
    // there, so a renamed topic shows up as a text mismatch and not as a crash.
    std::map<QString, HelpTopic> byTitle;
    // This version differs from the one used in the other tests, so the body checked below can
    // only match if the argument itself is inserted.
    for (const auto& t : helpTopics("2.3.4+56"))
        byTitle[t.title] = t;

    EXPECT_EQ(byTitle["Finals Mode"].subtitle, "ISSF Finals format");
    EXPECT_EQ(byTitle["Finals Mode"].body,
              "5min sighting > 2x5 shots (250s each) > 14 singles (50s each)\n"
              "24 total shots. Not for 50m Free Pistol or Rifle Prone.");
    EXPECT_EQ(byTitle["Contact Support"].subtitle, "Get in touch");
    EXPECT_EQ(byTitle["About Korvex"].subtitle, "App and company info");
    EXPECT_EQ(byTitle["Version & Updates"].subtitle, "Current build and update info");
    EXPECT_EQ(byTitle["Version & Updates"].body,
              "Current version: 2.3.4+56\n\nUpdates are delivered through your app store (Google "
              "Play, App Store) or direct download (DMG for macOS, portable ZIP for Windows). If "
              "you're unsure how to update, contact support.");
    EXPECT_EQ(byTitle["Trademark Notice"].subtitle, "ISSF trademark and attribution");
    EXPECT_EQ(byTitle["Trademark Notice"].body,
              "Korvex is an independent training app and is not affiliated with, endorsed by, or "
              "sponsored by the International Shooting Sport Federation (ISSF). ISSF is a "
              "registered trademark of the International Shooting Sport Federation. Competition "
              "data referenced in this app is publicly available results from real ISSF "
              "competitions, used to provide realistic training opponents and rankings.\n\n"
              "All other trademarks are the property of their respective owners.");
    EXPECT_EQ(byTitle["Data & Privacy"].subtitle, "What we collect, where it lives");
    EXPECT_EQ(byTitle["Data & Privacy"].body,
              QString::fromUtf8(
                  "All player data is stored locally on your device in a SQLite database. Korvex "
                  "does NOT upload your data to any cloud or external server.\n\nStored locally:\n"
                  "  \u2022 Player profiles (name, event type, preferences, optional PIN)\n"
                  "  \u2022 Sessions, series, individual shots with x/y coordinates\n"
                  "  \u2022 Settings, training preferences, hardware configurations\n"
                  "  \u2022 Lumivo biometric readings (when headband is connected)\n\n"
                  "You can export player data via player profile > Export. You can also delete a "
                  "player profile (with PIN) which removes all that player's data."));
    EXPECT_EQ(byTitle["Open-Source Licenses"].subtitle, "Tap to view all attributions");
}

// Both parts are needed: if either is empty the result is "unknown", never a half text such as
// "1.2.3+" or "+7".
TEST(HelpTopics, VersionText) {
    EXPECT_EQ(helpVersionText("1.2.3", "7"), "1.2.3+7");
    EXPECT_EQ(helpVersionText("", "7"), "unknown");
    EXPECT_EQ(helpVersionText("1.2.3", ""), "unknown");
}

// The contact topics and rows name what this station's settings give, and only that: the
// "Contact Support" body (searched, never shown) and the "About Korvex" lines, and the rows of
// the contact panel.
TEST(HelpTopics, ContactBodiesAndRowsFollowTheStationsSettings) {
    // The fixed opening of the "About Korvex" body. Each case's `aboutLines` is appended to it, so
    // it ends with the blank line that separates the two.
    const QString about =
        "Korvex is a training app for one shooter, one electronic target and one lane. It covers "
        "9 ISSF event formats with scoring that knows your target hardware, analysis after every "
        "match, coaching and the VA Dezuzir training hub.\n\n";
    // With no contact set, the same sentence stands in both bodies, while the list of rows stays
    // empty.
    const QString none = "No support contact is configured for this station.";
    struct Row {
        ContactRow::Kind kind;
        const char* display;
        const char* link;
    };
    // `contactBody` names every valid number, `aboutLines` only the first valid one. With all five
    // values set that is three Phone lines against one. In the malformed case the first number is
    // dropped, so the second takes its place in the About text.
    const struct {
        const char* name;
        test::SupportContactValues values;
        QString contactBody;
        QString aboutLines;
        std::vector<Row> rows;
    } cases[] = {
        {"none", {}, none, none, {}},
        {"only mail",
         {.email = "help@club.example.org"},
         "Email: help@club.example.org",
         "Email: help@club.example.org",
         {{ContactRow::Kind::email, "help@club.example.org", ""}}},
        {"all five",
         {.phone1 = "+44 20 7946 0001",
          .phone2 = "+44 20 7946 0002",
          .phone3 = "0800 123 456",
          .email = "help@club.example.org",
          .web = "club.example.org"},
         "Phone: +44 20 7946 0001\nPhone: +44 20 7946 0002\nPhone: 0800 123 456\n"
         "Email: help@club.example.org\nWebsite: club.example.org",
         "Phone: +44 20 7946 0001\nEmail: help@club.example.org\nWebsite: club.example.org",
         {{ContactRow::Kind::phone, "+44 20 7946 0001", "tel:+442079460001"},
          {ContactRow::Kind::phone, "+44 20 7946 0002", "tel:+442079460002"},
          {ContactRow::Kind::phone, "0800 123 456", "tel:0800123456"},
          {ContactRow::Kind::email, "help@club.example.org", ""},
          {ContactRow::Kind::web, "club.example.org", "https://club.example.org"}}},
        {"malformed left out",
         {.phone1 = "ring the office", .phone2 = "+1 555 0100", .email = "help(at)club",
          .web = "javascript:alert(1)"},
         "Phone: +1 555 0100",
         "Phone: +1 555 0100",
         {{ContactRow::Kind::phone, "+1 555 0100", "tel:+15550100"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A named object lives until the end of this pass. An unnamed temporary would be gone at
        // the semicolon, before the topics and rows are built.
        const test::SupportContactsSetting set(c.values);
        std::map<QString, HelpTopic> byTitle;
        // The topics are built anew for each case, after its settings are in place, because the
        // contact bodies are made from them.
        for (const auto& t : helpTopics("1.0.0+1"))
            byTitle[t.title] = t;
        EXPECT_EQ(byTitle["Contact Support"].body, c.contactBody);
        EXPECT_EQ(byTitle["About Korvex"].body, about + c.aboutLines);
        const auto rows = supportContactRows();
        // Stops on a differing count, since the loop indexes the expected rows by the size of the
        // actual ones.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, c.rows[i].kind) << i;
            EXPECT_EQ(rows[i].display, c.rows[i].display) << i;
            EXPECT_EQ(rows[i].link, c.rows[i].link) << i;
        }
    }
}

// ---- filtering ------------------------------------------------------------------------------

struct FilterCase {
    const char* category;
    const char* search;
    // How many topics must remain. With a search text this depends on the wording of the topics,
    // so editing a body can change it.
    int count;
};

// The fixture is empty; it only ties the parameter type to the test.
class HelpFilterCounts : public ::testing::TestWithParam<FilterCase> {};

TEST_P(HelpFilterCounts, CountFollowsCategoryAndSearch) {
    const FilterCase c = GetParam();
    // A station with a support telephone number: "phone" is in the contact topics' bodies.
    const test::SupportContactsSetting set({.phone1 = "+44 20 7946 0001"});
    HelpModel model;
    model.setSelectedCategory(c.category);
    model.setSearchText(QString::fromUtf8(c.search));
    const auto items = model.filteredItems();
    EXPECT_EQ(static_cast<int>(items.size()), c.count) << c.category << " / '" << c.search << "'";
    // Every listed topic passes both rules.
    for (const auto& t : items) {
        // "All" is skipped because it is no topic's own category.
        if (QString(c.category) != "All") {
            EXPECT_EQ(t.category, c.category);
        }
        // Both sides are lowered, so "PHONE" finds "Phone: ...". An empty search text is contained
        // in every string, so the cases without one pass here on category alone.
        const QString needle = QString::fromUtf8(c.search).toLower();
        EXPECT_TRUE(t.title.toLower().contains(needle) || t.subtitle.toLower().contains(needle) ||
                    t.body.toLower().contains(needle));
    }
}

// The twelve single categories add up to the 66 of "All": 5 + 8 + 5 + 5 + 3 + 11 + 6 + 5 + 2 + 4 +
// 7 + 5. A new topic raises both its category's count and the total. The "finals" case expects 0
// under Analysis although a topic titled "Finals Mode" exists, which shows that the category still
// limits a search.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpFilterCounts,
    ::testing::Values(FilterCase{"All", "", 66}, FilterCase{"Getting Started", "", 5},
                      FilterCase{"Shooting Screen", "", 8}, FilterCase{"Events & Modes", "", 5},
                      FilterCase{"Toolbar", "", 5}, FilterCase{"Training", "", 3},
                      FilterCase{"VA Dezuzir", "", 11}, FilterCase{"Analysis", "", 6},
                      FilterCase{"Lumivo", "", 5}, FilterCase{"Hardware", "", 2},
                      FilterCase{"Connection", "", 4}, FilterCase{"Troubleshooting", "", 7},
                      FilterCase{"About", "", 5}, FilterCase{"All", "zq-no-topic-holds-this", 0},
                      FilterCase{"Troubleshooting", "phone", 1}, FilterCase{"About", "PHONE", 1},
                      FilterCase{"Analysis", "finals", 0}));

TEST(HelpModel, CountLineUsesThePluralAlways) {
    EXPECT_EQ(HelpModel::countLine(66), "66 topics");
    EXPECT_EQ(HelpModel::countLine(1), "1 topics");
    EXPECT_EQ(HelpModel::countLine(0), "0 topics");
}

// Keeps the order of the topics, so comparing the result with a list checks their order as well.
QStringList titles(const std::vector<HelpTopic>& topics) {
    QStringList out;
    for (const auto& t : topics)
        out << t.title;
    return out;
}

TEST(HelpModel, PhoneIsFoundInTheContactAndAboutBodies) {
    // The word comes from the "Phone: ..." line, which is there only when a number is set; the
    // sentence used for a station without contacts does not hold it.
    const test::SupportContactsSetting set({.phone1 = "+44 20 7946 0001"});
    HelpModel model;
    model.setSearchText("phone");
    const QStringList found = titles(model.filteredItems());
    // Asks only whether these titles are among the results, so another topic that mentions the
    // word does not break the test.
    EXPECT_TRUE(found.contains("Contact Support"));
    EXPECT_TRUE(found.contains("About Korvex"));
}

TEST(HelpModel, TroubleshootingHoldsTheSixWithoutSubtitleAndContactSupport) {
    HelpModel model;
    model.setSelectedCategory("Troubleshooting");
    // An exact comparison: a missing, extra or reordered topic fails. No contact setting is
    // needed, since only titles are compared and the search text is empty.
    EXPECT_EQ(titles(model.filteredItems()),
              QStringList({"Can't Find Target", "Connection Drops", "No Scores", "Lumivo Issues",
                           "Training Hidden", "Academy Locked", "Contact Support"}));
}

TEST(HelpModel, ACategoryNameIsNotSearchedAsACategory) {
    HelpModel model;
    model.setSearchText("Hardware");
    const QStringList found = titles(model.filteredItems());
    // Both topics of the Hardware category say nothing of "hardware" in their own texts.
    EXPECT_FALSE(found.contains("Calibration"));
    // The search looks at title, subtitle and body, not at the category. A word added to either of
    // these two topics that contains "hardware" would fail the test without any change to the
    // search.
    EXPECT_FALSE(found.contains("OTA Update"));
    EXPECT_TRUE(found.contains("Headband Specs"));  // subtitle "Supported hardware"
    EXPECT_TRUE(found.contains("Data & Privacy"));  // "hardware configurations"
}

TEST(HelpModel, SearchTextIsNotTrimmed) {
    HelpModel model;
    model.setSearchText("mode");
    const auto withoutBlank = model.filteredItems().size();
    // The second text replaces the first in the same model; the blank at its end is what is being
    // tested.
    model.setSearchText("mode ");
    const auto items = model.filteredItems();
    // Whatever holds "mode " also holds "mode", so the second result can never be larger. If the
    // blank were trimmed, the two sizes would be equal. It must be strictly smaller, as words like
    // "models" match only the shorter text.
    EXPECT_LT(items.size(), withoutBlank);
    // The loop has something to check, because the title "Mode Selection Popup" contains "mode ".
    for (const auto& t : items) {
        EXPECT_TRUE(t.title.toLower().contains("mode ") || t.subtitle.toLower().contains("mode ") ||
                    t.body.toLower().contains("mode "));
    }
}

TEST(HelpModel, VersionTextIsPendingUntilKnown) {
    HelpModel model;
    // Asks the model for its topics on each call, so the second use sees the version set in
    // between. If the topic were missing, the empty string returned would fail the startsWith
    // checks.
    auto versionBody = [&] {
        for (const auto& t : model.topics()) {
            if (t.title == "Version & Updates")
                return t.body;
        }
        return QString();
    };
    // Until a version is set, the placeholder "..." is both the version text and what the body
    // shows in its place.
    EXPECT_EQ(model.versionText(), "...");
    EXPECT_TRUE(versionBody().startsWith("Current version: ...\n\nUpdates are delivered"));
    model.setVersionText("1.0.0+1");
    EXPECT_TRUE(versionBody().startsWith("Current version: 1.0.0+1\n\n"));
}

}  // namespace
}  // namespace korvex
