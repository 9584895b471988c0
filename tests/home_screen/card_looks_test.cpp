// What the scoring screen's cards draw, read back from its pixels and its paint calls: the shot
// card before the first shot and the match-complete card.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/ui_metrics/responsive_utils.h"
#include "home/ui/home_views.h"
#include "home_screen/home_screen_test_support.h"
#include "support/look_checks.h"
#include "support/painted_items.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex::test {
namespace {

MatchConfig match(MatchMode mode) {
    MatchConfig c = MatchConfig::fromMode(mode, screenPlayer());
    c.includePrepTime = false;
    c.includeSightingTime = false;
    return c;
}

// The smallest of a pixel's three channels: how near to white it is.
int whiteness(QRgb c) {
    return std::min({qRed(c), qGreen(c), qBlue(c)});
}

// Whether `over` is `under` with white laid on it at `alpha` (each channel within `tolerance`).
::testing::AssertionResult whiteLaidOn(QRgb over, QRgb under, double alpha, int tolerance = 6) {
    auto blend = [&](int u) { return static_cast<int>(u + (255 - u) * alpha + 0.5); };
    const int want[] = {blend(qRed(under)), blend(qGreen(under)), blend(qBlue(under))};
    const int got[] = {qRed(over), qGreen(over), qBlue(over)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(want[i] - got[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << QColor(over).name().toStdString() << " is not white at " << alpha
                   << " over " << QColor(under).name().toStdString() << " (want "
                   << QColor(want[0], want[1], want[2]).name().toStdString() << ")";
    return ::testing::AssertionSuccess();
}

// The glyph a text shapes to in the icon face, to compare an icon's code point with its name.
quint32 iconGlyph(const QString& text) {
    return shapedGlyph(text, AppFonts::icons(30));
}

// Before the first shot the card's grip is three painted dots, its ring the icon face's hollow
// circle, the shot count stands on a chip of white at 20 % and the drag hint leans in italics:
// no text character stands in for a mark.
TEST_F(HomeScreenFixture, TheWaitingCardPaintsItsGripDotsRingAndShotChip) {
    HomeScreen& s = open(match(MatchMode::match60));
    ShotInfoCard* card = s.shotCard();
    ASSERT_TRUE(card->isVisible());
    ASSERT_TRUE(card->texts().waiting);
    const QImage img = s.grab().toImage();
    const QPoint at = card->mapTo(&s, QPoint());
    // The pixel that holds the point `p` of the card.
    auto px = [&](QPointF p) {
        p += at;
        return img.pixel(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    };

    const PaintedItems painted = paintedItems(card);
    bool italicHint = false, chipText = false, ring = false;
    for (const PaintedText& t : painted.texts) {
        if (t.widget != card)
            continue;
        EXPECT_FALSE(t.text.contains(QChar(0x2022)) || t.text.contains(QChar(0x25EF)))
            << "a text character drawn as a mark: " << t.text.toStdString();
        italicHint |= t.text == "Hold & drag to move" && t.font.italic();
        chipText |= t.text == "Shot 0/60";
        ring |= t.font.family() == AppFonts::iconFamily() &&
                iconGlyph(t.text) == iconGlyph(QStringLiteral("radio_button_unchecked"));
    }
    EXPECT_TRUE(italicHint) << "the drag hint is not in italics";
    EXPECT_TRUE(chipText);
    EXPECT_TRUE(ring) << "the ring is not the icon face's hollow circle";

    // Three dots, each half the tiny padding across, white at 60 % over the card.
    const double dot = ResponsiveUtils(s.width(), s.height()).tinyPadding() / 2;
    const std::vector<QRectF>& dots = card->gripDotRects();
    ASSERT_EQ(dots.size(), 3u);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(dots[i].width(), dot);
        const QRectF& d = dots[i];
        // Beside the dot, a dot's width to its left, is the card's own fill.
        const QPointF beside(d.left() - d.width() / 2, d.center().y());
        EXPECT_TRUE(whiteLaidOn(px(d.center()), px(beside), 0.6, 14));
        // A disc, not a square: its bounding box's corner is the card's.
        EXPECT_LT(std::abs(whiteness(px(d.topLeft() + QPointF(0.2, 0.2))) -
                           whiteness(px(beside))),
                  40);
    }

    // The ring is hollow: its middle is the card's fill, its line white.
    const QRectF r = card->ringRect();
    ASSERT_FALSE(r.isEmpty());
    const QRgb middle = px(r.center());
    const QRgb outside = px(QPointF(r.left() - 3, r.center().y()));
    EXPECT_LT(std::abs(whiteness(middle) - whiteness(outside)), 12);
    int line = 0;
    for (double dx = 0; dx < r.width() / 2; dx += 1)
        line = std::max(line, whiteness(px(r.center() + QPointF(dx, 0))));
    EXPECT_GT(line, 230);

    // The chip: white at 20 % over the card, at its end beside the text.
    const QRectF chip = card->chipRect();
    ASSERT_FALSE(chip.isEmpty());
    EXPECT_TRUE(whiteLaidOn(px(QPointF(chip.left() + 3, chip.center().y())),
                            px(QPointF(chip.left() - 3, chip.center().y())), 0.2));

    // Held to be dragged, the card drops its grip; let go, it shows it again.
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 8));
    card->grab();
    EXPECT_TRUE(card->gripDotRects().empty());
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 8));
    card->grab();
    EXPECT_EQ(card->gripDotRects().size(), 3u);
}

// The match-complete card carries its amber trophy on a disc of white at 15 %, and the
// certificate button leads with the article icon before its label.
TEST_F(HomeScreenFixture, TheMatchCompleteCardShowsTheTrophyOnADiscAndTheButtonItsArticle) {
    HomeScreen& s = open(match(MatchMode::match40));
    s.session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.0});
    drainEvents();
    s.session().handleMatchComplete();
    ASSERT_TRUE(waitUntil([&] { return s.matchCompleteOverlay()->isVisible(); }));
    MatchCompleteOverlay* o = s.matchCompleteOverlay();
    const QImage img = s.grab().toImage();

    auto* disc = o->findChild<QLabel*>(QStringLiteral("trophyDisc"));
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(iconGlyph(disc->text()), iconGlyph(QStringLiteral("emoji_events")));
    const QRect d(disc->mapTo(&s, QPoint()), disc->size());
    // Inside the disc, left of the trophy, against the card just outside it.
    const QPoint in(d.left() + 5, d.center().y());
    const QPoint out(d.left() - 5, d.center().y());
    EXPECT_TRUE(whiteLaidOn(img.pixel(in), img.pixel(out), 0.15));
    int amber = 0;
    for (int y = d.top(); y <= d.bottom(); ++y)
        for (int x = d.left(); x <= d.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            amber += qRed(c) > 220 && qGreen(c) > 160 && qGreen(c) < 215 && qBlue(c) < 60;
        }
    EXPECT_GT(amber, 100) << "no amber trophy on the disc";

    // The button: the article icon (by its name in the icon face) before the label, in the
    // label's dark grey.
    QPushButton* button = o->button();
    EXPECT_EQ(iconGlyph(QString(QChar(MaterialIcons::kArticle))),
              iconGlyph(QStringLiteral("article")));
    ASSERT_FALSE(button->icon().isNull());
    const QRect b(button->mapTo(&s, QPoint()), button->size());
    int left = b.right(), right = b.left();
    for (int y = b.top(); y <= b.bottom(); ++y)
        for (int x = b.left(); x <= b.right(); ++x)
            if (whiteness(img.pixel(x, y)) < 120) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QFont bold = button->font();
    bold.setBold(true);
    const int label = QFontMetrics(bold).horizontalAdvance(button->text());
    EXPECT_GT(right - left, label + button->iconSize().height() * 3 / 4)
        << "no icon drawn before \"" << button->text().toStdString() << "\"";
}

}  // namespace
}  // namespace korvex::test
