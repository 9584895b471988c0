#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "games/game_dialogs.h"
#include "games/game_progress.h"
#include "games/game_sessions.h"
#include "games/game_stage.h"
#include "games/kx_trainer_certificate.h"

// What the three games' stage screens write, decided here so the screens only lay it out.
namespace korvex::stage_texts {

// The game's title in the app bar: "DU Ruzezuredo", "ZA Zevore", "Darir Ed If You Can".
std::string title(GameKind game);
// The screen's error texts.
std::string loadFailed(GameKind game);  // "Failed to load ZA Zevore progress"
std::string loadError(GameKind game, const std::string& error);  // "Error loading ZA Zevore: <e>"

// "Today", "Yesterday", "3 days ago", "1 week ago", "2 months ago": whole 24-hour days between
// `then` and `now`, truncated.
std::string relativeDate(const DateTime& then, const DateTime& now);

// The second line of the personal-best panel, the first that applies; none otherwise. DU
// Ruzezuredo's lines start with a pictograph, ZA Zevore's do not.
std::optional<std::string> personalBestMessage(long long best, long long current, bool pictograph);
// "Personal Best: 4/5 wins".
std::string personalBestLine(long long best, GameStage stage);
// "Progress: 2/5 wins".
std::string progressLine(long long streak, GameStage stage);
// totalWins / totalSessions as a whole percentage, half away from zero: "13%"; "0%" without
// sessions.
std::string winRate(long long wins, long long sessions);

// DU Ruzezuredo's requirement lines: one for the lower stages ("Every shot ≥7.0"), the two
// champion criteria for champion ("Every shot ≥9", "Total score ≥585").
std::vector<std::string> trainerRequirements(EventType event, GameStage stage);
// DU Ruzezuredo's threshold on the scoring screen: "≥9.0" for 10 m air rifle, the whole part
// ("≥9") for every other event.
std::string trainerThresholdText(EventType event, double threshold);
// The line under the last shot: "Min ≥9"; with `championTotal` (the header's column) the
// champion stage adds its match total: "Min ≥9 + 585".
std::string trainerMinLine(EventType event, GameStage stage, bool championTotal);
// ZA Zevore's live group against its limit on the scoring screen: "12.3 / 10mm", "12.3 /  - mm"
// without a limit (halves of the limit round up: 3.5 reads 4).
std::string spreadGroupLine(double groupSize, std::optional<double> limit);
// Over the limit (never without one); the colour test uses the limit itself, not its text.
bool spreadGroupExceeded(double groupSize, std::optional<double> limit);

// "Max spread: 4mm | 6/6 series to pass".
std::string spreadRequirement(EventType event, GameStage stage);

// Darir Ed's card lines.
struct CatchMeCardLines {
    std::string target;    // "Target: 465-475 / 60 shots"
    std::string virtuals;  // "7-12 virtual deficit shots at ~6 avg"
    std::string need;      // "Need ~8.0 avg to catch up"
};
CatchMeCardLines catchMeCard(EventType event, GameStage stage);

// Per game and stage.
std::string description(GameKind game, GameStage stage);

// The Olympic panels, from the champion stage's current streak.
struct OlympicPanel {
    bool reached = false;
    std::string heading;
    std::string count;  // "9/10", "13/10", or ZA Zevore's "9 / 10 consecutive wins"
    std::string line;
    double fill = 0;  // 0..1
};
OlympicPanel trainerOlympic(long long streak);
OlympicPanel spreadOlympic(long long streak);

// The achievements strip.
std::string certificateTypeLabel(KXTrainerCertificateType type);
std::string certificateCount(std::size_t count);  // "1 Certificate", "3 Certificates"
std::string shortDate(const DateTime& date);      // "Mar 1, 2025"

// The certificate card's figures.
std::string streakFigure(const KXTrainerCertificate& c);  // "3/3"
// Passed units over the units played, as a percentage with one decimal: "100.0%". A ZA Zevore
// stage or unlock certificate counts series passed (at most 6) against the series played
// (totalShots / 10), so a clean session reads 100.0%; every other certificate counts passed
// shots against totalShots. No units played reads "0.0%".
std::string accuracyFigure(const KXTrainerCertificate& c);
std::string thresholdFigure(const KXTrainerCertificate& c);  // "≥9.0"
std::string achievedOn(const DateTime& date);                // "Achieved on March 1, 2025"
// The journey timeline's rows: the stages with a date, in stage order.
std::vector<std::pair<GameStage, std::string>> journeyRows(const KXTrainerCertificate& c);

// Darir Ed's counts of shots on the scoring screen, every one from the match's own shot count
// (CatchMeSession::matchShots); a missing session counts 0.
// The challenge overlay's line: "51 shots to catch up".
std::string catchUpLine(const CatchMeSession* session);
// The message START adds: "Your turn! Fire 51 shots to catch up."
std::string catchUpMessage(const CatchMeSession* session);
// The message once the target is reached before the end: "Darir Ed: TARGET REACHED! Keep
// shooting to finish 51." (the shooter's shots in the match).
std::string targetReachedMessage(const CatchMeSession* session);
// The tracker's count of the match's shots still to come: "21 left".
std::string shotsLeftText(const CatchMeSession& session);

// The Darir Ed tracker's band colour (ARGB): green once the target is reached, red once the game
// is over; otherwise by the average still needed against the event's best shot (10.9 for 10 m
// air rifle, else 10): green up to 85 %, orange up to 95 %, red above.
std::uint32_t trackerBand(const CatchMeSession& session);

}  // namespace korvex::stage_texts
