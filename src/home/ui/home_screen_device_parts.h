#pragma once

// The scoring screen's device-control parts (its own two source files share them).

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "calibration/console_gate.h"
#include "device_controls/dev_tool.h"
#include "device_controls/player_settings.h"
#include "device_controls/system_controls.h"
#include "device_controls/training_control.h"
#include "device_controls/ui/troubleshooting_ui.h"
#include "home/ui/home_screen.h"

namespace korvex {

namespace home_device {

// The match's rhythm seam, answered by the training control once the screen has built it.
class RhythmSeam : public RhythmTimerHooks {
public:
    device_controls::TrainingControl* training = nullptr;
    bool isEnabled() const override { return training && training->trainingState().rhythmOn; }
    void recordShot() override {
        if (training)
            training->recordShot();
    }
    void pause() override {
        if (training)
            training->pauseRhythm();
    }
    void resume() override {
        if (training)
            training->resumeRhythm();
    }
};

class BackupSeam : public AutoBackupHooks {
public:
    std::function<void(const std::vector<Player>&)> trigger;
    void triggerBackupIfNeeded(const std::vector<Player>& players) override {
        if (trigger)
            trigger(players);
    }
};

}  // namespace home_device

struct HomeScreen::DeviceParts {
    home_device::RhythmSeam rhythm;
    home_device::BackupSeam backup;
    std::unique_ptr<device_controls::DevToolRandom> random;
    std::unique_ptr<device_controls::TrainingControl> training;
    std::unique_ptr<device_controls::PlayerSettings> player;
    std::unique_ptr<device_controls::DevToolRun> devTool;
    std::unique_ptr<ConsoleGate> gate;
    device_controls::SystemControls* system =
        nullptr;  // owned by the screen (its delayed steps end with it)
    QCheckBox* followThrough = nullptr;
    QLabel* followThroughLabel = nullptr;
    QWidget* followThroughRow = nullptr;
    device_controls::AdvancedLedIndicator* ledIndicator = nullptr;
    QPointer<QWidget> panel;
    QTimer systemHold;
    bool systemHeld = false;
};

}  // namespace korvex
