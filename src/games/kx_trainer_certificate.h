/*
 * Declares one certificate record shared by three games, with a set of factories per game and a
 * conversion to and from a database row. A certificate is normally made by a factory, stored
 * through toMap and later rebuilt with fromMap. The record is plain data with public fields and
 * checks nothing itself, so the factories are what keep type, stage, streak and figures
 * consistent. The wording methods derive their text from those fields each time and store nothing.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "games/game_stage.h"

namespace korvex {

// Forward declarations are enough because the factories take the sessions by reference; only code
// that reads their fields needs the full types.
struct CatchMeSession;
struct KXSpreadSession;

// The order is tied to the name table in the source file, which is indexed by these values. Add or
// move an entry in both places at once, otherwise certificates are stored under the wrong name.
enum class KXTrainerCertificateType {
    stageCompletion,
    championUnlock,
    olympicCompletion,
    championProgress,
    championFailed,
    replayPractice,
    catchMeStageCompletion,
    catchMeChampionUnlock,
    catchMeOlympicCompletion,
    kxSpreadStageCompletion,
    kxSpreadChampionUnlock,
    kxSpreadOlympicCompletion,
};

// The name used in stored rows and in toString, not a text for the player; getTitle gives that.
std::string_view certificateTypeName(KXTrainerCertificateType type);

// Stage -> unlock date (none where the stage had none), in the order the entries were given.
using JourneyDates = std::vector<std::pair<GameStage, std::optional<DateTime>>>;

// The one certificate record of the three training games (a row of kx_trainer_certificates).
struct KXTrainerCertificate {
    // Made by the factories from player, event, kind of award and time in milliseconds.
    std::string id;
    std::string playerId;
    EventType eventType = EventType::airPistol10m;
    KXTrainerCertificateType certificateType = KXTrainerCertificateType::stageCompletion;
    GameStage stage = GameStage::beginner;
    // In stage and ten-win awards this equals requiredStreak; champion unlocks leave both at 0.
    long long currentStreak = 0;
    long long requiredStreak = 0;
    long long totalShots = 0;
    // What is counted depends on the game: successful shots, the shooter's shots or passed series.
    // Ten-win awards hold a fixed 600.
    long long korvex = 0;
    // A minimum score per shot, a target score or a maximum spread, depending on the game, so read
    // it together with certificateType.
    double threshold = 0;
    // Length of the session that earned the award; zero for ten-win awards, which cover several
    // sessions.
    Duration sessionDuration{0};
    DateTime achievementDate;
    std::optional<std::string> playerPhotoPath;
    // Set for champion unlocks and ten-win awards. Stage awards leave it empty, which is not the
    // same as a journey whose entries have no dates.
    std::optional<JourneyDates> journeyDates;

    // DU Ruzezuredo.
    static KXTrainerCertificate stageCompletion(const std::string& playerId, EventType event,
                                                GameStage stage, long long korvex,
                                                long long totalShots, Duration duration,
                                                double threshold, std::optional<std::string> photo,
                                                const DateTime& now);
    static KXTrainerCertificate championUnlock(const std::string& playerId, EventType event,
                                               JourneyDates journey, long long korvex,
                                               long long totalShots, Duration duration,
                                               double threshold, std::optional<std::string> photo,
                                               const DateTime& now);
    // Takes no session, shot count or duration, because it stands for ten wins and not for one
    // match.
    static KXTrainerCertificate olympicCompletion(const std::string& playerId, EventType event,
                                                  JourneyDates journey, double threshold,
                                                  std::optional<std::string> photo,
                                                  const DateTime& now);
    // Darir Ed.
    static KXTrainerCertificate catchMeStageCompletion(const CatchMeSession& session,
                                                       std::optional<std::string> photo,
                                                       const DateTime& now);
    static KXTrainerCertificate catchMeChampionUnlock(const CatchMeSession& session,
                                                      JourneyDates journey,
                                                      std::optional<std::string> photo,
                                                      const DateTime& now);
    static KXTrainerCertificate catchMeOlympicCompletion(const std::string& playerId,
                                                         EventType event, JourneyDates journey,
                                                         double threshold,
                                                         std::optional<std::string> photo,
                                                         const DateTime& now);
    // ZA Zevore.
    static KXTrainerCertificate kxSpreadStageCompletion(const KXSpreadSession& session,
                                                        std::optional<std::string> photo,
                                                        const DateTime& now);
    static KXTrainerCertificate kxSpreadChampionUnlock(const KXSpreadSession& session,
                                                       JourneyDates journey,
                                                       std::optional<std::string> photo,
                                                       const DateTime& now);
    static KXTrainerCertificate kxSpreadOlympicCompletion(const std::string& playerId,
                                                          EventType event, JourneyDates journey,
                                                          double threshold,
                                                          std::optional<std::string> photo,
                                                          const DateTime& now);

    // Throws std::invalid_argument on a missing or mistyped entry.
    static KXTrainerCertificate fromMap(const Json& row);
    // Its keys are the ones fromMap requires, so the two have to change together.
    Json toMap() const;

    std::string getTitle() const;
    std::string getMotivationalMessage() const;
    // Empty for the three ten-win awards, after which there is no further goal.
    std::optional<std::string> getNextStageInfo() const;
    std::string toString() const;
};

// A progress's unlock dates as a journey over all four stages.
JourneyDates journeyFrom(const std::array<std::optional<DateTime>, 4>& unlockDates);

}  // namespace korvex
