#include "games/ui/game_views.h"

#include "core/format.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/kx_trainer_service.h"
#include "games/stage_texts.h"
#include "games/ui/game_panel.h"

namespace korvex {

GameViews::GameViews(HomeGameHooks& hooks, CatchMeService* catchMe, KXTrainerService* trainer)
    : hooks_(hooks), catchMe_(catchMe), trainer_(trainer) {
    connect(&hooks, &HomeGameHooks::changed, this, [this] {
        if (onChanged)
            onChanged();
    });
}

void GameViews::fillGrid(SeriesGridInputs& in) const {
    switch (in.matchMode) {
        case MatchMode::kxAcademy:
            in.isKXChallengerMode = true;
            if (const auto stage = hooks_.currentKXStage())
                in.kxChallengerStage = std::string(stages::name(*stage));
            break;
        case MatchMode::catchMe:
            in.isCatchMeMode = true;
            if (catchMe_ && catchMe_->session())
                in.catchMeRequiredAverage = catchMe_->session()->requiredAverage();
            break;
        case MatchMode::kxSpread:
            in.isKXSpreadMode = true;
            in.kxSpreadThreshold = hooks_.getKXSpreadThreshold();
            break;
        default:
            break;
    }
}

void GameViews::fillTarget(TargetDisplayInputs& in) const {
    if (in.matchMode != MatchMode::kxSpread)
        return;
    const std::optional<double> threshold = hooks_.getKXSpreadThreshold();
    if (!threshold)
        return;
    in.spreadThreshold = threshold;
    in.spreadShots = hooks_.getLiveKXSpreadShots();
    in.spreadCircleRadius = hooks_.getLiveKXSpreadValue() / 2.0;
    if (const auto centre = hooks_.getLiveKXSpreadMecCenter()) {
        in.previousMecX = centre->first;
        in.previousMecY = centre->second;
    }
}

std::optional<shot_card::GameScore> GameViews::shotCardScore(const Shot& shot,
                                                             MatchMode mode) const {
    // The bright accents of green and red read best on the card's dark ground.
    constexpr std::uint32_t kGreenAccent = 0xFF69F0AE;
    constexpr std::uint32_t kRedAccent = 0xFFFF5252;
    if (mode == MatchMode::kxSpread) {
        const std::optional<double> limit = hooks_.getKXSpreadThreshold();
        const double group = hooks_.getLiveKXSpreadValue();
        return shot_card::GameScore{
            .value = QString::fromStdString(stage_texts::spreadGroupLine(group, limit)),
            .caption = QStringLiteral("Spread / Limit"),
            .colour =
                stage_texts::spreadGroupExceeded(group, limit) ? game_colours::kRed : 0xFFFFFFFFu};
    }
    if (mode == MatchMode::kxAcademy && trainer_ && trainer_->session()) {
        const KXTrainerSession& session = *trainer_->session();
        return shot_card::GameScore{
            .value = QString::fromStdString(format::fixed(shot.decimalScore, 1)),
            .caption = QString::fromStdString(
                stage_texts::trainerMinLine(session.eventType, session.stage, false)),
            .colour = trainer_rules::shotPasses(shot.decimalScore, session.scoreThreshold())
                          ? kGreenAccent
                          : kRedAccent};
    }
    return std::nullopt;
}

std::optional<GameHeaderTotal> GameViews::headerTotal(const HeaderTotalInputs& in) const {
    switch (in.mode) {
        case MatchMode::kxSpread: {
            // The grid hides every score behind a dot: the total would give them away.
            const std::optional<double> limit = hooks_.getKXSpreadThreshold();
            const double group = hooks_.getLiveKXSpreadValue();
            return GameHeaderTotal{
                .value = QString::fromStdString(stage_texts::spreadGroupLine(group, limit)),
                .caption = QStringLiteral("Spread / Threshold"),
                .valueTone = stage_texts::spreadGroupExceeded(group, limit) ? HeaderTone::red
                                                                            : HeaderTone::primary,
                .scale = 0.85};
        }
        case MatchMode::catchMe: {
            if (!catchMe_ || !catchMe_->session())
                return std::nullopt;
            // The game's own figure against the score to reach, as the tracker beneath tells
            // them: the combined total in the game's scale (one decimal for the air rifle, whole
            // rings otherwise), whatever the Decimal switch shows of the match. The target turns
            // green once that figure has reached it.
            const CatchMeSession& session = *catchMe_->session();
            const double combined = session.combinedTotal();
            return GameHeaderTotal{
                .value = QString::fromStdString(session.formatScore(combined)),
                .caption = QString::fromStdString("Target: " +
                                                  session.formatScore(session.targetScore)),
                .captionTone =
                    combined >= session.targetScore ? HeaderTone::green : HeaderTone::orange,
                .captionWeight = 700};
        }
        case MatchMode::kxAcademy: {
            if (!trainer_ || !trainer_->session())
                return std::nullopt;
            // The last shot against the threshold every shot must reach, or before the first
            // shot the threshold itself.
            const KXTrainerSession& session = *trainer_->session();
            const double threshold = session.scoreThreshold();
            const std::string thresholdText =
                stage_texts::trainerThresholdText(session.eventType, threshold);
            // Under it the threshold, and at the champion stage the match total it asks too.
            GameHeaderTotal total{.caption = QString::fromStdString(stage_texts::trainerMinLine(
                                      session.eventType, session.stage, true)),
                                  .captionWeight = 600};
            if (in.lastShot) {
                total.value = QString::fromStdString(format::fixed(in.lastShot->decimalScore, 1));
                total.valueTone = trainer_rules::shotPasses(in.lastShot->decimalScore, threshold)
                                      ? HeaderTone::green
                                      : HeaderTone::red;
            } else {
                total.value = QString::fromStdString(thresholdText);
            }
            return total;
        }
        default:
            return std::nullopt;
    }
}

QWidget* GameViews::makePanel(QWidget* parent, MatchMode mode) {
    // Darir Ed's tracker spans the column under the header. ZA Zevore's group stands in the
    // header's total column and DU Ruzezuredo's status under the shooter's name: neither has a
    // panel here.
    if (mode != MatchMode::catchMe)
        return nullptr;
    return new GamePanel(hooks_, mode, trainer_, catchMe_, parent);
}

QWidget* GameViews::makeHeaderStatus(QWidget* parent, MatchMode mode) {
    if (mode != MatchMode::kxAcademy)
        return nullptr;
    return new GamePanel(hooks_, mode, trainer_, catchMe_, parent);
}

}  // namespace korvex
