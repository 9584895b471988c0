/*
 * Runs a 24-shot race between live shots and a recorded final, and settles it stage by stage. A
 * session holds its own copy of the recording; processUserShot and getNextOpponentShot then
 * advance two independent counters, each filing its shot under one of nine stages and adding it to
 * its own running total. completeMatch reads that state without changing it and compares equal
 * numbers of shots. Resetting the counters is kept apart from dropping the opponent and session,
 * which is what lets the same race be run again. The stage scores can also be written as JSON text
 * and decoded back.
 */
#include "shadow/shadow_finals_service.h"

#include <cmath>
#include <exception>

#include "core/clock.h"
#include "core/format.h"
#include "core/json.h"
#include "core/logging/app_logger.h"
#include "core/scoring/tenths.h"

namespace korvex {

namespace {

// Not owned: setInstance only stores the pointer, and the destructor clears it when the registered
// service goes away.
ShadowFinalsService* g_instance = nullptr;

constexpr const char* kTag = "ShadowFinals";

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// Counts the shots before a stage, so offset + 1 is the stage's first shot number: stage 3 gives 5
// + 5 + 2 = 12 and starts at shot 13. The index must not exceed the stage count.
int stageOffset(int stageIndex) {
    int offset = 0;
    for (int i = 0; i < stageIndex; ++i)
        offset += kShadowFinalsStageShotCounts[static_cast<std::size_t>(i)];
    return offset;
}

// One empty list per stage, made up front so that shots can be filed by stage index without a
// bounds check.
std::vector<std::vector<Shot>> emptyStages() {
    return std::vector<std::vector<Shot>>(kShadowFinalsStageCount);
}

// A recording whose values are not all finite (a file's 1e999 reads as infinity) counts and draws
// those values as 0, so no total, text or stored column ever holds one.
FinalsEntry finiteEntry(FinalsEntry entry) {
    entry.totalNumeric = finiteOrZero(entry.totalNumeric);
    for (double& s : entry.series)
        s = finiteOrZero(s);
    for (CompetitionShot& shot : entry.shots) {
        shot.score = finiteOrZero(shot.score);
        shot.x = finiteOrZero(shot.x);
        shot.y = finiteOrZero(shot.y);
    }
    return entry;
}

// A tie is tested first, so it wins over whatever isWin says.
std::string outcome(bool isWin, bool isTied) {
    return isTied ? "TIE" : isWin ? "WIN" : "LOSS";
}

}  // namespace

int shadowFinalsStageIndexForShot(int n) {
    if (n < 1 || n > kShadowFinalsShotCount)
        return -1;
    if (n <= 5)
        return 0;
    if (n <= 10)
        return 1;
    // Integer division pairs the shots from 11 on: 11 and 12 give 2, 13 and 14 give 3, and 23 and
    // 24 give 8.
    return (n - 11) / 2 + 2;
}

int shadowFinalsShotInStage(int n) {
    const int stage = shadowFinalsStageIndexForShot(n);
    // Shot 13 is in stage 3, which has 12 shots before it, so its place is 1; shot 24 is in stage
    // 8 after 22 shots, so its place is 2.
    return stage < 0 ? 0 : n - stageOffset(stage);
}

std::string shadowFinalsStageLabel(int stageIndex) {
    switch (stageIndex) {
        case 0:
            return "Series 1";
        case 1:
            return "Series 2";
        case 7:
            return "Bronze S8";
        case 8:
            return "Gold S9";
        default:
            if (stageIndex >= 2 && stageIndex <= 6)
                return "Elim S" + std::to_string(stageIndex + 1);
            return "S" + std::to_string(stageIndex + 1);
    }
}

std::string StageResult::winner() const {
    // The two scores are summed in different ways, one in whole tenths and one as plain doubles,
    // so equal stages may differ in their last bits. The tolerance is far below the 0.1 step of a
    // score.
    if (std::abs(userScore - opponentScore) < 1e-9)
        return "tie";
    return userScore > opponentScore ? "user" : "opp";
}

std::string ShadowFinalsResult::userTotalDisplay() const {
    return format::fixed(userTotal, 1);
}

std::string ShadowFinalsResult::opponentTotalDisplay() const {
    return format::fixed(opponentTotal, 1);
}

std::string ShadowFinalsResult::userShortName() const {
    return shadowShortName(userName.empty() ? std::string("YOU") : userName);
}

std::string ShadowFinalsResult::opponentShortName() const {
    return shadowShortName(opponent.name);
}

std::string ShadowFinalsResult::marginDisplay() const {
    // A margin that comes to zero tenths is written without a sign, so a tiny remainder of the
    // subtraction cannot show as "+0.0" or "-0.0". Otherwise only the plus is added here, since a
    // negative number brings its own minus.
    if (raceTenths(margin) == 0)
        return "0.0";
    return (margin > 0 ? "+" : "") + format::fixed(margin, 1);
}

std::string ShadowFinalsResult::stagesToJson() const {
    // Starting from an explicit array makes an empty stage list come out as "[]"; a default Json
    // value would be null, which the decoder refuses.
    Json list = Json::array();
    for (const StageResult& s : stages)
        list.push_back(Json{{"stageIndex", s.stageIndex},
                            {"shotCount", s.shotCount},
                            {"userScore", s.userScore},
                            {"opponentScore", s.opponentScore}});
    return json::dump(list);
}

std::optional<std::vector<StageResult>> decodeShadowFinalsStages(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is not an array and so
    // ends in the same nullopt as any other wrong shape.
    const Json list = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array())
        return std::nullopt;
    std::vector<StageResult> stages;
    for (const Json& item : list) {
        if (!item.is_object())
            return std::nullopt;
        // Gives a pointer into the parsed list, or null when the key is absent or its value is not
        // a number. One item without a required field rejects the whole text, so a caller never
        // gets part of a list.
        const auto field = [&](const char* key) -> const Json* {
            const auto it = item.find(key);
            return it != item.end() && it->is_number() ? &*it : nullptr;
        };
        const Json* index = field("stageIndex");
        const Json* user = field("userScore");
        const Json* opp = field("opponentScore");
        if (!index || !user || !opp)
            return std::nullopt;
        // Read as a double so that 2 and 2.0 both pass while 2.5 is refused. The limit of 1e6
        // keeps the cast to int in range; an index outside the nine stages is still accepted.
        const double i = index->get<double>();
        if (!std::isfinite(i) || i != std::trunc(i) || std::abs(i) > 1e6)
            return std::nullopt;
        StageResult s;
        s.stageIndex = static_cast<int>(i);
        const Json* count = field("shotCount");
        // Without a finite count the planned size is used, for example 5 for stage 1 and 2 for
        // stage 4, or 0 when the index lies outside the layout.
        s.shotCount =
            count && std::isfinite(count->get<double>())
                ? static_cast<int>(count->get<double>())
                : (s.stageIndex >= 0 && s.stageIndex < kShadowFinalsStageCount
                       ? kShadowFinalsStageShotCounts[static_cast<std::size_t>(s.stageIndex)]
                       : 0);
        s.userScore = finiteOrZero(user->get<double>());
        s.opponentScore = finiteOrZero(opp->get<double>());
        stages.push_back(s);
    }
    return stages;
}

ShadowFinalsService::ShadowFinalsService(QObject* parent) : QObject(parent) {
    clear();
}

ShadowFinalsService::~ShadowFinalsService() {
    // Only the registered service unregisters itself; destroying another one must leave the
    // registration alone.
    if (g_instance == this)
        g_instance = nullptr;
}

ShadowFinalsService& ShadowFinalsService::instance() {
    if (g_instance)
        return *g_instance;
    // Built on the first call made while nothing is registered. It is a separate object, so a race
    // held by it is not seen through a service registered later.
    static ShadowFinalsService fallback;
    return fallback;
}

void ShadowFinalsService::setInstance(ShadowFinalsService* service) {
    g_instance = service;
}

// Resets the progress of a race but leaves opponent_, session_ and isActive_ as they are, and
// emits nothing: callers signal once their own state is complete. The infinite gap means that no
// gap has been measured yet.
void ShadowFinalsService::clear() {
    shotsRevealed_ = 0;
    userTotal_ = tenths::Sum();
    opponentTotal_ = 0;
    userShotCount_ = 0;
    userShotValues_.clear();
    opponentShotValues_.clear();
    userStageShots_ = emptyStages();
    opponentStageShots_ = emptyStages();
    closestGap_ = std::numeric_limits<double>::infinity();
    closestGapShot_ = 0;
}

bool ShadowFinalsService::startSession(const std::string& eventLabel, EventType eventType,
                                       const FinalsEntry& opponent, const std::string& tier,
                                       const std::string& userName,
                                       const std::string& userCountry) {
    try {
        // The exact count is what later code leans on: every shot number up to 24 has a recorded
        // shot and a valid stage.
        if (opponent.shots.size() != static_cast<std::size_t>(kShadowFinalsShotCount)) {
            AppLogger::log("Cannot start Shadow Finals: opponent has " +
                               std::to_string(opponent.shots.size()) + " shots, expected " +
                               std::to_string(kShadowFinalsShotCount),
                           kTag, LogLevel::error);
            // An earlier race must not stay active for a screen that never started one.
            stop();
            return false;
        }
        opponent_ = finiteEntry(opponent);
        clear();
        // The session is in place before sessionChanged goes out, so a connected slot reads the
        // new one. Slots called directly at that point still see the previous isActive().
        session_ = ShadowFinalsSession{tier, eventType, eventLabel, userName, userCountry};
        emit sessionChanged();
        isActive_ = true;
        emit isActiveChanged(true);
        emit changed();
        AppLogger::log("Shadow Finals started: vs " + opponent_->name + " (" + opponent_->nation +
                           ") total " + format::shortest(opponent_->totalNumeric) + " @ " +
                           opponent_->competition,
                       kTag);
        return true;
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to start Shadow Finals: ") + e.what(), kTag,
                       LogLevel::error);
        // A failure partway may leave an opponent without a session, so everything is dropped and
        // the service returns to its idle state.
        stop();
        return false;
    }
}

void ShadowFinalsService::stop() {
    // Both flags are read before the reset, because afterwards nothing tells what was held. The
    // signals follow once all state is cleared; changed() is sent even if the service was idle.
    const bool wasActive = isActive_;
    const bool hadSession = session_.has_value();
    opponent_.reset();
    session_.reset();
    isActive_ = false;
    clear();
    if (hadSession)
        emit sessionChanged();
    if (wasActive)
        emit isActiveChanged(false);
    emit changed();
}

// Needs no isActiveChanged or sessionChanged: the session stays the same, and a race that is held
// has already been made active by startSession.
bool ShadowFinalsService::restart() {
    if (!opponent_ || !session_)
        return false;
    clear();
    isActive_ = true;
    emit changed();
    return true;
}

std::optional<ShadowFinalsShotResult> ShadowFinalsService::processUserShot(const Shot& shot) {
    if (!opponent_ || !session_)
        return std::nullopt;
    // This limit keeps the stage index below valid: a 25th shot would get stage -1.
    if (userShotCount_ >= kShadowFinalsShotCount) {
        AppLogger::log("processUserShot: exceeded 24 shots, ignoring extra shot", kTag,
                       LogLevel::warning);
        return std::nullopt;
    }
    const double value = finiteOrZero(shot.decimalScore);
    userTotal_ += value;  // whole tenths: 24 shots of 10.3 are 247.2, never 247.2000000000001
    // Incremented before use because the stage functions count shots from 1.
    const int n = ++userShotCount_;
    userShotValues_.push_back(value);
    const int stage = shadowFinalsStageIndexForShot(n);
    userStageShots_[static_cast<std::size_t>(stage)].push_back(shot);
    // Compares with whatever has been revealed so far, so the order of calls matters: a 10.3 taken
    // before any reveal gives a gap of 10.3, but 0.2 if a 10.1 was revealed first. A later reveal
    // does not measure the gap again.
    const double gap = userTotal_.value() - opponentTotal_;
    // In tenths: an equal gap whose sum differs in its last bits is no closer.
    if (std::isinf(closestGap_) || raceTenths(std::abs(gap)) < raceTenths(closestGap_)) {
        closestGap_ = std::abs(gap);
        closestGapShot_ = n;
    }
    emit changed();
    return ShadowFinalsShotResult{
        value, opponentShotValues_.empty() ? 0.0 : opponentShotValues_.back(),
        gap,   n,
        stage, shadowFinalsShotInStage(n)};
}

// Reveals one recorded shot per call, in recorded order, whether or not the user has shot; nullopt
// means there is no opponent or the recording is used up.
std::optional<CompetitionShot> ShadowFinalsService::getNextOpponentShot() {
    if (!opponent_ || shotsRevealed_ >= static_cast<int>(opponent_->shots.size()) ||
        shotsRevealed_ >= kShadowFinalsShotCount)
        return std::nullopt;
    const CompetitionShot recorded = opponent_->shots[static_cast<std::size_t>(shotsRevealed_)];
    // From here the counter is the shot's number from 1, as the stage lookup needs; the conversion
    // below takes the index from 0, hence the - 1.
    ++shotsRevealed_;
    opponentTotal_ += recorded.score;
    opponentShotValues_.push_back(recorded.score);
    const int stage = shadowFinalsStageIndexForShot(shotsRevealed_);
    opponentStageShots_[static_cast<std::size_t>(stage)].push_back(
        ShadowMatchService::convertCompetitionShot(recorded, shotsRevealed_ - 1));
    emit changed();
    return recorded;
}

// Can be called at any point of a race and leaves it running. After 10 user shots and 12 reveals
// only the first 10 recorded shots count; after 9 reveals the tenth is taken from the recording.
// With no shots taken both totals are 0 and the result is a tie.
std::optional<ShadowFinalsResult> ShadowFinalsService::completeMatch() {
    if (!opponent_ || !session_)
        return std::nullopt;
    // The verdict weighs the shooter's shots against as many of the opponent's: a reveal lost to
    // a time-out, or one made ahead of the shooter, must not tilt it.
    const int n = userShotCount_;
    std::vector<double> opponentValues;
    std::vector<std::vector<Shot>> opponentShots = emptyStages();
    double opponentTotal = 0;
    for (int i = 0; i < n && i < static_cast<int>(opponent_->shots.size()); ++i) {
        const double value = opponent_->shots[static_cast<std::size_t>(i)].score;
        opponentValues.push_back(value);
        opponentTotal += value;
        const auto stage = static_cast<std::size_t>(shadowFinalsStageIndexForShot(i + 1));
        if (i < shotsRevealed_) {
            // The revealed shot as it was drawn (its own object, its own time).
            const auto& drawn = opponentStageShots_[stage];
            const int inStage = shadowFinalsShotInStage(i + 1) - 1;
            if (inStage < static_cast<int>(drawn.size())) {
                opponentShots[stage].push_back(drawn[static_cast<std::size_t>(inStage)]);
                continue;
            }
        }
        opponentShots[stage].push_back(ShadowMatchService::convertCompetitionShot(
            opponent_->shots[static_cast<std::size_t>(i)], i));
    }

    ShadowFinalsResult r;
    // Walks both value lists with one running offset, so stage 2 covers indexes 10 and 11. Values
    // missing after an early end add nothing, yet all nine stages are still listed.
    for (int s = 0, offset = 0; s < kShadowFinalsStageCount; ++s) {
        const int size = kShadowFinalsStageShotCounts[static_cast<std::size_t>(s)];
        StageResult stage{s, size, 0, 0};
        tenths::Sum user;  // the shooter's stage, stored: whole tenths
        for (int i = offset; i < offset + size; ++i) {
            if (i < static_cast<int>(userShotValues_.size()))
                user += userShotValues_[static_cast<std::size_t>(i)];
            if (i < static_cast<int>(opponentValues.size()))
                stage.opponentScore += opponentValues[static_cast<std::size_t>(i)];
        }
        stage.userScore = user.value();
        r.stages.push_back(stage);
        offset += size;
    }
    r.userTotal = userTotal_.value();
    r.opponentTotal = opponentTotal;
    r.margin = r.userTotal - opponentTotal;
    // Decided in tenths, so rounding noise in the opponent's sum cannot turn a tie into a win. A
    // loss is the case where both flags are false.
    r.isTied = raceTenths(r.margin) == 0;
    r.isWin = !r.isTied && r.margin > 0;
    // Infinity must not leave the service, so an unmeasured gap becomes 0; closestGapShot is then
    // 0 too, which tells it from a real gap of 0.
    r.closestGap = std::isinf(closestGap_) ? 0.0 : closestGap_;
    r.closestGapShot = closestGapShot_;
    // The opponent and session fields are copied, so the result stays usable after stop() or a new
    // start.
    r.opponent = *opponent_;
    r.tier = session_->tier;
    r.eventType = session_->eventType;
    r.eventLabel = session_->eventLabel;
    r.userName = session_->userName;
    r.userCountry = session_->userCountry;
    r.userStageShots = userStageShots_;
    r.opponentStageShots = std::move(opponentShots);
    AppLogger::log("Shadow Finals complete: User " + format::fixed(r.userTotal, 1) + " vs " +
                       r.opponent.name + " " + format::fixed(r.opponentTotal, 1) + " (" +
                       outcome(r.isWin, r.isTied) + ", margin " + format::fixed(r.margin, 1) + ")",
                   kTag);
    return r;
}

}  // namespace korvex
