/*
 * Colours widgets through their palettes: a whole page dark, or a single panel as a light surface.
 * Both start from the widget's current palette and switch on background filling, since Qt leaves a
 * plain child widget unpainted and its parent would show through. The two text helpers unpack a
 * QColor to its 32-bit value, let readable_colour.h choose, and wrap the answer again.
 */
#include "ui/app_theme.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include "core/theme/readable_colour.h"
#include "ui/page_scrolling.h"
#include "ui/app_fonts.h"

namespace korvex {

// The page must exist: a null is not accepted here, unlike in fillAsSurface. Roles not set below
// keep the values the page already had.
void applyAppTheme(QWidget* page, int bodyPixelSize) {
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0x21, 0x21, 0x21));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x75, 0x75, 0x75));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    QFont body;
    body.setFamilies({AppFonts::shippedFamilyFor(QStringLiteral("Arial"))});
    body.setPixelSize(bodyPixelSize);
    page->setFont(body);
    // Scroll areas and bars anywhere in the program look like the page they lie on.
    installPageScrolling();
}

void fillAsSurface(QWidget* panel) {
    if (!panel)
        return;
    QPalette palette = panel->palette();
    // The Window colour decides for both: once it is set, by the caller or by an earlier call,
    // neither colour is touched and just the filling is switched on.
    if (!palette.isBrushSet(QPalette::Active, QPalette::Window)) {
        palette.setColor(QPalette::Window, QColor::fromRgba(kSurfaceColour));
        // Its texts dark on it, whatever the page around would hand down (the themed page's
        // white, where a sheet opens inside it).
        if (!palette.isBrushSet(QPalette::Active, QPalette::WindowText))
            palette.setColor(QPalette::WindowText, QColor::fromRgba(kSurfaceTextColour));
        panel->setPalette(palette);
    }
    panel->setAutoFillBackground(true);
}

QColor readableTextOn(const QColor& fill) {
    return QColor::fromRgba(textOn(fill.rgba()));
}

QColor readableShade(const QColor& color, const QColor& background) {
    return QColor::fromRgba(readableOn(color.rgba(), background.rgba()));
}

}  // namespace korvex
