#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <fstream>

#include "coach/ui/coach_analysis_card.h"
#include "coach/ui/veyra_review_coach.h"
#include "coach_test_support.h"
#include "core/console_capture.h"
#include "pdf_fixtures.h"
#include "review/ui/session_review_screen.h"
#include "support/image_diff.h"

namespace korvex::coach {
namespace {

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

std::vector<QWidget*> sectionsOf(const QWidget* card) {
    std::vector<QWidget*> out;
    for (QWidget* w : card->findChildren<QWidget*>("coachSection"))
        out.push_back(w);
    return out;
}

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

TEST(CoachAnalysisCard, CollapsedAndExpandedContent) {
    CoachAnalysisCard card(responseWithErrors(5), false);
    card.resize(420, 600);
    card.show();
    // Collapsed: headline, an empty one-liner paragraph, three chips, no section, no item.
    EXPECT_TRUE(card.findChild<QLabel*>("coachHeadline"));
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
    card.setToggled([&](bool open) { toggled = open; });
    QTest::mouseClick(card.toggleRow(), Qt::LeftButton);
    EXPECT_TRUE(toggled);
    EXPECT_TRUE(card.isExpanded());
    EXPECT_FALSE(card.findChild<QLabel*>("coachOneLiner"));
    QStringList titles;
    for (QWidget* s : sectionsOf(&card))
        titles << s->property("sectionTitle").toString();
    EXPECT_EQ(titles, (QStringList{"Performance", "Technique Finding", "vs 688K ISSF Shots"}));
    EXPECT_EQ(card.findChildren<QWidget*>("coachActionItem").size(), 3);
    EXPECT_EQ(card.findChildren<QLabel*>("errorChip").size(), 3);
    EXPECT_EQ(card.findChild<QLabel*>("coachToggleText")->text(), "Show Less");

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
        card.resize(480, card.heightForWidth(480) > 0 ? card.heightForWidth(480) : 900);
        card.show();
        QApplication::processEvents();
        const QImage image = card.grab().toImage();
        // Inside the rounded corner, left of the icon: the card's own background.
        EXPECT_EQ(image.pixelColor(8 * image.width() / card.width(), image.height() / 2),
                  dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0xEF, 0xF6, 0xFF));
        auto* headline = card.findChild<QLabel*>("coachHeadline");
        EXPECT_EQ(headline->palette().color(QPalette::WindowText).lightness() > 128, dark);
        for (const QLabel* l : card.findChildren<QLabel*>()) {
            if (l->wordWrap() || l->isHidden())
                continue;
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
    }
}

TEST(CoachAnalysisCard, ChipsWrapOnANarrowCard) {
    CoachAnalysisCard card(responseWithErrors(3), false);
    card.resize(160, 400);
    card.show();
    QApplication::processEvents();
    const auto chips = card.findChildren<QLabel*>("errorChip");
    ASSERT_EQ(chips.size(), 3);
    EXPECT_GT(chips[2]->y(), chips[0]->y());
    for (const QLabel* c : chips)
        EXPECT_LE(c->geometry().right(), c->parentWidget()->width());
}

class CoachInReview : public ::testing::Test {
protected:
    test::CoachDatabase db;
    BaselineRepository repo{shipped()};
    VeyraService veyra{repo};
    RagService rag{db.helper()};
    void SetUp() override { veyra.initialize(); }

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
    deps.loadRecentSummaries = [this](const std::string&) { return summaries(); };
    SessionReviewScreen screen(request, deps);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1400, 900);

    QWidget* overview = screen.pageWidget(0);
    QPointer<CoachAnalysisCard> card = overview->findChild<CoachAnalysisCard*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(coach->lastResponse());
    EXPECT_TRUE(coach->lastResponse()->context.patterns.empty());  // no summaries yet
    EXPECT_LE(card->findChildren<QLabel*>("errorChip").size(), 3);
    QTest::mouseClick(card->toggleRow(), Qt::LeftButton);
    ASSERT_TRUE(card->isExpanded());

    // The first paint starts the summaries' load; the card is analysed again with them.
    screen.show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(screen.recentSummaries());
    auto* again = overview->findChild<CoachAnalysisCard*>();
    ASSERT_TRUE(again);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.isNull());  // the first card is gone, not hidden behind the new one
    EXPECT_TRUE(again->isExpanded());
    EXPECT_FALSE(coach->lastResponse()->context.patterns.empty());
    QStringList titles;
    for (QWidget* s : sectionsOf(again))
        titles << s->property("sectionTitle").toString();
    EXPECT_TRUE(titles.contains("Session Trends"));
    EXPECT_TRUE(titles.contains("vs Sample Baselines"));

    // Above the first section, in the wide layout and in the narrow one.
    auto firstSectionTop = [&] {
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
        auto* shown = overview->findChild<CoachAnalysisCard*>();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_LT(shown->mapTo(overview, QPoint(0, shown->height())).y(), firstSectionTop());
    }
    EXPECT_EQ(overview->findChildren<CoachAnalysisCard*>().size(), 1);
}

TEST_F(CoachInReview, TheSharedOverviewPhotographShowsTheCardAsTheScreenDoes) {
    auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
    ReviewScreenDeps deps;
    deps.coach = coach;
    deps.loadRecentSummaries = [this](const std::string&) { return summaries(); };
    SessionReviewScreen screen(korvex::test::airRifleMatch60(), deps);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1280, 800);
    screen.show();
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget* overview = screen.pageWidget(0);
    ASSERT_TRUE(overview->findChild<CoachAnalysisCard*>());
    const QImage shown = overview->grab().toImage();
    ReviewPageCapture* capture = screen.pageCapture();
    ASSERT_TRUE(capture);
    capture->setView(screen.pager()->size(), 0, screen.size());
    const QImage photo = capture->renderPage(0, 1.0);
    EXPECT_EQ(korvex::test::differingPixels(photo, shown), 0);
}

TEST_F(CoachInReview, NoCardWithoutPlayerShotsOrBaselines) {
    auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
    struct Case {
        const char* name;
        ReviewRequest request;
    } cases[] = {{"guest", korvex::test::airRifleMatch60()},
                 {"no shots", korvex::test::emptySession()}};
    cases[0].request.player.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewScreenDeps deps;
        deps.coach = coach;
        SessionReviewScreen screen(c.request, deps);
        EXPECT_FALSE(screen.pageWidget(0)->findChild<CoachAnalysisCard*>());
        EXPECT_FALSE(screen.pageWidget(0)
                         ->findChild<QWidget*>("coachCardSlot")
                         ->isVisibleTo(screen.pageWidget(0)));
    }
    BaselineRepository missing(QStringLiteral("/nonexistent/b.json"));
    VeyraService unready(missing);
    unready.initialize();
    ReviewScreenDeps deps;
    deps.coach = std::make_shared<VeyraReviewCoach>(unready, rag);
    SessionReviewScreen screen(korvex::test::airRifleMatch60(), deps);
    EXPECT_FALSE(screen.pageWidget(0)->findChild<CoachAnalysisCard*>());
}

TEST_F(CoachInReview, AMalformedBaselinesEntryGivesNoCardAndNoPages) {
    korvex::test::TempFolder folder;
    const std::string path = folder.path("bad.json");
    std::ofstream(path) << R"({"version": "1", "events": {"AR_M": {"qualification": {
        "total_score": {"p50": "high"}}}}})";
    BaselineRepository bad(QString::fromStdString(path));
    VeyraService broken(bad);
    broken.initialize();
    ASSERT_TRUE(broken.isReady());
    korvex::test::ConsoleCapture console;
    auto coach = std::make_shared<VeyraReviewCoach>(broken, rag);
    ReviewScreenDeps deps;
    deps.coach = coach;
    SessionReviewScreen screen(korvex::test::airRifleMatch60(), deps);
    EXPECT_FALSE(screen.pageWidget(0)->findChild<CoachAnalysisCard*>());
    EXPECT_TRUE(console.has("Veyra: Error building analysis card  -  "));
    EXPECT_FALSE(coach->pages("match60"));
}

}  // namespace
}  // namespace korvex::coach
