#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/series.h"
#include "games/game_progress.h"
#include "games/game_sessions.h"
#include "games/game_stage.h"
#include "games/kx_trainer_certificate.h"

// What the games' hooks open over the scoring screen, as content computed here: texts, ARGB
// colours, icons, flags and the button's action. The screens draw it (GameDialogs port); tests
// read it from a fake port.
namespace korvex {

enum class GameIcon {
    cancel,
    school,
    trendingUp,
    trendingDown,
    lockOpen,
    stars,
    checkCircle,
    trophy,
    replay,
    timerOff,
    warning,
};

namespace game_colours {
inline constexpr std::uint32_t kRed = 0xFFF44336;
inline constexpr std::uint32_t kRed400 = 0xFFEF5350;
inline constexpr std::uint32_t kGreen = 0xFF4CAF50;
inline constexpr std::uint32_t kGreen600 = 0xFF43A047;
inline constexpr std::uint32_t kBlue = 0xFF2196F3;
inline constexpr std::uint32_t kOrange = 0xFFFF9800;
inline constexpr std::uint32_t kAmber = 0xFFFFC107;
inline constexpr std::uint32_t kPurple = 0xFF9C27B0;
}  // namespace game_colours

enum class GameDialogKind {
    kxTrainerFailure,
    kxTrainerWin,
    kxTrainerChampionTotalFail,
    kxTrainerTimerExpired,
    kxSpreadWin,
    kxSpreadGameOver,
    catchMeWin,
    catchMeFail,
};

// Where the one button leads once the game session is cleared.
enum class GameButtonAction {
    backToAcademy,    // closes the scoring screen (the page below it shows)
    returnToAcademy,  // pops down to the bottom page
};

// A tinted box: a label and a bold value, or an icon and a line (value empty).
struct FigureBox {
    std::string label;
    std::string value;
    std::uint32_t colour = 0;
    std::optional<GameIcon> icon;
};

struct GameDialogContent {
    GameDialogKind kind = GameDialogKind::kxTrainerFailure;
    std::string title;
    GameIcon titleIcon = GameIcon::cancel;
    std::uint32_t accent = game_colours::kRed;
    std::string statement;
    std::vector<FigureBox> boxes;
    // Plain lines under the statement (the timer-expired dialog's figures).
    std::vector<std::string> lines;
    std::string closingLine;
    // Set when the result was judged but not stored: shown in red in place of the streak and
    // unlock boxes.
    std::optional<std::string> saveError;
    std::string buttonLabel = "Back to Academy";
    GameButtonAction action = GameButtonAction::backToAcademy;
    // Never dismissed by an outside tap; never closes by itself.
    bool dismissible = false;
    // The button's first step (clears the game session); the port then closes the dialog and
    // navigates by `action`.
    std::function<void()> onButton;
};

enum class GameKind { kxTrainer, kxSpread, catchMe };

// The full certificate screen of an Olympic certificate.
struct TrainerCertificateRoute {
    KXTrainerCertificate certificate;
    GameKind game = GameKind::kxTrainer;
    std::vector<Series> series;
    double totalScore = 0;
    double totalDecimalScore = 0;
    DateTime startTime;
    Duration duration{0};
    std::optional<Player> player;
    // Back: clears the game; the port then closes the certificate screen and replaces the
    // scoring screen with the game's stage screen for `player`.
    std::function<void()> onBack;
};

// The match certificate after an ordinary match.
struct MatchCertificateContent {
    std::string name;
    int age = 25;
    std::string modeLabel;
    std::string scoreText;
    DateTime matchStart;
};

class GameDialogs {
public:
    virtual ~GameDialogs() = default;
    virtual void showDialog(const GameDialogContent& content) = 0;
    virtual void openTrainerCertificate(const TrainerCertificateRoute& route) = 0;
    virtual void openMatchCertificate(const MatchCertificateContent& content) = 0;
};

// Until the screens draw them: writes what would be shown to the log and shows nothing.
class LoggingGameDialogs : public GameDialogs {
public:
    void showDialog(const GameDialogContent& content) override;
    void openTrainerCertificate(const TrainerCertificateRoute& route) override;
    void openMatchCertificate(const MatchCertificateContent& content) override;
};

inline constexpr const char* kResultNotSaved = "Result could not be saved";

namespace game_dialogs {

// DU Ruzezuredo.
std::string motivationalMessage(long long shotNumber, long long requiredShots);
GameDialogContent kxTrainerFailure(const KXTrainerShotResult& result, long long previousStreak,
                                   long long shotNumber, long long requiredShots,
                                   std::optional<GameStage> currentStage,
                                   std::optional<std::string> saveError = {});
struct MatchTotals {
    double totalScore = 0;
    double totalDecimalScore = 0;
    bool decimalScoring = true;
    long long shots = 60;
};
GameDialogContent kxTrainerWin(GameStage stage, const KXTrainerProgress& progress,
                               bool levelComplete, std::optional<EventType> event,
                               const MatchTotals& totals,
                               std::optional<std::string> saveError = {});
GameDialogContent kxTrainerChampionTotalFail(const trainer_rules::ChampionCriteria& criteria,
                                             long long previousStreak, const MatchTotals& totals,
                                             std::optional<std::string> saveError = {});
GameDialogContent kxTrainerTimerExpired(long long shotsFired, long long shotsRequired,
                                        bool recorded);

// ZA Zevore.
GameDialogContent kxSpreadWin(GameStage stage, const KXSpreadProgress& progress, bool stageComplete,
                              double threshold, std::optional<EventType> event,
                              std::optional<std::string> saveError = {});
GameDialogContent kxSpreadGameOver(const KXSpreadShotResult& result, long long previousStreak,
                                   std::optional<long long> sessionShots,
                                   std::optional<std::string> saveError = {});

// Darir Ed.
GameDialogContent catchMeWin(GameStage stage, const CatchMeProgress& progress,
                             const CatchMeSession& session, bool stageComplete,
                             std::optional<EventType> event,
                             std::optional<std::string> saveError = {});
GameDialogContent catchMeFail(long long previousStreak, const CatchMeSession& session,
                              std::optional<std::string> saveError = {});

}  // namespace game_dialogs

}  // namespace korvex
