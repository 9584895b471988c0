/*
 * Creates and styles section title labels; text goes in after the format is set to plain, so
 * markup characters in it show as typed.
 */
#include "ui/section_title.h"

#include <QLabel>

namespace korvex {

void styleAsSectionTitle(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                             .arg(QColor::fromRgba(kSectionTitleColour).name()));
}

QLabel* makeSectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    styleAsSectionTitle(label);
    label->setText(text);
    return label;
}

}  // namespace korvex
