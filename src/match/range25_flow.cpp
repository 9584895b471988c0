/*
 * Runs a 25 m pistol event on top of a match session: the shooter's controls become range
 * commands, and the target's JSON messages become phase, countdown, series, shot and stage state.
 * State reports can trigger cues and, on the next event loop turn, the closing of a series; shot
 * messages are scored here and handed to the session, which files them and asks back for sighting
 * state and series length. Series numbers here start at 1 while the session's indexes start at 0,
 * and moveSessionToSeries joins the two. Once the session's match is complete, the controls and
 * state reports change nothing.
 */
#include "match/range25_flow.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "core/scoring/tenths.h"
#include "device/firmware_protocol_25m.h"
#include "device/home/home_connection.h"
#include "device/target_model.h"
#include "match/announcement_service.h"
#include "match/audio_cue_25m.h"
#include "match/match_session.h"

namespace korvex {

namespace {

// The modes whose series the 25 m flow runs; the training games and competitions keep the plain
// series rule and their own shot limits.
bool runsOwnSeries(MatchMode m) {
    return m == MatchMode::practice || m == MatchMode::match60 || m == MatchMode::match40 ||
           isFinalsMode(m);
}

// Lets STATE and STAGE match in either letter case. The inner cast matters: toupper on a negative
// char is undefined, so bytes above 127 go in as unsigned.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A whole number from the target: fractional, negative, huge or non-numeric values are refused
// like a value of the wrong kind.
int wholeNumber(const Json& v, const char* key) {
    const std::string name(key);
    // Unsigned is tested first because is_number_integer accepts unsigned values too. Comparing as
    // uint64 keeps a number beyond the signed range from wrapping before the limit check.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(Range25Flow::kMaxWireNumber))
            throw std::runtime_error(name + " is out of range");
        return static_cast<int>(n);
    }
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < 0 || n > Range25Flow::kMaxWireNumber)
            throw std::runtime_error(name + " is out of range");
        return static_cast<int>(n);
    }
    if (v.is_number_float()) {
        // 3.0 passes as 3 and 3.5 is refused. Infinity equals its own floor, so it needs the
        // isfinite test, and the range check must precede the cast because converting an
        // out-of-range double to int is undefined.
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d))
            throw std::runtime_error(name + " is not a whole number");
        if (d < 0 || d > static_cast<double>(Range25Flow::kMaxWireNumber))
            throw std::runtime_error(name + " is out of range");
        return static_cast<int>(d);
    }
    // A JSON null ends here as well, so a null C, SERIES or SHOTS is an error, whereas a null
    // STATE or STAGE is skipped by the caller.
    throw std::runtime_error(name + " is not a number");
}

// Throws instead of falling back to a default, so a malformed value drops the whole shot message
// before it is counted or scored.
double realNumber(const Json& v, const char* key) {
    if (!v.is_number())
        throw std::runtime_error(std::string(key) + " is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d))
        throw std::runtime_error(std::string(key) + " is not a finite number");
    return d;
}

// "X" (or "x" when "X" is missing or null); 0 when both are missing or null.
double coordinate(const Json& m, const char* upperKey, const char* lowerKey) {
    const Json* v = json::child(m, upperKey);
    // Follows the key actually read, so that an error names the right one.
    const char* key = upperKey;
    if (!v || v->is_null()) {
        v = json::child(m, lowerKey);
        key = lowerKey;
    }
    if (!v || v->is_null())
        return 0.0;
    return realNumber(*v, key);
}

// Only a missing or null value gives nullopt; one of the wrong kind still throws and the shot is
// dropped.
std::optional<double> optionalReal(const Json& m, const char* key) {
    const Json* v = json::child(m, key);
    if (!v || v->is_null())
        return std::nullopt;
    return realNumber(*v, key);
}

}  // namespace

std::string_view modeLabel25m(MatchMode25mStandard mode) {
    switch (mode) {
        case MatchMode25mStandard::match30:
            return "30-Shot Match";
        case MatchMode25mStandard::match60:
            return "60-Shot Match";
        case MatchMode25mStandard::practice:
            break;
    }
    return "Practice";
}

// Expects upper-case text, which the caller provides. Unknown text gives idle; it does not keep
// the previous phase.
CompetitionPhase25m phaseFromStateText(std::string_view s) {
    if (s == "LOAD")
        return CompetitionPhase25m::load;
    if (s == "READY")
        return CompetitionPhase25m::ready;
    if (s == "RED")
        return CompetitionPhase25m::red;
    if (s == "GREEN")
        return CompetitionPhase25m::green;
    if (s == "COMPLETE")
        return CompetitionPhase25m::seriesComplete;
    if (s == "STAGE_COMPLETE")
        return CompetitionPhase25m::stageComplete;
    if (s == "MATCH_COMPLETE")
        return CompetitionPhase25m::matchComplete;
    if (s == "STOPPED")
        return CompetitionPhase25m::stopped;
    return CompetitionPhase25m::idle;
}

// Returns null without an event or for one that is not a 25 m pistol event, so the result needs a
// check. The caller owns the flow, which holds a reference to the session and must not outlive it.
std::unique_ptr<Range25Flow> Range25Flow::createIfNeeded(MatchSession& session) {
    // The session's event, not the player's current one: a resumed session keeps its own.
    const std::optional<EventType> event = session.event();
    if (!event || !is25mPistolEvent(*event))
        return nullptr;
    return std::make_unique<Range25Flow>(session, *event);
}

Range25Flow::Range25Flow(MatchSession& session, EventType event)
    : session_(session), event_(event) {
    const MatchMode mode = session.config().mode;
    // The layout is filled first because the initial stage and the mode label further down are
    // read from it.
    layout_.event = event;
    layout_.mode = Stages25mLayout::modeFor(mode);
    layout_.finals = isFinalsMode(mode);
    eventTimer_.setSingleShot(true);
    eventTimer_.setInterval(kEventCommandDelayMs);
    connect(&eventTimer_, &QTimer::timeout, this, &Range25Flow::onEventCommandTimer);

    log("25m event detected: " + std::string(enumName(event)));
    resetState();
    use25mFreePractice_ = false;
    use25mCustomSeries_ = false;
    customGreenTime25m_ = 60;
    customShotsPerSeries25m_ = 5;
    stage25m_ = layout_.initialStage();
    debugConsole("HomeScreen", 0,
                 "25m Mode: " + std::string(modeLabel25m(layout_.mode)) +
                     ", Event: " + std::string(enumName(event)) +
                     ", Initial Stage: " + std::string(displayName(stage25m_)));
}

Range25Flow::~Range25Flow() = default;

void Range25Flow::log(const std::string& line, bool error) const {
    AppLogger::log(line, "HomeScreen", error ? LogLevel::error : LogLevel::info);
}

bool Range25Flow::matchOver() const {
    // The session's phase decides, not phase25m_: a MATCH_COMPLETE report can set the latter while
    // the session is still running.
    return session_.currentPhase() == MatchPhase::complete;
}

// Leaves the stage, the timing choice and the custom values alone, so reset() keeps the shooter's
// timing and callers set stage25m_ themselves. It emits nothing; reset() and resume() emit changed
// once their state is whole.
void Range25Flow::resetState() {
    phase25m_ = CompetitionPhase25m::idle;
    countdown25m_ = 0;
    series25m_ = 1;
    shots25m_ = 0;
    isSighting25m_ = false;
    startedAsSighting_ = false;
    startUnanswered_ = false;
}

// --- Stage rules ---------------------------------------------------------------------------------

SeriesRange Range25Flow::getSeriesRangeForStage(StageType25m stage) const {
    return layout_.seriesRangeForStage(stage, series25m_);
}

StageType25m Range25Flow::getStageFor25mSeries(int series) const {
    return layout_.stageForSeries(series, stage25m_);
}

bool Range25Flow::isLastSeriesInStage(int series) const {
    return layout_.isLastSeriesInStage(series, stage25m_);
}

int Range25Flow::getTotalSeriesFor25mMatch() const {
    return layout_.totalSeries();
}

// Takes a number counted from 1; 0 or a number past the end of the list totals 0.0. Sighting shots
// filed in the same series are left out.
double Range25Flow::seriesTotal(int series) const {
    const std::vector<Series>& all = session_.series();
    if (series < 1 || series > static_cast<int>(all.size()))
        return 0.0;
    tenths::Sum total;
    for (const Shot& s : all[static_cast<std::size_t>(series - 1)].shots)
        if (s.type == ShotType::match)
            total += s.decimalScore;
    return total.value();
}

double Range25Flow::calculate25mSeriesScore() const {
    return seriesTotal(series25m_);
}

double Range25Flow::calculate25mStageScore() const {
    const SeriesRange r = getSeriesRangeForStage(stage25m_);
    // The stage may reach beyond the series the session has so far: with a range of 1 to 6 and
    // four series in the list, 1 to 4 are added.
    const int last = std::min(r.end, static_cast<int>(session_.series().size()));
    tenths::Sum total;  // the series totals are whole tenths: so is their sum
    for (int i = r.start; i <= last; ++i)
        total += seriesTotal(i);
    return total.value();
}

bool Range25Flow::hasStartedMatch25m() const {
    for (const Series& s : session_.series())
        for (const Shot& shot : s.shots)
            if (shot.type == ShotType::match)
                return true;
    return false;
}

// --- The shooter's controls ------------------------------------------------------------------

void Range25Flow::start25mSeries() {
    // Only asks for the dialog. The range hears nothing until doStart25mSeries or
    // doStart25mSighting runs.
    if (!disposed_ && !matchOver())
        emit startDialogRequested(false);
}

void Range25Flow::start25mSighting() {
    if (!disposed_ && !matchOver())
        emit startDialogRequested(true);
}

// A sink, when set, takes the command instead of the connection and counts as sent. The result
// matters to the start methods: a START that could not be sent must not be remembered as awaiting
// an answer.
bool Range25Flow::send25mCommand(const std::string& text) {
    if (sink_) {
        sink_(text);
        return true;
    }
    HomeConnection* connection = session_.connection();
    if (!connection) {
        session_.addMessage(">> ERROR: Cannot send command: Not connected");
        return false;
    }
    return connection->link().sendRawCommand(text);
}

void Range25Flow::doStart25mSeries() {
    // A dialog's START may come after the match has ended: the range starts nothing more.
    if (disposed_ || matchOver())
        return;
    // Free practice sends no command, so the range does not time the series and only the flow's
    // own state changes.
    if (!use25mFreePractice_) {
        const int green = use25mCustomSeries_ ? customGreenTime25m_ : greenTimeSeconds(stage25m_);
        // CYCLE needs all three: the sports pistol format, the rapid3s stage and no custom series.
        // A custom series with 60 seconds goes out as SERIES with a green time of 60.
        const bool cycle = !use25mCustomSeries_ && layout_.isSportsPistolFormat() &&
                           stage25m_ == StageType25m::rapid3s;
        // Stays set until a state report, a STOP, a new link, a reset or the match's end clears
        // it. matchCompleted relies on it to stop a range that has been started but has not
        // reported yet.
        startUnanswered_ = send25mCommand(FirmwareProtocol25m::generateStartSeriesCommand(
            green, cycle ? "CYCLE" : "SERIES", series25m_));
    }
    isSighting25m_ = false;
    startedAsSighting_ = false;
    shots25m_ = 0;
    emit changed();
}

void Range25Flow::doStart25mSighting() {
    if (disposed_ || matchOver())
        return;
    if (!use25mFreePractice_) {
        // In a match the LOAD command goes out ahead of the sighting START; practice skips it.
        if (layout_.mode != MatchMode25mStandard::practice)
            send25mCommand(FirmwareProtocol25m::generateLoadCommand());
        // Sighting uses the stage's own green time even while a custom series is chosen.
        startUnanswered_ = send25mCommand(
            FirmwareProtocol25m::generateStartSightingCommand(greenTimeSeconds(stage25m_)));
    }
    // Two flags, because a report's SIGHTING value can overwrite isSighting25m_ during the series.
    // startedAsSighting_ keeps what the shooter started, and either one stops the series from
    // being closed as a match series.
    isSighting25m_ = true;
    startedAsSighting_ = true;
    emit changed();
}

void Range25Flow::stop25m() {
    // The match's end has stopped the range already.
    if (disposed_ || matchOver())
        return;
    send25mCommand(FirmwareProtocol25m::generateStopCommand());
    // Set without waiting for the range. When its STOPPED report arrives the phase is already the
    // same, so no phase change is seen.
    phase25m_ = CompetitionPhase25m::stopped;
    startUnanswered_ = false;
    emit changed();
}

// Keeps the free and custom flags from both being true. Only timed sets the stage, and the custom
// time and shot count survive a switch to another timing.
void Range25Flow::applyTiming(Timing timing, StageType25m stage, int customSeconds,
                              int customShots) {
    if (disposed_ || matchOver())
        return;
    switch (timing) {
        case Timing::free:
            use25mFreePractice_ = true;
            use25mCustomSeries_ = false;
            break;
        case Timing::custom:
            use25mFreePractice_ = false;
            use25mCustomSeries_ = true;
            customGreenTime25m_ = customSeconds;
            customShotsPerSeries25m_ = customShots;
            break;
        case Timing::timed:
            use25mFreePractice_ = false;
            use25mCustomSeries_ = false;
            stage25m_ = stage;
            break;
    }
    emit changed();
}

// --- Link --------------------------------------------------------------------------------------

void Range25Flow::sendEventCommandIfNeeded() {
    if (disposed_)
        return;
    // A new link: an answer to a START sent on the old one will not come.
    if (startUnanswered_) {
        startUnanswered_ = false;
        emit changed();
    }
    if (use25mFreePractice_ || matchOver())
        return;
    eventCommandEvent_ = event_;
    // Starting a running timer restarts its wait, so links that come in quick succession lead to
    // one command after the last of them.
    eventTimer_.start();
}

void Range25Flow::onEventCommandTimer() {
    eventTimer_.stop();
    // Checked again because the link may drop, the session close or the match end during the
    // delay.
    if (disposed_ || session_.isDisposed() || !session_.isConnected() || matchOver())
        return;
    const std::string command =
        FirmwareProtocol25m::generateEventCommand(layout_.mode, eventCommandEvent_);
    send25mCommand(command);
    log("Sent 25m EVENT command: " + command);
}

void Range25Flow::handle25mMessage(const std::string& text) {
    if (disposed_ || session_.isDisposed())
        return;
    // Bad input of any kind ends as one log line; no parse or value error reaches the link's code.
    try {
        const std::optional<Json> parsed = json::tryParse(text);
        if (!parsed)
            throw std::runtime_error("not valid JSON");
        if (!parsed->is_object())
            throw std::runtime_error("not a JSON object");
        const Json& m = *parsed;
        // STATE wins when a message also carries shot keys. A shot needs upper-case X and Y to be
        // present, so the lower-case keys serve only when an upper-case one is null. Other objects
        // are ignored.
        if (m.contains("STATE"))
            handle25mStateMessage(m);
        else if (m.contains("S") && m.contains("X") && m.contains("Y"))
            handle25mShotMessage(m);
    } catch (const std::exception& e) {
        log(std::string("25m message parse error: ") + e.what(), true);
    }
}

void Range25Flow::handle25mStateMessage(const Json& m) {
    // The range's reports after the match's end (the STOPPED that answers the flow's own STOP,
    // a late COMPLETE) change nothing: no cue, no stage change, no dialog.
    if (matchOver())
        return;
    // Whatever it says, the range has answered the last START.
    startUnanswered_ = false;
    const CompetitionPhase25m before = phase25m_;
    // What was applied before a bad value stays, and the screen sees it; no reaction runs.
    struct Update {
        Range25Flow* flow;
        // Runs on return and on an exception alike; without an error that is after
        // on25mPhaseChange. Slots on changed must not throw here, as a destructor is noexcept by
        // default.
        ~Update() { emit flow->changed(); }
    } update{this};
    if (const Json* v = json::child(m, "STATE"); v && !v->is_null()) {
        if (!v->is_string())
            throw std::runtime_error("STATE is not a text");
        phase25m_ = phaseFromStateText(upper(v->get<std::string>()));
    }
    // Fields are applied in order. With STATE "GREEN" and C "x", the phase becomes green, C
    // throws, and SERIES and everything after it stay as they were.
    if (const Json* v = json::child(m, "C"))
        countdown25m_ = wholeNumber(*v, "C");
    if (const Json* v = json::child(m, "SERIES"))
        series25m_ = wholeNumber(*v, "SERIES");
    if (const Json* v = json::child(m, "SHOTS"))
        shots25m_ = wholeNumber(*v, "SHOTS");
    if (const Json* v = json::child(m, "SIGHTING")) {
        if (v->is_null())
            isSighting25m_ = false;
        else if (v->is_boolean())
            isSighting25m_ = v->get<bool>();
        else
            throw std::runtime_error("SIGHTING is not a boolean");
    }
    if (const Json* v = json::child(m, "STAGE"); v && !v->is_null()) {
        if (!v->is_string())
            throw std::runtime_error("STAGE is not a text");
        // An unknown stage name is not an error; the current stage stays.
        if (const std::optional<StageType25m> stage = stageFromText(upper(v->get<std::string>())))
            stage25m_ = *stage;
    }
    // Only a change of phase causes a reaction: GREEN with C at 7 and then GREEN with C at 6 beeps
    // once.
    if (phase25m_ != before)
        on25mPhaseChange(phase25m_);
}

void Range25Flow::on25mPhaseChange(CompetitionPhase25m phase) {
    AnnouncementService* voice = session_.announcer();
    AudioCue25m cue(*haptics_);
    switch (phase) {
        case CompetitionPhase25m::red:
            if (voice)
                voice->announce25mAttention();
            break;
        case CompetitionPhase25m::green:
            cue.playStartBeep();
            break;
        case CompetitionPhase25m::seriesComplete:
            cue.playStopBeep();
            if (voice)
                voice->announce25mStop();
            // A sighting series has no total and moves nothing on.
            if (startedAsSighting_ || isSighting25m_) {
                // Used up by this report. Unless sighting is started again, the next COMPLETE is
                // judged by isSighting25m_ alone.
                startedAsSighting_ = false;
                break;
            }
            // Shots of the series that came with this report are still on their way into the
            // session (the intake files on the next turn); the series is closed after them.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The match may end or the session close before the queued call runs, so all
                    // is tested again. Passing this as the context makes Qt drop the call if the
                    // flow is destroyed first.
                    if (!disposed_ && !session_.isDisposed() && !matchOver())
                        on25mSeriesComplete();
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
    }
}

void Range25Flow::on25mSeriesComplete() {
    if (matchOver())
        return;
    AnnouncementService* voice = session_.announcer();
    // Read before anything moves on, because the score is that of whichever series series25m_
    // names.
    const double seriesScore = calculate25mSeriesScore();
    if (voice)
        voice->announce25mSeriesTotal(seriesScore);

    if (series25m_ >= getTotalSeriesFor25mMatch()) {
        log("25m match complete");
        // Set before the session is told, so a matchCompleted that follows does not take the phase
        // for a running series and send a STOP.
        phase25m_ = CompetitionPhase25m::matchComplete;
        if (voice)
            voice->announce25mMatchComplete(session_.totalDecimalScore());
        emit changed();
        session_.handleMatchComplete();
        return;
    }
    if (!isLastSeriesInStage(series25m_)) {
        // Set again because this runs a turn later and another report may have changed the phase
        // meanwhile.
        phase25m_ = CompetitionPhase25m::seriesComplete;
        ++series25m_;
        shots25m_ = 0;
        moveSessionToSeries(series25m_);
        emit changed();
        return;
    }
    const int nextSeries = series25m_ + 1;
    const StageType25m finished = stage25m_;
    const StageType25m next = getStageFor25mSeries(nextSeries);
    send25mCommand(FirmwareProtocol25m::generateStageChangeCommand(next));
    if (layout_.isSportsPistolFormat())
        send25mCommand(FirmwareProtocol25m::generateCourseChangeCommand(
            next == StageType25m::rapid3s ? "RAPID" : "PRECISION"));
    // Must come before the assignments below: the stage score is found through stage25m_ and
    // series25m_, which still name the finished stage.
    const double stageScore = calculate25mStageScore();
    if (voice)
        voice->announce25mStageComplete(std::string(displayName(finished)), stageScore);
    phase25m_ = CompetitionPhase25m::stageComplete;
    series25m_ = nextSeries;
    stage25m_ = next;
    // Shots of the new stage are to count as match shots.
    isSighting25m_ = false;
    moveSessionToSeries(series25m_);
    emit changed();
    // Emitted last, so a slot that reads the flow finds the new series and stage.
    emit stageTransitionRequested(finished, next, stageScore);
}

void Range25Flow::handle25mShotMessage(const Json& m) {
    const double x = coordinate(m, "X", "x");
    const double y = coordinate(m, "Y", "y");
    std::optional<int> targetNumber;
    std::optional<double> shotTime;
    // T has two meanings. In rapid fire, with "shot" present, T 3 and time 1.8 mean target 3 and a
    // shot time of 1.8; otherwise T 3 is itself the shot time and "time" is only the fallback.
    if (layout_.isRapidFire() && m.contains("shot") && m.contains("T")) {
        const int t = wholeNumber(m["T"], "T");
        // A whole number outside 1 to 5 leaves the target empty but keeps the shot; a fractional
        // or negative one throws and the shot is lost.
        if (t >= 1 && t <= 5)
            targetNumber = t;
        shotTime = optionalReal(m, "time");
    } else {
        shotTime = optionalReal(m, "T");
        if (!shotTime)
            shotTime = optionalReal(m, "time");
    }
    // Both the rapid-fire pistol event and the rapid stage of the sports pistol are shot at the
    // rapid-fire face, whose rings are wider.
    const bool rapidFace =
        layout_.isRapidFire() || (layout_.isSportsPistol() && stage25m_ == StageType25m::rapid3s);
    const double decimal = rapidFace ? FirmwareProtocol25m::calculateRapidFireScore(x, y)
                                     : FirmwareProtocol25m::calculateScore(x, y);
    // The integer score is the decimal one cut off, not rounded: 10.7 gives 10 and an inner ten,
    // 10.4 gives 10 without it. Sighting or match is fixed by the flag at arrival, not when the
    // shot is filed.
    const Shot shot{.x = x,
                    .y = y,
                    .score = static_cast<int>(decimal),
                    .decimalScore = decimal,
                    .isInnerTen = decimal >= 10.5,
                    .timestamp = Clock::nowLocal(),
                    .type = isSighting25m_ ? ShotType::sighting : ShotType::match,
                    .shotIndex = 0,
                    .radius = 0,
                    .angle = 0,
                    .miss = false,
                    .shotTime = shotTime,
                    .targetNumber = targetNumber};
    // A running count between reports; the next SHOTS value from the range overwrites it.
    ++shots25m_;
    emit changed();
    session_.handleShot(shot);
}

// --- The intake's questions -------------------------------------------------------------------

MatchFlow::Sighting Range25Flow::sighting() const {
    return {isSighting25m_};
}

int Range25Flow::shotsPerSeries(int) const {
    return use25mCustomSeries_ ? customShotsPerSeries25m_ : kShotsPerSeries;
}

void Range25Flow::seriesComplete() {
    const MatchMode mode = session_.config().mode;
    if (!runsOwnSeries(mode)) {
        // Modes outside the flow's own leave series25m_ and shots25m_ untouched.
        PlainFlow(session_).seriesComplete();
        return;
    }
    // A full series moves the next shot on; the list grows and the match goes on until the
    // flow or the clock ends it. Without the target's timing (free practice) no report comes,
    // so the flow's series number follows here.
    const int next = session_.currentSeriesIndex() + 2;
    if (use25mFreePractice_) {
        // The larger value wins, so the number moves forward by at least one: at 5 with next 4 it
        // becomes 6.
        series25m_ = std::max(series25m_ + 1, next);
        shots25m_ = 0;
    }
    moveSessionToSeries(next);
    emit changed();
}

void Range25Flow::moveSessionToSeries(int series) {
    // series25m_ can come straight from a range report, and the loop below appends series up to
    // that number, so the limit keeps the list from growing without bound.
    if (series < 1 || series > kOpenEndedSeries)
        return;
    // Both seriesComplete and on25mSeriesComplete may ask for the same series. The second request
    // finds the index already reached and in the list, and returns.
    const int index = series - 1;
    // Never back: shots already filed stay where they are.
    if (index <= std::max(session_.nextSeriesIndex(), session_.currentSeriesIndex()) &&
        index < static_cast<int>(session_.series().size()))
        return;
    // With two series in the list and series 4 wanted, the index is 3 and two empty series are
    // appended.
    while (static_cast<int>(session_.series().size()) <= index)
        session_.appendSeries();
    session_.setNextSeriesIndex(index);
}

std::optional<long long> Range25Flow::matchShotTotal() const {
    if (!runsOwnSeries(session_.config().mode))
        return std::nullopt;
    const int total = layout_.totalSeries();
    if (total >= kOpenEndedSeries)
        return std::nullopt;
    // Uses the fixed series length, not the custom one. Widening before the multiplication keeps
    // the product from overflowing int.
    return static_cast<long long>(total) * kShotsPerSeries;
}

void Range25Flow::syncShotsRemaining() {
    // Without a fixed total the session's own remaining count is left alone.
    if (const std::optional<long long> total = matchShotTotal())
        session_.setShotsRemaining(static_cast<int>(*total - session_.matchShotCount()));
}

void Range25Flow::reset() {
    resetState();
    stage25m_ = layout_.initialStage();
    // resetState has just set idle, so a finished match needs its phase restored.
    if (matchOver())
        phase25m_ = CompetitionPhase25m::matchComplete;
    syncShotsRemaining();
    emit changed();
}

void Range25Flow::resume(const Session& stored) {
    (void)stored;
    // The position is worked out from the series already in the session; the stored record is not
    // read.
    resetState();
    stage25m_ = layout_.initialStage();
    const std::vector<Series>& all = session_.series();
    int last = -1;
    // Searched from the end, since moveSessionToSeries can leave empty series behind the last one
    // that holds shots.
    for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i)
        if (!all[static_cast<std::size_t>(i)].shots.empty()) {
            last = i;
            break;
        }
    int series = 1;
    if (last >= 0) {
        const int filed = static_cast<int>(all[static_cast<std::size_t>(last)].shots.size());
        series = last + 1;
        shots25m_ = filed;
        // With index 2 as the last used series, two shots resume at series 3 with a count of 2; a
        // full series resumes at series 4 with 0.
        if (filed >= kShotsPerSeries) {
            ++series;
            shots25m_ = 0;
        }
    }
    // A full final series would otherwise give a number one past the match.
    series = std::min(series, getTotalSeriesFor25mMatch());
    series25m_ = series;
    // In a match the series number fixes the stage; practice keeps the initial stage set above.
    if (layout_.mode != MatchMode25mStandard::practice)
        stage25m_ = getStageFor25mSeries(series);
    moveSessionToSeries(series);
    syncShotsRemaining();
    if (matchOver())
        phase25m_ = CompetitionPhase25m::matchComplete;
    log("25m flow resumed at series " + std::to_string(series25m_) + ", stage " +
        std::string(displayName(stage25m_)));
    emit changed();
}

void Range25Flow::matchCompleted() {
    if (disposed_)
        return;
    eventTimer_.stop();
    // The clock may end the match while the range times a series (or its LOAD), or once a
    // START has gone out that the range has not answered yet: it is stopped as the strip's STOP
    // stops it, since none of its shots could count any more.
    const bool running =
        startUnanswered_ || phase25m_ == CompetitionPhase25m::red ||
        phase25m_ == CompetitionPhase25m::green || phase25m_ == CompetitionPhase25m::load ||
        phase25m_ == CompetitionPhase25m::ready;
    startUnanswered_ = false;
    if (running) {
        log("25m match ended with a series running: stopping the range");
        // Sent directly because stop25m returns without sending once the match is over.
        send25mCommand(FirmwareProtocol25m::generateStopCommand());
    }
    phase25m_ = CompetitionPhase25m::matchComplete;
    emit changed();
    emit matchEnded();
}

bool Range25Flow::holdsWholeMatch() const {
    // An open-ended event has no total and so is never whole.
    const std::optional<long long> total = matchShotTotal();
    return total && session_.matchShotCount() >= *total;
}

void Range25Flow::dispose() {
    // Nothing here clears this flag again. Queued calls, late link messages and the controls test
    // it and return.
    disposed_ = true;
    eventTimer_.stop();
}

}  // namespace korvex
