/*
 * Checks the Academy's table of modes and the hub screen that shows them as cards. The first tests
 * read the table directly: its order, its wording for sample data and the events it supports. The
 * others run the real hub on a Navigator with a blank page beneath it and a test database, click
 * cards by object name, and judge the outcome by the navigator's top page and depth. openHub()
 * must come first, since it creates the AcademyScreens whose mode navigator the tests then use.
 * After a click, push or pop, flush() has to run before the result is read.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "academy/academy_modes.h"
#include "academy/ui/academy_navigator.h"
#include "academy/ui/academy_screens.h"
#include "academy/ui/kx_academy_screen.h"
#include "database_test_support.h"
#include "players/mode_cards.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "ui/app_theme.h"
#include "ui/navigator.h"
#include "ui/tap_area.h"

namespace korvex::test {
namespace {

// Runs the event loop by hand. Outside a running loop processEvents() leaves deleteLater()
// requests waiting, so they are sent explicitly. Handling one event may post another, hence three
// rounds rather than one.
void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Sets both event fields to the same value, so a test does not depend on which of the two the hub
// reads.
Player shooter(const std::string& id, const std::string& name, EventType event) {
    Player p;
    p.id = id;
    p.name = name;
    p.eventType = event;
    p.activeEventType = event;
    p.pin = "1234";
    return p;
}

QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// --- Mode table and wording ----------------------------------------------------------------

TEST(AcademyModes, EightKeysInHubOrderAndNoOthers) {
    std::vector<std::string> keys;
    for (const auto& m : academy_modes::all())
        keys.push_back(m.key);
    // The whole list is compared, so a mode that is added, removed or moved fails here. The order
    // matters beyond the hub as well: the tour's badges count in it, with "rankMe" as mode 7 of 8.
    EXPECT_EQ(keys, (std::vector<std::string>{"challenger", "spread", "catchMe", "shadowMatch",
                                              "shadowFinals", "championshipSim", "rankMe",
                                              "kxFinals"}));
    // "intro" and "closing" are keys of tour slides, which frame the modes but cannot be opened as
    // one.
    EXPECT_EQ(academy_modes::find("intro"), nullptr);
    EXPECT_EQ(academy_modes::find("closing"), nullptr);
}

// Each row gives a mode, its availability, the kind of data and the exact text. "challenger" makes
// no claim about athletes, so sample data leaves its text alone. In the last row the card is
// unavailable, and that notice wins over the sample wording.
TEST(AcademyModes, SampleWordingTouchesOnlyCompetitionCards) {
    struct Case {
        const char* key;
        bool available, sample;
        const char* expected;
    } cases[] = {
        {"shadowMatch", true, true,
         "Race shot-by-shot against sample athletes  -  feel the pressure"},
        {"shadowMatch", true, false,
         "Race shot-by-shot against real ISSF athletes  -  feel the pressure"},
        {"shadowFinals", true, true,
         "Race sample gold medalists under the exact finals timer  -  24 shots, decimal scoring"},
        {"championshipSim", true, true,
         "Fire qualification and rank against sample Olympic & World Cup fields"},
        {"rankMe", true, true, "Shoot qualification and rank against sample athletes in your tier"},
        {"kxFinals", true, true, "ISSF elimination finals  -  survive 1v7 against sample finalists"},
        {"challenger", true, true, "Performance development through progressive skill mastery"},
        {"kxFinals", false, true, "Currently available for 10m Air Rifle & Air Pistol only"},
    };
    for (const auto& c : cases) {
        const AcademyMode* mode = academy_modes::find(c.key);
        ASSERT_TRUE(mode) << c.key;
        EXPECT_EQ(academy_modes::cardDescription(*mode, c.available, c.sample), c.expected)
            << c.key << " sample=" << c.sample;
    }
}

TEST(AcademyModes, AvailableOnlyForTenMetreAirEvents) {
    EXPECT_TRUE(academy_modes::isSupported(EventType::airPistol10m));
    EXPECT_TRUE(academy_modes::isSupported(EventType::airRifle10m));
    EXPECT_FALSE(academy_modes::isSupported(EventType::sportsPistol25m));
}

// --- Navigator and hub ---------------------------------------------------------------------

class AcademyHubTest : public ::testing::Test {
protected:
    // The blank page gives the stack a fixed base: it is at depth 1, the hub at 2 and an opened
    // mode at 3.
    void SetUp() override {
        useSourceAssets();
        nav.resize(1100, 800);
        nav.show();
        // The screen beneath the hub, so that a mode page can be popped back to it.
        nav.push([] { return new QWidget; });
    }

    // Builds a fresh AcademyScreens around fakes and pushes the hub for the player. The selector
    // factory records whom it was called for, so the tests can see which player the back arrow
    // hands over. The result is null when the top page is not a hub, which is why the callers
    // assert it.
    KXAcademyScreen* openHub(const Player& player, bool sample = false) {
        AcademyScreens::Services s;
        s.db = &store.helper();
        s.makeMatchSelector = [this](const Player& p) -> QWidget* {
            selectorFor.push_back(p);
            auto* w = new QWidget;
            w->setObjectName("matchSelector");
            return w;
        };
        // Captured by value, because the function is kept in the services after openHub() has
        // returned and its parameter is gone.
        s.isSampleData = [sample] { return sample; };
        academy = std::make_unique<AcademyScreens>(nav, std::move(s));
        nav.push([this, player] { return academy->makeAcademyHub(player); });
        flush();
        return qobject_cast<KXAcademyScreen*>(nav.top());
    }

    // Relies on the hub naming its cards "modeCard_" plus the mode's key, such as
    // "modeCard_rankMe"; gives null when there is no such card.
    TapArea* card(KXAcademyScreen* hub, const std::string& key) {
        return hub->findChild<TapArea*>(QStringLiteral("modeCard_") + QString::fromStdString(key));
    }

    // Members are destroyed in reverse order, so academy goes before the database and the
    // navigator it was given. Keep it declared after both.
    Navigator nav;
    DatabaseFixture store;
    std::unique_ptr<AcademyScreens> academy;
    std::vector<Player> selectorFor;
};

TEST_F(AcademyHubTest, ReadyCardsOpenTheirRegisteredScreenOrANamedPageOnTopOfTheHub) {
    KXAcademyScreen* hub = openHub(shooter("p1", "Ana", EventType::airRifle10m));
    ASSERT_TRUE(hub);
    std::vector<std::string> built;
    // Registered after the hub was built, so the card has to look its screen up when tapped. The
    // other seven modes have none registered and must show the named page instead.
    academy->modes().registerScreen("rankMe", [&built](const Player& p) -> QWidget* {
        built.push_back(p.id);
        auto* w = new QWidget;
        w->setObjectName("rankMeScreen");
        return w;
    });
    for (const auto& mode : academy_modes::all()) {
        TapArea* c = card(hub, mode.key);
        ASSERT_TRUE(c) << mode.key;
        EXPECT_EQ(labelText(c, "modeChip"), "READY") << mode.key;
        c->click();
        flush();
        // Base page, hub and mode page make three; a mode that replaced the hub would leave two.
        ASSERT_EQ(nav.depth(), 3) << mode.key;
        if (mode.key == "rankMe") {
            EXPECT_EQ(nav.top()->objectName(), "rankMeScreen");
        } else {
            EXPECT_EQ(nav.top()->objectName(), "academyModePlaceholder") << mode.key;
            EXPECT_TRUE(labelText(nav.top(), "titleText") == QString::fromStdString(mode.title));
            // Back on the named page returns to the hub.
            auto* back = nav.top()->findChild<QPushButton*>("backButton");
            ASSERT_TRUE(back);
            back->click();
            flush();
            EXPECT_EQ(nav.top(), hub) << mode.key;
            // The page's own back button has already returned to the hub, so the pop below must be
            // skipped or it would remove the hub itself. The registered test screen has no such
            // button and needs that pop.
            continue;
        }
        nav.pop();
        flush();
        EXPECT_EQ(nav.top(), hub);
    }
    // One entry proves both that the factory ran once for its one tap and that it received the
    // hub's player.
    EXPECT_EQ(built, std::vector<std::string>{"p1"});
}

TEST_F(AcademyHubTest, OtherEventsShowComingSoonAndTapsOpenNothing) {
    KXAcademyScreen* hub = openHub(shooter("p1", "Ana", EventType::sportsPistol25m));
    ASSERT_TRUE(hub);
    EXPECT_FALSE(hub->isCompetitionSupported());
    EXPECT_FALSE(hub->isKXChallengerSupported());
    for (const auto& mode : academy_modes::all()) {
        TapArea* c = card(hub, mode.key);
        ASSERT_TRUE(c);
        EXPECT_EQ(labelText(c, "modeChip"), "COMING SOON");
        EXPECT_EQ(labelText(c, "modeDescription"),
                  "Currently available for 10m Air Rifle & Air Pistol only");
        // The arrow invites a tap, so a card that opens nothing must not have one.
        EXPECT_EQ(c->findChild<QLabel*>("modeArrow"), nullptr);
        c->click();
        flush();
        EXPECT_EQ(nav.top(), hub) << mode.key;
    }
}

// Darir Ed's target is a 60-shot score: the program never offers it to a shooter of a 25 m or
// 50 m event, neither on the hub (its card is not ready, and a tap opens nothing) nor by the
// match selector's road to the hub.
TEST_F(AcademyHubTest, DarirEdIsNotOfferedIn25And50MetreEvents) {
    // Goes through four 25 m and three 50 m events and tries the ways in one after another: the
    // match selector's start action, the card, the hub's opener and the mode navigator.
    for (EventType event : {EventType::sportsPistol25m, EventType::standardPistol25m,
                            EventType::centreFire25m, EventType::rapidFire25m,
                            EventType::rifleProne50m, EventType::rifle3P50m,
                            EventType::freePistol50m}) {
        SCOPED_TRACE(std::string(enumName(event)));
        const Player player = shooter("p1", "Ana", event);
        EXPECT_FALSE(mode_cards::isAcademyAvailable(player));
        EXPECT_EQ(mode_cards::startActionFor(MatchMode::kxAcademy, player),
                  mode_cards::StartAction::nothing);
        KXAcademyScreen* hub = openHub(player);
        ASSERT_TRUE(hub);
        int opened = 0;
        // A screen is registered on purpose, so that a refusal comes from the event and not from a
        // missing screen. The counter would reveal a factory that ran even though its page never
        // reached the top.
        academy->modes().registerScreen(academy_modes::kCatchMe, [&opened](const Player&) {
            ++opened;
            return new QWidget;
        });
        TapArea* c = card(hub, academy_modes::kCatchMe);
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->property("available").toBool());
        EXPECT_EQ(labelText(c, "modeChip"), "COMING SOON");
        c->click();
        flush();
        EXPECT_EQ(nav.top(), hub);
        // Nor by the hub's opener or the navigator the tour's launches use.
        EXPECT_FALSE(hub->openMode(academy_modes::kCatchMe));
        EXPECT_FALSE(academy->modes().open(academy_modes::kCatchMe, player));
        flush();
        EXPECT_EQ(nav.top(), hub);
        EXPECT_EQ(opened, 0);
        // Takes this pass's hub away, so the next openHub() starts from the blank page again.
        nav.pop();
        flush();
    }
}

TEST_F(AcademyHubTest, NavigatorOpensOnlyTheEightModesAndTellsWhenClosed) {
    openHub(shooter("p1", "Ana", EventType::airPistol10m));
    const int depth = nav.depth();
    // Keys must match exactly: "RankMe" differs from "rankMe" only in its first letter and is
    // still refused. The depth check shows that a refusal pushes no page either.
    for (const char* key : {"intro", "closing", "", "RankMe"}) {
        EXPECT_FALSE(academy->modes().open(key, shooter("p1", "Ana", EventType::airPistol10m)));
        EXPECT_EQ(nav.depth(), depth) << key;
    }
    // Registering a screen does not make its key a mode; the registration is dropped, as
    // hasScreen() shows.
    academy->modes().registerScreen("notAMode", [](const Player&) { return new QWidget; });
    EXPECT_FALSE(academy->modes().hasScreen("notAMode"));

    int closed = 0;
    // No screen is registered for "rankMe" here, so the named page opens, and the closing callback
    // has to work for it too. It must stay at 0 while the page is open and reach 1 when the page
    // is popped.
    EXPECT_TRUE(academy->modes().open("rankMe", shooter("p1", "Ana", EventType::airPistol10m),
                                      [&closed] { ++closed; }));
    flush();
    EXPECT_EQ(nav.depth(), depth + 1);
    EXPECT_EQ(closed, 0);
    nav.pop();
    flush();
    EXPECT_EQ(closed, 1);
}

TEST_F(AcademyHubTest, BackArrowReplacesTheHubWithTheSelectorForTheStoredPlayer) {
    Player held = shooter("p1", "Ana", EventType::airPistol10m);
    store.helper().insertPlayer(held);
    KXAcademyScreen* hub = openHub(held);
    ASSERT_TRUE(hub);
    // A match played from the hub changed the stored row since.
    Player stored = held;
    stored.name = "Ana Updated";
    // Has the same id as the first insert, so it takes the place of that row. The hub still holds
    // the older "Ana", which lets the last check tell the stored player from the held one.
    store.helper().insertPlayer(stored);
    const int depth = nav.depth();
    auto* back = hub->findChild<QPushButton*>("backButton");
    ASSERT_TRUE(back);
    back->click();
    flush();
    // An unchanged depth means that the selector took the hub's place instead of being stacked on
    // it. The hub is gone by now, so its pointer must not be used any more.
    EXPECT_EQ(nav.depth(), depth);
    EXPECT_EQ(nav.top()->objectName(), "matchSelector");
    ASSERT_EQ(selectorFor.size(), 1u);
    EXPECT_EQ(selectorFor[0].name, "Ana Updated");
}

TEST_F(AcademyHubTest, BackArrowKeepsTheHeldPlayerWhenNoRowIsStored) {
    // No row is inserted for "ghost", so the lookup finds nothing and the selector must get the
    // player the hub was opened with.
    KXAcademyScreen* hub = openHub(shooter("ghost", "Ghost", EventType::airPistol10m));
    ASSERT_TRUE(hub);
    hub->findChild<QPushButton*>("backButton")->click();
    flush();
    ASSERT_EQ(selectorFor.size(), 1u);
    EXPECT_EQ(selectorFor[0].name, "Ghost");
}

TEST_F(AcademyHubTest, SampleDataWordingOnTheCards) {
    KXAcademyScreen* hub = openHub(shooter("p1", "Ana", EventType::airPistol10m), true);
    ASSERT_TRUE(hub);
    EXPECT_EQ(labelText(card(hub, "rankMe"), "modeDescription"),
              "Shoot qualification and rank against sample athletes in your tier");
    // This mode's text names no athletes, so it stays the same although the data is a sample.
    EXPECT_EQ(labelText(card(hub, "spread"), "modeDescription"),
              "Precision consistency development through grouping challenges");
}

TEST_F(AcademyHubTest, NoGlyphMissingAndNoTextClippedAtEachSize) {
    // One supported and one unsupported event, so that both looks of the cards, ready and coming
    // soon, are measured.
    for (EventType event : {EventType::airRifle10m, EventType::sportsPistol25m}) {
        KXAcademyScreen* hub = openHub(shooter("p1", "Ana", event));
        ASSERT_TRUE(hub);
        auto findings = atEachSize(nav.window(), screenSizes(), [hub] {
            auto out = missingGlyphs(hub);
            auto clipped = clippedTexts(hub, QStringLiteral("academy_hub"));
            out.insert(out.end(), clipped.begin(), clipped.end());
            return out;
        });
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(findings.empty()) << findings.front();
        nav.pop();
        flush();
    }
}

// On the application's dark page, as the program shows the hub, the outlined tour button and
// the headings on the page read (the tour button once wore the cards' dark text on the page).
TEST_F(AcademyHubTest, TourButtonAndHeadingsReadOnTheApplicationsPage) {
    // The theme goes on before a hub is opened, because contrast depends on the page colour behind
    // the outlined button and the headings.
    applyAppTheme(&nav, 16);
    for (EventType event : {EventType::airRifle10m, EventType::sportsPistol25m}) {
        KXAcademyScreen* hub = openHub(shooter("p1", "Ana", event));
        ASSERT_TRUE(hub);
        auto* tour = hub->findChild<QPushButton*>("tourAllModesButton");
        ASSERT_TRUE(tour);
        const auto unreadable = atEachSize(nav.window(), screenSizes(), [hub, tour] {
            // The hub's body fades in when it opens. Without ending the fade first, the check
            // would measure half-transparent colours.
            finishRunningAnimations(hub);
            std::vector<LookFinding> found = checkContrast(tour);
            for (QLabel* heading : hub->findChildren<QLabel*>("sectionHeading")) {
                const auto more = checkContrast(heading);
                found.insert(found.end(), more.begin(), more.end());
            }
            return describe(found);
        });
        EXPECT_TRUE(unreadable.empty()) << unreadable.size() << " texts, first "
                                        << (unreadable.empty() ? "" : unreadable.front());
        nav.pop();
        flush();
    }
}

}  // namespace
}  // namespace korvex::test
