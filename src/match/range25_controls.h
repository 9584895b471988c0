#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/enums.h"
#include "core/theme/home_screen_theme_colors.h"
#include "match/range25_flow.h"
#include "match/stages_25m.h"

namespace korvex {

// The countdown as the strip shows it: "05s" below a minute, "02:05" from one minute on.
QString format25mCountdown(int seconds);
// The countdown chip's background for a range phase.
Argb countdownColor25m(CompetitionPhase25m phase);

// What the 25 m timer strip shows for the flow's state.
struct Range25StripPlan {
    enum class Button { none, sighting, series, stop };
    CompetitionPhase25m phase = CompetitionPhase25m::idle;
    QString countdown;
    Argb countdownColor = 0;
    QString seriesText;  // "S3 • 150s", "SIGHT1 • 150s"
    QString shotsText;   // "2/5"
    Button button = Button::none;
    QString buttonText;  // "SIGHT", "S3", "STOP"
};
Range25StripPlan planRange25Strip(const Range25Flow& flow);

// The start dialog's working values and texts. Made from the flow each time the dialog opens, so
// a cancelled dialog leaves no trace; nothing reaches the flow before START.
class Range25StartDialogModel {
public:
    using Timing = Range25Flow::Timing;
    static const std::vector<int>& customTimes();  // 5 ... 240 s
    static constexpr int kMinCustomShots = 1;
    static constexpr int kMaxCustomShots = 10;

    Range25StartDialogModel(const Range25Flow& flow, bool isSighting);

    bool isSighting() const { return isSighting_; }
    // The shooter chooses the timing only in 25 m practice (not in a rapid-fire final).
    bool timingChoiceOpen() const { return timingChoiceOpen_; }
    // The free-practice and custom rows, offered for every event but rapid fire.
    bool offersFreeAndCustom() const;
    std::vector<StageType25m> stageRows() const;

    QString title() const;
    // Without the timing choice: "Series 3 of 12" (empty for sighting) and the stage's line.
    QString seriesLine() const;
    StageType25m currentStage() const { return flowStage_; }
    QString stageLine() const;  // "5 shots • 7s RED → 150s GREEN"
    QString hint() const;
    QString startLabel() const;

    // Working values.
    StageType25m stage() const { return stage_; }
    Timing timing() const { return timing_; }
    int customTime() const { return customTime_; }
    int customShots() const { return customShots_; }
    bool isStageSelected(StageType25m s) const { return s == stage_; }
    void selectStage(StageType25m s);
    void selectFree() { timing_ = Timing::free; }
    void selectCustom() { timing_ = Timing::custom; }
    void setCustomTime(int seconds) { customTime_ = seconds; }
    void setCustomShots(int shots);
    bool canDecreaseShots() const { return customShots_ >= 2; }
    bool canIncreaseShots() const { return customShots_ <= 9; }
    QString customText() const;  // "60s x5"

    // START: with the timing choice open the working values go to the flow first; then the
    // sighting or series starts.
    void start(Range25Flow& flow) const;

private:
    bool isSighting_;
    bool timingChoiceOpen_;
    std::optional<EventType> event_;
    int series_;
    int totalSeries_;
    StageType25m flowStage_;
    StageType25m stage_;
    Timing timing_ = Timing::timed;
    int customTime_ = 60;
    int customShots_ = 5;
};

// The texts of the dialog shown when a stage of a match is complete.
struct StageTransitionTexts {
    QString title;     // "Precision (4 min) Stage Complete"
    QString score;     // "281.4"
    QString nextName;  // "Rapid (3s)"
    QString nextLine;  // "3 seconds per series • 5 shots"
    QString hint;
    QString startLabel;  // "START 3s"
};
StageTransitionTexts stageTransitionTexts(StageType25m finished, StageType25m next,
                                          double stageScore);

}  // namespace korvex
