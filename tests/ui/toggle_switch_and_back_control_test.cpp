// The shared switch and back control: what a user presses and what they see of it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "support/look_checks.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/back_control.h"
#include "ui/material_icons.h"
#include "ui/toggle_switch.h"

namespace korvex::test {
namespace {

// The horizontal centre of the pixels in `image` that are `colour` (-1 when none are).
double centreOf(const QImage& image, QColor colour) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) {
                sum += x;
                ++count;
            }
    return count ? sum / count : -1;
}

TEST(ToggleSwitchTest, ClickAndSpaceFlipItAndTheThumbFollows) {
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white;"));
    auto* column = new QVBoxLayout(&window);
    auto* toggle = new ToggleSwitch(&window);
    const QColor accent(0x37, 0x41, 0x51);
    toggle->setAccent(accent);
    column->addWidget(toggle);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy toggled(toggle, &QAbstractButton::toggled);

    EXPECT_FALSE(toggle->isChecked());
    // Off: no thumb of the accent colour. On: the accent thumb sits in the right half.
    EXPECT_LT(centreOf(toggle->grab().toImage(), accent), 0);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(4, toggle->height() / 2));
    EXPECT_TRUE(toggle->isChecked());
    const QImage on = toggle->grab().toImage();
    EXPECT_GT(centreOf(on, accent), on.width() / 2.0);

    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    ASSERT_EQ(toggled.size(), 2);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(toggled.at(1).at(0).toBool());

    toggle->setEnabled(false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
}

TEST(BackControlTest, IsTheIconFontsArrowLargeEnoughToHit) {
    useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Both kinds of button the screens use, one with a tooltip of its own.
    auto* push = new QPushButton(&window);
    auto* tool = new QToolButton(&window);
    tool->setToolTip(QStringLiteral("Back to VA Dezuzir"));
    makeBackControl(push);
    makeBackControl(tool);
    column->addWidget(push);
    column->addWidget(tool);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (QAbstractButton* b : {static_cast<QAbstractButton*>(push), static_cast<QAbstractButton*>(tool)}) {
        EXPECT_EQ(b->text(), QString(QChar(MaterialIcons::kArrowBack)));
        EXPECT_EQ(b->font().families().value(0), AppFonts::iconFamily());
        EXPECT_EQ(b->font().pixelSize(), kBackControlGlyphSize);
        EXPECT_GE(b->width(), 40);
        EXPECT_GE(b->height(), 40);
        EXPECT_EQ(b->accessibleName(), "Back");
    }
    EXPECT_EQ(push->toolTip(), "Back");
    EXPECT_EQ(tool->toolTip(), "Back to VA Dezuzir");
    const auto found = checkGlyphs(&window);
    EXPECT_TRUE(found.empty()) << describe(found).front();
}

}  // namespace
}  // namespace korvex::test
