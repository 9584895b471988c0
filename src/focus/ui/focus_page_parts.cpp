/*
 * Builds the small widgets, fonts and style strings that focus pages are assembled from. Colours
 * travel as packed 0xAARRGGBB numbers and become style sheet text or a QColor at the point of use.
 * The text helpers build on one another, and the app bar hands back pointers to its parts so that
 * the caller can connect the back button and add actions. The two painted widgets keep what they
 * were given at construction and draw it afresh on each paint event.
 */
#include "focus/ui/focus_page_parts.h"

#include <QColor>
#include <QPen>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex::focus_page {

QString css(unsigned argb) {
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

unsigned withAlpha(unsigned argb, int alpha) {
    // Keeps the low 24 colour bits and replaces the top byte, so 0xFF5C6BC0 with alpha 90 becomes
    // 0x5A5C6BC0. The alpha is masked, not clamped: 256 would wrap to 0.
    return (argb & 0x00FFFFFFu) | (static_cast<unsigned>(alpha & 0xFF) << 24);
}

QFont textFont(double pixelSize, QFont::Weight weight, bool italic) {
    QFont f;
    // Adding a half before the cast rounds to the nearest pixel, so 13.6 gives 14. The floor of 1
    // is there because QFont refuses a pixel size of zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    f.setWeight(weight);
    f.setItalic(italic);
    return f;
}

QLabel* label(const QString& text, const QFont& font, unsigned colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setStyleSheet("background: transparent; color: " + css(colour) + ";");
    return l;
}

QLabel* paragraph(const QString& text, const QFont& font, unsigned colour, QWidget* parent) {
    QLabel* l = label(text, font, colour, parent);
    l->setWordWrap(true);
    // An explicit minimum overrides the label's own size hint, so a long word cannot hold the page
    // wider than its window.
    l->setMinimumWidth(1);
    return l;
}

QLabel* glyph(char16_t g, int pixelSize, unsigned colour, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(g)), parent);
    l->setFont(AppFonts::icons(pixelSize));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet("background: transparent; color: " + css(colour) + ";");
    return l;
}

QString darkScrollAreaStyle() {
    return QStringLiteral(
        "QScrollArea { background: transparent; } "
        "QScrollArea > QWidget > QWidget { background: transparent; } "
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; } "
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px; "
        "min-height: 32px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; "
        "}");
}

AppBar appBar(const QString& title, unsigned background, QWidget* parent) {
    AppBar a{};
    a.bar = new QWidget(parent);
    a.bar->setObjectName(QStringLiteral("focusAppBar"));
    a.bar->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps this background from cascading to the button and labels inside the
    // bar.
    a.bar->setStyleSheet("#focusAppBar { background: " + css(background) + "; }");
    auto* row = new QHBoxLayout(a.bar);
    row->setContentsMargins(8, 6, 12, 6);
    a.back = new QPushButton(a.bar);
    a.back->setObjectName(QStringLiteral("focusBack"));
    AppFonts::setGlyph(a.back, MaterialIcons::kArrowBack, 22);
    a.back->setToolTip(QStringLiteral("Back"));
    a.back->setFlat(true);
    a.back->setCursor(Qt::PointingHandCursor);
    a.back->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: none; padding: 6px; }"));
    row->addWidget(a.back);
    a.title = label(title, textFont(20, QFont::Bold), 0xFFFFFFFF, a.bar);
    a.title->setObjectName(QStringLiteral("focusTitle"));
    row->addWidget(a.title);
    row->addStretch(1);
    a.actions = new QHBoxLayout;
    a.actions->setSpacing(8);
    row->addLayout(a.actions);
    return a;
}

ChartView::ChartView(Paint paint, int height, QWidget* parent, QMargins overflow)
    : QWidget(parent), paint_(std::move(paint)), overflow_(overflow) {
    // The caller's height is that of the canvas, and the overflow comes on top: 220 with a bottom
    // margin of 12 makes a view 232 high.
    setFixedHeight(height + overflow.top() + overflow.bottom());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(1 + overflow.left() + overflow.right());
}

QRectF ChartView::canvas() const {
    return QRectF(rect().marginsRemoved(overflow_));
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = canvas();
    // Calling an empty std::function would throw, and a chart without area has nothing to scale
    // to.
    if (!paint_ || area.width() <= 0 || area.height() <= 0)
        return;
    // The painter callback draws from (0, 0). No clip is set, so labels can run past the canvas
    // into the overflow margins.
    p.translate(area.topLeft());
    paint_(p, area.size());
}

RoundedBox::RoundedBox(unsigned fill, double radius, QWidget* parent, unsigned outline,
                       double outlineWidth)
    : QWidget(parent),
      fill_(fill),
      radius_(radius),
      outline_(outline),
      outlineWidth_(outlineWidth) {}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width would fall outside the widget and be cut
    // off. An outline of 1 insets the box by 0.5; an outline colour of 0 means no outline.
    const double inset = outline_ ? outlineWidth_ / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setBrush(QColor::fromRgba(fill_));
    if (outline_)
        p.setPen(QPen(QColor::fromRgba(outline_), outlineWidth_));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, radius_, radius_);
}

}  // namespace korvex::focus_page
