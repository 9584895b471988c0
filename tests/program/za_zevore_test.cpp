// ZA Zevore as a player plays it: begun from its stage screen in the Academy, shot against the
// stand-in target. Its grid hides every score; the header shows the live group against the
// limit in their place.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <cstdlib>

#include "academy/academy_modes.h"
#include "core/format.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "match/match_session.h"
#include "support/visible_text.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// Pixels of `picture` near the header's verdict red.
int redPixels(const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += std::abs(c.red() - 0xF4) + std::abs(c.green() - 0x43) + std::abs(c.blue() - 0x36) < 60;
        }
    return n;
}

// Every visible text under `root`.
QStringList shownTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            out << l->text();
    return out;
}

TEST(ZaZevore, HeaderShowsTheLiveGroupAgainstTheLimitAndNoScore) {
    Tour tour;
    const Player player = tour.addPlayer("Mira Sol", EventType::airRifle10m);
    tour.start();
    HomeScreen* home = tour.openGame(player, academy_modes::kSpread);
    ASSERT_NE(home, nullptr);

    QLabel* value = home->header()->totalLabel();
    QLabel* caption = home->header()->totalCaptionLabel();
    // The beginner's limit for the air rifle, before a group exists.
    EXPECT_EQ(value->text(), "0.0 / 15mm");
    EXPECT_EQ(caption->text(), "Spread / Threshold");

    tour.fire(*home, 0.1, 0.1);
    tour.fire(*home, -0.3, 0.2);
    // Two shots 0.41 mm apart: the group's diameter.
    EXPECT_EQ(value->text(), "0.4 / 15mm");
    EXPECT_EQ(caption->text(), "Spread / Threshold");
    EXPECT_EQ(redPixels(value->grab().toImage()), 0);
    // Neither the header nor the panel under it gives the hidden scores away, nor does a strip
    // of its own repeat the group.
    const QString total = QString::fromStdString(format::fixed(home->session().totalDecimalScore(), 1));
    const QStringList texts = shownTexts(home);
    EXPECT_FALSE(texts.contains(total)) << total.toStdString();
    EXPECT_FALSE(texts.contains("Decimal"));
    for (const QString& t : texts)
        EXPECT_FALSE(t.startsWith("GROUP")) << t.toStdString();

    // A shot far out opens the group past the limit: red.
    tour.fire(*home, 20.0, 0.0);
    drainEvents();
    EXPECT_TRUE(value->text().endsWith(" / 15mm")) << value->text().toStdString();
    EXPECT_GT(value->text().section(' ', 0, 0).toDouble(), 15.0);
    EXPECT_GT(redPixels(value->grab().toImage()), 10);
}

}  // namespace
}  // namespace korvex::test
