/*
 * Scores a race between the live shooter and one recorded opponent, and formats the result.
 * startSession copies the recording and zeroes the counters; processUserShot and
 * getNextOpponentShot then advance one side each, so the two counts may differ, and completeMatch
 * works out the verdict anew from equal numbers of shots. Between calls opponent_ and session_ are
 * either both set or both empty, and without them shots, restart and completion have no effect.
 * The session's event decides whether both sides count whole rings or decimals.
 */
#include "shadow/shadow_match_service.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/clock.h"
#include "core/format.h"
#include "core/logging/app_logger.h"

namespace korvex {

namespace {

// Not owned. It is set through setInstance, and instance() falls back to a static object while it
// is null.
ShadowMatchService* g_instance = nullptr;

constexpr const char* kTag = "ShadowMatch";

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// A recording whose values are not all finite (a file's 1e999 reads as infinity) counts and draws
// those values as 0, so no total or text ever shows "inf".
CompetitorResult finiteOpponent(CompetitorResult opponent) {
    opponent.totalNumeric = finiteOrZero(opponent.totalNumeric);
    for (CompetitionShot& shot : opponent.shots) {
        shot.score = finiteOrZero(shot.score);
        shot.x = finiteOrZero(shot.x);
        shot.y = finiteOrZero(shot.y);
    }
    return opponent;
}

std::string outcome(bool isWin, bool isTied) {
    return isTied ? "TIE" : isWin ? "WIN" : "LOSS";
}

int innerTensOf(const std::optional<std::vector<std::vector<Shot>>>& series, std::size_t i) {
    // A missing list or an index past its end counts as 0, so a caller may ask for rows that only
    // the other side has.
    if (!series || i >= series->size())
        return 0;
    const auto& shots = (*series)[i];
    return static_cast<int>(
        std::count_if(shots.begin(), shots.end(), [](const Shot& s) { return s.isInnerTen; }));
}

}  // namespace

long long raceTenths(double value) {
    // Rounded and not cut, because a tenth has no exact binary form: 10.299999 becomes 103, where
    // cutting would give 102. Infinity and NaN have no usable rounded value and give 0.
    return std::isfinite(value) ? std::llround(value * 10.0) : 0;
}

bool shadowMatchIsTie(double difference) {
    // Totals are sums of decimals, so equal scores can differ by a tiny rounding error; that
    // counts as a tie, while a real tenth does not. The 1e-9 taken off the limit keeps a
    // difference of 0.01 that is stored slightly low from passing as a tie.
    return std::abs(difference) < 0.01 - 1e-9;
}

std::string shadowShortName(const std::string& name) {
    const QString trimmed = QString::fromStdString(name).trimmed();
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(space);
    // A blank or one-word name comes back exactly as given, untrimmed.
    if (trimmed.isEmpty() || words.size() < 2)
        return name;
    const QString& first = words.front();
    const QString& last = words.back();
    // Lengths and initials in characters, so an accented or non-Latin name is not cut mid-letter.
    const auto chars = [](const QString& w) { return w.toUcs4().size(); };
    const auto initial = [](const QString& w) {
        const auto ucs = w.toUcs4();
        const char32_t first = ucs.isEmpty() ? U'?' : static_cast<char32_t>(ucs.front());
        return QString::fromUcs4(&first, 1);
    };
    // The longer of the two words is cut to its initial, and on equal length the last word is.
    // "Abcdef Xyz" gives "A. Xyz" and "Abc Uvwxyz" gives "Abc U."; words between the first and the
    // last are dropped.
    if (chars(first) > chars(last))
        return (initial(first) + QStringLiteral(". ") + last).toStdString();
    return (first + QStringLiteral(" ") + initial(last) + QStringLiteral(".")).toStdString();
}

Shot ShadowMatchService::convertCompetitionShot(const CompetitionShot& recorded, int shotIndex) {
    // Checked here as well, because this static method can be given a shot that did not pass
    // through startSession. The coordinates are scaled by 1000 and y changes sign: (0.003, 0.004)
    // becomes about (3, -4) with radius 5.
    const double x = finiteOrZero(recorded.x) * 1000.0;
    const double y = -(finiteOrZero(recorded.y) * 1000.0);
    const double score = finiteOrZero(recorded.score);
    // Both forms of the score are filled in whatever the event: 10.7 gives score 10 and
    // decimalScore 10.7. The timestamp is the moment of conversion, so converting the same
    // recorded shot twice gives different times.
    return Shot{.x = x,
                .y = y,
                .score = static_cast<int>(std::trunc(score)),
                .decimalScore = score,
                .isInnerTen = recorded.innerTen.value_or(false),
                .timestamp = Clock::nowLocal(),
                .type = ShotType::match,
                .shotIndex = shotIndex,
                .radius = std::sqrt(x * x + y * y),
                .angle = 0};
}

// --- ShadowMatchResult -------------------------------------------------------------------------

std::string ShadowMatchResult::formatScore(double value) const {
    // Whole-ring results show no decimals and the others show one: "94" against "103.4". A value
    // that is not finite shows as zero.
    return format::fixed(finiteOrZero(value), isIntegerScoring ? 0 : 1);
}

std::string ShadowMatchResult::userTotalDisplay() const {
    return formatSeriesWithX(userInnerTens, userTotal);
}

std::string ShadowMatchResult::formatSeriesWithX(int innerTens, double value) const {
    return formatScore(value) + "-" + std::to_string(innerTens) + "x";
}

int ShadowMatchResult::userSeriesInnerTens(std::size_t i) const {
    return innerTensOf(userSeriesShots, i);
}

int ShadowMatchResult::opponentSeriesInnerTens(std::size_t i) const {
    return innerTensOf(opponentSeriesShots, i);
}

double ShadowMatchResult::margin() const {
    return std::abs(finiteOrZero(userTotal) - finiteOrZero(opponentTotal)) + 0.0;
}

std::string ShadowMatchResult::marginDisplay() const {
    // A tie shows an unsigned zero and not the tiny remainder of the subtraction. Only a win gets
    // a sign added, since a loss brings its own minus: "+2.3" or "-2.3".
    if (isTied)
        return formatScore(0.0);
    const double d = userTotal - opponentTotal;
    return isWin ? "+" + formatScore(d) : formatScore(d);
}

std::string ShadowMatchResult::userShortName() const {
    return shadowShortName(userName.empty() ? std::string("YOU") : userName);
}

std::string ShadowMatchResult::opponentShortName() const {
    return shadowShortName(opponent.name);
}

std::size_t ShadowMatchResult::seriesRowCount() const {
    // The longer side sets the number of rows. With four series against six there are six rows,
    // and the value getters return 0 for the shooter's missing two.
    return std::max(userSeriesTotals.size(), opponentSeries.size());
}

double ShadowMatchResult::userSeriesValue(std::size_t i) const {
    return i < userSeriesTotals.size() ? finiteOrZero(userSeriesTotals[i]) : 0.0;
}

double ShadowMatchResult::opponentSeriesValue(std::size_t i) const {
    return i < opponentSeries.size() ? finiteOrZero(opponentSeries[i]) : 0.0;
}

std::string ShadowMatchResult::seriesWinner(std::size_t i) const {
    // A series missing on one side counts as 0, so the side that has a score wins that row.
    const double d = userSeriesValue(i) - opponentSeriesValue(i);
    if (shadowMatchIsTie(d))
        return "tie";
    return d > 0 ? "user" : "opp";
}

// --- ShadowMatchService ------------------------------------------------------------------------

ShadowMatchService::ShadowMatchService(QObject* parent) : QObject(parent) {}

ShadowMatchService::~ShadowMatchService() {
    // Keeps instance() from handing out a destroyed object. A different service installed in the
    // meantime is left in place.
    if (g_instance == this)
        g_instance = nullptr;
}

ShadowMatchService& ShadowMatchService::instance() {
    if (g_instance)
        return *g_instance;
    // Created on the first call made without an installed service and kept until the program ends.
    // A race held in it does not move to a service installed later.
    static ShadowMatchService fallback;
    return fallback;
}

void ShadowMatchService::setInstance(ShadowMatchService* service) {
    g_instance = service;
}

bool ShadowMatchService::isIntegerScoring() const {
    // False without a session, so the cut to whole rings applies only while session_ is set.
    return session_ && session_->eventType == EventType::airPistol10m;
}

double ShadowMatchService::opponentValueOf(const CompetitionShot& recorded) const {
    // Air pistol counts whole rings on both sides: a recording in tenths would otherwise gain
    // about half a ring a shot over the shooter.
    const double score = finiteOrZero(recorded.score);
    // With air pistol a recorded 10.9 counts as 10, just as the shooter's own shot does through
    // its whole-number score.
    return isIntegerScoring() ? std::trunc(score) : score;
}

void ShadowMatchService::clear() {
    // Zeroes the progress of both sides but leaves opponent_ and session_ alone, which is what
    // lets restart race the same recording again.
    shotsRevealed_ = 0;
    userTotal_ = 0;
    opponentTotal_ = 0;
    userShotCount_ = 0;
    userShotValues_.clear();
}

bool ShadowMatchService::startSession(EventType eventType, const CompetitorResult& opponent) {
    try {
        if (opponent.shots.empty()) {
            AppLogger::log("Cannot start Vovivi Rurad: opponent has no shot data", kTag,
                           LogLevel::error);
            // An earlier race must not stay active for a screen that never started one.
            stop();
            return false;
        }
        // The recording is copied and the counters zeroed before the first signal, so a listener
        // never reads the new session with the old totals. Listeners to sessionChanged still see
        // the previous active flag.
        opponent_ = finiteOpponent(opponent);
        clear();
        session_ = ShadowMatchSession{eventType};
        emit sessionChanged();
        isActive_ = true;
        // Sent even when a race was already active, so a listener can get true twice in a row.
        // restart, by contrast, sends it only on a change.
        emit isActiveChanged(true);
        emit changed();
        AppLogger::log("Vovivi Rurad started: vs " + opponent_->name + " (" + opponent_->nation +
                           ") rank " + std::to_string(opponent_->rank) + ", total " +
                           format::shortest(opponent_->totalNumeric),
                       kTag);
        return true;
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to start Vovivi Rurad: ") + e.what(), kTag,
                       LogLevel::error);
        stop();
        return false;
    }
}

void ShadowMatchService::stop() {
    // Both states are noted before the reset, so each of the two signals goes out only for a real
    // change and after all fields are cleared. changed() is sent in any case, also when there was
    // nothing to stop.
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

bool ShadowMatchService::restart() {
    if (!opponent_ || !session_)
        return false;
    // The session object is kept, so no sessionChanged goes out.
    clear();
    if (!isActive_) {
        isActive_ = true;
        emit isActiveChanged(true);
    }
    emit changed();
    return true;
}

std::optional<ShadowMatchShotResult> ShadowMatchService::processUserShot(const Shot& shot) {
    if (!opponent_ || !session_)
        return std::nullopt;
    // The same shot counts differently by event: one with score 10 and decimalScore 10.7 adds 10
    // in air pistol and 10.7 otherwise.
    const double value =
        isIntegerScoring() ? static_cast<double>(shot.score) : finiteOrZero(shot.decimalScore);
    userTotal_ += value;
    const int n = ++userShotCount_;
    userShotValues_.push_back(value);
    // The opponent's value is that of the latest revealed shot, or 0 before the first reveal. The
    // gap returned below uses the running totals of both sides: 10 and 9 against a revealed 10 and
    // 10 gives -1.
    const double lastOpponent =
        shotsRevealed_ > 0
            ? opponentValueOf(opponent_->shots[static_cast<std::size_t>(shotsRevealed_ - 1)])
            : 0.0;
    emit changed();
    return ShadowMatchShotResult{value, lastOpponent, userTotal_ - opponentTotal_, n};
}

std::optional<CompetitionShot> ShadowMatchService::getNextOpponentShot() {
    if (!opponent_ || shotsRevealed_ >= static_cast<int>(opponent_->shots.size()))
        return std::nullopt;
    // Taken by value because changed() is emitted before the return, and a listener that calls
    // stop() would destroy opponent_. The caller gets the recorded score, while the total takes
    // the counted value: an air pistol 10.9 is returned as 10.9 and adds 10.
    const CompetitionShot recorded = opponent_->shots[static_cast<std::size_t>(shotsRevealed_)];
    ++shotsRevealed_;
    opponentTotal_ += opponentValueOf(recorded);
    emit changed();
    return recorded;
}

std::optional<ShadowMatchResult> ShadowMatchService::completeMatch() {
    // Only reads the race: the counters, the session and the active flag stay as they are, so a
    // second call gives the same figures.
    if (!opponent_ || !session_)
        return std::nullopt;
    const auto& shots = opponent_->shots;
    ShadowMatchResult r;
    r.userTotal = userTotal_;
    // The verdict weighs the shooter's shots against as many of the opponent's: a reveal still
    // pending when the clock ran out, or one made ahead of the shooter, must not tilt it.
    const std::size_t n = std::min(static_cast<std::size_t>(userShotCount_), shots.size());
    // Summed again from the recording instead of using opponentTotal_. With 40 shots fired and 41
    // revealed, the first 40 count; if the shooter fired more than the recording holds, the whole
    // recording counts.
    for (std::size_t i = 0; i < n; ++i)
        r.opponentTotal += opponentValueOf(shots[i]);
    // The last series may be short: 25 values give sums over 10, 10 and 5 shots.
    for (std::size_t i = 0; i < userShotValues_.size(); i += kShadowMatchSeriesShots) {
        double sum = 0;
        for (std::size_t j = i; j < userShotValues_.size() && j < i + kShadowMatchSeriesShots; ++j)
            sum += userShotValues_[j];
        r.userSeriesTotals.push_back(sum);
    }
    // A recorded series is judged by its own shots where the recording holds all ten (the
    // file's series totals are cut to whole rings); otherwise by the recorded total.
    const std::size_t fullSeries = shots.size() / kShadowMatchSeriesShots;
    // A recording with 45 shots and six series totals has four full series, so rows 0 to 3 are
    // summed from shots and rows 4 and 5 come from the file. These rows cover the whole recording
    // and need not add up to opponentTotal when the shooter fired fewer shots.
    const std::size_t seriesCount = std::max(opponent_->series.size(), fullSeries);
    for (std::size_t k = 0; k < seriesCount; ++k) {
        if (k < fullSeries) {
            double sum = 0;
            for (std::size_t j = 0; j < static_cast<std::size_t>(kShadowMatchSeriesShots); ++j)
                sum += opponentValueOf(shots[k * kShadowMatchSeriesShots + j]);
            r.opponentSeries.push_back(sum);
        } else {
            // The index is in range: from fullSeries on, the loop continues only when the recorded
            // totals are the longer list.
            r.opponentSeries.push_back(static_cast<double>(opponent_->series[k]));
        }
    }
    const double d = r.userTotal - r.opponentTotal;
    // The tie is settled first and excludes a win, so a positive rounding remainder is not
    // reported as a victory.
    r.isTied = shadowMatchIsTie(d);
    r.isWin = !r.isTied && d > 0;
    // A copy, so the result stays usable after stop() drops the recording. The shooter's name and
    // the shot lists are not filled in here; ShadowMatchHomeHooks::screenResult adds them.
    r.opponent = *opponent_;
    r.isIntegerScoring = isIntegerScoring();
    AppLogger::log("Vovivi Rurad complete: User " + format::shortest(r.userTotal) + " vs " +
                       r.opponent.name + " " + format::shortest(r.opponentTotal) + " (" +
                       outcome(r.isWin, r.isTied) + ")",
                   kTag);
    return r;
}

}  // namespace korvex
