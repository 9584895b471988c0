#include "ui/unticked_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

namespace korvex {

namespace {

// Marks where this rule starts in a button's style sheet, so a later call replaces it.
constexpr const char* kMarker = "/* unticked box */";

}  // namespace

void outlineUntickedBox(QAbstractButton* button, const QColor& outline) {
    if (!button)
        return;
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    // The application style's box, not the style sheet's: the rule below must not shrink it on
    // the next call.
    const int side = QApplication::style()->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, nullptr);
    const int line = std::max(2, side / 8);
    // The outline lies inside the box's size, so ticking it does not move the label.
    const QString rule =
        QStringLiteral("%1::indicator:unchecked { width: %2px; height: %2px; border: %3px solid "
                       "rgba(%4, %5, %6, %7); border-radius: %8px; background: transparent; }")
            .arg(radio ? QStringLiteral("QRadioButton") : QStringLiteral("QCheckBox"))
            .arg(std::max(1, side - 2 * line))
            .arg(line)
            .arg(outline.red())
            .arg(outline.green())
            .arg(outline.blue())
            .arg(outline.alpha())
            .arg(radio ? side / 2 : 3);
    QString sheet = button->styleSheet();
    const qsizetype at = sheet.indexOf(QLatin1String(kMarker));
    if (at >= 0)
        sheet.truncate(at);
    sheet += QLatin1String(kMarker) + rule;
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

}  // namespace korvex
