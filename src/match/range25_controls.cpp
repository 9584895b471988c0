/*
 * Turns the state of a 25 m flow into the texts, colours and button choice that the strip, the
 * start dialog and the stage change card display. The strip plan is computed afresh from the flow
 * on each call. The dialog model instead copies the flow's values when constructed, collects the
 * shooter's choices in its own fields, and touches the flow again only in start(), which hands
 * over the timing and then begins the sighting or match series.
 */
#include "match/range25_controls.h"

#include "core/format.h"

namespace korvex {

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Pads to at least two digits and never cuts: 7 gives "07", 120 gives "120".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Under a minute only the seconds show, with an "s"; from 60 on it is minutes and seconds. So 59
// gives "59s", and 65 gives m = 1, r = 5 and "01:05".
QString format25mCountdown(int seconds) {
    const int m = seconds / 60;
    int r = seconds % 60;
    if (r < 0)
        r += 60;
    if (m < 1)
        return twoDigits(r) + QStringLiteral("s");
    return twoDigits(m) + QStringLiteral(":") + twoDigits(r);
}

Argb countdownColor25m(CompetitionPhase25m phase) {
    // The countdown is white on these: each is dark enough for white text to read (4.5:1).
    switch (phase) {
        case CompetitionPhase25m::red:
            return 0xFFDC2626;
        case CompetitionPhase25m::green:
            return 0xFF15803D;
        case CompetitionPhase25m::seriesComplete:
        case CompetitionPhase25m::stageComplete:
            return 0xFF2563EB;
        case CompetitionPhase25m::matchComplete:
            return 0xFF7C3AED;
        case CompetitionPhase25m::stopped:
            return 0xFFC2410C;
        // Phases not named above, idle among them, share this grey.
        default:
            return 0xFF374151;
    }
}

Range25StripPlan planRange25Strip(const Range25Flow& flow) {
    Range25StripPlan p;
    p.phase = flow.phase25m();
    p.countdown = format25mCountdown(flow.countdown25m());
    p.countdownColor = countdownColor25m(p.phase);
    p.seriesText = (flow.isSighting25m() ? QStringLiteral("SIGHT") : QStringLiteral("S")) +
                   QString::number(flow.series25m()) + QStringLiteral(" • ") +
                   text(shortLabel(flow.stage25m()));
    // Always out of 5: the target's series has five shots whatever the custom choice.
    p.shotsText = QString::number(flow.shots25m()) + QStringLiteral("/5");
    // A START the range has not answered yet: the series is under way, as in its LOAD.
    if (flow.isStartUnanswered())
        return p;
    switch (p.phase) {
        case CompetitionPhase25m::idle:
        case CompetitionPhase25m::seriesComplete:
        case CompetitionPhase25m::stageComplete: {
            // Sighting is offered only ahead of series 1, before the match has started. Once the
            // flow is in sighting, the same idle phase offers "S1" instead, while the series text
            // still begins with "SIGHT1".
            const bool sightingFirst =
                flow.series25m() == 1 && !flow.isSighting25m() && !flow.hasStartedMatch25m();
            p.button = sightingFirst ? Range25StripPlan::Button::sighting
                                     : Range25StripPlan::Button::series;
            p.buttonText = sightingFirst ? QStringLiteral("SIGHT")
                                         : QStringLiteral("S") + QString::number(flow.series25m());
            break;
        }
        case CompetitionPhase25m::red:
        case CompetitionPhase25m::green:
            p.button = Range25StripPlan::Button::stop;
            p.buttonText = QStringLiteral("STOP");
            break;
        default:
            break;
    }
    return p;
}

// Built once on the first call, so the returned reference stays valid for later callers.
const std::vector<int>& Range25StartDialogModel::customTimes() {
    static const std::vector<int> kTimes = {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180, 240};
    return kTimes;
}

// Timing can be chosen only in practice, and not in a rapid fire final. If the flow has both free
// practice and custom series set, free wins. The stage is copied twice: flowStage_ keeps the
// flow's stage for stageLine(), while stage_ follows the shooter's selection.
Range25StartDialogModel::Range25StartDialogModel(const Range25Flow& flow, bool isSighting)
    : isSighting_(isSighting),
      timingChoiceOpen_(flow.mode25m() == MatchMode25mStandard::practice &&
                        !(flow.layout().isRapidFire() && flow.isFinals())),
      event_(flow.event()),
      series_(flow.series25m()),
      totalSeries_(flow.getTotalSeriesFor25mMatch()),
      flowStage_(flow.stage25m()),
      stage_(flow.stage25m()),
      timing_(flow.use25mFreePractice()   ? Timing::free
              : flow.use25mCustomSeries() ? Timing::custom
                                          : Timing::timed),
      customTime_(flow.customGreenTime25m()),
      customShots_(flow.customShotsPerSeries25m()) {}

bool Range25StartDialogModel::offersFreeAndCustom() const {
    return timingChoiceOpen_ && event_ != EventType::rapidFire25m;
}

// An empty list means the dialog has no stage to choose. Otherwise the rows depend on the event
// alone, as the layout's other fields keep their defaults.
std::vector<StageType25m> Range25StartDialogModel::stageRows() const {
    if (!timingChoiceOpen_)
        return {};
    Stages25mLayout layout;
    layout.event = event_;
    return layout.choosableStages();
}

QString Range25StartDialogModel::title() const {
    if (isSighting_)
        return QStringLiteral("Start Sighting");
    if (timingChoiceOpen_)
        return QStringLiteral("Start Practice Series");
    return QStringLiteral("Start Series ") + QString::number(series_);
}

QString Range25StartDialogModel::seriesLine() const {
    if (isSighting_)
        return {};
    return QStringLiteral("Series %1 of %2").arg(series_).arg(totalSeries_);
}

QString Range25StartDialogModel::stageLine() const {
    return QStringLiteral("5 shots • 7s RED → ") + QString::number(greenTimeSeconds(flowStage_)) +
           QStringLiteral("s GREEN");
}

QString Range25StartDialogModel::hint() const {
    return isSighting_ ? QStringLiteral("Get ready. Press START when prepared.")
                       : QStringLiteral("Get ready. 7 second RED phase will begin.");
}

QString Range25StartDialogModel::customText() const {
    return QString::number(customTime_) + QStringLiteral("s x") + QString::number(customShots_);
}

// Sighting takes precedence over the timing choice. With the choice open, each timing returns its
// own label, for example "START 20s x5" for custom; the series number is used only when the choice
// is closed.
QString Range25StartDialogModel::startLabel() const {
    if (isSighting_)
        return QStringLiteral("START SIGHT");
    if (timingChoiceOpen_) {
        switch (timing_) {
            case Timing::free:
                return QStringLiteral("START FREE");
            case Timing::custom:
                return QStringLiteral("START ") + customText();
            case Timing::timed:
                return QStringLiteral("START ") + text(shortLabel(stage_));
        }
    }
    return QStringLiteral("START S") + QString::number(series_);
}

// Picking a stage also drops a free or custom choice, since a stage's green time applies only to
// timed series.
void Range25StartDialogModel::selectStage(StageType25m s) {
    stage_ = s;
    timing_ = Timing::timed;
}

void Range25StartDialogModel::setCustomShots(int shots) {
    // A count outside the limits is ignored, not clamped, so the previous value stays.
    if (shots >= kMinCustomShots && shots <= kMaxCustomShots)
        customShots_ = shots;
}

// The timing must reach the flow before the series starts, so that the start runs with the chosen
// values. With the choice closed, the flow's own timing is left untouched. A sighting start
// applies an open choice too.
void Range25StartDialogModel::start(Range25Flow& flow) const {
    if (timingChoiceOpen_)
        flow.applyTiming(timing_, stage_, customTime_, customShots_);
    if (isSighting_)
        flow.doStart25mSighting();
    else
        flow.doStart25mSeries();
}

// The score belongs to the finished stage; the green time, hint and button label describe the next
// one.
StageTransitionTexts stageTransitionTexts(StageType25m finished, StageType25m next,
                                          double stageScore) {
    StageTransitionTexts t;
    t.title = text(displayName(finished)) + QStringLiteral(" Stage Complete");
    t.score = QString::fromStdString(format::fixed(stageScore, 1));
    t.nextName = text(displayName(next));
    t.nextLine =
        QString::number(greenTimeSeconds(next)) + QStringLiteral(" seconds per series • 5 shots");
    t.hint = next == StageType25m::rapid3s
                 ? QStringLiteral(
                       "Take sighting shots on the RAPID FIRE target (larger rings) before "
                       "starting.")
                 : QStringLiteral("You can take sighting shots before starting the next stage.");
    t.startLabel = QStringLiteral("START ") + text(shortLabel(next));
    return t;
}

}  // namespace korvex
