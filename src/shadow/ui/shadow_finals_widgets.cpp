/*
 * Supplies the dark colours, plain-text labels, chips and style sheets that the Shadow Finals
 * pages are drawn with. Colours travel as QColor and become style sheet text through css(), while
 * fonts are set on the widget itself. The functions keep no state; the eliding label does, holding
 * its full text so that it can cut it again after a resize. A chip takes two calls: chip() makes
 * the bare button, and styleChip() gives it its look and has to run again when its selection
 * changes.
 */
#include "shadow/ui/shadow_finals_widgets.h"

#include <QResizeEvent>
#include <algorithm>

#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"
#include "ui/bottom_sheet.h"

namespace korvex::shadow_widgets {

QColor gold() {
    return QColor(0xFF, 0xC1, 0x07);
}
QColor win() {
    return QColor(0x4C, 0xAF, 0x50);
}
QColor loss() {
    return QColor(0xEF, 0x53, 0x50);
}
QColor tie() {
    return QColor(0xFF, 0xB3, 0x00);
}
QColor lightGreen() {
    return QColor(0x81, 0xC7, 0x84);
}
QColor amber() {
    return QColor(0xFF, 0xC1, 0x07);
}
QColor eventBlue() {
    return QColor(0x42, 0xA5, 0xF5);
}
QColor background() {
    return QColor(0x12, 0x12, 0x12);
}
QColor card() {
    return QColor(0x1E, 0x1E, 0x1E);
}

// Opacity runs from 0.0 (clear) to 1.0 (solid): 0.12, the chip border, becomes an alpha of about
// 30 out of 255.
QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// Alpha is written as a whole number from 0 to 255, not as a fraction: gold() gives
// rgba(255,193,7,255).
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

namespace {
// Plain text keeps a name with markup characters in it from being drawn as rich text.
void styleLabel(QLabel* l, const QColor& colour, int pixelSize, bool bold) {
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
}
}  // namespace

ElidedLabel::ElidedLabel(const QString& text, const QColor& colour, int pixelSize, bool bold,
                         QWidget* parent)
    : QLabel(parent) {
    // The font has to be in place before setFullText(), which measures the text with it.
    styleLabel(this, colour, pixelSize, bold);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    elide();
}

// A width of 1 lets the row shrink below the text; the height still comes from QLabel.
QSize ElidedLabel::minimumSizeHint() const {
    return QSize(1, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

// Cuts from full_, not from the shown text, so a label that grows gets its words back.
void ElidedLabel::elide() {
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(1, width())));
}

QLabel* label(const QString& text, const QColor& colour, int pixelSize, bool bold, bool wrap,
              QWidget* parent) {
    auto* l = new QLabel(parent);
    styleLabel(l, colour, pixelSize, bold);
    l->setWordWrap(wrap);
    l->setText(text);
    return l;
}

QLabel* score(const QString& text, const QColor& colour, int pixelSize, bool bold,
              QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = AppFonts::display(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
    l->setText(text);
    return l;
}

QLabel* glyph(char16_t codepoint, const QColor& colour, int pixelSize, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(codepoint)), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(pixelSize));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
    return l;
}

// The minimum height of 32 goes with the 16 px radius in styleChip(): half the height gives round
// ends.
QPushButton* chip(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(32);
    return b;
}

// Sets the checked state along with the look, because a click toggles a checkable button by
// itself. The selected label's colour is derived from the fill by textOn().
void styleChip(QPushButton* b, bool selected, const QColor& selectedColour) {
    b->setChecked(selected);
    b->setStyleSheet(
        selected
            ? QStringLiteral("QPushButton { background: %1; border: 1px solid %1; color: "
                             "%2; border-radius: 16px; padding: 4px 14px; font-size: "
                             "14px; font-weight: bold; }")
                  .arg(css(selectedColour), css(QColor::fromRgba(textOn(selectedColour.rgba()))))
            : QStringLiteral("QPushButton { background: %1; border: 1px solid %2; color: "
                             "%3; border-radius: 16px; padding: 4px 14px; font-size: 14px; "
                             "} QPushButton:disabled { color: %4; }")
                  .arg(css(card()), css(white(0.12)), css(white(0.7)), css(white(0.3))));
}

void darkenSheet(BottomSheet* sheet) {
    QWidget* panel = sheet ? sheet->panel() : nullptr;
    if (!panel)
        return;
    // A style sheet, not the palette: the pages' own style sheets would repolish it away.
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The selector uses the panel's object name, which keeps the rule off its children; the name
    // must be set before this call and stay the same.
    panel->setStyleSheet(
        QStringLiteral(
            "#%1 { background: %2; border-top-left-radius: 16px; border-top-right-radius: 16px; }")
            .arg(panel->objectName(), css(card())));
}

// Zero-sized line buttons remove the arrows. Each radius is half the bar's thickness: 4 for 8 px,
// 3 for 6 px.
QString scrollBarStyle() {
    return QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 4px; "
        "min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: rgba(255,255,255,60); border-radius: 3px; "
        "min-width: 24px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }");
}

}  // namespace korvex::shadow_widgets
