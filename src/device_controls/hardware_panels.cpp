/*
 * Holds the values behind the paper and LED panels and turns slider, preset and drive changes into
 * command maps for the target. A slider move changes just the held value, while a release or a
 * preset tap also passes it to sendCurrent or sendBrightness, which build the map, hand it to the
 * send hook and then log it. Sliders and presets do nothing while disconnected, but a drive switch
 * still takes effect and is reported. The connected flag is taken over with the inputs and stays
 * as it was at construction.
 */
#include "device_controls/hardware_panels.h"

#include <algorithm>
#include <cmath>

namespace korvex::device_controls {

namespace {
// Rounds first, halves away from zero, then clamps: 62.5 gives 63. NaN and infinities have no
// usable lround result and give lo. The clamp runs in long, so the value is within lo..hi before
// it is narrowed to int.
int nearest(double v, int lo, int hi) {
    if (!std::isfinite(v))
        return lo;
    return static_cast<int>(
        std::clamp(std::lround(v), static_cast<long>(lo), static_cast<long>(hi)));
}
}  // namespace

// --- Paper ------------------------------------------------------------------------------------

const std::array<PaperControls::Preset, 4>& PaperControls::presets() {
    static const std::array<Preset, 4> p{
        {{"Less", 100, 10}, {"Standard", 175, 15}, {"Average", 250, 30}, {"Full", 500, 50}}};
    return p;
}

// A stored value the sliders cannot show (the record checks no ranges) starts inside the range,
// so a drive switch never sends it to the target.
PaperControls::PaperControls(Inputs inputs)
    : in_(std::move(inputs)),
      paperTime_(std::clamp(in_.paperTime > 0 ? in_.paperTime : 250, kMinPaperTime, kMaxPaperTime)),
      stepTime_(std::clamp(in_.stepTime > 0 ? in_.stepTime : 15, kMinStepTime, kMaxStepTime)),
      stepCount_(in_.stepCount > 0 ? in_.stepCount : 1),
      useV2_(in_.useV2Paper) {}

std::string PaperControls::valueText() const {
    return useV2_ ? std::to_string(stepTime_) + " step" : std::to_string(paperTime_) + " ms";
}

// Looks at the current drive's column alone and needs an exact match: a V2 step value of 30 gives
// index 2, while 31 gives none.
std::optional<int> PaperControls::highlightedPreset() const {
    for (std::size_t i = 0; i < presets().size(); ++i) {
        const int v = useV2_ ? presets()[i].stepTime : presets()[i].paperTime;
        if (v == value())
            return static_cast<int>(i);
    }
    return std::nullopt;
}

void PaperControls::setValue(int v) {
    if (useV2_)
        stepTime_ = std::clamp(v, kMinStepTime, kMaxStepTime);
    else
        paperTime_ = std::clamp(v, kMinPaperTime, kMaxPaperTime);
}

int PaperControls::paperTimeStop(double value) {
    constexpr int kStops = (kMaxPaperTime - kMinPaperTime) / kPaperTimeStep;
    if (!std::isfinite(value))
        return kMinPaperTime;
    // Rounds the number of steps above the minimum: 137 lies 4.48 steps above 25 and gives 25 + 4
    // * 25 = 125, while 138 lies 4.52 steps above and gives 150.
    return kMinPaperTime +
           kPaperTimeStep * nearest((value - kMinPaperTime) / kPaperTimeStep, 0, kStops);
}

void PaperControls::sliderMoved(double value) {
    if (!in_.connected)
        return;
    setValue(useV2_ ? nearest(value, kMinStepTime, kMaxStepTime) : paperTimeStop(value));
}

void PaperControls::sliderReleased(double value) {
    if (!in_.connected)
        return;
    // Takes the final position first, so that the released value is sent even when no move came
    // before it.
    sliderMoved(value);
    sendCurrent();
}

void PaperControls::presetTapped(int index) {
    if (!in_.connected || index < 0 || index >= static_cast<int>(presets().size()))
        return;
    setValue(useV2_ ? presets()[index].stepTime : presets()[index].paperTime);
    sendCurrent();
}

void PaperControls::switchMode(bool useV2Paper) {
    if (useV2Paper == useV2_)
        return;
    // Set before the callback and the send, because sendCurrent picks the map by it. Each drive
    // keeps its own value, so switching back brings up the earlier one.
    useV2_ = useV2Paper;
    if (in_.modeChanged)
        in_.modeChanged(useV2_);
    if (in_.connected)
        sendCurrent();
}

void PaperControls::sendCurrent() {
    if (!in_.connected)
        return;
    Json m = Json::object();
    std::string line;
    if (useV2_) {
        // PlayerSettings::savePaperToPlayerProfile recognises V2 by the STEP_TIME key, so the V1
        // map below must leave that key out.
        m["PAPER_TIME"] = 0;
        m["STEP_TIME"] = stepTime_;
        m["STEP_COUNT"] = stepCount_;
        line = ">> STEP_TIME:" + std::to_string(stepTime_) +
               ", STEP_COUNT:" + std::to_string(stepCount_) + " (V2)";
    } else {
        m["PAPER_TIME"] = paperTime_;
        line = ">> PAPER_TIME:" + std::to_string(paperTime_) + " (V1)";
    }
    if (in_.send)
        in_.send(m);
    if (in_.log)
        in_.log(line);
}

// --- LED ----------------------------------------------------------------------------------------

const std::array<LedControls::Preset, 4>& LedControls::presets() {
    static const std::array<Preset, 4> p{{{"Low", 25}, {"Mid", 50}, {"High", 75}, {"Max", 100}}};
    return p;
}

LedControls::LedControls(Inputs inputs)
    : in_(std::move(inputs)), brightness_(std::clamp(in_.brightness, 0, 100)) {}

int LedControls::shownValue() const {
    return nearest(brightness_, 0, 100);
}

std::optional<int> LedControls::highlightedPreset() const {
    // Compares the rounded value, so a slider resting at 49.6 highlights Mid.
    for (std::size_t i = 0; i < presets().size(); ++i)
        if (presets()[i].value == shownValue())
            return static_cast<int>(i);
    return std::nullopt;
}

void LedControls::sliderMoved(double value) {
    // A non-finite position is dropped and the old brightness stays, so a release with NaN sends
    // the last held value again.
    if (!in_.connected || !std::isfinite(value))
        return;
    brightness_ = std::clamp(value, 0.0, 100.0);
}

void LedControls::sliderReleased(double value) {
    if (!in_.connected)
        return;
    sliderMoved(value);
    sendBrightness(shownValue());
}

void LedControls::presetTapped(int index) {
    if (!in_.connected || index < 0 || index >= static_cast<int>(presets().size()))
        return;
    brightness_ = presets()[index].value;
    sendBrightness(presets()[index].value);
}

void LedControls::sendBrightness(int n) {
    if (!in_.connected)
        return;
    Json m = Json::object();
    m["LED_BRIGHT"] = n;
    if (in_.send)
        in_.send(m);
    if (in_.log)
        in_.log(">> LED_BRIGHT:" + std::to_string(n));
    if (in_.brightnessChanged)
        in_.brightnessChanged(n);
}

}  // namespace korvex::device_controls
