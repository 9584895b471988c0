/*
 * Builds and paints the card of a single shot: a row with its number, score and focus, and below
 * it a small focus chart or "No data". The constructor has the texts and colours worked out once
 * and hands the samples to painter_. The chart calls that painter whenever it has to draw, while
 * paintEvent() draws only the card's background and outline.
 */
#include "focus/ui/trimmed_shot_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "focus/ui/focus_page_parts.h"

namespace korvex {

using namespace focus_page;

namespace {
// How far the chart reaches into the card's inner space on each side. The column's side margin is
// 8 - 6 = 2, and the row of texts adds the 6 again to stand at 8.
constexpr int kChartOverflow = 6;
}  // namespace

TrimmedShotCard::TrimmedShotCard(int shotNumber, int score, bool isInnerTen,
                                 std::optional<double> focusLevel, std::vector<FocusSample> samples,
                                 std::int64_t shotTimestamp, QWidget* parent)
    : QWidget(parent),
      texts_(TrimmedShotCardTexts::of(shotNumber, score, isInnerTen, focusLevel, samples.size())) {
    setObjectName(QStringLiteral("trimmedShotCard"));
    // Moved only here in the body: the initialiser list has already read samples.size() for the
    // texts.
    painter_.samples = std::move(samples);
    painter_.shotTimestamp = shotTimestamp;
    auto* column = new QVBoxLayout(this);
    // 8 of inner space; the chart takes part of it at the sides (see below).
    column->setContentsMargins(8 - kChartOverflow, 8, 8 - kChartOverflow, 8);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kChartOverflow, 0, kChartOverflow, 0);
    row->setSpacing(6);
    number_ = label(texts_.number, textFont(11, QFont::Bold), withAlpha(0xFFFFFFFF, 179), this);
    number_->setObjectName(QStringLiteral("shotNumber"));
    score_ = label(texts_.score, textFont(12, QFont::Bold), texts_.scoreColor, this);
    score_->setObjectName(QStringLiteral("shotScore"));
    focus_ = label(texts_.focus, textFont(11, QFont::DemiBold), texts_.focusColor, this);
    focus_->setObjectName(QStringLiteral("shotFocus"));
    row->addWidget(number_);
    row->addStretch(1);
    row->addWidget(score_);
    row->addStretch(1);
    row->addWidget(focus_);
    column->addLayout(row);
    if (texts_.showChart) {
        // The chart reaches into the card's inner space on both sides, where its "-10s" and "+5s"
        // stand half outside its canvas.
        chart_ = new ChartView([this](QPainter& p, const QSizeF& size) { painter_.paint(p, size); },
                               0, this, QMargins(kChartOverflow, 0, kChartOverflow, 0));
        // At least 30 high and without an upper limit, so the chart takes the height the row of
        // texts leaves.
        chart_->setMinimumHeight(30);
        chart_->setMaximumHeight(QWIDGETSIZE_MAX);
        chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        chart_->setObjectName(QStringLiteral("miniFocusChart"));
        column->addWidget(chart_, 1);
    } else {
        auto* none = label(QStringLiteral("No data"), textFont(10), focus_palette::kGrey600, this);
        none->setObjectName(QStringLiteral("noData"));
        none->setAlignment(Qt::AlignCenter);
        // Takes the chart's place with the same stretch, so the row of texts stays at the top.
        column->addWidget(none, 1);
    }
}

void TrimmedShotCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgba(focus_palette::kCardBackground));
    p.setPen(QPen(QColor::fromRgba(texts_.outlineColor), 2));
    // The pen is 2 wide and centred on its path, so the rectangle is drawn in by 1. On a card of
    // 100 by 60 the path runs from 1 to 99 and the outline fills 0 to 100, uncut.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

}  // namespace korvex
