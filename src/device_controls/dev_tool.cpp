/*
 * Fires simulated shots into a match and plans the scores they should make. ShotInjectorForm::fire
 * checks the typed values and, for a target score, has buildScoreDistribution pick one whole score
 * per shot; its request holds what DevToolRun::start takes. The run then loops: fireNext makes a
 * shot and hands it to the match, afterShot runs once the match has filed it, and the delay timer
 * leads back to fireNext until finish. The whole run works through the hooks and two flags:
 * running_ lasts until finish, while firing_ drops as soon as the user stops it.
 */
#include "device_controls/dev_tool.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "core/clock.h"
#include "core/format.h"
#include "core/logging/app_logger.h"
#include "core/scoring/target_scorer.h"
#include "device_controls/training_panel.h"

namespace korvex::device_controls {

namespace {
Q_LOGGING_CATEGORY(lcDevTool, "korvex.devtool")

// Larger plans are refused rather than tabled (the sheet plans at most 998 shots of 10).
constexpr long long kMaxPlanCells = 50'000'000;
}  // namespace

DevToolRandom::DevToolRandom(std::optional<std::uint32_t> seed)
    : engine_(seed ? *seed : std::random_device{}()) {}

double DevToolRandom::uniform() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}
int DevToolRandom::between(int lo, int hi) {
    // Both ends are included, and lo must not be above hi.
    return std::uniform_int_distribution<int>(lo, hi)(engine_);
}
void DevToolRandom::shuffle(std::vector<double>& values) {
    std::shuffle(values.begin(), values.end(), engine_);
}

// makeShot uses this width to turn a score into a distance from the centre; every event but the 10
// m air rifle shares the wider value.
double ringWidthMm(EventType event) {
    return event == EventType::airRifle10m ? 2.5 : 8.0;
}

std::optional<std::vector<double>> buildScoreDistribution(int n, const std::vector<int>& allowed,
                                                          double target, DevToolRandom& random) {
    if (allowed.empty() || n <= 0 || !std::isfinite(target))
        return std::nullopt;
    std::vector<int> scores = allowed;
    // Sorted from high to low without duplicates, so the last entry is the smallest and one test
    // is enough to refuse negative scores. The plan below also relies on this order.
    std::sort(scores.begin(), scores.end(), std::greater<>());
    scores.erase(std::unique(scores.begin(), scores.end()), scores.end());
    if (scores.back() < 0)
        return std::nullopt;
    const long long hi = scores.front(), lo = scores.back();
    const double rounded = std::round(target);
    // The range is tested as double, before the cast, so a huge target is refused instead of
    // overflowing the integer. Passing it also means the total is not negative.
    if (rounded > static_cast<double>(n) * hi || rounded < static_cast<double>(n) * lo)
        return std::nullopt;
    const long long total = static_cast<long long>(rounded);
    const std::size_t m = scores.size();
    // One cell for each shot count 0..n and each total 0..total. For 60 shots, a total of 600 and
    // three scores that is 61 * 601 * 3 = 109,983 cells, far below the limit.
    const long long cells = static_cast<long long>(n + 1) * (total + 1);
    if (cells * static_cast<long long>(m) > kMaxPlanCells)
        return std::nullopt;

    // reach[j][c * (total + 1) + t]: c shots of scores[j..] can make exactly t.
    const auto at = [&](int c, long long t) {
        return static_cast<std::size_t>(c * (total + 1) + t);
    };
    std::vector<std::vector<bool>> reach(m, std::vector<bool>(static_cast<std::size_t>(cells)));
    // Filled from the last score to the first, because each table reads the one after it. Within a
    // table c must rise, since a cell also reads the row for c - 1.
    for (std::size_t jj = m; jj-- > 0;) {
        const long long s = scores[jj];
        for (int c = 0; c <= n; ++c) {
            for (long long t = 0; t <= total; ++t) {
                // First try without any shot of score s. For the last score there is no later
                // table, so only zero shots making zero counts as reachable.
                bool ok = jj + 1 < m ? reach[jj + 1][at(c, t)] : (c == 0 && t == 0);
                if (!ok && c > 0 && t >= s)
                    ok = reach[jj][at(c - 1, t - s)];
                // The step above stays in the same table after spending one shot on s, which lets
                // a score be used any number of times.
                reach[jj][at(c, t)] = ok;
            }
        }
    }
    if (!reach[0][at(n, total)])
        return std::nullopt;

    std::vector<double> result;
    result.reserve(static_cast<std::size_t>(n));
    int left = n;
    long long rest = total;
    for (std::size_t j = 0; j < m; ++j) {
        const long long s = scores[j];
        int take = 0;
        // The last score must take all the shots left; the reach test of the step before has made
        // sure that they add up to the rest.
        if (j + 1 == m) {
            take = left;
        } else {
            // Takes as many of the highest score as still leaves a reachable rest. Three shots
            // from 10, 9 and 8 for a total of 27 become 10, 9, 8 and not 9, 9, 9: two tens would
            // leave 7 for one shot, while one ten leaves 17, which is 9 + 8.
            for (int k = left; k >= 0; --k) {
                const long long rem = rest - s * k;
                if (rem >= 0 && reach[j + 1][at(left - k, rem)]) {
                    take = k;
                    break;
                }
            }
        }
        result.insert(result.end(), static_cast<std::size_t>(take), static_cast<double>(s));
        left -= take;
        rest -= s * take;
    }
    if (static_cast<int>(result.size()) != n || rest != 0)
        return std::nullopt;
    // The plan is built from high to low, so without the shuffle the best shots would all come
    // first.
    random.shuffle(result);
    return result;
}

std::optional<double> parseNumber(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    if (b == e)
        return std::nullopt;
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (text[b] == '+')
        ++b;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, v);
    // The whole text must be used up: "9,5" stops at the comma and is refused. Texts such as "inf"
    // and "nan" do parse, which is why callers test the result with isfinite.
    if (ec != std::errc() || ptr != text.data() + e)
        return std::nullopt;
    return v;
}

// --- The run -----------------------------------------------------------------------------------

DevToolRun::DevToolRun(DeviceControlsHooks hooks, DevToolRandom& random, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), random_(random) {
    delayTimer_.setSingleShot(true);
    connect(&delayTimer_, &QTimer::timeout, this, &DevToolRun::onDelay);
}

bool DevToolRun::shown() const {
    // Without a stillShown hook the run counts as shown.
    return !hooks_.stillShown || hooks_.stillShown();
}
void DevToolRun::debug(const std::string& line) const {
    qCDebug(lcDevTool).noquote() << QString::fromStdString(line);
}

void DevToolRun::start(int count, Duration delay, double lowest, double highest,
                       std::optional<std::vector<double>> planned) {
    // A second start is ignored until finish has run, even if firing was already stopped by a tap.
    if (running_)
        return;
    event_ =
        (hooks_.matchEvent ? hooks_.matchEvent() : std::nullopt).value_or(EventType::airPistol10m);
    // A plan's size replaces count, and it has to be read before the plan is moved away below.
    total_ = planned ? static_cast<int>(planned->size()) : count;
    index_ = 0;
    fired_ = 0;
    lowest_ = lowest;
    highest_ = highest;
    planned_ = std::move(planned);
    delayTimer_.setInterval(static_cast<int>(std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(delay).count(), 0, 600'000)));
    // Both flags are set before the hooks run, so a hook that asks about the run finds it active.
    running_ = true;
    firing_ = true;
    if (hooks_.pauseClock)
        hooks_.pauseClock();
    if (hooks_.firingChanged)
        hooks_.firingChanged();
    const long long delayMs = std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
    if (planned_) {
        double sum = 0;
        for (double s : *planned_)
            sum += s;
        debug("[DevTool] Starting Target Score: " + std::to_string(total_) +
              " shots, planned total=" + format::shortest(sum) + ", delay " +
              std::to_string(delayMs) + "ms, event=" + enumQualified(event_));
    } else {
        debug("[DevTool] Starting Manual: " + std::to_string(count) + " shots, score " +
              format::shortest(lowest) + "-" + format::shortest(highest) + ", delay " +
              std::to_string(delayMs) + "ms, event=" + enumQualified(event_));
    }
    // The first shot goes out at once; the delay applies only between shots.
    fireNext();
}

bool DevToolRun::stopOnLedTap() {
    if (!firing_)
        return false;
    // Only the flag drops here. A pending delay still runs out, and fireNext then sees the flag
    // and finishes the run. The result tells the caller whether the tap stopped anything.
    firing_ = false;
    if (hooks_.firingChanged)
        hooks_.firingChanged();
    debug("[DevTool] Firing aborted by LED tap");
    return true;
}

void DevToolRun::onDelay() {
    delayTimer_.stop();
    if (running_)
        fireNext();
}

Shot DevToolRun::makeShot(int index, double lo, double hi) {
    const auto scorer = TargetScorerFactory::createScorer(event_);
    const double w = ringWidthMm(event_);
    Shot shot;
    // The scorer has the last word on the score, so a shot that falls outside lo..hi is drawn
    // again. After ten tries the last one is kept, even if it is outside.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const double u1 = random_.uniform(), u2 = random_.uniform(), u3 = random_.uniform();
        // Rounded down to a tenth and held within 0.0..10.9.
        const double s = std::clamp(std::floor((u1 * (hi - lo) + lo) * 10) / 10, 0.0, 10.9);
        // One ring width per point below 11, plus a scatter of up to 5 % of a ring either way.
        // With 8 mm rings a 9.0 lands at 16 mm, give or take 0.4. A 0.0 would land at 88 mm, so
        // the distance is capped at the outer radius.
        const double d =
            std::clamp((11 - s) * w + (u2 - 0.5) * w * 0.1, 0.0, scorer->getOuterRadius());
        const double theta = u3 * 2 * std::numbers::pi;
        // The small addition keeps a value such as 9.3, stored slightly too low, from being
        // rounded down to 9.2.
        const double decimal = std::floor(scorer->getScore(d) * 10 + 1e-9) / 10;
        shot = Shot{};
        shot.x = d * std::cos(theta);
        shot.y = d * std::sin(theta);
        shot.decimalScore = decimal;
        shot.score = static_cast<int>(std::floor(decimal));
        shot.isInnerTen = d <= scorer->getInnerTenRadius();
        shot.radius = d;
        shot.angle = 0;
        if (decimal >= lo - 1e-9 && decimal <= hi + 1e-9)
            break;
    }
    shot.timestamp = Clock::nowLocal();
    shot.type = ShotType::match;
    shot.shotIndex = index;
    return shot;
}

void DevToolRun::fireNext() {
    const auto phase = [&] { return hooks_.phase ? hooks_.phase() : MatchPhase::match; };
    const auto remaining = [&] { return hooks_.shotsRemaining ? hooks_.shotsRemaining() : 0; };
    const bool mounted = shown();
    // These are checked before every shot, as the match may have ended or the user may have
    // stopped the run during the delay. Without a shotsRemaining hook the count reads 0, so
    // nothing is fired.
    if (!mounted || !firing_ || phase() == MatchPhase::complete || remaining() < 1) {
        debug("[DevTool] Stopped at shot " + std::to_string(index_ + 1) + "/" +
              std::to_string(total_) + " (mounted=" + (mounted ? "true" : "false") +
              ", firing=" + (firing_ ? "true" : "false") + ", phase=" + enumQualified(phase()) +
              ", remaining=" + std::to_string(remaining()) + ")");
        return finish();
    }
    if (index_ >= total_)
        return finish();
    const double lo = planned_ ? (*planned_)[index_] : lowest_;
    // A planned 9 accepts 9.0 to 9.9, so the whole-ring score matches the plan while the decimals
    // vary.
    const double hi = planned_ ? (*planned_)[index_] + 0.9 : highest_;
    const Shot shot = makeShot(index_, lo, hi);
    if (!hooks_.handleDevToolShot)
        return afterShot();
    // The match may file the shot later than this call: the phase and the shots left are read
    // only once it has, or a shot that ends the match would be seen one delay late.
    hooks_.handleDevToolShot(shot, [self = QPointer<DevToolRun>(this)] {
        // The match may call back after this object is gone or the run has finished; the guarded
        // pointer and running_ turn such a late call into nothing.
        if (self && self->running_)
            self->afterShot();
    });
}

void DevToolRun::afterShot() {
    const auto phase = [&] { return hooks_.phase ? hooks_.phase() : MatchPhase::match; };
    const auto remaining = [&] { return hooks_.shotsRemaining ? hooks_.shotsRemaining() : 0; };
    ++fired_;
    if (shown() && hooks_.remainingTime && hooks_.setRemainingTime) {
        // Each shot takes 50 to 75 seconds off the match clock. If 40 seconds are left and 60 are
        // drawn, the result is -20 and the clock is set to 300 seconds instead, so it does not go
        // negative.
        Duration left = hooks_.remainingTime() - std::chrono::seconds(random_.between(50, 75));
        if (left < Duration::zero())
            left = std::chrono::seconds(300);
        hooks_.setRemainingTime(left);
    }
    if (phase() != MatchPhase::complete && remaining() > 0) {
        // The index moves on only when another shot is due, so the log lines still name the shot
        // just fired.
        if (index_ == total_ - 1)
            return finish();
        ++index_;
        delayTimer_.start();
        return;
    }
    debug("[DevTool] Match completed at shot " + std::to_string(index_ + 1) + "/" +
          std::to_string(total_) + ", stopping");
    finish();
}

void DevToolRun::finish() {
    delayTimer_.stop();
    running_ = false;
    // After a tap firing_ is already false and the listeners have been told, so they are not
    // called a second time.
    const bool changed = firing_;
    firing_ = false;
    if (changed && shown() && hooks_.firingChanged)
        hooks_.firingChanged();
    debug("[DevTool] Firing complete");
    // Does not depend on shown(): shots that were fired are reported even if the view has closed
    // meanwhile.
    if (fired_ > 0) {
        // Simulated shots are now part of the session: it is marked so, and the log says so.
        AppLogger::log("Simulated shots fired: " + std::to_string(fired_) + " (" +
                           std::string(displayName(event_)) + ")",
                       "DevTool");
        if (hooks_.simulatedShotsFired)
            hooks_.simulatedShotsFired(fired_);
    }
}

// --- The sheet -----------------------------------------------------------------------------------

ShotInjectorForm ShotInjectorForm::initial(int shotsRemaining) {
    ShotInjectorForm f;
    f.shots = std::to_string(shotsRemaining);
    // The text field keeps the real number of shots left, but a plan needs 1 to 998 shots. With 0
    // left the field says "0" and the plan uses 60.
    f.plannedCount = shotsRemaining >= 1 && shotsRemaining <= 998 ? shotsRemaining : 60;
    return f;
}

std::string ShotInjectorForm::targetLabel() const {
    return "Target Score (" + std::to_string(plannedCount) + " shots)";
}

std::optional<ShotInjectorForm::FireRequest> ShotInjectorForm::fire(DevToolRandom& random) {
    FireRequest r;
    r.delay = std::chrono::milliseconds(static_cast<long long>(delaySeconds * 1000));
    if (mode == Mode::manual) {
        // An unreadable count becomes 0 and is refused below. Unreadable score limits also become
        // 0, so a minimum of 5 with a blank maximum fails as 5 > 0.
        r.count = parseWholeNumber(shots).value_or(0);
        const auto finiteOrZero = [](const std::string& t) {
            const auto v = parseNumber(t);
            return v && std::isfinite(*v) ? *v : 0.0;
        };
        r.lowest = finiteOrZero(lowest);
        r.highest = finiteOrZero(highest);
        if (r.count <= 0) {
            error = "Shot count must be ≥ 1";
            return std::nullopt;
        }
        if (r.lowest > r.highest) {
            error = "Min score must be ≤ Max score";
            return std::nullopt;
        }
        error.reset();
        return r;
    }
    const auto total = parseNumber(target);
    if (!total || !std::isfinite(*total) || *total <= 0) {
        error = "Enter a valid target score";
        return std::nullopt;
    }
    std::vector<int> on;
    // allowed and kScores run in parallel: entry i switches score i on or off.
    for (std::size_t i = 0; i < kScores.size(); ++i)
        if (allowed[i])
            on.push_back(kScores[i]);
    if (on.empty()) {
        error = "Enable at least one score";
        return std::nullopt;
    }
    auto plan = buildScoreDistribution(plannedCount, on, *total, random);
    if (!plan) {
        const auto [lo, hi] = std::minmax_element(on.begin(), on.end());
        // The range covers only the extremes: 60 shots with 9 and 10 give 540-600. A total inside
        // it can still be impossible, such as 19 from two shots of 8 or 10.
        error = "Impossible! Range: " + std::to_string(plannedCount * *lo) + "-" +
                std::to_string(plannedCount * *hi) + " with selected scores";
        return std::nullopt;
    }
    r.count = plannedCount;
    // With a plan present these limits do not shape the shots, because fireNext takes each range
    // from the plan.
    r.lowest = 0;
    r.highest = 10.9;
    r.planned = std::move(plan);
    error.reset();
    return r;
}

}  // namespace korvex::device_controls
