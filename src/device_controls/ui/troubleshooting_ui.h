#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "core/settings/settings_service.h"
#include "device_controls/dev_tool.h"
#include "device_controls/hold_indicator.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {
class Haptics;
}

namespace korvex::device_controls {

class AdvancedFeaturesService;

// The lightbulb in the toolbar's LED button. A short press released on the bulb is the button's
// (tapped); a long press is the hold of HoldIndicator: while locked, 10 s to the activation
// dialog; once unlocked, the developer tool at once.
class AdvancedLedIndicator : public QWidget {
    Q_OBJECT
public:
    AdvancedLedIndicator(AdvancedFeaturesService& service, Haptics* haptics, int iconSize,
                         QWidget* parent = nullptr);

    HoldIndicator& hold() { return hold_; }
    std::function<void()> onDevTool;

    // The platform's long-press delay has passed with the button down (tests call it).
    void longPressRecognised();
    // The side it was made for; it draws its bulb at the side it is given.
    QSize sizeHint() const override { return {iconSize_, iconSize_}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    AdvancedFeaturesService& service_;
    HoldIndicator hold_;
    QTimer pressTimer_;
    bool recognised_ = false;
    int iconSize_;
};

// "Advanced Features Unlocked": what the mode offers, then CANCEL or ENABLE FEATURES.
class ActivationDialog : public QFrame {
    Q_OBJECT
public:
    ActivationDialog(AdvancedFeaturesService& service, Haptics* haptics, QWidget* parent = nullptr);
    static ActivationDialog* open(QWidget* host, AdvancedFeaturesService& service,
                                  Haptics* haptics);
    QPushButton* enableButton() const { return enable_; }
    QPushButton* cancelButton() const { return cancel_; }
    void enableFeatures();

signals:
    void closeRequested();

private:
    AdvancedFeaturesService& service_;
    Haptics* haptics_;
    QPushButton* enable_;
    QPushButton* cancel_;
};

// "Dev Tool": the password, compared exactly with the setting; no limit on tries.
class DevToolPasswordDialog : public QFrame {
    Q_OBJECT
public:
    explicit DevToolPasswordDialog(SettingsService settings, QWidget* parent = nullptr);
    QLineEdit* passwordField() const { return field_; }
    QLabel* errorLabel() const { return error_; }
    void enter();

signals:
    void accepted();
    void closeRequested();

private:
    SettingsService settings_;
    QLineEdit* field_;
    QLabel* error_;
};

// "Virtual Shot Injector": the run's set-up, Fire, and the way back to the locked mode.
class ShotInjectorSheet : public QFrame {
    Q_OBJECT
public:
    ShotInjectorSheet(int shotsRemaining, DevToolRandom& random, QWidget* parent = nullptr);
    ShotInjectorForm& form() { return form_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* fireButton() const { return fire_; }
    QPushButton* lockButton() const { return lock_; }
    void setMode(ShotInjectorForm::Mode mode);
    void fire();

signals:
    void fireRequested(const korvex::device_controls::ShotInjectorForm::FireRequest& request);
    void lockRequested();
    void closeRequested();

private:
    void refresh();

    ShotInjectorForm form_;
    DevToolRandom& random_;
    QWidget* manual_;
    QWidget* target_;
    QLineEdit* shots_;
    QLineEdit* lowest_;
    QLineEdit* highest_;
    QLineEdit* total_;
    QLabel* targetLabel_;
    QLabel* error_;
    QPushButton* fire_;
    QPushButton* lock_;
};

// The developer tool as the home screen opens it: the password dialog, then the sheet; Fire
// starts the run, the lock button locks the mode again.
void openDevTool(QWidget* host, SettingsService settings, DevToolRun& run, DevToolRandom& random,
                 AdvancedFeaturesService& service, int shotsRemaining);

}  // namespace korvex::device_controls
