/*
 * Two sheet panels, each showing a large value, a slider and preset buttons over a rules object
 * that it holds by value. User input goes to the rules object first, then refresh() copies the
 * resulting state back into the widgets with the slider's signals blocked, so the redraw does not
 * come back as new input. The Done button emits closeRequested, which showFor ties to closing the
 * sheet.
 */
#pragma once

#include <QFrame>
#include <QList>
#include <memory>

#include "device_controls/hardware_panels.h"

class QLabel;
class QPushButton;
class QSlider;

namespace korvex::device_controls {

// The "Paper Controls" sheet over the rules of PaperControls.
class PaperControlsPanel : public QFrame {
    Q_OBJECT
public:
    explicit PaperControlsPanel(PaperControls::Inputs inputs, QWidget* parent = nullptr);
    static PaperControlsPanel* showFor(QWidget* host, PaperControls::Inputs inputs);

    // A change made through this reference is not drawn by itself; the widgets catch up at the
    // panel's next own input.
    PaperControls& controls() { return controls_; }
    QLabel* valueLabel() const { return value_; }
    QSlider* slider() const { return slider_; }
    QPushButton* driveButton(bool v2) const { return v2 ? v2_ : v1_; }
    QList<QPushButton*> presetButtons() const { return presets_; }

signals:
    void closeRequested();

private:
    void refresh();

    PaperControls controls_;
    QLabel* value_;
    QSlider* slider_;
    QPushButton* v1_;
    QPushButton* v2_;
    QList<QPushButton*> presets_;
};

// The "LED Brightness" sheet over the rules of LedControls.
class LedControlsPanel : public QFrame {
    Q_OBJECT
public:
    explicit LedControlsPanel(LedControls::Inputs inputs, QWidget* parent = nullptr);
    static LedControlsPanel* showFor(QWidget* host, LedControls::Inputs inputs);

    LedControls& controls() { return controls_; }
    QLabel* valueLabel() const { return value_; }
    QSlider* slider() const { return slider_; }
    QList<QPushButton*> presetButtons() const { return presets_; }

signals:
    void closeRequested();

private:
    void refresh();

    LedControls controls_;
    QLabel* value_;
    QSlider* slider_;
    QList<QPushButton*> presets_;
};

}  // namespace korvex::device_controls
