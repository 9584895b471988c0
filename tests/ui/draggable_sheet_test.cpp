#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

#include "ui/draggable_sheet.h"

namespace korvex {
namespace {

// Sends a real mouse event to `target` at `pos` (its own coordinates), as the user's hand would.
void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses at `from`, moves in steps to `to` and releases, on `target`. The points are where the
// hand is at the start, in `target`'s coordinates; as the target moves with the sheet, each
// event is given where that hand is relative to the target then.
void drag(QWidget* target, QPoint from, QPoint to) {
    QWidget* window = target->window();
    const QPoint start = target->mapTo(window, from);
    const QPoint end = target->mapTo(window, to);
    const auto at = [&](QPoint p) { return target->mapFrom(window, p); };
    mouse(target, QEvent::MouseButtonPress, at(start), Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        mouse(target, QEvent::MouseMove, at(start + (end - start) * i / 4), Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, at(end), Qt::NoButton);
}

class DraggableSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(1000, 800);
        window_->show();
    }
    DraggableSheet* openWithList(int rows, bool dismissible = true) {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        list_ = new QListWidget(content);
        for (int i = 0; i < rows; ++i)
            list_->addItem(QStringLiteral("Row %1").arg(i));
        layout->addWidget(list_);
        auto* sheet = DraggableSheet::open(window_.get(), content, {0.7, 0.4, 0.9}, dismissible);
        sheet->attachList(list_);
        return sheet;
    }
    int panelHeight(DraggableSheet* sheet) const { return sheet->panel()->geometry().height(); }

    std::unique_ptr<QWidget> window_;
    QListWidget* list_ = nullptr;
};

TEST_F(DraggableSheetTest, HandleDragsBetweenTheLimitsAndFollowsTheWindow) {
    auto* sheet = openWithList(5);
    EXPECT_EQ(panelHeight(sheet), 560);
    EXPECT_TRUE(sheet->isVisible()) << "after open";
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 799);

    struct Step {
        int dy;
        double fraction;  // after release
    };
    // Up past the top stops at 90 %; down to 30 % (above the closing point) springs back to 40 %.
    for (const Step& step : {Step{-400, 0.9}, Step{-10, 0.9}, Step{+480, 0.4}, Step{+80, 0.4}}) {
        const QPoint at(20, 10);
        drag(sheet->handle(), at, at + QPoint(0, step.dy));
        EXPECT_NEAR(sheet->fraction(), step.fraction, 1e-9) << step.dy;
    }
    window_->resize(1000, 600);
    EXPECT_EQ(panelHeight(sheet), 240);
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(DraggableSheetTest, DraggedFarDownItClosesWithoutAValueUnlessItMustStay) {
    for (bool dismissible : {true, false}) {
        auto* sheet = openWithList(5, dismissible);
        QSignalSpy finished(sheet, &DraggableSheet::finished);
        drag(sheet->handle(), QPoint(20, 10), QPoint(20, 10 + 500));  // 70 % -> 7.5 %
        if (dismissible) {
            ASSERT_EQ(finished.count(), 1);
            EXPECT_FALSE(finished.at(0).at(0).isValid());
        } else {
            EXPECT_EQ(finished.count(), 0);
            EXPECT_NEAR(sheet->fraction(), 0.4, 1e-9);
            sheet->finish(QStringLiteral("chosen"));
            ASSERT_EQ(finished.count(), 1);
            EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("chosen"));
            sheet->closeSheet();  // a second close reports nothing more
            EXPECT_EQ(finished.count(), 1);
        }
    }
}

TEST_F(DraggableSheetTest, ListDragResizesOnlyAtItsTopOrBelowTheLargestHeight) {
    auto* sheet = openWithList(300);
    QWidget* viewport = list_->viewport();
    const QPoint mid(50, 100);

    // Upwards while below 90 %: the sheet grows, the list does not scroll.
    drag(viewport, mid, mid - QPoint(0, 200));
    EXPECT_NEAR(sheet->fraction(), 0.9, 1e-9);
    EXPECT_EQ(list_->verticalScrollBar()->value(), 0);

    // Scrolled away from its top, a downward drag is the list's own.
    list_->verticalScrollBar()->setValue(40);
    drag(viewport, mid, mid + QPoint(0, 120));
    EXPECT_NEAR(sheet->fraction(), 0.9, 1e-9);

    // At its top, a downward drag shrinks the sheet.
    list_->verticalScrollBar()->setValue(0);
    drag(viewport, mid, mid + QPoint(0, 160));
    EXPECT_NEAR(sheet->fraction(), 0.7, 1e-9);
}

TEST_F(DraggableSheetTest, AClickOnAnAttachedListStillReachesIt) {
    openWithList(5);
    QSignalSpy clicked(list_, &QListWidget::itemClicked);
    const QPoint row0 = list_->visualItemRect(list_->item(0)).center();
    mouse(list_->viewport(), QEvent::MouseButtonPress, row0, Qt::LeftButton);
    mouse(list_->viewport(), QEvent::MouseMove, row0 + QPoint(0, 1), Qt::LeftButton);
    mouse(list_->viewport(), QEvent::MouseButtonRelease, row0 + QPoint(0, 1), Qt::NoButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(list_->currentRow(), 0);
}

}  // namespace
}  // namespace korvex
