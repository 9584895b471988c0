// A long practice's report builds its pages as they are first shown: what needs every page (the
// page count, the dots, a turn to any page, the slide between pages) works all the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

#include "database/database_helper.h"
#include "players/screen_hooks.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "review_fixtures.h"
#include "support/image_diff.h"
#include "ui/navigator.h"

namespace korvex {
namespace {

using test::fixturePlayer;
using test::fixtureSession;

// 600 shots in 60 series of ten: 30 series pages, 33 in all.
constexpr int kLongSeries = 60;
constexpr int kLongPages = kLongSeries / 2 + 3;

QStringList seriesTitles(QWidget* page) {
    QStringList out;
    for (const QLabel* l : page->findChildren<QLabel*>())
        if (l->text().startsWith("Series "))
            out << l->text();
    return out;
}

class LongReview : public ::testing::Test, public test::DatabaseFixture {
protected:
    void SetUp() override {
        helper().setPinHashIterations(1);
        player = fixturePlayer("p-ar", "First Last", EventType::airRifle10m);
        helper().insertPlayer(player);
        helper().saveSessionOnce(fixtureSession("long", "p-ar", MatchMode::practice,
                                                TargetType::airRifle, EventType::airRifle10m,
                                                std::vector<int>(kLongSeries, 10)));
        nav.resize(1000, 700);
        nav.push([] { return new QWidget; });  // the list the report is opened from
    }
    // Opened as the session list's "View Details" opens it, not yet shown.
    SessionReviewScreen* push() {
        SessionReviewRequest request{*helper().getSessionById("long"),
                                     helper().getPlayerById("p-ar"), true, EventType::airRifle10m,
                                     999};
        return qobject_cast<SessionReviewScreen*>(
            nav.push([&] { return screens.makeSessionReview(request); }));
    }
    std::vector<int> built(SessionReviewScreen* s) {
        std::vector<int> out;
        for (int i = 0; i < s->totalPages(); ++i)
            if (s->isPageBuilt(i))
                out.push_back(i);
        return out;
    }
    // The slide over the pager, when a turn is under way.
    static QWidget* slideOver(QStackedWidget* pager) {
        for (QWidget* w : pager->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (pager->indexOf(w) < 0)
                return w;
        return nullptr;
    }

    Player player;
    Navigator nav;
    ReviewScreens screens{nav, &helper()};
};

TEST_F(LongReview, OnlyTheFirstPageIsBuiltBeforeTheFirstPaintAndItsNeighbourAfter) {
    SessionReviewScreen* screen = push();
    ASSERT_NE(screen, nullptr);
    // The count and the dots come without the pages.
    EXPECT_EQ(screen->totalPages(), kLongPages);
    EXPECT_EQ(screen->pager()->count(), kLongPages);
    for (int n = 1; n <= kLongPages; ++n)
        EXPECT_NE(screen->findChild<QPushButton*>(QStringLiteral("pageDot%1").arg(n)), nullptr)
            << n;
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("pageDot%1").arg(kLongPages + 1)),
              nullptr);
    EXPECT_EQ(built(screen), std::vector<int>{0});

    nav.show();
    screen->grab();
    QApplication::processEvents();
    QApplication::processEvents();
    // The page a turn forward reaches is ready for the slide; nothing further is built.
    EXPECT_EQ(built(screen), (std::vector<int>{0, 1}));
    EXPECT_EQ(screen->pager()->currentIndex(), 0);
    EXPECT_EQ(screen->pager()->count(), kLongPages);
}

// Turns to pages nobody has built yet, by the dots and the arrows: each shows its own content,
// and the slide carries the page itself, never an empty stand-in.
TEST_F(LongReview, DotsAndArrowsTurnToPagesBuiltOnTheWayAndTheSlideShowsThem) {
    SessionReviewScreen* screen = push();
    nav.show();
    QApplication::processEvents();
    struct Turn {
        const char* how;
        int page;  // where the turn ends
        QStringList titles;
    };
    const Turn turns[] = {
        {"pageDot17", 16, {"Series 29", "Series 30"}},
        {"nextPage", 17, {"Series 31", "Series 32"}},
        {"pageDot33", 32, {}},  // the Analysis page
        {"previousPage", 31, {"Series 59", "Series 60"}},
        {"pageDot3", 2, {"Series 1", "Series 2"}},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.how);
        const int from = screen->currentPage();
        auto* control = screen->findChild<QAbstractButton*>(QString::fromLatin1(t.how));
        ASSERT_NE(control, nullptr);
        control->click();
        ASSERT_EQ(screen->currentPage(), t.page);
        ASSERT_EQ(screen->pager()->currentIndex(), t.page);
        ASSERT_TRUE(screen->isPageBuilt(t.page));
        QWidget* page = screen->pageWidget(t.page);
        EXPECT_EQ(screen->pager()->currentWidget(), page);
        EXPECT_EQ(seriesTitles(page), t.titles);

        // Halfway through the turn, half of the slide is the coming page's near half.
        QWidget* slide = slideOver(screen->pager());
        ASSERT_NE(slide, nullptr);
        auto* animation = slide->findChild<QVariantAnimation*>();
        ASSERT_NE(animation, nullptr);
        animation->pause();
        animation->setCurrentTime(animation->duration() / 2);
        const QImage halfway = slide->grab().toImage();
        const QImage shown = page->grab().toImage();
        const int w = halfway.width(), h = halfway.height();
        const int half = static_cast<int>(animation->currentValue().toDouble() * w);
        ASSERT_GT(half, 0);
        const bool forward = t.page > from;
        const QImage coming = forward ? halfway.copy(w - half, 0, half, h) : halfway.copy(0, 0, half, h);
        const QImage nearHalf = forward ? shown.copy(0, 0, half, h) : shown.copy(w - half, 0, half, h);
        EXPECT_EQ(test::differingPixels(coming, nearHalf), 0);
        animation->setCurrentTime(animation->duration());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();

        // Once the turn is over, the pages on either side are ready for the next one.
        EXPECT_TRUE(screen->isPageBuilt(t.page - 1));
        if (t.page + 1 < screen->totalPages())
            EXPECT_TRUE(screen->isPageBuilt(t.page + 1));
        EXPECT_EQ(screen->pager()->count(), kLongPages);
    }
    // The pages far from every turn were never built.
    EXPECT_FALSE(screen->isPageBuilt(8));
    EXPECT_FALSE(screen->isPageBuilt(24));
}

}  // namespace
}  // namespace korvex
