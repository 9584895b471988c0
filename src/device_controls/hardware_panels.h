#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"

namespace korvex::device_controls {

// The Paper panel's rules: two drives, DC motor (V1, a run time in ms) and stepper (V2, a step
// value), each with its slider and presets. Every change goes to the target at once.
class PaperControls {
public:
    static constexpr int kMinPaperTime = 25, kMaxPaperTime = 1000, kPaperTimeStep = 25;
    static constexpr int kMinStepTime = 1, kMaxStepTime = 200;

    struct Preset {
        const char* name;
        int paperTime;  // V1, ms
        int stepTime;   // V2
    };
    static const std::array<Preset, 4>& presets();

    struct Inputs {
        bool connected = false;
        std::function<void(const Json&)> send;
        std::function<void(const std::string&)> log;
        int paperTime = 250;
        int stepTime = 15;
        int stepCount = 1;
        bool useV2Paper = true;
        std::function<void(bool useV2Paper)> modeChanged;
    };
    explicit PaperControls(Inputs inputs);

    bool connected() const { return in_.connected; }
    bool useV2Paper() const { return useV2_; }
    int paperTime() const { return paperTime_; }
    int stepTime() const { return stepTime_; }
    int stepCount() const { return stepCount_; }
    // The current drive's value and its display text ("250 ms", "15 step").
    int value() const { return useV2_ ? stepTime_ : paperTime_; }
    std::string valueText() const;
    std::optional<int> highlightedPreset() const;

    // The slider: a move only shows the value; the end of the change (a drag's release, a key
    // or wheel step) sends it once. On V1 the slider stops only at its 39 steps of
    // kPaperTimeStep ms: a value between them takes the nearest.
    void sliderMoved(double value);
    void sliderReleased(double value);
    // The V1 slider's stop nearest to `value` (25, 50, ... 1000 ms).
    static int paperTimeStop(double value);
    void presetTapped(int index);
    void switchMode(bool useV2Paper);

private:
    void sendCurrent();
    void setValue(int v);

    Inputs in_;
    int paperTime_;
    int stepTime_;
    int stepCount_;
    bool useV2_;
};

// The LED panel's rules: brightness 0..100 % with four presets.
class LedControls {
public:
    struct Preset {
        const char* name;
        int value;
    };
    static const std::array<Preset, 4>& presets();

    struct Inputs {
        bool connected = false;
        std::function<void(const Json&)> send;
        std::function<void(const std::string&)> log;
        int brightness = 75;
        std::function<void(int)> brightnessChanged;
    };
    explicit LedControls(Inputs inputs);

    bool connected() const { return in_.connected; }
    double brightness() const { return brightness_; }
    int shownValue() const;  // the nearest integer
    std::optional<int> highlightedPreset() const;

    // The slider: a move only shows the value; the end of the change sends it once.
    void sliderMoved(double value);
    void sliderReleased(double value);
    void presetTapped(int index);

private:
    void sendBrightness(int n);

    Inputs in_;
    double brightness_;
};

}  // namespace korvex::device_controls
