/*
 * Turns two running totals into a score line and a bar that grows from the centre, so the shooter
 * sees who leads and by how much. Everything enters through showRace, which works out the gap once
 * and hands it, with the caller's verdict on a tie, to the status text, the colour and the bar, so
 * the three agree. The text, colour and segment rules are static and read no widget state. The bar
 * keeps a copy of the last figures, because a repaint can come at any time.
 */
#include "shadow/ui/race_gap_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "ui/app_fonts.h"

namespace korvex {

namespace {

const QColor kAhead(0x4C, 0xAF, 0x50);
const QColor kBehind(0xEF, 0x53, 0x50);
const QColor kTied(0xFF, 0xB3, 0x00);

}  // namespace

// Alpha runs from 0 to 255 like the colour channels: kAhead at 255 gives "rgba(76,175,80,255)".
QString styleRgba(const QColor& c, int alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Draws a faint track with a centre mark, then the coloured segment over them when there is one.
class RaceGapPanel::Bar : public QWidget {
public:
    explicit Bar(QWidget* parent) : QWidget(parent) {}

    void set(double gap, bool tied, double fullScale) {
        gap_ = gap;
        tied_ = tied;
        fullScale_ = fullScale;
        // Schedules the repaint; the stored figures are drawn when the paint event arrives.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double h = height();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 15));
        p.drawRoundedRect(QRectF(0, 0, w, h), 4, 4);
        p.setBrush(QColor(255, 255, 255, 40));
        // One pixel wide and straddling the middle: a 200 wide bar has it from 99.5 to 100.5.
        p.drawRect(QRectF(w / 2 - 0.5, 0, 1, h));
        const QRectF seg = segment(gap_, tied_, fullScale_, w, h);
        if (!seg.isEmpty()) {
            QColor c = statusColour(gap_, tied_);
            c.setAlpha(180);
            p.setBrush(c);
            p.drawRoundedRect(seg, 4, 4);
        }
    }

private:
    double gap_ = 0;
    // Starting level leaves the segment empty, so a bar painted before its first figures shows
    // just the track and the mark.
    bool tied_ = true;
    double fullScale_ = 1;
};

RaceGapPanel::RaceGapPanel(const QString& objectName, int spacing, int barHeight,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    // The frame is a box of its own, so that it keeps within the margins the screen gives the
    // panel (a style sheet's background covers the whole of the widget it styles).
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("raceGapFrame"));
    frame_->setAttribute(Qt::WA_StyledBackground, true);
    outer->addWidget(frame_);
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(spacing);
    auto* row = new QHBoxLayout;
    // The labels start without a parent; adding the row to the frame's column gives them one.
    // Plain text keeps markup in a string from being interpreted.
    const auto label = [](QFont f, const char* name) {
        auto* l = new QLabel;
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    user_ = label(AppFonts::display(18), "gapUserTotal");
    status_ = label(font(), "gapStatus");
    opponent_ = label(AppFonts::display(18), "gapOpponentTotal");
    row->addWidget(user_);
    row->addStretch(1);
    row->addWidget(status_);
    row->addStretch(1);
    row->addWidget(opponent_);
    column->addLayout(row);
    bar_ = new Bar(frame_);
    bar_->setObjectName(QStringLiteral("gapBar"));
    bar_->setFixedHeight(barHeight);
    column->addWidget(bar_);
}

QWidget* RaceGapPanel::bar() const {
    return bar_;
}

// The tie is tested first, so a tiny gap the race calls level never shows a direction. The sign
// goes into the arrow and the word, which is why the number is absolute.
QString RaceGapPanel::statusText(double gap, bool tied, int decimals) {
    if (tied)
        return QStringLiteral("= TIED");
    return QString::fromUtf8(gap > 0 ? "\u25B2 " : "\u25BC ") +
           QString::fromStdString(format::fixed(std::abs(gap), decimals)) +
           (gap > 0 ? QStringLiteral(" ahead") : QStringLiteral(" behind"));
}

QRectF RaceGapPanel::segment(double gap, bool tied, double fullScale, double width,
                             double height) {
    // Written as a negation so that a full scale that is not a number is refused along with zero
    // and negative ones, before the division.
    if (tied || !std::isfinite(gap) || !(fullScale > 0))
        return {};
    // With a scale of 5 and a width of 200, a gap of 2 fills 0.4 of a half, or 40: from 100 to 140
    // when ahead, from 60 to 100 when behind. A gap of 7 is held at the full half, 100.
    const double fill = std::clamp(std::abs(gap) / fullScale, 0.0, 1.0);
    const double length = fill * width / 2;
    return gap > 0 ? QRectF(width / 2, 0, length, height)
                   : QRectF(width / 2 - length, 0, length, height);
}

QColor RaceGapPanel::statusColour(double gap, bool tied) {
    return tied ? kTied : gap > 0 ? kAhead : kBehind;
}

void RaceGapPanel::showRace(double user, double opponent, bool tied, int decimals,
                            double fullScale, const QString& frame) {
    const double gap = user - opponent;
    // The id selector keeps the border and background on the frame; bare declarations would reach
    // the labels inside it as well.
    setStyleSheet(QStringLiteral("#raceGapFrame { %1 }").arg(frame));
    user_->setText(QString::fromStdString(format::fixed(user, decimals)));
    user_->setStyleSheet(QStringLiteral("color: white;"));
    opponent_->setText(QString::fromStdString(format::fixed(opponent, decimals)));
    opponent_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,138);"));
    status_->setText(statusText(gap, tied, decimals));
    status_->setStyleSheet(
        QStringLiteral("color: %1;").arg(styleRgba(statusColour(gap, tied), 255)));
    show();
    bar_->set(gap, tied, fullScale);
}

}  // namespace korvex
