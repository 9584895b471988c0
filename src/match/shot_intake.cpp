#include <QDebug>
#include <algorithm>
#include <exception>

#include "core/crash_point.h"
#include "core/format.h"
#include "core/scoring/tenths.h"
#include "core/logging/app_logger.h"
#include "device/home/home_connection.h"
#include "device/target_model.h"
#include "match/announcement_service.h"
#include "match/event_flows.h"
#include "match/match_session.h"

namespace korvex {

namespace {

bool isOpenEnded(MatchMode m) {
    switch (m) {
        case MatchMode::practice:
        case MatchMode::kxAcademy:
        case MatchMode::catchMe:
        case MatchMode::kxSpread:
        case MatchMode::shadowMatch:
        case MatchMode::championshipSim:
        case MatchMode::rankMe:
            return true;
        default:
            return false;
    }
}

const char* maxShotsLabel(MatchMode m) {
    switch (m) {
        case MatchMode::catchMe:
            return "Darir Ed";
        case MatchMode::kxSpread:
            return "ZA Zevore";
        case MatchMode::shadowMatch:
            return "Vovivi Rurad";
        case MatchMode::championshipSim:
            return "Championship Sim";
        case MatchMode::rankMe:
            return "Revi Va";
        case MatchMode::kxAcademy:
            return "VA Dezuzir";
        default:
            return "Practice";
    }
}

}  // namespace

int MatchSession::matchShotCount() const {
    int n = 0;
    for (const Series& s : series_)
        n += static_cast<int>(s.shots.size());
    return n;
}

int MatchSession::getShotsPerSeries() const {
    return flow_->shotsPerSeries(currentSeriesIndex_);
}

void MatchSession::shotError(const std::string& error) {
    log("Error handling shot: " + error + "\n", LogLevel::error);
    addMessage("Error recording shot");
    track("SHOT_PROCESSING_ERROR", Json{{"error", error}});
}

void MatchSession::handleShot(const Shot& shot, bool isVirtualShot, bool isDevToolShot) {
    if (disposed_)
        return;
    try {
        flashDataIndicator();
        GameHooks& g = games();
        if ((g.isPlayingVirtualShots() || g.isChallengeOverlayShown()) && !isVirtualShot)
            return;
        if (screen().isDevToolFiring() && !isDevToolShot) {
            qDebug().noquote() << "[_handleShot] BLOCKED: hardware shot during dev tool firing";
            return;
        }
        if (currentPhase_ == MatchPhase::complete) {
            addMessage("Shot ignored - match is already complete");
            return;
        }
        if (connection_) {
            const std::optional<DeviceInfo>& info = connection_->link().deviceInfo();
            const std::optional<EventType> event = event_;
            if (info && event && !supportsEvent(info->targetModel(), *event)) {
                addMessage("Shot ignored - device incompatible with " +
                           std::string(enumName(*event)));
                return;
            }
        }
        if (isFinalsMode(options_.config.mode)) {
            if (const std::optional<std::string> reason = flow_->dropReason()) {
                addMessage(*reason);
                return;
            }
        }
        if (options_.config.mode == MatchMode::practice && matchShotCount() >= matchTotalShots()) {
            addMessage("Shot ignored - maximum shot count reached (" +
                       std::to_string(matchTotalShots()) + ")");
            if (currentPhase_ != MatchPhase::complete)
                handleMatchComplete();
            return;
        }
    } catch (const std::exception& e) {
        shotError(e.what());
        return;
    }
    QPointer<MatchSession> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, shot, isVirtualShot] {
            if (self && !self->disposed_)
                self->fileShot(shot, isVirtualShot);
        },
        Qt::QueuedConnection);
}

void MatchSession::fileShot(const Shot& shot, bool isVirtualShot) {
    // Another shot of the same chunk, or the clock, may have ended the match meanwhile.
    if (currentPhase_ == MatchPhase::complete) {
        addMessage("Shot ignored - match is already complete");
        return;
    }
    // Two shots of one chunk both pass the entry while the practice has one shot left.
    if (options_.config.mode == MatchMode::practice && matchShotCount() >= matchTotalShots()) {
        addMessage("Shot ignored - maximum shot count reached (" +
                   std::to_string(matchTotalShots()) + ")");
        handleMatchComplete();
        return;
    }
    // Two shots of one chunk both pass the entry before the first one's filing starts a final's
    // break or LOAD: the second is refused here.
    if (isFinalsMode(options_.config.mode)) {
        if (const std::optional<std::string> reason = flow_->dropReason()) {
            addMessage(*reason);
            return;
        }
    }
    std::optional<Shot> filed;
    try {
        filed = updateStateForShot(shot, false, std::nullopt, isVirtualShot);
    } catch (const std::exception& e) {
        log(std::string("Error in shot state update: ") + e.what(), LogLevel::error);
        return;
    }
    if (filed)
        afterFiling(*filed, isVirtualShot);
}

void MatchSession::fileZeroShot(int seriesIndex, const DateTime& timestamp) {
    if (disposed_)
        return;
    std::optional<Shot> filed;
    try {
        filed = updateStateForShot(Shot{.timestamp = timestamp}, true, seriesIndex, false);
    } catch (const std::exception& e) {
        log(std::string("Error in shot state update: ") + e.what(), LogLevel::error);
        return;
    }
    if (filed)
        afterFiling(*filed, false);
}

std::optional<Shot> MatchSession::updateStateForShot(const Shot& in, bool isZeroShot,
                                                     std::optional<int> zeroSeries,
                                                     bool isVirtualShot) {
    if (currentSeriesIndex_ < nextSeriesIndex_) {
        currentSeriesIndex_ = nextSeriesIndex_;
        emit seriesIndexChanged(currentSeriesIndex_);
    }
    int seriesIndex = currentSeriesIndex_;
    bool sighting = false;
    if (isZeroShot) {
        seriesIndex = zeroSeries.value_or(currentSeriesIndex_);
    } else {
        sighting = currentPhase_ == MatchPhase::sighting || flow_->sighting().isSighting;
        if (sighting)
            seriesIndex = sightingSeriesFor(seriesIndex);
    }
    if (seriesIndex < 0 || seriesIndex >= static_cast<int>(series_.size())) {
        log("Shot not filed: series " + std::to_string(seriesIndex) + " does not exist",
            LogLevel::error);
        return std::nullopt;
    }
    Series& target = series_[static_cast<std::size_t>(seriesIndex)];

    // Lateness is decided before anything is spoken: a late shot is heard only as a zero.
    const bool late =
        !isZeroShot && !sighting && isFinalsMode(options_.config.mode) && flow_->isLateShot();
    Shot shot;
    if (late || isZeroShot) {
        shot = Shot{.x = in.x,
                    .y = in.y,
                    .score = 0,
                    .decimalScore = 0,
                    .isInnerTen = false,
                    .timestamp = in.timestamp,
                    .type = ShotType::match,
                    .shotIndex = static_cast<int>(target.shots.size())};
    } else {
        FocusHooks& f = focus();
        const bool headband = f.isConnected();
        shot = Shot{.x = in.x,
                    .y = in.y,
                    .score = in.score,
                    .decimalScore = in.decimalScore,
                    .isInnerTen = in.isInnerTen,
                    .timestamp = in.timestamp,
                    .type = sighting ? ShotType::sighting : ShotType::match,
                    .shotIndex = static_cast<int>(sighting ? target.sightingShots.size()
                                                           : target.shots.size()),
                    .miss = in.miss,
                    .shotTime = in.shotTime,
                    .targetNumber = in.targetNumber,
                    .focusLevel = headband ? f.focusLevel() : std::nullopt,
                    .eyeBlinkDetected = headband && f.wasBlinkWithin()};
    }
    track(sighting ? "SIGHTING_SHOT" : "MATCH_SHOT", Json{{"x", shot.x},
                                                          {"y", shot.y},
                                                          {"score", shot.score},
                                                          {"decimalScore", shot.decimalScore},
                                                          {"isInnerTen", shot.isInnerTen},
                                                          {"seriesIndex", seriesIndex},
                                                          {"shotIndex", shot.shotIndex}});
    if (announcer_) {
        const LegacyTargetType legacy = targetType_ == TargetType::airPistol
                                            ? LegacyTargetType::airPistol
                                            : LegacyTargetType::airRifle;
        if (late)
            announcer_->announce("Late shot, zero");
        else
            announcer_->announceShot(shot, legacy);
    }
    if (sighting) {
        target.sightingShots.push_back(shot);
        addMessage("Sighting: " + format::fixed(shot.decimalScore, 1));
    } else {
        if (late)
            addMessage("Late shot - scored as zero");
        target.shots.push_back(shot);
        target.totalScore += shot.score;
        target.decimalTotalScore = tenths::add(target.decimalTotalScore, shot.decimalScore);
        totalScore_ += shot.score;
        totalDecimalScore_ = tenths::add(totalDecimalScore_, shot.decimalScore);
        --shotsRemaining_;
        addMessage("Match: " + format::fixed(shot.decimalScore, 1));
    }
    // Marked before anything else can fail: a filed shot always reaches the database.
    markChanged();
    emit shotFiled(shot, seriesIndex);
    if (!sighting && !isZeroShot) {
        const bool counted = flow_->matchShotFiled(shot);
        if (!counted && static_cast<int>(target.shots.size()) >= flow_->shotsPerSeries(seriesIndex))
            handleSeriesComplete();
    }
    guarded("Error updating shot display", [&] { screen().updateShotDisplay(shot); });
    guarded("Error recording rhythm shot", [&] {
        if (rhythm().isEnabled())
            rhythm().recordShot();
    });
    // A shot the target detected lifts the pause. A game's own shot is none: the last one of
    // Darir Ed's head start is filed after its playback has ended, while the "Challenge Set!"
    // card waits for its START.
    if (isPaused_ && !isVirtualShot && isConnected() && currentPhase_ != MatchPhase::preparation &&
        setPaused(false))
        addMessage("Timer automatically resumed - shot detected");
    autoZoomTimer_.start();
    emit stateChanged();
    return shot;
}

void MatchSession::afterFiling(const Shot& filed, bool isVirtualShot) {
    const MatchMode mode = options_.config.mode;
    auto finish = [self = QPointer<MatchSession>(this)] {
        if (!self || self->disposed_)
            return;
        auto complete = [&](bool& pending) {
            if (!pending)
                return;
            pending = false;
            self->guarded("Error completing game",
                          [&] { self->games().complete(self->options_.config.mode); });
        };
        complete(self->kxTrainerCompletionPending_);
        complete(self->catchMeCompletionPending_);
        complete(self->shadowMatchCompletionPending_);
        complete(self->shadowFinalsCompletionPending_);
        self->saveSessionState();
    };
    if (filed.type != ShotType::match) {
        finish();
        return;
    }
    if (mode != MatchMode::kxAcademy && mode != MatchMode::kxSpread && mode != MatchMode::catchMe) {
        try {
            games().matchShot(mode, filed, isVirtualShot, finish);
        } catch (const std::exception& e) {
            shotError(e.what());
            finish();
        }
        return;
    }
    // A training game writes a row in its step, which follows the shot's own save: a game's
    // rows never count a shot the match has not stored (a crash between the two leaves the game one
    // shot behind, which a resumed game catches up from the stored shots). A failed save does not
    // hold the game back: the shot stays in the match and its next save stores it.
    saveSessionState(
        [self = QPointer<MatchSession>(this), mode, filed, isVirtualShot, finish](bool) {
            if (!self || self->disposed_)
                return;
            crash_point::reach("match.shot_saved");
            try {
                self->games().matchShot(mode, filed, isVirtualShot, finish);
            } catch (const std::exception& e) {
                self->shotError(e.what());
                finish();
            }
        });
}

void MatchSession::handleSeriesComplete() {
    flow_->seriesComplete();
}

void MatchSession::setNextSeriesIndex(int index) {
    nextSeriesIndex_ = index;
    emit stateChanged();
}

void MatchSession::appendSeries() {
    series_.push_back(Series{
        .id = newUuid(), .sessionId = sessionId_, .index = static_cast<int>(series_.size())});
}

int MatchSession::seriesNeededOnResume() const {
    // A resumed configuration counts only the shots still to fire; where its series count
    // follows the shot count (the three-positions match), the whole match's count decides.
    if (dynamic_cast<const Rifle3PFlow*>(flow_.get()))
        return Rifle3PFlow::seriesFor(matchTotalShots());
    // The rest: the configured series. Open-ended matches grow their list as they go, the 25 m
    // flow adds the series it moves to, and the fixed matches end with their configured ones.
    return options_.config.totalSeries();
}

void MatchSession::placeResumedSeries() {
    // Stored lists come in every shape: a full list with empty series at its end, fewer series
    // than the match needs, none at all, or one that ends on a full series (older versions,
    // converted result files and other tools leave those). The next match shot goes to the
    // series after the last full one, and every series the match still needs is added, so no
    // shot of the rest of the match is left without a series to go to.
    int last = -1;
    for (int i = static_cast<int>(series_.size()) - 1; i >= 0; --i)
        if (!series_[static_cast<std::size_t>(i)].shots.empty()) {
            last = i;
            break;
        }
    int current = std::max(last, 0);
    if (last >= 0 && static_cast<int>(series_[static_cast<std::size_t>(last)].shots.size()) >=
                         flow_->shotsPerSeries(last))
        ++current;
    const int needed = seriesNeededOnResume();
    // A fixed-count match whose every series is full stays on its last series: no series
    // beyond the match is made for it.
    if (!isOpenEnded(options_.config.mode))
        current = std::min(current, std::max(needed, static_cast<int>(series_.size())) - 1);
    current = std::max(current, 0);
    const int before = static_cast<int>(series_.size());
    while (static_cast<int>(series_.size()) < std::max(needed, current + 1))
        appendSeries();
    if (static_cast<int>(series_.size()) != before)
        log("Resumed match had " + std::to_string(before) + " series; added " +
            std::to_string(series_.size() - static_cast<std::size_t>(before)));
    currentSeriesIndex_ = current;
}

void MatchSession::completeResumedFullMatch() {
    // A match stored with every match shot but not marked complete (another tool, a file
    // converted from one, a crash between the last shot's save and the end's) is over: it ends
    // now, as a resumed final does, instead of taking a shot beyond its last series. The flow
    // knows where its match ends.
    if (currentPhase_ != MatchPhase::match || matchEnded_ || !flow_->holdsWholeMatch())
        return;
    log("Resumed match has every series full: completing it");
    handleMatchComplete();
}

void MatchSession::onAutoZoom() {
    if (disposed_)
        return;
    guarded("Error applying auto zoom", [&] { screen().applyAutoZoom(); });
}

// --- The plain flow ------------------------------------------------------------------------------

int PlainFlow::shotsPerSeries(int seriesIndex) const {
    const MatchConfig& c = session_.config();
    if (session_.event() == EventType::rapidFire25m)
        return 5;
    if (isFinalsMode(c.mode))
        return seriesIndex <= 1 ? 5 : 2;
    return 10;
}

bool PlainFlow::holdsWholeMatch() const {
    const MatchMode mode = session_.config().mode;
    if (mode != MatchMode::match40 && mode != MatchMode::match60)
        return false;
    const int count = mode == MatchMode::match60 ? 6 : 4;
    const std::vector<Series>& all = session_.series();
    if (static_cast<int>(all.size()) < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(all[static_cast<std::size_t>(i)].shots.size()) < shotsPerSeries(i))
            return false;
    return true;
}

void PlainFlow::seriesComplete() {
    const MatchConfig& c = session_.config();
    const int current = session_.currentSeriesIndex();
    if (isFinalsMode(c.mode))
        return;
    if (isOpenEnded(c.mode)) {
        const long long count = session_.matchShotCount();
        const long long total = session_.matchTotalShots();
        if (count < total) {
            if (current + 1 >= static_cast<int>(session_.series().size())) {
                session_.appendSeries();
                session_.setShotsRemaining(static_cast<int>(total - count));
            }
            session_.setNextSeriesIndex(current + 1);
        } else {
            AppLogger::log(std::string(maxShotsLabel(c.mode)) + ": Reached max shots (" +
                               std::to_string(total) + ")",
                           "HomeScreen");
            session_.handleMatchComplete();
        }
        return;
    }
    const int lastIndex = c.mode == MatchMode::match60 ? 5 : 3;
    if (current < lastIndex) {
        // A resumed list may end here; the match's next series is made when it is reached.
        while (current + 1 >= static_cast<int>(session_.series().size()))
            session_.appendSeries();
        session_.setNextSeriesIndex(current + 1);
    } else {
        session_.handleMatchComplete();
    }
}

}  // namespace korvex
