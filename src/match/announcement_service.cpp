/*
 * Turns shots, stages and match events into spoken English through a SpeechEngine. Text takes one
 * of two ways: announce cuts off what is playing and speaks at once, while queueAnnouncement lets
 * processQueue hand out one text at a time. The queue moves on by queueTimer_ and, after the
 * engine reports an end, by completionTimer_; state_, set by the engine's callbacks and by stop,
 * holds it back during speech. announce and processQueue drop text unless the service is both
 * enabled and initialized. The functions at the end build the sentences and pick a voice.
 */
#include "match/announcement_service.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/format.h"

namespace korvex {

// The announcer's own diagnostics; silent unless the category is switched on.
Q_LOGGING_CATEGORY(announcementLog, "korvex.announcement", QtWarningMsg)

namespace {

// Not owned: setInstance only stores the pointer, and the destructor clears it if it still points
// to the object being destroyed.
AnnouncementService* g_instance = nullptr;

std::string lower(std::string s) {
    // Taken as unsigned char because std::tolower is undefined for negative values, which bytes
    // beyond ASCII can be in a plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (text.find(p) != std::string::npos)
            return true;
    return false;
}

void diagnostic(const std::string& line) {
    qCDebug(announcementLog).noquote() << QString::fromStdString(line);
}

}  // namespace

AnnouncementService::AnnouncementService(SpeechEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    queueTimer_.setSingleShot(true);
    queueTimer_.setInterval(kQueueTickMs);
    connect(&queueTimer_, &QTimer::timeout, this, &AnnouncementService::onQueueTimer);
    completionTimer_.setSingleShot(true);
    completionTimer_.setInterval(kAfterCompletionMs);
    connect(&completionTimer_, &QTimer::timeout, this, &AnnouncementService::onCompletionDelay);
    welcomeSettleTimer_.setSingleShot(true);
    welcomeSettleTimer_.setInterval(kWelcomeSettleMs);
    connect(&welcomeSettleTimer_, &QTimer::timeout, this, &AnnouncementService::onWelcomeSettle);
    welcomeTimer_.setSingleShot(true);
    welcomeTimer_.setInterval(kWelcomeFollowUpMs);
    connect(&welcomeTimer_, &QTimer::timeout, this, &AnnouncementService::onWelcomeTimer);

    // The engine reports after this object may be gone (it outlives us in tests); the handlers
    // are cleared in the destructor.
    engine_.onStarted = [this] { state_ = TtsState::playing; };
    // The state is cleared before the delay starts, so processQueue finds the engine free when the
    // timer fires and the next text follows after a short pause.
    engine_.onCompleted = [this] {
        state_ = TtsState::stopped;
        completionTimer_.start();
    };
    engine_.onFailed = [this](const std::string& message) {
        setError(message);
        state_ = TtsState::stopped;
    };
    // Comes last, so the handlers and timers are in place before the engine gets its first call.
    initialize();
}

AnnouncementService::~AnnouncementService() {
    engine_.onStarted = nullptr;
    engine_.onCompleted = nullptr;
    engine_.onFailed = nullptr;
    // If another service has been registered since, it stays registered.
    if (g_instance == this)
        g_instance = nullptr;
}

AnnouncementService* AnnouncementService::instance() {
    return g_instance;
}
void AnnouncementService::setInstance(AnnouncementService* service) {
    g_instance = service;
}

void AnnouncementService::setError(const std::string& error) {
    lastError_ = error;
    emit lastErrorChanged(QString::fromStdString(error));
}

void AnnouncementService::initialize() {
    try {
        // If one of these four calls throws, the service stays uninitialized with the error
        // stored, and a later setEnabled(true) or match welcome tries again. Trouble with the
        // voice does not count: the service then speaks with the voice the engine already has.
        engine_.setLanguage("en-US");
        engine_.setPitch(1.0);
        engine_.setRate(rate_);
        engine_.setVolume(volume_);
    } catch (const std::exception& e) {
        setError(e.what());
        return;
    }
    try {
        // This also resets voicePreferences_ to the defaults, so a wanted voice has to be applied
        // after initialize.
        applyVoicePreferences(VoicePreferences{});
    } catch (...) {
    }
    initialized_ = true;
    diagnostic("TTS Initialized successfully");
    emit initializedChanged(true);
}

bool AnnouncementService::isTimerActive(Timer timer) const {
    switch (timer) {
        case Timer::queue:
            return queueTimer_.isActive();
        case Timer::completionDelay:
            return completionTimer_.isActive();
        case Timer::welcomeSettle:
            return welcomeSettleTimer_.isActive();
        case Timer::welcome:
            return welcomeTimer_.isActive();
    }
    return false;
}

// --- Speaking ------------------------------------------------------------------------------

void AnnouncementService::speakNow(const std::string& text) {
    if (text.empty())
        return;
    try {
        // state_ is not touched here; it becomes playing when the engine calls onStarted. A result
        // other than 1 is not treated as an error, it just goes unlogged.
        const int result = engine_.speak(text);
        if (result == 1)
            diagnostic("Announced message: " + text);
    } catch (const std::exception& e) {
        setError(e.what());
    }
}

void AnnouncementService::announce(const std::string& text) {
    if (!enabled_ || !initialized_)
        return;
    // Only the running text is cut off. Queued texts stay and get their turn later.
    if (state_ == TtsState::playing)
        stop();
    speakNow(text);
}

void AnnouncementService::announceStage(const std::string& text) {
    if (announceStages && enabled_ && initialized_)
        announce(text);
}

void AnnouncementService::announceShot(const Shot& shot, LegacyTargetType) {
    if (!enabled_ || !initialized_ || !announceScores)
        return;
    // Shots are queued and not announced directly, so a fast second shot does not cut off the
    // score of the first.
    queueAnnouncement(shotText(shot));
}

void AnnouncementService::queueAnnouncement(const std::string& text) {
    // The oldest texts make room before the new one goes in, so the queue never exceeds the limit
    // and the latest shot is always kept.
    while (queue_.size() >= kQueueLimit)
        queue_.pop_front();
    queue_.push_back(text);
    processQueue();
}

void AnnouncementService::processQueue() {
    // Returning here leaves the timer unstarted. An empty queue is woken by the next
    // queueAnnouncement, and a busy engine by its completion report.
    if (queue_.empty() || state_ == TtsState::playing)
        return;
    queueTimer_.stop();
    const std::string text = queue_.front();
    // Taken off before the check below, so a text that comes up while the service is off is
    // dropped and not spoken late.
    queue_.pop_front();
    if (enabled_ && initialized_)
        speakNow(text);
    // Started again even after the last text; the tick that follows then finds an empty queue and
    // the chain ends.
    queueTimer_.start();
}

void AnnouncementService::onQueueTimer() {
    // A tick during speech does nothing, since the completion report carries the queue on.
    if (state_ != TtsState::playing)
        processQueue();
}

void AnnouncementService::onCompletionDelay() {
    processQueue();
}

void AnnouncementService::announce25mSeriesTotal(double total) {
    // announce checks enabled_ and initialized_ itself, so the 25 m calls test just their own
    // switch. They interrupt a shot being read out, as they do not go through the queue.
    if (announceScores)
        announce("Total " + spokenTotal(total));
}
void AnnouncementService::announce25mStageComplete(const std::string& stageName, double total) {
    if (announceStages)
        announce(stageName + " stage complete. Total " + spokenTotal(total));
}
void AnnouncementService::announce25mMatchComplete(double total) {
    if (announceStages)
        announce("Match complete. Final score " + spokenTotal(total));
}
void AnnouncementService::announce25mStop() {
    if (announceStages)
        announce("Stop");
}
void AnnouncementService::announce25mAttention() {
    if (announceStages)
        announce("Attention");
}

void AnnouncementService::announceMatchWelcome(Duration matchDuration,
                                               const std::string& matchTypeName,
                                               const std::string& playerName,
                                               std::optional<Duration> sightingDuration,
                                               long long shots) {
    if (!enabled_)
        return;
    const std::string text =
        welcomeText(matchDuration, matchTypeName, playerName, sightingDuration, shots);
    if (!initialized_) {
        // The engine is set up here if that failed or has not happened yet. The text is parked for
        // onWelcomeSettle; a second welcome before then replaces it and restarts the wait.
        initialize();
        // A fresh engine needs a moment before it takes the first text.
        pendingWelcome_ = text;
        welcomeSettleTimer_.start();
        return;
    }
    speakNow(text);
    welcomeTimer_.start();
}

void AnnouncementService::onWelcomeSettle() {
    if (!pendingWelcome_)
        return;
    const std::string text = *pendingWelcome_;
    pendingWelcome_.reset();
    // If the engine still could not be set up, the welcome is dropped. The follow-up timer starts
    // all the same, and processQueue discards its text too as long as that lasts.
    if (initialized_)
        speakNow(text);
    welcomeTimer_.start();
}

void AnnouncementService::onWelcomeTimer() {
    // Queued, so it waits for the end of a long welcome and does not cut it off.
    if (enabled_)
        queueAnnouncement("All the best for your match.");
}

void AnnouncementService::stop() {
    try {
        engine_.stop();
    } catch (const std::exception& e) {
        setError(e.what());
    }
    // Set even when the engine throws; a state left at playing would hold back the queue.
    state_ = TtsState::stopped;
}

// --- Settings ------------------------------------------------------------------------------

void AnnouncementService::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled && !initialized_) {
        initialize();
    } else if (!enabled) {
        // Emptied before the engine is stopped, so a completion report that results from the stop
        // finds nothing more to speak.
        queue_.clear();
        queueTimer_.stop();
        stop();
    }
    // Sent on every call, also when the value is the same as before.
    emit enabledChanged(enabled);
}

void AnnouncementService::setVolume(double volume) {
    // Stored before the engine is asked, so the value survives a failure: initialize applies it
    // again and getCurrentPreferences reports it.
    volume_ = volume;
    try {
        engine_.setVolume(volume);
    } catch (const std::exception& e) {
        setError(e.what());
    }
}

void AnnouncementService::setRate(double rate) {
    rate_ = rate;
    try {
        engine_.setRate(rate);
    } catch (const std::exception& e) {
        setError(e.what());
    }
}

void AnnouncementService::applyVoicePreferences(const VoicePreferences& voice) {
    // Remembered as wished, even if the engine has no matching voice or throws below.
    voicePreferences_ = voice;
    try {
        const std::vector<SpeechVoice> voices = engine_.voices();
        // With no voice listed, or no English one among them, the engine keeps its current voice.
        if (voices.empty())
            return;
        const std::optional<SpeechVoice> chosen = chooseVoice(voices, voice);
        if (!chosen)
            return;
        engine_.setVoice(*chosen);
    } catch (const std::exception& e) {
        setError(e.what());
    }
}

void AnnouncementService::applyPreferences(const AnnouncementPreferences& p) {
    // Comes first because it may run initialize, which resets the voice preferences; the wanted
    // voice is therefore applied last.
    setEnabled(p.isEnabled);
    announceScores = p.announceScores;
    announceClockPosition = p.announceClockPosition;
    announceStages = p.announceStages;
    setVolume(p.volume);
    setRate(p.rate);
    applyVoicePreferences(p.voicePreferences);
}

AnnouncementPreferences AnnouncementService::getCurrentPreferences() const {
    AnnouncementPreferences p;
    p.isEnabled = enabled_;
    p.announceScores = announceScores;
    p.announceClockPosition = announceClockPosition;
    p.announceStages = announceStages;
    p.volume = volume_;
    p.rate = rate_;
    p.voicePreferences = voicePreferences_;
    return p;
}

// --- Texts ---------------------------------------------------------------------------------

int AnnouncementService::clockHour(double x, double y) {
    // Negative y is up. The angle is turned into degrees clockwise from twelve: (0, -5) gives 0
    // and so 12 o'clock, (5, 0) gives 90 and so 3, (0, 5) gives 180 and so 6. To the upper left
    // the difference is negative, for example -90 at (-5, 0), and adding 360 makes it 270, which
    // is 9.
    const double a = std::atan2(-y, x) * 180.0 / M_PI;
    double v = std::fmod(90.0 - a, 360.0);
    if (v < 0)
        v += 360.0;
    // Rounds to the nearest hour: 346 degrees is 11.53, rounds to 12, becomes 0 by the remainder
    // and is read as 12.
    const long h = std::lround(v / 30.0) % 12;
    return h == 0 ? 12 : static_cast<int>(h);
}

std::string AnnouncementService::shotText(const Shot& shot) {
    // A score of zero or less has no clock position. Otherwise a 10.4 at (3, 0) becomes "10.4 at 3
    // o'clock".
    if (shot.decimalScore <= 0)
        return "Miss";
    return format::fixed(shot.decimalScore, 1) + " at " +
           std::to_string(clockHour(shot.x, shot.y)) + " o'clock";
}

std::string AnnouncementService::spokenDuration(Duration d) {
    // Whole minutes only, cut and not rounded: 90 seconds are "1 minute". From an hour on both
    // parts are spoken, so 75 minutes are "1 hour and 15 minutes" and 120 are "2 hours and 0
    // minutes".
    const long long totalMinutes = std::chrono::duration_cast<std::chrono::minutes>(d).count();
    auto minutes = [](long long m) {
        return std::to_string(m) + (m == 1 ? " minute" : " minutes");
    };
    if (totalMinutes < 60)
        return minutes(totalMinutes);
    const long long hours = totalMinutes / 60;
    return std::to_string(hours) + (hours >= 2 ? " hours" : " hour") + " and " +
           minutes(totalMinutes % 60);
}

std::string AnnouncementService::spokenTotal(double total) {
    // Rounded to one decimal before it is split, so 98.5 is read as "98 point 5" and 100.0 simply
    // as "100".
    const std::string text = format::fixed(total, 1);
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string tenths = dot == std::string::npos ? "0" : text.substr(dot + 1);
    return tenths == "0" ? whole : whole + " point " + tenths;
}

std::string AnnouncementService::welcomeText(Duration matchDuration,
                                             const std::string& matchTypeName,
                                             const std::string& playerName,
                                             std::optional<Duration> sightingDuration,
                                             long long shots) {
    std::string text = "Welcome " + playerName + " to " + matchTypeName + " match.";
    // Both branches leave the sentence open for the shared ending. With 15 minutes of sighting, a
    // 75 minute match and 60 shots it reads "You have 15 minutes sighting time, then 1 hour and 15
    // minutes to complete 60 shots."
    if (sightingDuration && *sightingDuration >= std::chrono::seconds(1))
        text += " You have " + spokenDuration(*sightingDuration) + " sighting time, then";
    else
        text += " You have";
    text +=
        " " + spokenDuration(matchDuration) + " to complete " + std::to_string(shots) + " shots.";
    return text;
}

std::string AnnouncementService::voiceAccent(const SpeechVoice& voice) {
    std::string locale = lower(voice.locale);
    // Engines may write en_IN or en-IN; with one separator and lower case a single spelling in the
    // lists is enough.
    std::replace(locale.begin(), locale.end(), '_', '-');
    const std::string name = lower(voice.name);
    // The Indian test comes first and wins over the British one; whatever matches neither counts
    // as "us".
    if (containsAny(locale, {"en-in", "india"}) ||
        containsAny(name,
                    {"indian", "priya", "raveena", "aditi", "arjun", "ravi", "lekha", "veena"}))
        return "indian";
    if (containsAny(locale, {"en-gb", "en-au", "en-nz", "en-ie", "britain"}) ||
        containsAny(name, {"british", "daniel", "serena", "hazel", "moira", "fiona", "kate"}))
        return "uk";
    return "us";
}

std::string AnnouncementService::voiceGender(const SpeechVoice& voice) {
    // Decided by the name alone: a voice whose name contains none of these parts counts as male.
    const std::string name = lower(voice.name);
    return containsAny(name,
                       {"samantha", "karen",    "victoria", "serena", "susan", "allison", "ava",
                        "zoe",      "hazel",    "moira",    "tessa",  "fiona", "kate",    "priya",
                        "raveena",  "aditi",    "lekha",    "veena",  "zira",  "eva",     "helena",
                        "sabina",   "hortense", "elsa",     "hedda",  "female"})
               ? "female"
               : "male";
}

std::optional<SpeechVoice> AnnouncementService::chooseVoice(const std::vector<SpeechVoice>& voices,
                                                            const VoicePreferences& wanted) {
    static const std::vector<std::string> kOrder = {"indian_male", "indian_female", "us_male",
                                                    "us_female",   "uk_male",       "uk_female"};
    // One list for each key in kOrder and one more for keys outside it. Within a list the voices
    // keep the engine's order, so the first one listed is the one chosen.
    std::vector<std::vector<SpeechVoice>> categories(kOrder.size() + 1);
    for (const SpeechVoice& v : voices) {
        std::string locale = lower(v.locale);
        std::replace(locale.begin(), locale.end(), '_', '-');
        // Voices of other languages are left out here, before voiceAccent could count them as
        // "us".
        if (locale.rfind("en", 0) != 0)
            continue;
        const std::string key = voiceAccent(v) + "_" + voiceGender(v);
        const auto it = std::find(kOrder.begin(), kOrder.end(), key);
        categories[it == kOrder.end() ? kOrder.size()
                                      : static_cast<std::size_t>(it - kOrder.begin())]
            .push_back(v);
    }
    auto first = [&](const std::string& key) -> std::optional<SpeechVoice> {
        const auto it = std::find(kOrder.begin(), kOrder.end(), key);
        if (it == kOrder.end())
            return std::nullopt;
        const auto& list = categories[static_cast<std::size_t>(it - kOrder.begin())];
        if (list.empty())
            return std::nullopt;
        return list.front();
    };
    const std::string otherGender = wanted.gender == "female" ? "male" : "female";
    // The accent outranks the gender: if a female uk voice is wanted and only uk_male and
    // us_female exist, uk_male is taken. Next comes indian_male, then the first voice in the order
    // of kOrder. The result is empty only when no English voice was listed.
    if (auto v = first(wanted.accent + "_" + wanted.gender))
        return v;
    if (auto v = first(wanted.accent + "_" + otherGender))
        return v;
    if (auto v = first("indian_male"))
        return v;
    for (const auto& list : categories)
        if (!list.empty())
            return list.front();
    return std::nullopt;
}

}  // namespace korvex
