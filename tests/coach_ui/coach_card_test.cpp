/*
 * Drives the coach's card first on its own and then inside the session review screen, reading back
 * labels, properties and pixels found through object names. The first tests feed the card a
 * hand-made response. The later ones share a fixture that joins database, baselines, analysis and
 * memory into the coach handed to a screen. There the first paint matters: a card is built at once
 * without history and analysed again when the stored sessions have been read, so those tests run
 * the event loop before judging the result. The last tests cover sessions and baselines for which
 * no card may appear.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <fstream>

#include "coach/ui/coach_analysis_card.h"
#include "coach/ui/veyra_review_coach.h"
#include "coach_test_support.h"
#include "core/console_capture.h"
#include "core/format.h"
#include "database/sql.h"
#include "pdf_fixtures.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "support/image_diff.h"
#include "ui/navigator.h"

namespace korvex::coach {
namespace {

// The path starts at the source tree fixed at build time, so the tests find the baselines from any
// working directory.
QString shipped() {
    return QStringLiteral(KORVEX_SOURCE_DIR "/assets/coaching/") +
           QString::fromLatin1(BaselineRepository::kFileName);
}

QStringList texts(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w->window()) || !l->isHidden())
            out << l->text();
    return out;
}

// Searches all descendants by object name, however deeply the card nests its sections. Callers
// compare titles in the order returned here.
std::vector<QWidget*> sectionsOf(const QWidget* card) {
    std::vector<QWidget*> out;
    for (QWidget* w : card->findChildren<QWidget*>("coachSection"))
        out.push_back(w);
    return out;
}

// Severities cycle with the index, so five errors get 0, 1, 2, 0, 1 and the third is the severe
// one. The titles carry markup to show that a chip prints it literally, and the four action items
// are one more than the card lists.
CoachingResponse responseWithErrors(int errors) {
    CoachingResponse r;
    r.headline = "560  -  Solid work.";
    r.oneLiner = "";
    r.report.scoreContext = "Score: 560.";
    r.report.primaryFinding = "No significant technique errors detected.";
    r.report.comparisonInsight = "Group Size: 30.0mm. ";
    r.actionItems = {"One.", "Two.", "Three.", "Four."};
    for (int i = 0; i < errors; ++i) {
        TechniqueError e;
        e.title = "Error <i>" + std::to_string(i) + "</i>";
        e.severity = static_cast<ErrorSeverity>(i % 3);
        r.techniqueErrors.push_back(e);
    }
    return r;
}

// Opening swaps the content rather than adding to it: the one-liner goes, sections and action
// items come, and the chips stay at three of the five errors in both states.
TEST(CoachAnalysisCard, CollapsedAndExpandedContent) {
    CoachAnalysisCard card(responseWithErrors(5), false);
    card.resize(420, 600);
    card.show();
    // Collapsed: headline, an empty one-liner paragraph, three chips, no section, no item.
    EXPECT_TRUE(card.findChild<QLabel*>("coachHeadline"));
    // An empty one-liner still gets its label, so a missing widget and an empty text are told
    // apart here.
    auto* one = card.findChild<QLabel*>("coachOneLiner");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->text(), "");
    const auto chips = card.findChildren<QLabel*>("errorChip");
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->text(), "Error <i>0</i>");
    EXPECT_EQ(chips[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(chips[2]->property("severity").toString(), "severe");
    EXPECT_TRUE(sectionsOf(&card).empty());
    EXPECT_TRUE(card.findChildren<QWidget*>("coachActionItem").isEmpty());
    EXPECT_EQ(card.findChild<QLabel*>("coachToggleText")->text(), "View Full Analysis");

    bool toggled = false;
    // The callback is handed the state after the click. The flag starts as false, so it turns true
    // only if the click reached the row and the card reported itself open.
    card.setToggled([&](bool open) { toggled = open; });
    QTest::mouseClick(card.toggleRow(), Qt::LeftButton);
    EXPECT_TRUE(toggled);
    EXPECT_TRUE(card.isExpanded());
    // The search ignores visibility, so a null result means the label has left the card and was
    // not merely hidden.
    EXPECT_FALSE(card.findChild<QLabel*>("coachOneLiner"));
    QStringList titles;
    for (QWidget* s : sectionsOf(&card))
        titles << s->property("sectionTitle").toString();
    EXPECT_EQ(titles, (QStringList{"Performance", "Technique Finding", "vs 688K ISSF Shots"}));
    EXPECT_EQ(card.findChildren<QWidget*>("coachActionItem").size(), 3);
    EXPECT_EQ(card.findChildren<QLabel*>("errorChip").size(), 3);
    EXPECT_EQ(card.findChild<QLabel*>("coachToggleText")->text(), "Show Less");

    // The arguments after the response are the dark palette, the open state and the sample
    // wording. This card opens without a click, and its comparison title names the sample where
    // the first card named the ISSF shots.
    CoachAnalysisCard none(responseWithErrors(0), true, true, true);
    EXPECT_TRUE(none.findChildren<QLabel*>("errorChip").isEmpty());
    titles.clear();
    for (QWidget* s : sectionsOf(&none))
        titles << s->property("sectionTitle").toString();
    EXPECT_TRUE(titles.contains("vs Sample Baselines"));
}

TEST(CoachAnalysisCard, TakesTheLightOrDarkPaletteAndClipsNoLine) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        CoachAnalysisCard card(responseWithErrors(3), dark, true);
        card.setAttribute(Qt::WA_DontShowOnScreen);
        // A widget without a height for its width answers with a negative number, hence the fixed
        // 900 as a fallback.
        card.resize(480, card.heightForWidth(480) > 0 ? card.heightForWidth(480) : 900);
        card.show();
        QApplication::processEvents();
        // The grabbed image is in device pixels while the card is measured in logical ones. The
        // sampled column is scaled for that: at a ratio of 2 the image is 960 wide and column 8
        // becomes 8 * 960 / 480 = 16.
        const QImage image = card.grab().toImage();
        // Inside the rounded corner, left of the icon: the card's own background.
        EXPECT_EQ(image.pixelColor(8 * image.width() / card.width(), image.height() / 2),
                  dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0xEF, 0xF6, 0xFF));
        auto* headline = card.findChild<QLabel*>("coachHeadline");
        // Text must contrast with its ground: light on the dark card, dark on the light one.
        EXPECT_EQ(headline->palette().color(QPalette::WindowText).lightness() > 128, dark);
        for (const QLabel* l : card.findChildren<QLabel*>()) {
            // Wrapped labels may be narrower than their hint because they grow in height instead,
            // and hidden ones need no room.
            if (l->wordWrap() || l->isHidden())
                continue;
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
    }
}

// At 160 pixels three chips do not fit side by side, so the third has to start lower than the
// first.
TEST(CoachAnalysisCard, ChipsWrapOnANarrowCard) {
    CoachAnalysisCard card(responseWithErrors(3), false);
    card.resize(160, 400);
    card.show();
    QApplication::processEvents();
    const auto chips = card.findChildren<QLabel*>("errorChip");
    ASSERT_EQ(chips.size(), 3);
    EXPECT_GT(chips[2]->y(), chips[0]->y());
    // A chip's geometry is in its parent's coordinates, which is why the right edge is held
    // against the parent's width.
    for (const QLabel* c : chips)
        EXPECT_LE(c->geometry().right(), c->parentWidget()->width());
}

// Members are initialised in the order written: the analysis service takes the repository and the
// memory service takes the database's helper, so those two have to come first. Destruction runs in
// reverse.
class CoachInReview : public ::testing::Test {
protected:
    test::CoachDatabase db;
    BaselineRepository repo{shipped()};
    VeyraService veyra{repo};
    RagService rag{db.helper()};
    void SetUp() override { veyra.initialize(); }

    // Five sessions climb by 3 points each, from 570 to 582, with an unchanged group size. That is
    // enough history for the coach to find a pattern, which the tests use as proof that the
    // summaries arrived.
    std::vector<SessionSummary> summaries() const {
        std::vector<SessionSummary> s;
        for (double v : {570, 573, 576, 579, 582}) {
            SessionSummary x;
            x.decimalScore = v;
            x.groupSize = 10;
            s.push_back(x);
        }
        return s;
    }
};

TEST_F(CoachInReview, CardComesFirstAndKeepsItsStateWhenTheSummariesArrive) {
    const ReviewRequest request = korvex::test::airRifleMatch60();
    auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
    ReviewScreenDeps deps;
    deps.coach = coach;
    // The loader is called by the screen after it has been built, so the first analysis runs
    // without history.
    deps.loadRecentSummaries = [this](const std::string&) { return summaries(); };
    SessionReviewScreen screen(request, deps);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1400, 900);

    QWidget* overview = screen.pageWidget(0);
    // A guarded pointer turns null when its object is destroyed, which lets the test tell later
    // whether the replaced card was really deleted.
    QPointer<CoachAnalysisCard> card = overview->findChild<CoachAnalysisCard*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(coach->lastResponse());
    EXPECT_TRUE(coach->lastResponse()->context.patterns.empty());  // no summaries yet
    EXPECT_LE(card->findChildren<QLabel*>("errorChip").size(), 3);
    // Laid out, so that the toggle's line has a place to be clicked in before the first paint.
    card->resize(600, card->heightForWidth(600) > 0 ? card->heightForWidth(600)
                                                    : card->sizeHint().height());
    card->layout()->activate();
    QTest::mouseClick(card->toggleRow(), Qt::LeftButton);
    ASSERT_TRUE(card->isExpanded());

    // The first paint starts the summaries' load; the card is analysed again with them.
    screen.show();
    // Two passes are made because the work set off by the first paint can post further events of
    // its own.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(screen.recentSummaries());
    auto* again = overview->findChild<CoachAnalysisCard*>();
    ASSERT_TRUE(again);
    // Qt does not deliver deferred deletions from processEvents outside a running event loop.
    // Without this call the old card would still exist and the check below would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.isNull());  // the first card is gone, not hidden behind the new one
    // The user opened the first card, and its replacement must take over that state instead of
    // closing under their eyes.
    EXPECT_TRUE(again->isExpanded());
    EXPECT_FALSE(coach->lastResponse()->context.patterns.empty());
    QStringList titles;
    for (QWidget* s : sectionsOf(again))
        titles << s->property("sectionTitle").toString();
    EXPECT_TRUE(titles.contains("Session Trends"));
    EXPECT_TRUE(titles.contains("vs Sample Baselines"));

    // Above the first section, in the wide layout and in the narrow one.
    auto firstSectionTop = [&] {
        // Yields the topmost label with that text, measured from the overview's own corner so that
        // nesting in either layout makes no difference.
        int top = INT_MAX;
        for (QLabel* l : overview->findChildren<QLabel*>())
            if (l->text() == "Match Details")
                top = std::min(top, l->mapTo(overview, QPoint()).y());
        return top;
    };
    for (QSize size : {QSize(1400, 900), QSize(700, 1000)}) {
        screen.resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(size.width());
        // Looked up afresh at each size, so the check holds whether a change of layout keeps the
        // card or replaces it.
        auto* shown = overview->findChild<CoachAnalysisCard*>();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        // Maps the card's bottom edge, not its top, so even a partial overlap with the first
        // section fails.
        EXPECT_LT(shown->mapTo(overview, QPoint(0, shown->height())).y(), firstSectionTop());
    }
    EXPECT_EQ(overview->findChildren<CoachAnalysisCard*>().size(), 1);
}

// Compares the page on screen with the one drawn by the capture, pixel by pixel and without
// tolerance. The coach's card therefore has to be in the same state in both.
TEST_F(CoachInReview, TheSharedOverviewPhotographShowsTheCardAsTheScreenDoes) {
    auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
    ReviewScreenDeps deps;
    deps.coach = coach;
    deps.loadRecentSummaries = [this](const std::string&) { return summaries(); };
    SessionReviewScreen screen(korvex::test::airRifleMatch60(), deps);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1280, 800);
    screen.show();
    // The summaries must have arrived before the page is grabbed, or the screen would show the
    // card of the first analysis.
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget* overview = screen.pageWidget(0);
    ASSERT_TRUE(overview->findChild<CoachAnalysisCard*>());
    const QImage shown = overview->grab().toImage();
    ReviewPageCapture* capture = screen.pageCapture();
    ASSERT_TRUE(capture);
    // The capture lays the page out for itself, so it is told the pager's and the screen's sizes.
    // Any other width would wrap the texts differently.
    capture->setView(screen.pager()->size(), 0, screen.size());
    const QImage photo = capture->renderPage(0, 1.0);
    EXPECT_EQ(korvex::test::differingPixels(photo, shown), 0);
}

// Completing a match raises the player's stored best to that match's own total before its review
// opens: the coach judges a personal best against the sessions before the reviewed one.
TEST_F(CoachInReview, APersonalBestIsJudgedAgainstTheSessionsBeforeTheReviewedOne) {
    ReviewRequest request = korvex::test::airRifleMatch60();
    // This start is the dividing line: rows from 1 and 8 March lie before it, the one from 12
    // March after it.
    request.startTime = DateTime::local(2025, 3, 10, 9);
    const double total = request.totalDecimalScore;
    request.player->bestScore = total;
    db.addPlayer("p1");
    db.addPlayer("p2");
    using Row = test::CoachDatabase::SessionRow;
    const auto day = [](int d) { return DateTime::local(2025, 3, d, 9).toIso8601String(); };
    const Row itself{.id = request.sessionId, .totalDecimalScore = total, .startTime = day(10)};
    const Row earlierLower{.id = "earlier", .totalDecimalScore = total - 5, .startTime = day(8)};
    const Row earliest{.id = "earliest", .totalDecimalScore = total - 9, .startTime = day(1)};
    // Four points higher but two days later. If it counted, the reviewed session would no longer
    // be a best.
    const Row laterHigher{.id = "later", .totalDecimalScore = total + 4, .startTime = day(12)};
    // This row and the next two start earlier and lie 20 points above the reviewed total, so
    // letting any of them into the comparison would be seen at once in the coach's words.
    const Row otherEvent{.id = "pistol", .eventType = "airPistol10m",
                         .totalDecimalScore = total + 20, .startTime = day(2)};
    const Row unfinished{.id = "open", .status = "in_progress",
                         .totalDecimalScore = total + 20, .startTime = day(3)};
    const Row otherPlayer{.id = "theirs", .playerId = "p2", .totalDecimalScore = total + 20,
                          .startTime = day(4)};
    // With no previous value the coach may make no claim at all. In the third case the candidates
    // are total - 9 and total - 5, and the better of them is the one to be named.
    const struct Case {
        const char* name;
        std::vector<Row> rows;
        std::optional<double> previous;
    } cases[] = {
        {"a first session", {itself}, std::nullopt},
        {"a second, better one", {earlierLower, itself}, total - 5},
        {"reviewed later from the history", {earliest, earlierLower, itself, laterHigher},
         total - 5},
        {"other events, players and unfinished sessions",
         {itself, otherEvent, unfinished, otherPlayer},
         std::nullopt},
    };
    auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
    Navigator nav;
    // A plain page at the bottom of the stack gives each review something to be popped back to.
    nav.push([] { return new QWidget; });
    nav.setAttribute(Qt::WA_DontShowOnScreen);
    nav.resize(1280, 800);
    nav.show();
    ReviewScreens screens(nav, &db.helper());
    // Handing out one shared coach lets the test read the answer behind whichever review was
    // opened last.
    screens.setCoachFactory([coach] { return coach; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same row ids, so the table has to be emptied between them.
        sql::execute(db.db(), "DELETE FROM sessions");
        // Each a 60-shot match: the history compared with takes sessions of ten shots or more.
        for (const Row& row : c.rows) {
            db.addSession(row);
            db.addSeries(row.id, 0, row.totalDecimalScore.get<double>(), 60);
        }
        nav.push([&] { return screens.makeReview(request); });
        // The first paint starts the reads; the card is analysed again with them.
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(coach->lastResponse());
        const CoachingReport& report = coach->lastResponse()->report;
        const std::string claim = "beats your previous";
        if (!c.previous) {
            EXPECT_EQ(report.oneLiner.find(claim), std::string::npos) << report.oneLiner;
            EXPECT_EQ(report.scoreContext.find("NEW PERSONAL BEST"), std::string::npos);
        } else {
            const std::string previous = format::fixed(*c.previous, 1);
            // The full stop belongs to the search, so a number that merely begins with the
            // expected digits does not match.
            EXPECT_NE(report.oneLiner.find(claim + " " + previous + "."), std::string::npos)
                << report.oneLiner;
            EXPECT_NE(report.scoreContext.find("beating your previous " + previous + "!"),
                      std::string::npos)
                << report.scoreContext;
            // A reverse search limited to position 0 is a test for the text's beginning.
            EXPECT_EQ(report.headline.rfind("New PB!", 0), 0u) << report.headline;
        }
        // Closes this case's review before the next one is pushed.
        nav.pop();
    }
}

// Whatever the cause, a refusal looks the same: no card in the overview, a slot that takes no
// room, no kept answer and no report pages.
TEST_F(CoachInReview, NoCardWithoutPlayerShotsEventOrBaselines) {
    struct Case {
        const char* name;
        ReviewRequest request;
    } cases[] = {{"guest", korvex::test::airRifleMatch60()},
                 {"no shots", korvex::test::emptySession()},
                 {"no event of its face", korvex::test::airRifleMatch60()}};
    cases[0].request.player.reset();
    // A rifle shooter's session on the pistol face: the player's event is not the session's,
    // and no other stands in for it (nor the active event, nor the discipline flag).
    ReviewRequest& pistolFace = cases[2].request;
    pistolFace.eventType.reset();
    pistolFace.targetType = TargetType::airPistol;
    pistolFace.player->eventType = EventType::airRifle10m;
    pistolFace.player->activeEventType = EventType::airRifle10m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
        ReviewScreenDeps deps;
        deps.coach = coach;
        SessionReviewScreen screen(c.request, deps);
        EXPECT_FALSE(screen.pageWidget(0)->findChild<CoachAnalysisCard*>());
        // The screen is never shown here, so plain visibility would be false in any case. Asking
        // relative to the page tells whether the slot itself was hidden.
        EXPECT_FALSE(screen.pageWidget(0)
                         ->findChild<QWidget*>("coachCardSlot")
                         ->isVisibleTo(screen.pageWidget(0)));
        // Nothing analysed, so the report has no coach pages either.
        EXPECT_FALSE(coach->lastResponse());
        EXPECT_FALSE(coach->pages(coachMemoryKeyOf(c.request), "match60"));
    }
    // The coach itself refuses a session without an event, whatever it is handed.
    auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
    ReviewCoachInputs in = reviewCoachInputs(korvex::test::airRifleMatch60(), std::nullopt);
    // Everything but the event is left valid, so the null card can come from nothing else.
    in.sessionEvent.reset();
    EXPECT_EQ(coach->buildCard(in, false, nullptr), nullptr);
    EXPECT_FALSE(coach->lastResponse());
    BaselineRepository missing(QStringLiteral("/nonexistent/b.json"));
    VeyraService unready(missing);
    // Initialising is still attempted, so the service is unready because of the absent file and
    // not because a step was left out.
    unready.initialize();
    ReviewScreenDeps deps;
    deps.coach = std::make_shared<VeyraReviewCoach>(unready, rag);
    SessionReviewScreen screen(korvex::test::airRifleMatch60(), deps);
    EXPECT_FALSE(screen.pageWidget(0)->findChild<CoachAnalysisCard*>());
}

TEST_F(CoachInReview, AMalformedBaselinesEntryGivesNoCardAndNoPages) {
    korvex::test::TempFolder folder;
    const std::string path = folder.path("bad.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the repository reads it. The text is valid JSON, but a string stands where the
    // figure belongs.
    std::ofstream(path) << R"({"version": "1", "events": {"AR_M": {"qualification": {
        "total_score": {"p50": "high"}}}}})";
    BaselineRepository bad(QString::fromStdString(path));
    VeyraService broken(bad);
    broken.initialize();
    // The file loads, unlike the missing one in the test before. The failure is thus met while a
    // card is being built, and has to be caught there.
    ASSERT_TRUE(broken.isReady());
    // Capturing must begin before the screen is constructed, because the card is attempted in that
    // constructor.
    korvex::test::ConsoleCapture console;
    auto coach = std::make_shared<VeyraReviewCoach>(broken, rag);
    ReviewScreenDeps deps;
    deps.coach = coach;
    SessionReviewScreen screen(korvex::test::airRifleMatch60(), deps);
    EXPECT_FALSE(screen.pageWidget(0)->findChild<CoachAnalysisCard*>());
    EXPECT_TRUE(console.has("Veyra: Error building analysis card  -  "));
    EXPECT_FALSE(coach->pages(CoachMemoryKey{"p1", "airRifle10m"}, "match60"));
}

}  // namespace
}  // namespace korvex::coach
