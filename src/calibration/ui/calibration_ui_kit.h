#pragma once

#include <QColor>
#include <QString>
#include <functional>

#include "calibration/calibration_wizard.h"

class QWidget;
class QPushButton;

namespace korvex {

class ModalOverlay;

namespace calibration_ui {

inline constexpr QRgb kRed = 0xFFEF4444;
// The red as text on the wizard's dark pages (kRed itself is a shade too dark there).
inline constexpr QRgb kRedOnDark = 0xFFF87171;
inline constexpr QRgb kGrey = 0xFF6B7280;
// The grey as text on the light dialogs (kGrey itself reads only as a fill under white).
inline constexpr QRgb kGreyText = 0xFF4B5563;
inline constexpr QRgb kGreen = 0xFF4CAF50;
inline constexpr QRgb kOrange = 0xFFFF9800;
inline constexpr QRgb kPurple = 0xFF9C27B0;

// Shows a notice of the wizard or the console as a transient message.
void showNotice(QWidget* anyWidgetInWindow, const WizardNotice& notice);

// A question with two answers over host's window. `onConfirm` / `onCancel` run after the
// dialog closed. The buttons are named after their texts (objectName) for tests.
ModalOverlay* askQuestion(QWidget* host, const QString& title, const QString& text,
                          const QString& cancel, const QString& confirm, QColor confirmColour,
                          std::function<void()> onConfirm, std::function<void()> onCancel = {},
                          bool dismissible = true);

// Leaves a full page: pops it from its navigator, or closes it when it has none.
void leavePage(QWidget* page);

// The buttons of an open question, by text (tests and keyboard paths).
QPushButton* findButton(QWidget* root, const QString& text);

}  // namespace calibration_ui
}  // namespace korvex
