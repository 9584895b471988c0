/*
 * Dresses a caller's button as a back arrow in place; the tooltip and accessible name are filled
 * in where empty, so texts set before the call survive.
 */
#include "ui/back_control.h"

#include <QAbstractButton>

#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

void makeBackControl(QAbstractButton* button, int glyphSize) {
    AppFonts::setGlyph(button, MaterialIcons::kArrowBack, glyphSize);
    if (button->toolTip().isEmpty())
        button->setToolTip(QStringLiteral("Back"));
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(QStringLiteral("Back"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(40, 40);
}

}  // namespace korvex
