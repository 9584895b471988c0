#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QRect>
#include <QRectF>
#include <QString>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/series.h"
#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

// The scoring screen's texts and layout figures that do not belong to one view of their own.
namespace home_texts {

// One of the four 25 m pistol events.
using korvex::is25mEvent;

// --- Frame -------------------------------------------------------------------------------------
// Flex weights of the target panel and the right panel (truncated: 55 : 44, 57 : 42).
std::pair<int, int> bodyWeights(double width, double height);
// The series grid's text scale for the width it has.
double gridTextScale(double width);

// --- Toolbar and app bar -------------------------------------------------------------------------
struct ToolbarPlan {
    bool narrow = false;
    bool compact = false;
    int zoomWeight = 7;
    int deviceWeight = 7;
    bool zoomLabels = true;  // the zoom label, "Auto" and the rule before the announcements
    bool buttonLabels = true;
    bool trainingButton = true;
    // Sizes of the window: the device buttons' icons and least side, the rules between the
    // groups and the one between the connection and focus halves.
    int iconSize = 24;
    int buttonSide = 34;
    int groupRuleHeight = 38;
    int halfRuleHeight = 29;
    bool operator==(const ToolbarPlan&) const = default;
};
ToolbarPlan toolbarPlan(double width, double height, bool is25mEvent, bool competitionActive);
double appBarHeight(double width, double height, double buttonHeight);
// The title's pulse: a 12 s cycle rising 4 s, holding 1 s, falling 6 s and resting 1 s; the title
// is drawn scaled by 1 + 0.05 v.
inline constexpr int kPulseCycleMs = 12'000;
double titlePulse(qint64 elapsedMs);
// "03-03-2025  09:05:07"
QString appBarClock(const DateTime& now);
// "09:05"
QString wallClock(const DateTime& now);

// --- Scoring header -----------------------------------------------------------------------------
QString headerName(const std::optional<Player>& player, MatchMode mode);
// "Shots: 17/60"; none in DU Ruzezuredo and Darir Ed.
std::optional<QString> shotsLine(MatchMode mode, long long fired, long long total);
QString totalValue(bool useDecimalScoring, double totalDecimal, double total);
QString totalCaption(bool useDecimalScoring);
QString decimalSwitchLabel(bool useDecimalScoring);
// The header's follow-through switch. It talks to the target, so it is offered only while the
// link is up, and not where the target runs its own timing (25 m events, a competition lane) or
// without a player whose preferences hold the duration.
struct FollowThroughSwitch {
    bool shown = false;
    QString label;             // "FT ", and while on the duration: "FT 3s"
    bool highlighted = false;  // orange and bold while on
};
FollowThroughSwitch followThroughSwitch(bool connected, bool is25mEvent, bool competitionLaneActive,
                                        const std::optional<Player>& player, bool followThroughOn);

// --- Competition lane ---------------------------------------------------------------------------
// The banner of a lane that a range controller drives: shown only while the lane is on.
struct CompetitionBanner {
    bool shown = false;
    QString title;           // "COMPETITION  -  Lane 7"
    QString shooter;         // the controller's shooter; empty when it named none
    bool pausedChip = false; // "PAUSED" while the controller's timer is paused
    bool operator==(const CompetitionBanner&) const = default;
};
CompetitionBanner competitionBanner(bool laneActive, int lane,
                                    const std::optional<std::string>& shooterName, bool paused);

// --- Finals strip and command chip ----------------------------------------------------------
using korvex::isFinalsMode;
enum class FinalsStage { sighting, firstStage, secondStage, completed };
// The strip's text for a final run by the 10 m finals controller.
QString finalsInfoText(FinalsStage stage, int seriesIndex, const QString& secondStageInfo);
struct CommandChip {
    QString text;
    Argb fill = 0;
};
std::optional<CommandChip> finalsCommand(MatchMode mode, bool is3PFinals, FinalsStage stage,
                                         bool isLoadCommand, bool isFireCommand);
// Where the command chip of `chip` size stands in the target's page area `page`: centred 8 px
// below its top, unless it would lie on one of the face's ring numbers (`numbers`, in the same
// coordinates); then in the page's top left corner, else its top right one. A face's numbers
// stand on its axes, so a corner leaves them free on any face at any size.
QRect commandChipPlace(const QRect& page, const QSize& chip, const std::vector<QRectF>& numbers);
inline constexpr int kCommandChipInset = 8;

// What a running final shows on the scoring screen (its controller fills it).
struct FinalsDisplay {
    bool is3PFinals = false;
    FinalsStage stage = FinalsStage::sighting;
    int seriesIndex = 0;
    QString secondStageInfo;     // the controller's series info during the second stage
    QString threePositionsInfo;  // the three-positions final's phase text
    bool isLoadCommand = false;
    bool isFireCommand = false;
    bool kneelingSighting = false;  // three-positions final: its kneeling sighting
};
// The finals strip's text: the phase text of the three-positions final, else finalsInfoText.
QString finalsStripText(const FinalsDisplay& d);

// --- Match-complete overlay -----------------------------------------------------------------
// totalShots: the match's whole count (fired + remaining).
QString matchCompleteScore(bool useDecimalScoring, double totalDecimal, double total,
                           long long totalShots);
QString certificateButton(int countdown);
QString completeName(const std::optional<Player>& player);

// --- Immersive bar and fullscreen ------------------------------------------------------------
// "Sighting" only while the sighting page is on screen; else "Series <n>".
QString immersivePageLabel(int currentSeriesIndex, bool showSightingShots, bool onSightingPage);
QString immersiveTargetName(const std::optional<std::string>& name);
// A downward fling faster than this shows the bars.
inline constexpr double kSwipeSpeed = 200;
bool swipeShowsBars(double velocityDown);

// --- Right panel controls ---------------------------------------------------------------------
// The sighting toggle shows in the match phase when the series that keeps the current series'
// sighting shots (MatchSession::sightingSeriesFor) holds some.
bool sightingToggleShown(MatchPhase phase, const std::vector<Series>& series, int sightingSeries);
// The finals skip button: "Skip Phase" in a final's sighting, "Skip Sighting" in the kneeling
// sighting of the three-positions final; empty otherwise.
QString finalsSkipLabel(MatchMode mode, bool is3PFinals, bool finalsInSighting,
                        bool kneelingSighting);

// --- Review -------------------------------------------------------------------------------------
inline constexpr const char* kNoShotsToReview = "No shots in this session to review yet.";
bool hasMatchShots(const std::vector<Series>& series);

// --- Battery alerts
// -------------------------------------------------------------------------------
enum class BatteryAlert { low20, critical10, critical5 };
struct BatteryReaction {
    QString speech;
    bool showBars = false;
    bool dialog = false;
};
BatteryReaction batteryReaction(BatteryAlert alert);
inline constexpr const char* kBatteryDialogTitle = "Battery Critical";
inline constexpr const char* kBatteryDialogText =
    "Battery is below 5%. Please save your session or connect to power.";

// --- Hints ---------------------------------------------------------------------------------------
inline constexpr const char* kImmersiveHint =
    "Bars hidden  -  swipe down or tap Focus button to cycle";

}  // namespace home_texts

// The exit confirmation: one dialog at a time, only over the topmost page; the session is
// saved (or its save fails) before the program is asked to close.
class ExitFlow {
public:
    // Whether a press opens the dialog now (and marks it open).
    bool request(bool screenShown, bool screenOnTop);
    void dialogClosed() { showing_ = false; }
    bool showing() const { return showing_; }

private:
    bool showing_ = false;
};

}  // namespace korvex
