#pragma once

#include <QFrame>
#include <QList>
#include <array>
#include <memory>

#include "device_controls/training_panel.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvex::device_controls {

// The "Training Controls" sheet: the three sections over the rules of TrainingPanel.
class TrainingControlsPanel : public QFrame {
    Q_OBJECT
public:
    // `inputs.notify` is set by the panel (its transient messages).
    explicit TrainingControlsPanel(TrainingPanel::Inputs inputs, QWidget* parent = nullptr);
    static TrainingControlsPanel* showFor(QWidget* host, TrainingPanel::Inputs inputs);

    TrainingPanel& panel() { return *panel_; }
    QLineEdit* field(TrainingPanel::Field f) const { return fields_[static_cast<int>(f)]; }
    // Buttons by their text ("Apply", "Start Rhythm", "Focused Mode", "3 Seconds", ...).
    QPushButton* button(const QString& text) const;
    QLabel* statusLabel() const { return status_; }
    // The section headers, collapsed when the panel opens.
    QList<QToolButton*> sectionHeaders() const { return headers_; }

signals:
    void closeRequested();

private:
    QWidget* section(const QString& title, QWidget* body);
    // A labelled number field; returns its cell (the label over the field).
    QWidget* fieldCell(TrainingPanel::Field f, const QString& label, QWidget* parent);
    // Rest, fire and alert into the focused form or the progressive and pyramid box.
    void placeSharedStaminaFields(bool inProgressionBox);
    // How a disabled action shows: the panels' shared grey, or its own colour faded (the
    // drills' starts and stops).
    enum class Look { grey, fading };
    QPushButton* action(const QString& text, QRgb color, QWidget* parent,
                        void (TrainingPanel::*run)(), Look look = Look::grey);
    void refresh();

    std::unique_ptr<TrainingPanel> panel_;
    std::array<QLineEdit*, TrainingPanel::kFieldCount> fields_{};
    QList<QPushButton*> buttons_;
    QList<QToolButton*> headers_;
    QLabel* status_ = nullptr;
    QWidget* focusedBox_ = nullptr;
    QGridLayout* focusedGrid_ = nullptr;
    QWidget* progressionBox_ = nullptr;
    QGridLayout* progressionGrid_ = nullptr;
    bool sharedInProgressionBox_ = false;
    QLabel* progressionTitle_ = nullptr;
    QLabel* progressionNote_ = nullptr;
    QPushButton* startStamina_ = nullptr;
};

}  // namespace korvex::device_controls
