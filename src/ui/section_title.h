#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace korvex {

// The title over a section of a panel (the System sheet's "Power Controls", its firmware
// section's "Firmware Update"): body size, bold, grey. Every section of a panel wears the same.
inline constexpr QRgb kSectionTitleColour = 0xFF6B7280;

QLabel* makeSectionTitle(const QString& text, QWidget* parent);
// Gives an existing label the section title's look (plain text, bold, grey, the page's size).
void styleAsSectionTitle(QLabel* label);

}  // namespace korvex
