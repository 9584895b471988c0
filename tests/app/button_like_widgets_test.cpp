// Every widget of the program that stands for a button without being one (a card, a toggle line,
// a tappable cell, a badge, a title) answers the mouse as a push button does: a left click acts;
// a right or middle click, and a left press dragged off and released outside, do nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "academy/academy_tour.h"
#include "academy/ui/academy_slide_widget.h"
#include "coach/ui/coach_analysis_card.h"
#include "core/settings/settings_service.h"
#include "device_controls/ui/connection_controls.h"
#include "device_controls/ui/connection_quick_menu.h"
#include "discovery/ui/saved_device_card.h"
#include "home/ui/home_views.h"
#include "home/ui/rapid_fire_views.h"
#include "home/ui/series_grid.h"
#include "home/ui/target_display.h"
#include "match/ui/range25_widgets.h"
#include "review/review_layout.h"
#include "review/session_stats.h"
#include "review/ui/review_pages.h"
#include "support/click_check.h"
#include "support/test_support.h"
#include "ui/round_photo.h"

namespace korvex::test {
namespace {

// One widget as the program builds it, where it is clicked and how often it acted.
struct Subject {
    // Declared first, so the widget tree goes last when a Subject is destroyed; `target` is a
    // plain pointer into that tree, or to its top, and is good only while the holder lives.
    std::unique_ptr<QWidget> holder;  // what owns it
    QWidget* target = nullptr;        // what the mouse goes to
    // In the coordinates of `target`, not of the holder, because perform() is given the two
    // together.
    QPoint inside;
    // The total so far, not set back between gestures; the test reads it before and after each one
    // and looks at the difference alone.
    std::function<int()> acted;
};

// `make` is a function so that a widget is built only when its turn in the loop comes and is gone
// again before the next one, which leaves one case's widget on screen at a time.
struct Case {
    const char* name;
    std::function<Subject()> make;
};

// Takes over the widget, sizes it before it is first shown and lets pending events run, so that
// layouts have settled when a caller reads a rectangle afterwards. The unique_ptr is empty in the
// caller from then on, so a raw pointer must be taken before the call. `target` and `acted` are
// still unset in what comes back.
Subject showing(std::unique_ptr<QWidget> holder, QSize size = {400, 300}) {
    holder->resize(size);
    holder->show();
    drainEvents();
    Subject s;
    s.holder = std::move(holder);
    return s;
}

// Completes a Subject from showing(). The counter is shared: the widget's callback holds one
// reference and `acted` the other, so the number outlives the lambda that made it.
Subject at(Subject s, QWidget* target, QPoint inside, std::shared_ptr<int> count) {
    s.target = target;
    s.inside = inside;
    s.acted = [count] { return *count; };
    return s;
}

// All gestures of a case go to the same widget one after the other, so a widget has to behave
// after it has acted as well as before.
TEST(ButtonLikeWidgets, ActOnALeftClickAloneAsAPushButtonDoes) {
    // Used only by the status bar's settings at the end; declared here, it is destroyed after the
    // settings object and the bar are gone.
    TempFolder dir;
    const Case cases[] = {
        {"coach card's View Full Analysis",
         [] {
             coach::CoachingResponse response;
             response.headline = "560  -  Solid work.";
             auto count = std::make_shared<int>(0);
             auto card = std::make_unique<coach::CoachAnalysisCard>(response, false);
             card->setToggled([count](bool) { ++*count; });
             QWidget* row = card->toggleRow();
             Subject s = showing(std::move(card), {420, 600});
             // The centre is read here, after showing(), because before the layout has run the row
             // may not have its final rectangle.
             return at(std::move(s), row, row->rect().center(), count);
         }},
        {"review's focus card",
         [] {
             auto count = std::make_shared<int>(0);
             // What the page was built from lives as long as the page.
             struct Source {
                 ReviewRequest request;
                 std::optional<SessionStats> stats;
             };
             auto source = std::make_shared<Source>();
             source->request.series = {Series{
                 .id = "s1", .index = 0, .shots = {Shot{.score = 10, .decimalScore = 10.4}}}};
             source->stats.emplace(source->request.series, true, Duration{});
             const int pages = review_layout::totalPagesFor(source->request.matchMode, 1);
             ReviewPageBuilder builder(source->request, *source->stats, pages,
                                       [count] { ++*count; });
             std::unique_ptr<QWidget> page(builder.build(pages - 1));
             QWidget* card = page->findChild<QWidget*>("focusCard");
             Subject s = showing(std::move(page), {900, 700});
             s = at(std::move(s), card, card->rect().center(), count);
             // Replaces the function set by at() with one that also holds `source`, which keeps
             // the page's data alive through the clicks.
             s.acted = [count, source] { return *count; };
             return s;
         }},
        {"round photo",
         [] {
             auto count = std::make_shared<int>(0);
             auto photo = std::make_unique<RoundPhoto>(80);
             QObject::connect(photo.get(), &RoundPhoto::clicked, [count] { ++*count; });
             QWidget* target = photo.get();
             Subject s = showing(std::move(photo), {80, 80});
             return at(std::move(s), target, {40, 40}, count);
         }},
        {"scoring screen's title",
         [] {
             auto count = std::make_shared<int>(0);
             auto title = std::make_unique<PulsingTitle>();
             QObject::connect(title.get(), &PulsingTitle::clicked, [count] { ++*count; });
             QWidget* target = title.get();
             Subject s = showing(std::move(title), {200, 40});
             return at(std::move(s), target, {100, 20}, count);
         }},
        {"focus-mode pill",
         [] {
             auto count = std::make_shared<int>(0);
             auto pill = std::make_unique<FocusCycleButton>();
             QObject::connect(pill.get(), &FocusCycleButton::clicked, [count] { ++*count; });
             QWidget* target = pill.get();
             Subject s = showing(std::move(pill), {104, 40});
             return at(std::move(s), target, {52, 20}, count);
         }},
        {"series grid's reveal cell",
         [] {
             auto count = std::make_shared<int>(0);
             auto grid = std::make_unique<SeriesGrid>();
             SeriesGridInputs in;
             in.matchMode = MatchMode::practice;
             in.isKXSpreadMode = true;
             in.showSeriesTotals = false;
             in.series = {Series{.id = "s1", .index = 0,
                                 .shots = {Shot{.score = 10, .decimalScore = 10.5}}}};
             grid->setInputs(in);
             SeriesGrid* g = grid.get();
             Subject s = showing(std::move(grid), {800, 600});
             // The signal is the row's, not the grid's, so the row has to be fetched first; the
             // inputs hold one series, so front() has a row to return.
             SeriesGridRow* row = g->rowWidgets().front();
             QObject::connect(row, &SeriesGridRow::cellTapped, [count] { ++*count; });
             return at(std::move(s), row, row->cellRect(0).center().toPoint(), count);
         }},
        {"rapid fire's small target",
         [] {
             auto count = std::make_shared<int>(0);
             auto layout = std::make_unique<RapidFireTargetLayout>();
             Shot four{.score = 8, .decimalScore = 8.4};
             // Must be the number given to smallTargetRect() below: the shot lies on target 4 and
             // target 4 is the one clicked.
             four.targetNumber = 4;
             layout->setInputs({four}, false, true, 1.0, false);
             RapidFireTargetLayout* l = layout.get();
             Subject s = showing(std::move(layout), {800, 700});
             s.target = l;
             s.inside = l->smallTargetRect(4).center().toPoint();
             // A state in place of a running count: opening the target moves it from 0 to 1, and a
             // gesture that does nothing leaves it where it is. It cannot pass 1, so a second
             // opening would not show as a difference.
             s.acted = [l] { return l->expandedTarget() ? 1 : 0; };
             return s;
         }},
        {"shot column's handle",
         [] {
             auto count = std::make_shared<int>(0);
             auto view = std::make_unique<TargetDisplay>();
             TargetDisplayInputs in;
             in.series = {Series{.id = "s1", .index = 0}};
             in.hasShotColumnHandle = true;
             view->setInputs(in);
             QObject::connect(view.get(), &TargetDisplay::toggleShotColumn,
                              [count] { ++*count; });
             TargetDisplay* v = view.get();
             Subject s = showing(std::move(view), {800, 600});
             QWidget* handle = v->findChild<QWidget*>("shotColumnHandle");
             return at(std::move(s), handle, handle->rect().center(), count);
         }},
        {"saved target's card",
         [] {
             auto count = std::make_shared<int>(0);
             SavedDevice device;
             device.id = "d1";
             device.name = "LANE07";
             device.ipAddress = "192.168.4.7";
             auto card = std::make_unique<SavedDeviceCard>(device, false, true);
             card->onTap = [count] { ++*count; };
             QWidget* target = card.get();
             Subject s = showing(std::move(card), {360, 64});
             return at(std::move(s), target, {120, 32}, count);
         }},
        {"connection mode badge",
         [] {
             auto count = std::make_shared<int>(0);
             auto badge =
                 std::make_unique<device_controls::ConnectionModeBadge>(NetworkMode::direct, true);
             badge->onTap = [count] { ++*count; };
             QWidget* target = badge.get();
             Subject s = showing(std::move(badge), {140, 28});
             return at(std::move(s), target, {70, 14}, count);
         }},
        {"25 m start dialog's option row",
         [] {
             auto count = std::make_shared<int>(0);
             auto row = std::make_unique<Range25OptionRow>();
             QObject::connect(row.get(), &Range25OptionRow::clicked, [count] { ++*count; });
             QWidget* target = row.get();
             Subject s = showing(std::move(row), {300, 48});
             return at(std::move(s), target, {150, 24}, count);
         }},
        {"academy tour's don't-show-again line",
         [] {
             auto count = std::make_shared<int>(0);
             // A copy, so that switching the line on for this test leaves the tour's own slide as
             // it is.
             AcademySlide slide = academy_tour::slides().front();
             slide.showDismissToggle = true;
             AcademySlideWidget::Actions actions;
             actions.onDismissChanged = [count](bool) { ++*count; };
             auto widget = std::make_unique<AcademySlideWidget>(slide, AcademyStats::fallback(),
                                                                actions, false);
             AcademySlideWidget* w = widget.get();
             Subject s = showing(std::move(widget), {900, 700});
             QWidget* row = w->dismissRow();
             // On the line's text, beside the box (the box is a button of its own).
             QWidget* text = row->findChild<QWidget*>("dismissText");
             // geometry() is in the coordinates of the text's parent, which is what a click on the
             // row needs; rect() would start at 0, 0 and point near the row's corner instead.
             return at(std::move(s), row, text->geometry().center(), count);
         }},
    };
    for (const Case& c : cases) {
        Subject s = c.make();
        // Ends the whole test, not only this case, since perform() needs a widget.
        ASSERT_NE(s.target, nullptr) << c.name;
        for (const Gesture g : kGestures) {
            SCOPED_TRACE(std::string(c.name) + ": " + gestureName(g));
            const int before = s.acted();
            perform(g, s.target, s.inside);
            // An action that arrives through the event queue is thus counted for this gesture and
            // not for the next.
            drainEvents();
            // Exactly one, so acting twice fails too. After a first left click the total goes from
            // 0 to 1, a difference of 1; a right click then reads 1 before and 1 after, a
            // difference of 0.
            EXPECT_EQ(s.acted() - before, buttonActsOn(g) ? 1 : 0);
        }
    }
    // The status bar takes a long press as well: its tap is still a button's click.
    SettingsService settings(QString::fromStdString(dir.path("prefs.ini")), nullptr);
    device_controls::ConnectionControls bar(settings, {}, {});
    int taps = 0;
    bar.onTap = [&taps] { ++taps; };
    bar.resize(400, 40);
    bar.show();
    drainEvents();
    for (const Gesture g : kGestures) {
        SCOPED_TRACE(std::string("connection status bar: ") + gestureName(g));
        const int before = taps;
        // No events are drained afterwards, so the tap has to be counted by the time perform()
        // returns.
        perform(g, &bar, bar.rect().center());
        EXPECT_EQ(taps - before, buttonActsOn(g) ? 1 : 0);
    }
}

}  // namespace
}  // namespace korvex::test
