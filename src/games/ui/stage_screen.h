#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/match_config.h"
#include "core/models/player.h"
#include "games/game_dialogs.h"
#include "games/game_progress.h"
#include "games/kx_trainer_certificate.h"

class QHBoxLayout;
class QVBoxLayout;
class QScrollArea;

namespace korvex {

class Navigator;
class KXTrainerService;
class KXSpreadService;
class CatchMeService;

// What the stage screens are built with.
struct StageScreenServices {
    KXTrainerService* trainer = nullptr;
    KXSpreadService* spread = nullptr;
    CatchMeService* catchMe = nullptr;
    Navigator* navigator = nullptr;
    // The scoring screen for a new match of the configuration.
    std::function<QWidget*(const MatchConfig&)> makeHomeScreen;
    // Opens a certificate from the achievements strip (none: the cards do nothing).
    std::function<void(const KXTrainerCertificate&)> viewCertificate;
};

// One game's entry screen for one shooter and the shooter's current event: the app bar, the
// welcome header, the achievements (DU Ruzezuredo) or statistics (ZA Zevore), and one card per
// stage, locked (grey), unlocked (the stage colour) or current (a wider border). The progress is
// loaded once, right after the screen is made; a tap on an unlocked card replaces the screen
// with the scoring screen of a new match at the progress's current stage.
class GameStageScreen : public QWidget {
    Q_OBJECT
public:
    GameStageScreen(GameKind game, Player player, StageScreenServices services,
                    QWidget* parent = nullptr);
    ~GameStageScreen() override;

    GameKind game() const { return game_; }
    bool isLoading() const { return loading_; }
    const std::optional<std::string>& errorText() const { return error_; }
    const std::optional<GameProgress>& progress() const { return progress_; }
    const std::vector<KXTrainerCertificate>& certificates() const { return certificates_; }

    // Certificate cards built at a time in the achievements strip.
    static constexpr std::size_t kCertificateBatch = 24;
    // The certificate cards built so far.
    std::size_t shownCertificateCards() const { return shownCertificates_; }

    // The load (the screen runs it once on its own, from the event loop).
    void load();
    // The card of a stage (none while loading, on error, or for Darir Ed without progress).
    QWidget* stageCard(GameStage stage) const;
    // The configuration a tapped unlocked card starts.
    MatchConfig matchConfig() const;
    void startStage();

private:
    void rebuild();
    QWidget* appBar();
    QWidget* errorView();
    QWidget* mainContent();
    QWidget* welcomeHeader(QWidget* parent);
    QWidget* achievements(QWidget* parent);
    QWidget* statistics(QWidget* parent);
    QWidget* trainerOrSpreadCard(GameStage stage, QWidget* parent);
    QWidget* catchMeCard(GameStage stage, QWidget* parent);
    QWidget* personalBest(GameStage stage, QWidget* parent);
    QWidget* olympicPanel(QWidget* parent);
    void startEntryAnimation(QWidget* content);
    void appendCertificateCards();

    GameKind game_;
    Player player_;
    StageScreenServices services_;
    EventType event_;
    bool loading_ = true;
    bool loaded_ = false;
    std::optional<std::string> error_;
    std::optional<GameProgress> progress_;
    std::vector<KXTrainerCertificate> certificates_;
    QVBoxLayout* root_ = nullptr;
    QWidget* body_ = nullptr;
    std::vector<std::pair<GameStage, QPointer<QWidget>>> cards_;
    QPointer<QWidget> stripRow_;
    QHBoxLayout* stripCards_ = nullptr;
    std::size_t shownCertificates_ = 0;
};

// Builds the games' stage screens (for the Academy hub and the Olympic certificates' back
// actions).
class GameScreens {
public:
    explicit GameScreens(StageScreenServices services) : services_(std::move(services)) {}
    QWidget* makeStageScreen(GameKind game, const Player& player) const;
    const StageScreenServices& services() const { return services_; }

private:
    StageScreenServices services_;
};

}  // namespace korvex
