// The Academy tour on screen: the slides (texts, buttons, columns, nothing cut at each window
// size), the carousel's paging and endings with their saves, the "What is this?" dialog, and
// the hub's tour button, help buttons and fade.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "academy/academy_tour_service.h"
#include "academy/ui/academy_navigator.h"
#include "academy/ui/academy_screens.h"
#include "academy/ui/academy_slide_widget.h"
#include "academy/ui/academy_tour_carousel.h"
#include "academy/ui/kx_academy_screen.h"
#include "database_test_support.h"
#include "support/visible_text.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// Runs waiting events and the deletions asked for with deleteLater(), which processEvents() does
// not carry out by itself here. Closed overlays and pages are gone only after this.
void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Collects what a reader would see below root. isVisibleTo() asks whether a label would show if
// root did, so labels hidden inside the slide are left out, as are empty ones.
QStringList labelTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty())
            out << l->text();
    return out;
}

QString badgeOf(QWidget* root) {
    auto* badge = root->findChild<QLabel*>("slideBadge");
    return badge ? badge->text() : QStringLiteral("<none>");
}

// Keeps the fallback's figures and changes only the flag, so a difference in a slide's text comes
// from the wording for sample data and not from other numbers.
AcademyStats sampleStats() {
    AcademyStats s = AcademyStats::fallback();
    s.isSample = true;
    return s;
}

class AcademyTourUiTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration: the database before the tour service
    // that takes its helper, the navigator before the mode navigator that takes it. Keep that
    // order when adding a member.
    AcademyTourUiTest() : tour(&store.helper()), modes(nav) {
        useSourceAssets();
        nav.resize(1280, 800);
        nav.show();
        nav.push([] {
            auto* w = new QWidget;
            w->setObjectName("beneath");
            return w;
        });
        // Two modes get real test screens that note the player they were opened for. From that
        // note the tests can tell whether the tour had saved its record before the mode was
        // opened.
        modes.registerScreen("rankMe", [this](const Player& p) -> QWidget* {
            openedFor.push_back(p);
            auto* w = new QWidget;
            w->setObjectName("rankMeScreen");
            return w;
        });
        modes.registerScreen("shadowMatch", [this](const Player& p) -> QWidget* {
            openedFor.push_back(p);
            auto* w = new QWidget;
            w->setObjectName("shadowMatchScreen");
            return w;
        });
        player.id = "p1";
        player.name = "Ana";
        player.age = 20;
        player.pin = "1234";
        player.eventType = EventType::airRifle10m;
        store.helper().insertPlayer(player);
        // Reads the player back, so the tests start from the record as the database returns it.
        player = *store.helper().getPlayerById("p1");
    }
    // Some tests end with a dialog or the tour still open. Closing the overlays and running the
    // deletions here takes them away while the navigator and the tour service they use still
    // exist.
    ~AcademyTourUiTest() override {
        for (auto* o : nav.window()->findChildren<AcademyTourOverlay*>())
            o->closeOverlay();
        flush();
    }

    // Sets the service's figures first, since they decide how the carousel starts: with figures it
    // has its pages at once, with std::nullopt it shows the busy bar. The player handed back on
    // closing lands in closedWith, so an empty list means that the tour is still open.
    AcademyTourCarousel* openTour(std::optional<AcademyStats> stats = AcademyStats::fallback()) {
        tour.useStats(stats);
        return AcademyTourCarousel::show(nav.top(), player, {.tour = &tour, .modes = &modes},
                                         [this](Player p) { closedWith.push_back(p); });
    }
    // Reads the row anew at each call, so a check on it is about what was saved and not about a
    // copy in memory. The constructor's insert guarantees that the row exists.
    Player stored() { return *store.helper().getPlayerById("p1"); }
    // Skips hidden overlays, because a closed one may still exist while it waits for its deletion.
    // With more than one open it returns the first found, so a test should close the tour before
    // looking for a dialog.
    AcademyTourOverlay* openOverlay() {
        const auto all = nav.window()->findChildren<AcademyTourOverlay*>();
        for (auto* o : all)
            if (o->isVisible())
                return o;
        return nullptr;
    }

    DatabaseFixture store;
    AcademyTourService tour;
    Navigator nav;
    AcademyNavigator modes;
    Player player;
    std::vector<Player> openedFor;
    std::vector<Player> closedWith;
};

// --- Slides ----------------------------------------------------------------------------------

TEST_F(AcademyTourUiTest, SlideHeadButtonsAndColumns) {
    int next = 0, primary = 0;
    AcademySlideWidget rankMe(academy_tour::slideFor("rankMe"), AcademyStats::fallback(),
                              {.onPrimary = [&] { ++primary; }, .onNext = [&] { ++next; }}, false);
    rankMe.resize(800, 700);
    rankMe.show();
    flush();
    // The number is the place in the hub's order, where "rankMe" is seventh.
    EXPECT_EQ(badgeOf(&rankMe), "MODE 7 OF 8");
    EXPECT_TRUE(rankMe.isTwoColumns());
    ASSERT_TRUE(rankMe.primaryButton());
    EXPECT_EQ(rankMe.primaryButton()->text(), "Open Revi Va");
    ASSERT_TRUE(rankMe.secondaryButton());
    EXPECT_EQ(rankMe.secondaryButton()->text(), "Skip → next mode");
    rankMe.secondaryButton()->click();
    rankMe.primaryButton()->click();
    EXPECT_EQ(next, 1);
    EXPECT_EQ(primary, 1);
    // Figures filled in, grouped by three.
    EXPECT_TRUE(
        labelTexts(&rankMe).contains("10,058 real athletes across 4 events and 5 skill "
                                     "tiers, drawn from 69 ISSF competitions "
                                     "(2023–April 2026):"));
    EXPECT_TRUE(labelTexts(&rankMe).contains("2,617"));
    // One pixel less than the 800 above: 800 is the smallest width with two columns, and 799 must
    // already fall back to one.
    rankMe.resize(799, 700);
    flush();
    EXPECT_FALSE(rankMe.isTwoColumns());

    // The intro without actions: its badge, no buttons, the toggle shown but inactive.
    AcademySlideWidget intro(academy_tour::slideFor("intro"), AcademyStats::fallback(), {}, false);
    // No actions are passed for this slide. That alone removes the buttons and disables the
    // toggle, which is how the "What is this?" dialog shows it for an unknown key.
    intro.resize(700, 600);
    intro.show();
    flush();
    EXPECT_EQ(badgeOf(&intro), "PRO FEATURE");
    EXPECT_EQ(intro.primaryButton(), nullptr);
    EXPECT_EQ(intro.secondaryButton(), nullptr);
    ASSERT_TRUE(intro.dismissBox());
    EXPECT_FALSE(intro.dismissBox()->isEnabled());

    // An onNext action is passed, yet no second button may appear, because no slide follows the
    // closing one.
    AcademySlideWidget closing(academy_tour::slideFor("closing"), AcademyStats::fallback(),
                               {.onPrimary = [] {}, .onNext = [] {}}, false);
    EXPECT_EQ(badgeOf(&closing), "<none>");
    EXPECT_EQ(closing.secondaryButton(), nullptr);
}

TEST_F(AcademyTourUiTest, SampleDataIsNotCalledRealOnTheSlides) {
    // The same figures as the fallback, but the text must call them sample entries and say
    // outright that no real athletes are behind them.
    AcademySlideWidget intro(academy_tour::slideFor("intro"), sampleStats(), {}, false);
    intro.resize(900, 700);
    intro.show();
    flush();
    const QStringList texts = labelTexts(&intro);
    EXPECT_TRUE(
        texts.contains("19,553 sample entries  •  69 sample competitions\n19,407 shadow "
                       "opponents  •  2,930 sample finalists\nSynthetic sample data up "
                       "to April 2026: no real athletes or results"))
        << texts.join("|").toStdString();
    AcademySlideWidget closing(academy_tour::slideFor("closing"), sampleStats(), {}, false);
    EXPECT_EQ(closing.findChild<QLabel*>("slideSubtitle")->text(),
              "8 modes. 7 types of pressure. All built on sample data.");
    // The counterpart with the flag off: the same slide may then speak of real ISSF data, so the
    // two checks together show that the flag makes the difference.
    AcademySlideWidget recorded(academy_tour::slideFor("closing"), AcademyStats::fallback(), {},
                                false);
    EXPECT_EQ(recorded.findChild<QLabel*>("slideSubtitle")->text(),
              "8 modes. 7 types of pressure. All built on real ISSF data.");
}

// Every slide in the dialog and in the carousel, at each window size: every character drawn,
// nothing cut.
TEST_F(AcademyTourUiTest, NoSlideTextCutOrWithoutGlyphAtEachSize) {
    AcademyTourCarousel* carousel = openTour(sampleStats());
    flush();
    for (int page = 0; page < academy_tour::kPageCount; ++page) {
        carousel->goToPage(page);
        // Jumps to the end of the page move, so the page is measured at rest and not while it is
        // partly outside the window.
        carousel->pageAnimation()->setCurrentTime(academy_tour::kPageMoveMs);
        auto findings = atEachSize(nav.window(), screenSizes(), [carousel] {
            // The page's own texts are among those checked.
            EXPECT_GT(shownTexts(carousel->page(carousel->currentPage())).size(), 4u);
            // Both checks report only faults, so an unseen page would pass them; the count of more
            // than four shown texts above rules that out.
            auto out = missingGlyphs(carousel);
            auto cut = clippedTexts(carousel, QStringLiteral("academy_tour"));
            out.insert(out.end(), cut.begin(), cut.end());
            return out;
        });
        EXPECT_TRUE(findings.empty()) << "page " << page << ": " << findings.front();
        // Setting this variable saves a picture of each page for looking at by eye. It does not
        // change the outcome of the test.
        if (qEnvironmentVariableIsSet("KORVEX_SAVE_TOUR"))
            nav.window()->grab().save(QStringLiteral("/tmp/gamesfin-tour-%1.png").arg(page));
    }
}

// --- Carousel --------------------------------------------------------------------------------

TEST_F(AcademyTourUiTest, PagingWithPreviousNextAndSkip) {
    // Starts without figures to reach the loading state. This test never runs the event loop, so
    // the figures come only from setStats() and the animation moves only where setCurrentTime()
    // puts it.
    AcademyTourCarousel* carousel = openTour(std::nullopt);
    // Until the figures arrive: the busy bar, no pages.
    EXPECT_FALSE(carousel->hasStats());
    EXPECT_TRUE(carousel->loadingIndicator()->isVisible());
    EXPECT_FALSE(carousel->previousButton()->isEnabled());
    carousel->setStats(AcademyStats::fallback());
    EXPECT_FALSE(carousel->loadingIndicator()->isVisible());
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_FALSE(carousel->previousButton()->isEnabled());
    EXPECT_FALSE(carousel->dontShowAgain());

    carousel->nextButton()->click();
    // The page number changes at the click, before the animation has moved anything, so it tells
    // where the carousel is going and not what is on screen.
    EXPECT_EQ(carousel->currentPage(), 1);
    // While the page moves both show; at its end only the new one.
    carousel->pageAnimation()->setCurrentTime(academy_tour::kPageMoveMs / 2);
    EXPECT_TRUE(carousel->page(0)->isVisible());
    carousel->pageAnimation()->setCurrentTime(academy_tour::kPageMoveMs);
    EXPECT_FALSE(carousel->page(0)->isVisible());
    EXPECT_TRUE(carousel->page(1)->isVisible());
    // The new page has to end flush with the left edge; any other value would leave it shifted
    // after the move.
    EXPECT_EQ(carousel->page(1)->geometry().x(), 0);
    const auto dots = carousel->dotWidths();
    // The dot of the current page is the wide one, so after moving from page 0 to page 1 the
    // second must be wider than the first.
    EXPECT_GT(dots[1], dots[0]);

    carousel->previousButton()->click();
    EXPECT_EQ(carousel->currentPage(), 0);
    // Page 0 is the intro, pages 1 to 8 are the modes and page 9 is the closing slide. Page 8 is
    // therefore the last mode, and skipping it leads to the closing slide.
    carousel->goToPage(8);
    carousel->page(8)->secondaryButton()->click();  // "Skip → next mode"
    EXPECT_EQ(carousel->currentPage(), 9);
    EXPECT_FALSE(carousel->nextButton()->isEnabled());
    EXPECT_EQ(carousel->page(9)->secondaryButton(), nullptr);
    // click() on a disabled button does nothing, so the carousel neither runs past its last page
    // nor wraps round to the first.
    carousel->nextButton()->click();
    EXPECT_EQ(carousel->currentPage(), 9);
    EXPECT_TRUE(closedWith.empty());
}

TEST_F(AcademyTourUiTest, SkipTourWithTheToggleStoresTheDismissal) {
    AcademyTourCarousel* carousel = openTour();
    flush();
    QCheckBox* box = carousel->page(0)->dismissBox();
    ASSERT_TRUE(box);
    // Ticking changes only the carousel's own state, which the intro and the closing slide share.
    // It is saved when the tour ends by one of the slides' buttons.
    box->click();
    EXPECT_TRUE(carousel->dontShowAgain());
    // The closing page's toggle follows.
    EXPECT_TRUE(carousel->page(9)->dismissBox()->isChecked());
    carousel->page(0)->secondaryButton()->click();  // "Skip tour"
    flush();
    ASSERT_EQ(closedWith.size(), 1u);
    // Checks both the player handed back and the stored row, since a caller goes on with the first
    // and later screens read the second.
    EXPECT_TRUE(closedWith[0].trainingPreferences.academyTour.tourDismissed);
    EXPECT_TRUE(stored().trainingPreferences.academyTour.tourDismissed);
    EXPECT_EQ(openOverlay(), nullptr);
}

TEST_F(AcademyTourUiTest, TheCloseCrossStoresNothing) {
    AcademyTourCarousel* carousel = openTour();
    flush();
    // Ticks the box first, so that there is something to lose: the cross must drop the choice
    // instead of saving it, both in the player handed back and in the row.
    carousel->page(0)->dismissBox()->click();
    carousel->closeButton()->click();
    flush();
    ASSERT_EQ(closedWith.size(), 1u);
    EXPECT_FALSE(closedWith[0].trainingPreferences.academyTour.tourDismissed);
    EXPECT_FALSE(stored().trainingPreferences.academyTour.tourDismissed);
}

TEST_F(AcademyTourUiTest, OpeningAModeStoresTheDismissalClosesThenOpensTheMode) {
    AcademyTourCarousel* carousel = openTour();
    flush();
    // A tap on the toggle's row flips it as well.
    QTest::mouseClick(carousel->page(0)->dismissRow(), Qt::LeftButton);
    EXPECT_TRUE(carousel->dontShowAgain());
    // Page 4 is "shadowMatch", the fourth mode after the intro, and one of the two with a test
    // screen.
    carousel->goToPage(4);
    ASSERT_TRUE(carousel->page(4)->primaryButton());
    EXPECT_EQ(carousel->page(4)->primaryButton()->text(), "Open Vovivi Rurad");
    const int depth = nav.depth();
    carousel->page(4)->primaryButton()->click();
    flush();
    ASSERT_EQ(closedWith.size(), 1u);
    EXPECT_TRUE(closedWith[0].trainingPreferences.academyTour.tourDismissed);
    EXPECT_TRUE(stored().trainingPreferences.academyTour.tourDismissed);
    EXPECT_EQ(nav.depth(), depth + 1);
    EXPECT_EQ(nav.top()->objectName(), "shadowMatchScreen");
    ASSERT_EQ(openedFor.size(), 1u);
    // The mode received a player with the dismissal already in it, which is possible only if
    // saving came before opening.
    EXPECT_TRUE(openedFor[0].trainingPreferences.academyTour.tourDismissed);
    EXPECT_EQ(openOverlay(), nullptr);
}

TEST_F(AcademyTourUiTest, ADismissedPlayerStartsTicked) {
    // Takes over the returned player, because the carousel reads its starting tick from the player
    // it is given.
    player = tour.markDismissed(player);
    AcademyTourCarousel* carousel = openTour();
    flush();
    EXPECT_TRUE(carousel->dontShowAgain());
    EXPECT_TRUE(carousel->page(0)->dismissBox()->isChecked());
    carousel->goToPage(9);
    carousel->page(9)->primaryButton()->click();  // "Got it, let's go"
    flush();
    ASSERT_EQ(closedWith.size(), 1u);
    EXPECT_TRUE(stored().trainingPreferences.academyTour.tourDismissed);
}

// --- "What is this?" -------------------------------------------------------------------------

TEST_F(AcademyTourUiTest, WhatIsThisShowsTheModeRecordsItAndOpensIt) {
    tour.useStats(AcademyStats::fallback());
    AcademyTourOverlay* dialog = nullptr;
    // The callback hands over the dialog once it is open. With the figures already there this
    // happens before the call returns, so the pointer can be asserted without running events.
    showSingleSlide(nav.top(), player, "rankMe", {.tour = &tour, .modes = &modes},
                    [&](AcademyTourOverlay* o) { dialog = o; });
    ASSERT_TRUE(dialog);
    flush();
    auto* slide = dialog->findChild<AcademySlideWidget*>();
    ASSERT_TRUE(slide);
    EXPECT_EQ(badgeOf(slide), "MODE 7 OF 8");
    // A single slide has no next one, so the skip button of the tour is absent.
    EXPECT_EQ(slide->secondaryButton(), nullptr);
    // The mode counts as seen as soon as its slide is shown; the button has not been pressed yet.
    EXPECT_EQ(stored().trainingPreferences.academyTour.modeDetailsSeen.get("rankMe"), true);
    slide->primaryButton()->click();
    flush();
    EXPECT_EQ(openOverlay(), nullptr);
    EXPECT_EQ(nav.top()->objectName(), "rankMeScreen");
    ASSERT_EQ(openedFor.size(), 1u);
    // The test's own player dates from before the slide was shown, so the mode must have been
    // opened with the updated record and not with the copy passed in.
    EXPECT_EQ(openedFor[0].trainingPreferences.academyTour.modeDetailsSeen.get("rankMe"), true);
}

TEST_F(AcademyTourUiTest, WhatIsThisForAnUnknownKeyShowsTheIntroAndATapOutsideClosesIt) {
    tour.useStats(AcademyStats::fallback());
    AcademyTourOverlay* dialog = nullptr;
    showSingleSlide(nav.top(), player, "mystery", {.tour = &tour, .modes = &modes},
                    [&](AcademyTourOverlay* o) { dialog = o; });
    ASSERT_TRUE(dialog);
    flush();
    auto* slide = dialog->findChild<AcademySlideWidget*>();
    EXPECT_EQ(badgeOf(slide), "PRO FEATURE");
    EXPECT_EQ(slide->primaryButton(), nullptr);
    EXPECT_FALSE(slide->dismissBox()->isEnabled());
    // The intro is shown in its place, but the record is kept under the key that was asked for,
    // not under "intro".
    EXPECT_EQ(stored().trainingPreferences.academyTour.modeDetailsSeen.get("mystery"), true);
    // A point in the overlay's top left corner lies outside the slide's panel, so this is a tap on
    // the area around it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    flush();
    EXPECT_EQ(openOverlay(), nullptr);
}

// The dialog is as tall as its slide, up to 92 % of the window: a slide that fits leaves no
// empty band under its last line; a longer one fills the 92 % and scrolls inside.
TEST_F(AcademyTourUiTest, WhatIsThisIsAsTallAsItsSlideUpToMostOfTheWindow) {
    tour.useStats(AcademyStats::fallback());
    struct Case {
        QSize window;
        bool fits;
    };
    // The two larger windows have room for the whole slide, while the one 420 high does not.
    // Together they cover a panel that shrinks to its slide and one that stops at its limit.
    for (const Case& c : {Case{{1600, 1000}, true}, Case{{1280, 800}, true},
                          Case{{800, 420}, false}}) {
        SCOPED_TRACE(c.window.width());
        nav.resize(c.window);
        flush();
        AcademyTourOverlay* dialog = nullptr;
        showSingleSlide(nav.top(), player, "rankMe", {.tour = &tour, .modes = &modes},
                        [&](AcademyTourOverlay* o) { dialog = o; });
        ASSERT_TRUE(dialog);
        flush();
        auto* panel = dialog->findChild<QWidget*>("academySlideDialog");
        auto* scroll = dialog->findChild<QScrollArea*>("slideScroll");
        ASSERT_TRUE(panel && scroll);
        // The fraction is cut off as in an integer height: 420 * 0.92 is 386.4, so the panel must
        // be exactly 386 high in the smallest window.
        const int most = static_cast<int>(c.window.height() * 0.92);
        if (c.fits) {
            EXPECT_LT(panel->height(), most);
            EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
            QWidget* content = scroll->widget();
            // The text wraps, so the height the slide needs depends on its width and is asked for
            // at the viewport's. Up to 2 pixels may be left over below it.
            EXPECT_LE(scroll->viewport()->height() -
                          content->heightForWidth(scroll->viewport()->width()),
                      2);
        } else {
            EXPECT_EQ(panel->height(), most);
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        }
        // Closes this pass's dialog before the window is resized, so the next pass measures only
        // its own.
        dialog->closeOverlay();
        flush();
    }
}

TEST_F(AcademyTourUiTest, WhatIsThisOpensNothingWhenTheHostWentMeanwhile) {
    tour.useStats(std::nullopt);
    // A host of its own below the top page, so that it can be deleted without taking the
    // navigator's page along.
    auto* host = new QWidget(nav.top());
    bool shown = false;
    showSingleSlide(host, player, "rankMe", {.tour = &tour, .modes = &modes},
                    [&](AcademyTourOverlay*) { shown = true; });
    // Deleted while the figures are still being fetched: the request is under way, but no dialog
    // exists yet.
    delete host;
    // The figures arrive after the host is gone.
    ASSERT_TRUE(waitUntil([&] { return tour.stats().has_value(); }, 30000));
    // Gives a late dialog the chance to open, without which shown would prove nothing.
    flush();
    EXPECT_FALSE(shown);
    // The mode is still recorded.
    EXPECT_EQ(stored().trainingPreferences.academyTour.modeDetailsSeen.get("rankMe"), true);
}

// --- The hub ---------------------------------------------------------------------------------

class AcademyHubTourTest : public AcademyTourUiTest {
protected:
    // Hands the fixture's tour service to the screens, so useStats() in a test also decides what
    // the hub's tour shows. The hub opens modes through its own mode navigator, not through the
    // fixture's, so the two test screens are not registered there.
    KXAcademyScreen* openHub() {
        AcademyScreens::Services s;
        s.db = &store.helper();
        s.makeMatchSelector = [](const Player&) -> QWidget* { return new QWidget; };
        s.tour = &tour;
        academy = std::make_unique<AcademyScreens>(nav, std::move(s));
        nav.push([this] { return academy->makeAcademyHub(player); });
        flush();
        return qobject_cast<KXAcademyScreen*>(nav.top());
    }
    std::unique_ptr<AcademyScreens> academy;
};

TEST_F(AcademyHubTourTest, TourButtonAndHelpButtonsOpenTheTourAndTheSlides) {
    tour.useStats(AcademyStats::fallback());
    KXAcademyScreen* hub = openHub();
    ASSERT_TRUE(hub);
    auto* tourButton = hub->findChild<QPushButton*>("tourAllModesButton");
    ASSERT_TRUE(tourButton);
    EXPECT_EQ(tourButton->text(), "Tour all 8 modes");
    tourButton->click();
    flush();
    auto* carousel = nav.window()->findChild<AcademyTourCarousel*>();
    ASSERT_TRUE(carousel);
    EXPECT_TRUE(carousel->isVisible());
    // Closes the tour before the help button is tried, so that openOverlay() below can find only
    // the slide's dialog.
    carousel->closeButton()->click();
    flush();

    const auto help = hub->findChildren<QToolButton*>("whatIsThisButton");
    ASSERT_EQ(help.size(), 8u);
    EXPECT_EQ(help[0]->toolTip(), "What is this?");
    // The first help button belongs to the first card, "challenger", which is what the badge and
    // the stored record confirm.
    help[0]->click();
    flush();
    AcademyTourOverlay* dialog = openOverlay();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(badgeOf(dialog), "MODE 1 OF 8");
    EXPECT_EQ(stored().trainingPreferences.academyTour.modeDetailsSeen.get("challenger"), true);
}

// The hub's copy of the player is as old as the hub: a dismissal stored since (the tour from the
// hub, or the match selector's) shows ticked when the hub opens the tour again.
TEST_F(AcademyHubTourTest, TheTourFromTheHubStartsFromTheStoredRecord) {
    tour.useStats(AcademyStats::fallback());
    KXAcademyScreen* hub = openHub();
    ASSERT_TRUE(hub);
    // The returned player is left aside on purpose: only the stored row changes, and the hub keeps
    // its older copy.
    tour.markDismissed(player);
    // Makes sure that the two really differ. Had the hub's copy been updated too, the tick below
    // would not show where it came from.
    ASSERT_FALSE(hub->player().trainingPreferences.academyTour.tourDismissed);
    hub->findChild<QPushButton*>("tourAllModesButton")->click();
    flush();
    auto* carousel = nav.window()->findChild<AcademyTourCarousel*>();
    ASSERT_TRUE(carousel);
    EXPECT_TRUE(carousel->dontShowAgain());
}

TEST_F(AcademyHubTourTest, TheMatchSelectorsTourHandsBackThePlayer) {
    tour.useStats(AcademyStats::fallback());
    openHub();
    std::vector<Player> back;
    // Starts the tour the way the match selector does, with a callback of its own, though here the
    // page beneath it is the hub.
    academy->showTour(nav.top(), player, [&](Player p) { back.push_back(p); });
    flush();
    auto* carousel = nav.window()->findChild<AcademyTourCarousel*>();
    ASSERT_TRUE(carousel);
    carousel->page(0)->dismissBox()->click();
    // On the intro the second button is "Skip tour", which saves the tick and closes, so the
    // callback gets a player with the dismissal in it.
    carousel->page(0)->secondaryButton()->click();
    flush();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].trainingPreferences.academyTour.tourDismissed);
}

TEST_F(AcademyHubTourTest, TheBodyFadesInOverItsDuration) {
    KXAcademyScreen* hub = openHub();
    ASSERT_TRUE(hub);
    QVariantAnimation* fade = hub->fadeAnimation();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), KXAcademyScreen::kFadeMs);
    // Sets the animation's clock by hand, so the result does not depend on how fast the machine
    // runs.
    fade->setCurrentTime(0);
    EXPECT_LT(hub->bodyOpacity(), 0.05);
    // An ease in and out is symmetrical, so halfway through it meets the linear value of 0.5. This
    // point alone could not tell the two apart, hence the quarter point below, where linear would
    // give 0.25.
    fade->setCurrentTime(KXAcademyScreen::kFadeMs / 2);
    EXPECT_NEAR(hub->bodyOpacity(), 0.5, 0.05);
    fade->setCurrentTime(KXAcademyScreen::kFadeMs / 4);
    // Ease in and out: slower than linear at the start.
    EXPECT_LT(hub->bodyOpacity(), 0.25);
    // The end has to come last, because finishing the fade removes the opacity effect. The flush
    // lets its deletion happen before the search for it.
    fade->setCurrentTime(KXAcademyScreen::kFadeMs);
    flush();
    EXPECT_DOUBLE_EQ(hub->bodyOpacity(), 1.0);
    EXPECT_EQ(hub->findChild<QGraphicsOpacityEffect*>(), nullptr);
}

}  // namespace
}  // namespace korvex::test
