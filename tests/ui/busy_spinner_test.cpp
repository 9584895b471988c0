// The busy wheel: an arc that turns while it shows, and a timer that stops while it does not.
#include <gtest/gtest.h>

#include <QImage>
#include <QVBoxLayout>

#include "ui/busy_spinner.h"

namespace korvex {
namespace {

bool isInk(const QColor& c) {
    // The spinner's blue, against the white page behind it.
    return c.blue() > 150 && c.red() < 120;
}

TEST(BusySpinnerTest, DrawsATurningArcAndStopsItsTimerWhileHidden) {
    QWidget page;
    page.setStyleSheet(QStringLiteral("background: white;"));
    page.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&page);
    auto* spinner = new BusySpinner(36, QColor(0x19, 0x76, 0xD2), &page);
    layout->addWidget(spinner);
    page.resize(80, 80);
    EXPECT_FALSE(spinner->isSpinning()) << "nothing turns before it shows";
    page.show();
    EXPECT_TRUE(spinner->isSpinning());

    auto picture = [&] {
        return page.grab().toImage().copy(QRect(spinner->pos(), spinner->size()));
    };
    const QImage before = picture();
    // A ring, not a filled square: its corners and its middle show the page, its edge the ink.
    for (const QPoint at : {QPoint(0, 0), QPoint(35, 0), QPoint(0, 35), QPoint(35, 35),
                            QPoint(18, 18)})
        EXPECT_FALSE(isInk(before.pixelColor(at))) << at.x() << "," << at.y();
    int ink = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            ink += isInk(before.pixelColor(x, y));
    EXPECT_GT(ink, 36 * 36 / 10);
    EXPECT_LT(ink, 36 * 36 / 2);

    const int angle = spinner->angle();
    spinner->tick();
    EXPECT_NE(spinner->angle(), angle);
    EXPECT_NE(picture(), before) << "a step turns the arc";

    // Hidden with its page, or on its own: its timer stops, and starts again when it shows.
    page.hide();
    EXPECT_FALSE(spinner->isSpinning());
    page.show();
    EXPECT_TRUE(spinner->isSpinning());
    spinner->hide();
    EXPECT_FALSE(spinner->isSpinning());
}

}  // namespace
}  // namespace korvex
