/*
 * Checks the choice of a tier of opponents, from the picker's texts and rules to the screen that
 * lists tiers and hands a match configuration on. The fixture turns the assets folder to a
 * temporary one, in which a test may write a difficulty file before it opens the screen; leaving
 * it out gives the case without data. Opening returns after loading has ended, and what the start
 * callback receives is kept for the tests to read.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "academy/asset_text.h"
#include "academy/competition_data_service.h"
#include "academy/rank_me_picker.h"
#include "academy/ui/rank_me_screen.h"
#include "competition_field_check.h"
#include "core/assets_dir.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "support/wheel_check.h"
#include "ui/app_fonts.h"

namespace korvex::test {
namespace {

TEST(RankMePicker, RangesLooksAndTheConfigurationStartHandsOn) {
    // A tier without an upper score is open at the top and reads "600+"; with both ends it reads
    // as a range.
    EXPECT_EQ(rank_me_picker::scoreRangeText({"Champion", 600, std::nullopt}), "600+");
    EXPECT_EQ(rank_me_picker::scoreRangeText({"Pro", 560, 579}), "560 - 579");
    EXPECT_EQ(rank_me_picker::itemDetail({"Pro", 560, 579}, 12), "Score: 560 - 579  |  12 athletes");
    EXPECT_EQ(rank_me_picker::tierLook("Legend").icon, rank_me_picker::TierIcon::target);
    EXPECT_EQ(rank_me_picker::tierLook("Legend").colour, 0xFF9CA3AFu);
    // Both are needed to start: a tier without athletes is refused, and so are athletes without a
    // tier.
    EXPECT_FALSE(rank_me_picker::canStart("Pro", 0));
    EXPECT_FALSE(rank_me_picker::canStart("", 5));

    Player p;
    p.id = "p1";
    p.name = "Ana";
    p.isMale = false;
    p.activeEventType = EventType::airRifle10m;
    EXPECT_EQ(competitionEventCode(p), "ARW");
    // The event code and the tier name are passed on as given, while the event type comes from the
    // player. No competition is set, since the opponents are chosen by tier.
    const MatchConfig c = rank_me_picker::startConfig(p, "ARW", "Pro");
    EXPECT_EQ(c.mode, MatchMode::rankMe);
    EXPECT_EQ(c.eventType, EventType::airRifle10m);
    EXPECT_EQ(c.competitionEventCode, "ARW");
    EXPECT_EQ(c.difficultyLevel, "Pro");
    EXPECT_FALSE(c.competitionId.has_value());
}

// A competition data folder holding only a difficulty file.
class RankMeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fonts come from the program's assets, the competition data from the fixture.
        useSourceAssets();
        // Has to come before the folder is switched, because the temporary folder holds no fonts.
        AppFonts::ensureLoaded();
        previous_ = qgetenv(kAssetsDirVariable);
        qputenv(kAssetsDirVariable, QByteArray::fromStdString(dir_.path()));
        QDir().mkpath(QString::fromStdString(dir_.path("competitions")));
        // Text cached from the former folder would hide the file this test writes.
        asset_text::clearCache();
    }
    void TearDown() override {
        // An unset variable also reads as empty, so empty is restored by unsetting it.
        if (previous_.isEmpty())
            qunsetenv(kAssetsDirVariable);
        else
            qputenv(kAssetsDirVariable, previous_);
        asset_text::clearCache();
    }
    // To be called before open(), which loads the data; a file written later would come after the
    // screen has read the folder.
    void writeDifficulty(const std::string& text) {
        QFile f(QString::fromStdString(dir_.path("competitions/difficulty_levels.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::unique_ptr<RankMeScreen> open(const Player& player) {
        RankMeScreen::Services s;
        s.data = &data;
        // Makes the header speak of "sample athletes", which a test below looks for.
        s.sampleData = true;
        s.start = [this](const MatchConfig& c) { started.push_back(c); };
        auto screen = std::make_unique<RankMeScreen>(s, player);
        screen->resize(1024, 768);
        screen->show();
        RankMeScreen* raw = screen.get();
        // Keeps the events running until loading is over. The raw pointer lets the lambda look at
        // the screen while the unique pointer stays free to be returned.
        EXPECT_TRUE(waitUntil([raw] { return !raw->isLoading(); }, 30000));
        return screen;
    }
    static Player shooter(EventType event) {
        Player p;
        p.id = "p1";
        p.name = "Ana";
        p.isMale = true;
        p.activeEventType = event;
        return p;
    }

    TempFolder dir_;
    QByteArray previous_;
    CompetitionDataService data;
    std::vector<MatchConfig> started;
};

// Two tiers for "APM", made to differ where the screen must: "Pro" has both score limits and two
// athletes, "Legend" has no upper limit and no athletes. The series add up to the totals: six
// times 95 is 570, and five times 94 plus 95 is 565.
constexpr const char* kTiers = R"({
  "levels": {"APM": [{"level": "Pro", "min_score": 560, "max_score": 579},
                     {"level": "Legend", "min_score": 590}]},
  "events": {"APM": {"Pro": {"athletes": [
      {"name": "A One", "nation": "ARM", "total": "570-12x", "total_numeric": 570, "inner_tens": 12,
       "series": [95, 95, 95, 95, 95, 95]},
      {"name": "B Two", "nation": "ARM", "total": "565-10x", "total_numeric": 565, "inner_tens": 10,
       "series": [94, 94, 94, 95, 94, 94]}]},
     "Legend": {"athletes": []}}}
})";

TEST_F(RankMeScreenTest, TheWheelOverTheTierDropDownScrollsThePickerAndKeepsTheTier) {
    writeDifficulty(kTiers);
    auto screen = open(shooter(EventType::airPistol10m));
    // Short enough that the picker's page scrolls.
    screen->resize(1024, 320);
    // Lets the new size reach the layout before the wheel is turned; at the old height there might
    // be nothing to scroll.
    drainEvents();
    const WheelCheck check = wheelOverChoicesScrollsThePage(screen.get());
    // Without a control found, the list of faults would be empty and the test would pass having
    // tried nothing.
    EXPECT_GE(check.controls, 1);
    for (const QString& fault : check.faults)
        ADD_FAILURE() << fault.toStdString();
}

TEST_F(RankMeScreenTest, FirstTierChosenDetailsShownStartHandsOnTheTier) {
    writeDifficulty(kTiers);
    // The file has tiers for "APM" alone, so this shooter sees them only because the 25 m event is
    // mapped to that code.
    auto screen = open(shooter(EventType::sportsPistol25m));  // treated as air pistol
    EXPECT_EQ(screen->eventCode(), "APM");
    EXPECT_EQ(screen->selectedLevel(), "Pro");
    EXPECT_EQ(screen->athleteCount(), 2);
    auto* combo = screen->findChild<QComboBox*>("tierDropdown");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "Pro (2 athletes)");
    EXPECT_EQ(screen->findChild<QLabel*>("detailsLine")->text(),
              "2 athletes in Pro tier (score range: 560 - 579)");
    EXPECT_TRUE(screen->findChild<QLabel*>("headerText")->text().contains("among sample athletes"));
    auto* start = screen->findChild<QPushButton*>("startButton");
    // click() does nothing on a disabled button, so this is checked first to make a failure point
    // at the cause.
    ASSERT_TRUE(start->isEnabled());
    start->click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].difficultyLevel, "Pro");
    EXPECT_EQ(started[0].competitionEventCode, "APM");

    // A tier without athletes: details say 0, Start is disabled.
    screen->selectLevel("Legend");
    EXPECT_EQ(screen->findChild<QLabel*>("detailsLine")->text(),
              "0 athletes in Legend tier (score range: 590+)");
    EXPECT_FALSE(start->isEnabled());

    auto findings = missingGlyphs(screen.get());
    auto clipped = clippedTexts(screen.get(), QStringLiteral("rank_me_picker"));
    findings.insert(findings.end(), clipped.begin(), clipped.end());
    EXPECT_TRUE(findings.empty()) << findings.front();
}

TEST_F(RankMeScreenTest, TheTierListIsADarkField) {
    writeDifficulty(kTiers);
    auto screen = open(shooter(EventType::airPistol10m));
    expectDarkDropdown(screen.get(), "tierDropdown");
}

TEST_F(RankMeScreenTest, NoDataLeavesAnEmptyListNoDetailsAndStartDisabled) {
    // No difficulty file is written, so loading ends with no tiers. The details are still found by
    // name but must be hidden.
    auto screen = open(shooter(EventType::airPistol10m));
    EXPECT_EQ(screen->findChild<QComboBox*>("tierDropdown")->count(), 0);
    EXPECT_FALSE(screen->findChild<QComboBox*>("tierDropdown")->isEnabled());
    EXPECT_FALSE(screen->findChild<QWidget*>("matchDetails")->isVisible());
    EXPECT_FALSE(screen->findChild<QPushButton*>("startButton")->isEnabled());
    // Goes past the disabled button, so the refusal has to come from the method itself.
    screen->startMatch();
    EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace korvex::test
