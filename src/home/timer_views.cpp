/*
 * Works out what the timer area shows, without touching a widget: the clock's text, the 25 m phase
 * chip, and which parts of the timer strip appear and react. The functions keep no state, so the
 * same input gives the same result.
 */
#include "home/timer_views.h"

namespace korvex {

QString matchClockText(std::chrono::milliseconds duration) {
    using namespace std::chrono;
    // The cast drops the part of a second: 3,725,900 ms gives 3725 s, then 62 minutes, 1 hour, 2
    // minutes and 5 seconds, so "01:02:05".
    const long long totalSeconds = duration_cast<seconds>(duration).count();
    const long long totalMinutes = totalSeconds / 60;
    const long long hours = totalMinutes / 60;
    const long long minutes = totalMinutes - 60 * hours;
    const long long secs = totalSeconds - 60 * totalMinutes;
    auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(secs);
}

PhaseChip phaseChip(CompetitionPhase25m phase) {
    constexpr Argb grey = 0xFF6B7280;
    constexpr Argb red = 0xFFDC2626;
    constexpr Argb green = 0xFF16A34A;
    constexpr Argb blue = 0xFF2563EB;
    switch (phase) {
        case CompetitionPhase25m::idle:
            return {QStringLiteral("READY"), grey};
        case CompetitionPhase25m::load:
            return {QStringLiteral("LOAD"), grey};
        case CompetitionPhase25m::ready:
            return {QStringLiteral("READY"), grey};
        case CompetitionPhase25m::red:
            return {QStringLiteral("RED"), red};
        case CompetitionPhase25m::green:
            return {QStringLiteral("GREEN"), green};
        case CompetitionPhase25m::seriesComplete:
            return {QStringLiteral("DONE"), blue};
        case CompetitionPhase25m::stageComplete:
            return {QStringLiteral("STAGE"), blue};
        case CompetitionPhase25m::matchComplete:
            return {QStringLiteral("END"), blue};
        case CompetitionPhase25m::stopped:
            return {QStringLiteral("STOP"), grey};
        case CompetitionPhase25m::offline:
            return {QStringLiteral("OFFLINE"), grey};
    }
    // Reached when the value is none of the listed phases; the switch has no default, so a
    // compiler can warn about a phase left out.
    return {QStringLiteral("OFFLINE"), grey};
}

TimerStripPlan planTimerStrip(const TimerStripInputs& in) {
    TimerStripPlan plan;
    if (in.currentPhase == MatchPhase::complete) {
        plan.empty = true;
        // The other fields keep their defaults here, buttonsAct and skipEnabled among them, so a
        // reader has to look at empty first.
        return plan;
    }
    const bool practice = in.mode == MatchMode::practice;
    plan.show25mSection = in.is25mEvent;
    plan.showsRemaining = !practice && in.timerMode == TimerMode::countDown;
    plan.showResetButton = practice;
    plan.buttonsAct = !in.competitionLaneActive;
    const bool finals = in.mode == MatchMode::finals || in.mode == MatchMode::kxFinalsComp ||
                        in.mode == MatchMode::shadowFinals;
    // Leaves the skip button to the preparation and sighting phases of the modes that are no
    // final.
    plan.showSkip = !finals && in.currentPhase != MatchPhase::match;
    plan.skipEnabled = !in.competitionLaneActive;
    return plan;
}

}  // namespace korvex
