/*
 * Lays out four boxes, 20 high and 10 apart, at several widths and checks their positions, the
 * total height and the effect of hiding one.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "ui/wrap_layout.h"

namespace korvex {
namespace {

// Rows of fixed-size boxes: where each one lands for a given width.
TEST(WrapLayout, WrapsWhereARowIsFullAndSkipsHiddenItems) {
    auto host = std::make_unique<QWidget>();
    auto* layout = new WrapLayout(host.get(), 10);
    std::vector<QWidget*> boxes;
    for (int w : {100, 100, 100, 400}) {
        auto* box = new QWidget(host.get());
        box->setFixedSize(w, 20);
        layout->addWidget(box);
        boxes.push_back(box);
    }
    struct Case {
        int width;
        std::vector<QPoint> at;  // top-left of each box
        int height;
    };
    // At 330 three boxes need 100 + 10 + 100 + 10 + 100 = 320 and fit; the 400 box is wider than
    // the layout and still gets a row of its own. At 250 the third box wraps too, and three rows
    // give 3 * 20 + 2 * 10 = 80.
    for (const Case& c : {Case{1000, {{0, 0}, {110, 0}, {220, 0}, {330, 0}}, 20},
                          Case{330, {{0, 0}, {110, 0}, {220, 0}, {0, 30}}, 50},
                          Case{250, {{0, 0}, {110, 0}, {0, 30}, {0, 60}}, 80}}) {
        layout->setGeometry(QRect(0, 0, c.width, 500));
        EXPECT_EQ(layout->heightForWidth(c.width), c.height) << c.width;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->geometry().topLeft(), c.at[i]) << c.width << " box " << i;
    }

    boxes[1]->hide();
    layout->setGeometry(QRect(0, 0, 1000, 500));
    EXPECT_EQ(boxes[2]->geometry().topLeft(), QPoint(110, 0));
    EXPECT_EQ(layout->sizeHint(), QSize(100 + 10 + 100 + 10 + 400, 20));
}

}  // namespace
}  // namespace korvex
