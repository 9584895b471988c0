/*
 * Shared builders for the device control panels: labels, buttons, icon-font glyphs and modal
 * overlays, styled through style sheet text. Colours pass through css() or tint() into that text,
 * and filled buttons first have their text colour checked for contrast against the fill. Two
 * functions add a glyph to a button that already exists, so they depend on how that button was
 * made and styled.
 */
#include "device_controls/ui/panel_kit.h"

#include <QHBoxLayout>
#include <functional>

#include "core/theme/readable_colour.h"
#include "discovery/ui/mode_style.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/button_glyph.h"

namespace korvex::device_controls {

// Drops the colour's alpha: a half-transparent blue comes out as opaque. Use tint() where opacity
// matters.
QString css(QColor color) {
    return color.name(QColor::HexRgb);
}

// The given alpha replaces the colour's own and is a fraction from 0 to 1: white at 0.5 gives
// rgba(255,255,255,0.5).
QString tint(QColor color, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style) {
    auto* label = new QLabel(parent);
    // QLabel would otherwise guess the format and render text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

char16_t modeGlyph(NetworkMode mode) {
    return mode_style::glyph(mode);
}

QLabel* glyphLabel(char16_t glyph, int pixelSize, QColor color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::icons(pixelSize));
    label->setText(QString(QChar(glyph)));
    label->setAlignment(Qt::AlignCenter);
    // Written out with the colour's own alpha, which css() would lose.
    label->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,%4); background: transparent;")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha()));
    return label;
}

namespace {

// A button filled with `fill`; `disabled` is the style sheet's rule for its disabled state.
QPushButton* filledWith(const QString& text, QColor fill, QColor textColor, QWidget* parent,
                        const std::function<QString(QColor, QColor)>& disabled) {
    auto* button = new QPushButton(text, parent);
    // The program's accent fills keep their colour; white on the lighter ones (green, orange,
    // blue) does not read, and the text turns dark there.
    if (contrastRatio(textColor.rgba(), fill.rgba()) < kReadableText)
        textColor = readableTextOn(fill);
    // The disabled rule receives the text colour after the contrast check, so a fading button
    // fades the same colour it shows while enabled.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 6px; padding: 8px 14px; }"
                                         "QPushButton:disabled { %3 }")
                              .arg(css(fill), css(textColor), disabled(fill, textColor)));
    return button;
}

}  // namespace

QPushButton* filledButton(const QString& text, QColor fill, QColor textColor, QWidget* parent) {
    return filledWith(text, fill, textColor, parent, [](QColor, QColor) {
        return QStringLiteral("background: #E5E7EB; color: #9CA3AF;");
    });
}

QPushButton* fadingFilledButton(const QString& text, QColor fill, QColor textColor,
                                QWidget* parent) {
    // Translucent rather than blended with white: the fill fades into whatever lies behind.
    return filledWith(text, fill, textColor, parent, [](QColor f, QColor t) {
        // With kFadedOpacity at 0.5, a fill of #4CAF50 becomes rgba(76,175,80,0.5).
        return QStringLiteral("background: %1; color: %2;")
            .arg(tint(f, kFadedOpacity), tint(t, kFadedOpacity));
    });
}

void setFilledButtonGlyph(QPushButton* button, char16_t glyph, QColor fill, QColor textColor) {
    // Repeats the choice made in filledWith, so glyph and text match only if the caller passes the
    // same fill and text colour the button was made with.
    if (contrastRatio(textColor.rgba(), fill.rgba()) < kReadableText)
        textColor = readableTextOn(fill);
    // Its glyphs (a target, a bulb) fill their box: the button glyph keeps them off the word.
    constexpr int kSide = 18;
    // The last colour is the disabled grey, equal to the disabled text of filledButton (#9CA3AF),
    // not to the faded text of fadingFilledButton.
    button->setIcon(buttonGlyphIcon(glyph, kSide, textColor, QColor(0x9C, 0xA3, 0xAF)));
    button->setIconSize(buttonGlyphSize(kSide));
}

QPushButton* textButton(const QString& text, QColor textColor, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; }")
            .arg(css(textColor)));
    return button;
}

QLabel* setTrailingGlyph(QPushButton* button, char16_t glyph, QColor color,
                         QColor disabledColor) {
    // The text gives up the glyph's width plus a margin on both sides of it: 20 + 2 * 8 = 36
    // pixels of right padding.
    constexpr int kSide = 20;
    constexpr int kEndMargin = 8;
    // The object name marks a button that was already set up. A later call finds the label and
    // only changes its glyph and colours, instead of adding a second layout and another padding
    // rule. Direct children only, so a label nested deeper is not taken for it.
    auto* mark = button->findChild<QLabel*>(QStringLiteral("trailingGlyph"),
                                            Qt::FindDirectChildrenOnly);
    if (!mark) {
        // The button paints its own text outside this layout, so the stretch pushes the glyph to
        // the right edge but does not keep the text away from it; the padding rule below does. The
        // button must not have a layout yet, and its style sheet must consist of selector rules,
        // as textButton's does, for another rule to be appended.
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, kEndMargin, 0);
        row->addStretch(1);
        mark = new QLabel(button);
        mark->setObjectName(QStringLiteral("trailingGlyph"));
        mark->setTextFormat(Qt::PlainText);
        mark->setFont(AppFonts::icons(kSide));
        mark->setAlignment(Qt::AlignCenter);
        // Clicks on the glyph reach the button beneath it, so the whole row stays clickable.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        // The row's text ends before the glyph's room (a later rule of the same weight wins).
        button->setStyleSheet(button->styleSheet() +
                              QStringLiteral(" QPushButton { padding-right: %1px; }")
                                  .arg(kSide + 2 * kEndMargin));
    }
    mark->setText(QString(QChar(glyph)));
    // A child widget is disabled along with its parent, so the second rule takes effect when the
    // button is disabled, with no further call. Passing each colour's own alpha to tint() keeps
    // translucent colours translucent.
    mark->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }"
                                       "QLabel:disabled { color: %2; }")
                            .arg(tint(color, color.alphaF()), tint(disabledColor,
                                                                   disabledColor.alphaF())));
    return mark;
}

ModalOverlay* openModal(QWidget* host, QWidget* panel, bool dismissible, QSize maxSize) {
    auto* overlay = new ModalOverlay(host, dismissible);
    fillAsSurface(panel);
    overlay->setPanel(panel);
    overlay->setPanelMaximumSize(maxSize);
    // Without this connection a tap outside closes nothing, and the caller has to close the
    // overlay through the returned pointer.
    if (dismissible)
        QObject::connect(overlay, &ModalOverlay::dismissRequested, overlay,
                         &ModalOverlay::closeOverlay);
    // Opened last, once the panel, its fill and its size limit are in place.
    overlay->open();
    return overlay;
}

}  // namespace korvex::device_controls
