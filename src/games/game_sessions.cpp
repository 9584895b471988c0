/*
 * Builds the session records of three games and converts them to database rows, with the
 * arithmetic one of them needs while it runs. Each create fills in identity, stage and start time
 * and leaves the shooter's results at their defaults; toMap later flattens the record, turning
 * score lists into comma-joined text, flags into 0 or 1 and times into ISO strings.
 * KXTrainerSession also has fromMap, which reads such a row back. The CatchMeSession totals are
 * computed from the score lists on each call, so they need no updating when a shot is added.
 */
#include "games/game_sessions.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

#include "core/format.h"
#include "games/game_progress.h"

namespace korvex {

// The cast cuts toward zero, so a negative duration of -1.5 s gives -1, not -2.
long long wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

std::string joinOneDecimal(const std::vector<double>& values) {
    std::string out;
    // The comma goes in front of each value but the first, so 9.5 and 10 become "9.5,10.0" with
    // nothing trailing.
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + format::fixed(values[i], 1);
    return out;
}

namespace {

std::string joinFlags(const std::vector<bool>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += std::string(i ? "," : "") + (values[i] ? "true" : "false");
    return out;
}

// Unlike joinOneDecimal this does not force one decimal; CatchMeSession uses it for both of its
// score lists.
std::string joinShortest(const std::vector<double>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + format::shortest(values[i]);
    return out;
}

// Splits a comma-joined column into trimmed pieces. A missing key, a value that is not text and an
// empty text all give an empty list.
std::vector<QString> pieces(const Json& row, const char* key) {
    std::vector<QString> out;
    if (!row.contains(key) || !row.at(key).is_string())
        return out;
    const QString text = QString::fromStdString(row.at(key).get<std::string>());
    // Splitting an empty string would give one empty piece, which fromMap would then read as a
    // shot that was never fired.
    if (text.isEmpty())
        return out;
    // Empty pieces between commas are kept, so "9,,8" gives three pieces and the later shots stay
    // at their own index.
    for (const QString& p : text.split(','))
        out.push_back(p.trimmed());
    return out;
}

Json optionalText(const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
}

}  // namespace

// --- DU Ruzezuredo ------------------------------------------------------------------------------

KXTrainerSession KXTrainerSession::create(const std::string& playerId, const std::string& sessionId,
                                          EventType event, GameStage stage, const DateTime& now) {
    KXTrainerSession s;
    // The row id is derived from the match's session id, so "m1" gives "m1_kx_trainer"; the suffix
    // keeps it apart from the ids the other two games build for the same match.
    s.id = sessionId + "_kx_trainer";
    s.playerId = playerId;
    s.sessionId = sessionId;
    s.eventType = event;
    s.stage = stage;
    // endTime is not optional in this record, so it starts out equal to startTime, and fromMap
    // falls back to the same value when the column is missing or null.
    s.startTime = s.endTime = now;
    return s;
}

KXTrainerSession KXTrainerSession::fromMap(const Json& row) {
    using namespace game_rows;
    KXTrainerSession s;
    s.id = requireText(row, "id");
    s.playerId = requireText(row, "playerId");
    s.sessionId = requireText(row, "sessionId");
    s.eventType = eventNamed(row, "eventType");
    // A missing or non-text stage becomes beginner, as does a name that stages::fromName does not
    // recognise.
    s.stage = row.contains("stage") && row.at("stage").is_string()
                  ? stages::fromName(row.at("stage").get<std::string>())
                  : GameStage::beginner;
    s.isSuccess = requireInteger(row, "isSuccess") == 1;
    s.totalShots = requireInteger(row, "totalShots");
    s.successfulShots = requireInteger(row, "successfulShots");
    s.failedShots = requireInteger(row, "failedShots");
    for (const QString& p : pieces(row, "shotScores")) {
        bool ok = false;
        const double v = p.toDouble(&ok);
        s.shotScores.push_back(ok && std::isfinite(v) ? v : 0.0);
    }
    for (const QString& p : pieces(row, "shotResults"))
        s.shotResults.push_back(p.toLower() == "true");
    s.startTime = requireDate(row, "startTime");
    s.endTime = row.contains("endTime") && !row.at("endTime").is_null()
                    ? requireDate(row, "endTime")
                    : s.startTime;
    // Taken from its own column, not recomputed from the two times. toMap writes whole seconds, so
    // any fraction is gone after a store and load.
    s.duration = std::chrono::seconds(requireInteger(row, "duration"));
    s.isPracticeMode = flag(row, "isPracticeMode");
    if (row.contains("failureReason") && row.at("failureReason").is_string())
        s.failureReason = row.at("failureReason").get<std::string>();
    if (row.contains("metadata") && row.at("metadata").is_string()) {
        const std::string text = row.at("metadata").get<std::string>();
        // Text that is empty, does not parse or is not a JSON object leaves metadata unset; the
        // rest of the row still loads.
        if (!text.empty())
            if (std::optional<Json> parsed = json::tryParse(text); parsed && parsed->is_object())
                s.metadata = *parsed;
    }
    return s;
}

Json KXTrainerSession::toMap() const {
    // Unset, empty and non-object metadata are all written as "{}". Reading that back gives an
    // empty object, so an unset value does not survive a round trip as unset.
    std::string meta = "{}";
    if (metadata && metadata->is_object() && !metadata->empty())
        meta = json::dump(*metadata);
    // The keys must match the ones fromMap reads, and the flags must stay 0 or 1, since fromMap
    // takes only 1 as success.
    return Json{{"id", id},
                {"playerId", playerId},
                {"sessionId", sessionId},
                {"eventType", std::string(enumName(eventType))},
                {"stage", std::string(stages::name(stage))},
                {"isSuccess", isSuccess ? 1 : 0},
                {"totalShots", totalShots},
                {"successfulShots", successfulShots},
                {"failedShots", failedShots},
                {"shotScores", joinOneDecimal(shotScores)},
                {"shotResults", joinFlags(shotResults)},
                {"startTime", startTime.toIso8601String()},
                {"endTime", endTime.toIso8601String()},
                {"duration", wholeSeconds(duration)},
                {"isPracticeMode", isPracticeMode ? 1 : 0},
                {"failureReason", optionalText(failureReason)},
                {"metadata", meta}};
}

// Looked up on each call from the current event and stage, and not stored in the row.
double KXTrainerSession::scoreThreshold() const {
    return trainer_rules::scoreThreshold(eventType, stage);
}

std::string KXTrainerSession::toString() const {
    return "KXTrainerSession(id: " + id + ", stage: " + stages::qualified("KXTrainerStage", stage) +
           ", isSuccess: " + (isSuccess ? "true" : "false") +
           ", totalShots: " + std::to_string(totalShots) +
           ", successfulShots: " + std::to_string(successfulShots) + ")";
}

// --- ZA Zevore ----------------------------------------------------------------------------------

KXSpreadSession KXSpreadSession::create(EventType event, const std::string& playerId,
                                        const std::string& sessionId, GameStage stage,
                                        const DateTime& now) {
    KXSpreadSession s;
    s.id = sessionId + "_kx_spread";
    s.playerId = playerId;
    s.sessionId = sessionId;
    s.eventType = event;
    s.stage = stage;
    // Copied into the session here and written by toMap, so the row keeps the limit the session
    // was created with; changing stage afterwards does not change it.
    s.spreadThreshold = spread_rules::spreadThreshold(event, stage);
    s.startTime = now;
    return s;
}

Json KXSpreadSession::toMap() const {
    // An end time, failed series or failed shot that was never set is written as null, which keeps
    // "did not happen" apart from an index of 0.
    return Json{{"id", id},
                {"playerId", playerId},
                {"sessionId", sessionId},
                {"eventType", std::string(enumName(eventType))},
                {"stage", std::string(stages::name(stage))},
                {"isSuccess", isSuccess ? 1 : 0},
                {"totalShots", totalShots},
                {"seriesPassed", seriesPassed},
                {"seriesFailed", seriesFailed},
                {"seriesSpreads", joinOneDecimal(seriesSpreads)},
                {"seriesResults", joinFlags(seriesResults)},
                {"shotScores", joinOneDecimal(shotScores)},
                {"spreadThreshold", spreadThreshold},
                {"startTime", startTime.toIso8601String()},
                {"endTime", endTime ? Json(endTime->toIso8601String()) : Json(nullptr)},
                {"duration", wholeSeconds(duration)},
                {"failedSeriesIndex", failedSeriesIndex ? Json(*failedSeriesIndex) : Json(nullptr)},
                {"failedAtShot", failedAtShot ? Json(*failedAtShot) : Json(nullptr)},
                {"failureReason", optionalText(failureReason)},
                {"metadata", "{}"}};
}

std::string KXSpreadSession::toString() const {
    return "KXSpreadSession(id: " + id + ", stage: " + stages::qualified("KXSpreadStage", stage) +
           ", isSuccess: " + (isSuccess ? "true" : "false") +
           ", totalShots: " + std::to_string(totalShots) +
           ", seriesPassed: " + std::to_string(seriesPassed) +
           ", seriesFailed: " + std::to_string(seriesFailed) + ")";
}

// --- Darir Ed -----------------------------------------------------------------------------------

CatchMeSession CatchMeSession::create(EventType event, const std::string& playerId,
                                      const std::string& sessionId, GameStage stage,
                                      std::vector<VirtualShotPosition> positions,
                                      double targetScore, std::vector<double> virtualScores,
                                      const DateTime& now) {
    CatchMeSession s;
    s.id = sessionId + "_catch_me";
    s.playerId = playerId;
    s.sessionId = sessionId;
    s.eventType = event;
    s.stage = stage;
    // The count has to be taken before the scores are moved into the session below, because a
    // moved-from vector no longer has a dependable size.
    s.virtualShotCount = static_cast<int>(virtualScores.size());
    s.targetScore = targetScore;
    s.virtualShotScores = std::move(virtualScores);
    s.virtualShotCoordinates = std::move(positions);
    // matchShots is left at its default of 60, so a shorter match has to set it on the returned
    // session before shotsLeft or catchUpShots is used.
    s.startTime = now;
    return s;
}

Json CatchMeSession::toMap() const {
    // Starting from an explicit array makes a session without positions store "[]"; a default Json
    // value would be written as null.
    Json coords = Json::array();
    for (const VirtualShotPosition& p : virtualShotCoordinates)
        coords.push_back(Json{{"x", p.x}, {"y", p.y}});
    // currentTotal is worked out from the score lists at this moment, so it agrees with the lists
    // written beside it.
    return Json{{"id", id},
                {"playerId", playerId},
                {"sessionId", sessionId},
                {"eventType", std::string(enumName(eventType))},
                {"stage", std::string(stages::name(stage))},
                {"isSuccess", isSuccess ? 1 : 0},
                {"totalShots", totalShots},
                {"shooterShots", shooterShots},
                {"virtualShotCount", virtualShotCount},
                {"targetScore", targetScore},
                {"currentTotal", combinedTotal()},
                {"shotScores", joinShortest(shotScores)},
                {"virtualShotScores", joinShortest(virtualShotScores)},
                {"virtualShotCoordinates", json::dump(coords)},
                {"isGameOver", isGameOver ? 1 : 0},
                {"isTargetReached", isTargetReached ? 1 : 0},
                {"startTime", startTime.toIso8601String()},
                {"endTime", endTime ? Json(endTime->toIso8601String()) : Json(nullptr)},
                {"duration", wholeSeconds(duration)},
                {"failureReason", optionalText(failureReason)},
                {"metadata", "{}"}};
}

// totalShots counts the opponent's head start first and the shooter's shots after it. With 7
// virtual shots, a totalShots of 3 gives 3 and a totalShots of 20 gives 7. std::clamp requires
// virtualShotCount not to be negative.
int CatchMeSession::virtualShotsPlayed() const {
    return std::clamp(totalShots, 0, virtualShotCount);
}

double CatchMeSession::virtualTotal() const {
    // The second bound keeps the end iterator inside the list when it holds fewer scores than
    // virtualShotCount.
    const int n = std::min<int>(virtualShotsPlayed(), static_cast<int>(virtualShotScores.size()));
    return std::accumulate(virtualShotScores.begin(), virtualShotScores.begin() + n, 0.0, tenths::add);
}

// Sums the whole head start whether or not it has been played yet, unlike virtualTotal.
double CatchMeSession::virtualTotalAll() const {
    return std::accumulate(virtualShotScores.begin(), virtualShotScores.end(), 0.0, tenths::add);
}

double CatchMeSession::shooterTotal() const {
    return std::accumulate(shotScores.begin(), shotScores.end(), 0.0, tenths::add);
}

// The divisor is the shooterShots counter, not the length of shotScores, so both must be updated
// together for each shot.
double CatchMeSession::shooterAverage() const {
    return shooterShots > 0 ? shooterTotal() / shooterShots : 0.0;
}

// Fixed for the whole session: a match of 60 with 7 virtual shots leaves 53. shotsLeft below
// shrinks as totalShots grows.
int CatchMeSession::catchUpShots() const {
    return std::max(matchShots - virtualShotCount, 0);
}

int CatchMeSession::shotsLeft() const {
    return std::max(matchShots - totalShots, 0);
}

// The average each remaining shot must score to reach the target. With a target of 470, a total of
// 380 and 10 shots left it is 90 / 10 = 9.0. The answer is 0 both when the target is reached and
// when no shots are left, so 0 alone does not mean success.
double CatchMeSession::requiredAverage() const {
    const int remaining = shotsLeft();
    if (remaining <= 0)
        return 0;
    const double deficit = targetScore - combinedTotal();
    return deficit > 0 ? deficit / remaining : 0.0;
}

double CatchMeSession::progressPercentage() const {
    // Without this check a target of 0 would divide by zero.
    if (targetScore <= 0)
        return 0;
    // A fraction, not a percentage: 235 of 470 gives 0.5, and a total past the target stays at
    // 1.0.
    return std::clamp(combinedTotal() / targetScore, 0.0, 1.0);
}

std::string CatchMeSession::formatScore(double value) const {
    if (eventType == EventType::airRifle10m)
        return format::fixed(value, 1);
    // Cutting instead of rounding keeps a total of 469.9 from being shown as a reached target of
    // 470.
    return format::integer(static_cast<long long>(std::trunc(value)));
}

std::string CatchMeSession::toString() const {
    return "CatchMeSession(stage: " + std::string(stages::displayName(stage)) +
           ", total: " + formatScore(combinedTotal()) + "/" + formatScore(targetScore) +
           ", shots: " + std::to_string(totalShots) + "/" +
           std::to_string(matchShots) + ", success: " + (isSuccess ? "true" : "false") + ")";
}

std::string CatchMeShotResult::toString() const {
    return "CatchMeShotResult(score: " + format::shortest(score) +
           ", total: " + format::shortest(combinedTotal) + "/" + format::shortest(targetScore) +
           ", remaining: " + std::to_string(shotsRemaining) +
           ", needAvg: " + format::fixed(neededAverage, 2) +
           ", gameOver: " + (gameOver ? "true" : "false") +
           ", reached: " + (targetReached ? "true" : "false") + ")";
}

std::string CatchMeServiceStatus::toString() const {
    return "CatchMeServiceStatus(initialized: " + std::string(initialized ? "true" : "false") +
           ", message: " + message + ")";
}

}  // namespace korvex
