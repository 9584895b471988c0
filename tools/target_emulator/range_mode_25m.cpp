/*
 * Runs one series at a time as a small state machine driven by a repeating timer: start() enters
 * red, tick() counts down through red and green, and finish() returns to idle with a last report.
 * handle() turns station commands into these moves, and fireShot() adds shots during green and can
 * end the series early. Messages leave through the stored sender; without one they are dropped
 * while the series still runs.
 */
#include "range_mode_25m.h"

#include <algorithm>
#include <cmath>

namespace korvex::emulator {

namespace {

constexpr int kRedSeconds = 7;
constexpr int kSecondMs = 1000;

// Takes 10 and 10.0 but not 2.5, -1 or 100001; the bounds are tested before the cast, so the value
// fits an int.
std::optional<int> wholeValue(const Json& obj, const char* key) {
    const Json* v = json::child(obj, key);
    if (!v || !v->is_number())
        return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < 0 || d > 100000 || d != std::floor(d))
        return std::nullopt;
    return static_cast<int>(d);
}

}  // namespace

RangeMode25m::RangeMode25m(QObject* parent) : QObject(parent) {
    timer_.setInterval(kSecondMs);
    connect(&timer_, &QTimer::timeout, this, &RangeMode25m::tick);
}

void RangeMode25m::setEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        timer_.stop();
        phase_ = Phase::idle;
    }
}

bool RangeMode25m::setTimeScale(double scale) {
    // Written as a negation so that NaN is refused too.
    if (!(scale > 0) || scale > 100)
        return false;
    scale_ = scale;
    // A scale of 0.01 gives 10 ms. One of 0.0001 rounds to 0 and is raised to 1, since a zero
    // interval would fire without pause.
    timer_.setInterval(std::max(1, static_cast<int>(std::lround(kSecondMs * scale))));
    return true;
}

bool RangeMode25m::handle(const Json& c) {
    if (!enabled_ || !c.is_object())
        return false;
    if (c.contains("START_SERIES")) {
        // Without SERIES_NUM the series gets the number after the last one. A start during a
        // running series replaces it with no closing report.
        start(wholeValue(c, "GREEN_TIME").value_or(0), false,
              wholeValue(c, "SERIES_NUM").value_or(series_ + 1));
        return true;
    }
    if (c.contains("START_SIGHTING")) {
        start(wholeValue(c, "TIME").value_or(0), true, std::nullopt);
        return true;
    }
    if (c.contains("STOP")) {
        // STOP while idle is taken but reports nothing.
        if (phase_ != Phase::idle)
            finish("STOPPED");
        return true;
    }
    if (c.contains("EVENT")) {
        if (const auto e = json::string(c, "EVENT"))
            event_ = QString::fromStdString(*e);
        return true;
    }
    if (c.contains("STAGE_CHANGE")) {
        if (const auto s = json::string(c, "STAGE_CHANGE"))
            stage_ = QString::fromStdString(*s);
        return true;
    }
    // Known to the range but without effect here, so they are only claimed.
    return c.contains("COURSE_CHANGE") || c.contains("LOAD");
}

void RangeMode25m::start(int greenSeconds, bool sighting, std::optional<int> series) {
    sighting_ = sighting;
    if (series)
        series_ = *series;
    green_ = greenSeconds;
    shots_ = 0;
    greenElapsed_ = 0;
    phase_ = Phase::red;
    countdown_ = kRedSeconds;
    report("RED");
    timer_.start();
}

// The start reports RED with C=7; six ticks report 6 to 1 and the seventh turns green. With a
// green time of 10, GREEN counts 10 to 1 and the tenth green tick completes the series with C=0.
void RangeMode25m::tick() {
    if (phase_ == Phase::idle) {
        timer_.stop();
        return;
    }
    --countdown_;
    if (phase_ == Phase::red) {
        if (countdown_ > 0) {
            report("RED");
            return;
        }
        phase_ = Phase::green;
        countdown_ = green_;
        report("GREEN");
        return;
    }
    greenElapsed_ += 1;
    if (countdown_ > 0) {
        report("GREEN");
        return;
    }
    finish("COMPLETE");
}

std::optional<QString> RangeMode25m::fireShot(double x, double y) {
    if (!enabled_)
        return QStringLiteral("the 25 m range mode is off");
    if (phase_ != Phase::green)
        return QStringLiteral("no green period");
    ++shots_;
    // The shot time counts from the green light; the timer's second is the range's second. A
    // coarse timer may report a little more than its interval as remaining: the part of the
    // second gone is never below none nor above the whole.
    const double partOfSecond =
        timer_.isActive() ? std::clamp(double(timer_.interval() - timer_.remainingTime()) /
                                           std::max(1, timer_.interval()),
                                       0.0, 1.0)
                          : 0.0;
    // Three green ticks with 400 of 1000 ms remaining give 3.6 s. The part is a share of the
    // interval, so a scaled timer yields range seconds too.
    const double elapsed = greenElapsed_ + partOfSecond;
    const double time = std::round(elapsed * 100) / 100;
    Json m = Json::object();
    m["S"] = shots_;
    m["X"] = x;
    m["Y"] = y;
    if (event_ == QLatin1String("RAPIDFIRE_25M")) {
        // Numbers shots 1 to 5 and starts over: the sixth shot of a sighting series is 1 again.
        m["T"] = (shots_ - 1) % kShotsPerSeries + 1;
        m["shot"] = 1;
        m["time"] = time;
    } else {
        m["T"] = time;
    }
    if (send_)
        send_(QByteArray::fromStdString(json::dump(m)));
    // The fifth shot has already gone out, so the station sees it before COMPLETE. Sighting has no
    // shot limit.
    if (!sighting_ && shots_ >= kShotsPerSeries)
        finish("COMPLETE");
    return std::nullopt;
}

void RangeMode25m::report(const char* state) {
    Json m = Json::object();
    m["STATE"] = state;
    m["C"] = countdown_;
    // A sighting series has no number: the station keeps its own.
    if (!sighting_)
        m["SERIES"] = series_;
    m["SHOTS"] = shots_;
    m["SIGHTING"] = sighting_;
    if (send_)
        send_(QByteArray::fromStdString(json::dump(m)));
}

void RangeMode25m::finish(const char* state) {
    // State is cleared before the report, so it carries C=0 and the sender already finds the range
    // idle.
    timer_.stop();
    phase_ = Phase::idle;
    countdown_ = 0;
    report(state);
}

QString RangeMode25m::statusLine() const {
    // Indexed by Phase, so the order must follow the enum.
    static const char* names[] = {"idle", "red", "green"};
    return QStringLiteral(
               "range25 %1 phase=%2 C=%3 series=%4 shots=%5 sighting=%6 event=%7 "
               "scale=%8")
        .arg(enabled_ ? "on" : "off", names[int(phase_)])
        .arg(countdown_)
        .arg(series_)
        .arg(shots_)
        .arg(sighting_ ? "true" : "false", event_)
        .arg(scale_);
}

}  // namespace korvex::emulator
