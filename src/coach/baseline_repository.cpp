/*
 * Loads the JSON file of reference figures once and answers lookups from the parsed document,
 * which the repository then keeps. initialize() has to succeed first; until then the lookups give
 * neutral answers such as 50, "unknown" or nothing. Most of them turn event and sex into a key,
 * walk down to that event's "qualification" object and read figures there, while the tiers sit in
 * a table of their own per event family. Along these walks a missing or null entry counts as
 * absent, but a value of the wrong kind throws BaselineTypeError out of the lookup.
 */
#include "coach/baseline_repository.h"

#include <QFile>

#include <array>

#include "core/assets_dir.h"
#include "database/debug_print.h"

namespace korvex::coach {

namespace {

using database::debugPrint;

// Not owned: the repository set here must outlive its registration, because instance()
// dereferences it on later calls.
BaselineRepository* registeredInstance = nullptr;

// The order matters: getPerformanceTier takes the first tier whose minimum the score reaches, so
// the highest has to come first. The strings are also the keys of the file's tier table.
const std::array<const char*, 6> kTiersFromTop = {"elite",    "world_class", "international",
                                                  "national", "competitive", "developing"};
// The same six keys from the bottom up, so the tier above position i is at i + 1. A tier added to
// one array has to go into the other as well.
const std::array<const char*, 6> kLadder = {"developing",    "competitive", "national",
                                            "international", "world_class", "elite"};

// Throws in every case, so the readers below can use the value after the call without another
// check of its kind.
[[noreturn]] void typeError(std::string_view key, std::string_view expected, const Json& value) {
    throw BaselineTypeError("baselines entry \"" + std::string(key) + "\" holds " +
                            value.type_name() + ", expected " + std::string(expected));
}

// A member that is an object, none when missing or null; another kind is a type error.
const Json* objectAt(const Json* object, std::string_view key) {
    // Null in gives null out, which lets calls be nested: a path of three levels ends in null at
    // the first missing one, with no checks in between.
    if (!object)
        return nullptr;
    const Json* v = json::child(*object, key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_object())
        typeError(key, "an object", *v);
    return v;
}

// Keeps "absent" apart from 0, so each caller picks its own default with value_or or passes the
// gap on, as getMomentumData does.
std::optional<double> numberAt(const Json& object, std::string_view key) {
    const Json* v = json::child(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        typeError(key, "a number", *v);
    return v->get<double>();
}

// Follows the rules of numberAt; a number found where text belongs is not converted but throws.
std::optional<std::string> textAt(const Json& object, std::string_view key) {
    const Json* v = json::child(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        typeError(key, "text", *v);
    return v->get<std::string>();
}

// Cuts the fraction off instead of rounding, and gives 0 where truncateToInt has no result.
int whole(double value) {
    return static_cast<int>(json::truncateToInt(value).value_or(0));
}

// Takes a value of any kind, so an unexpected one in the file cannot make the log line of
// initialize() fail: text is shown without quotes, the rest as JSON.
std::string shownValue(const Json& document, const char* key) {
    const Json* v = json::child(document, key);
    if (!v || v->is_null())
        return "null";
    if (v->is_string())
        return v->get<std::string>();
    return json::dump(*v);
}

// Lower limits are inclusive and tested from the top: 580 falls in "580_585", 579.9 in "575_580",
// and 585 itself already in "above_585". The results are keys of the file's "score_to_group_size"
// table and must match it letter for letter.
std::string pistolBand(double score) {
    if (score >= 585)
        return "above_585";
    if (score >= 580)
        return "580_585";
    if (score >= 575)
        return "575_580";
    if (score >= 570)
        return "570_575";
    if (score >= 560)
        return "560_570";
    if (score >= 550)
        return "550_560";
    if (score >= 540)
        return "540_550";
    return "below_540";
}

// Works like pistolBand with limits for totals that can carry a decimal: 627.9 is tested against
// 630 and 628, fails both and lands in "625_628".
std::string rifleBand(double score) {
    if (score >= 630)
        return "above_630";
    if (score >= 628)
        return "628_630";
    if (score >= 625)
        return "625_628";
    if (score >= 620)
        return "620_625";
    if (score >= 610)
        return "610_620";
    if (score >= 600)
        return "600_610";
    return "below_600";
}

}  // namespace

// Only stores the path; nothing is read until initialize().
BaselineRepository::BaselineRepository(QString filePath) : filePath_(std::move(filePath)) {}

// A registered repository wins over the fallback. The fallback is built on the first call that
// finds none registered, reads from the default path, and still needs its own initialize().
BaselineRepository& BaselineRepository::instance() {
    if (registeredInstance)
        return *registeredInstance;
    static BaselineRepository fallback;
    return fallback;
}

void BaselineRepository::setInstance(BaselineRepository* repository) {
    registeredInstance = repository;
}

void BaselineRepository::initialize() {
    if (loaded_)
        return;
    try {
        const QString path = filePath_.isEmpty() ? assetsRoot() + QStringLiteral("/coaching/") +
                                                       QString::fromUtf8(kFileName)
                                                 : filePath_;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                     file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        // Parsed into a local first, so a malformed file, or one whose top level is not an object,
        // leaves document_ and loaded_ as they were.
        Json document = json::parse(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!document.is_object())
            throw std::runtime_error("the baselines file does not hold a JSON object");
        document_ = std::move(document);
        loaded_ = true;
        // Printed after both members are set, because version() answers "unknown" before that and
        // shownValue needs the stored document.
        debugPrint("Veyra: Baselines v" + version() + " loaded (" +
                   shownValue(*document_, "total_shots_analyzed") + " shots, " +
                   shownValue(*document_, "total_sessions_analyzed") + " sessions)");
    } catch (const std::exception& e) {
        debugPrint(std::string("Veyra: Failed to load baselines  -  ") + e.what());
    }
}

std::string BaselineRepository::version() const {
    if (!loaded_ || !document_)
        return "unknown";
    const Json* v = json::child(*document_, "version");
    // A version that is not text gives "unknown" instead of throwing, unlike the figures read
    // through textAt.
    if (!v || !v->is_string())
        return "unknown";
    return v->get<std::string>();
}

bool BaselineRepository::isSample() const {
    if (!loaded_ || !document_)
        return false;
    const Json* v = json::child(*document_, "sample");
    // Only the JSON boolean true counts; the text "true" or the number 1 leaves the baselines
    // marked as recorded ones.
    return v && v->is_boolean() && v->get<bool>();
}

// Decides which way getPercentileRank reads the percentiles. A metric not listed here, a score for
// instance, is ranked as better when higher.
bool BaselineRepository::isLowerBetter(const std::string& metric) {
    return metric == "group_size_mm" || metric == "mpi_offset_mm" ||
           metric == "mean_radius_from_mpi_mm" || metric == "score_consistency_std";
}

// Builds keys such as "AP_M" for men's air pistol and "AR_W" for women's air rifle. Other events
// have no key, which is how the lookups by event and sex come back empty for them.
std::optional<std::string> BaselineRepository::eventKey(EventType event, bool isMale) {
    const char* sex = isMale ? "M" : "W";
    if (event == EventType::airPistol10m)
        return std::string("AP_") + sex;
    if (event == EventType::airRifle10m)
        return std::string("AR_") + sex;
    return std::nullopt;
}

bool BaselineRepository::hasBaseline(EventType event, bool isMale) const {
    if (!loaded_ || !document_)
        return false;
    const std::optional<std::string> key = eventKey(event, isMale);
    if (!key)
        return false;
    const Json* events = objectAt(&*document_, "events");
    // Checks only that the key is there, not that figures stand under it.
    return events && json::child(*events, *key) != nullptr;
}

// The common entry point of the lookups by event and sex. The result points into document_, so it
// is valid only as long as the repository and its document are.
const Json* BaselineRepository::getStageData(EventType event, bool isMale) const {
    if (!loaded_ || !document_)
        return nullptr;
    const std::optional<std::string> key = eventKey(event, isMale);
    if (!key)
        return nullptr;
    return objectAt(objectAt(objectAt(&*document_, "events"), *key), "qualification");
}

// Gives one of a few fixed ranks, not an interpolated percentile; a higher rank is better for both
// kinds of metric.
int BaselineRepository::getPercentileRank(EventType event, bool isMale, const std::string& metric,
                                          double value) const {
    const Json* entry = objectAt(getStageData(event, isMale), metric);
    if (!entry)
        return 50;
    auto p = [&](const char* key) { return numberAt(*entry, key).value_or(0.0); };
    // All six are read before any comparison, so a wrong kind in one of them throws whatever the
    // value is.
    const double p10 = p("p10"), p25 = p("p25"), p50 = p("p50"), p75 = p("p75"), p90 = p("p90"),
                 p95 = p("p95");
    // A value that is not a number fails every comparison and takes the bottom rank.
    if (isLowerBetter(metric)) {
        // Small values are good here, so the scale is turned round: with p10 = 20 and p25 = 25, a
        // group of 22 mm misses the first step, passes the second and ranks 80.
        if (value <= p10)
            return 95;
        if (value <= p25)
            return 80;
        if (value <= p50)
            return 55;
        if (value <= p75)
            return 30;
        if (value <= p90)
            return 12;
        if (value <= p95)
            return 7;
        return 3;
    }
    // Tested from the highest cut down, limits included: with p50 = 565 and p75 = 572, a score of
    // 570 ranks 55 and 572 ranks 80.
    if (value >= p95)
        return 97;
    if (value >= p90)
        return 93;
    if (value >= p75)
        return 80;
    if (value >= p50)
        return 55;
    if (value >= p25)
        return 30;
    if (value >= p10)
        return 12;
    return 5;
}

// Tiers are kept per event family and not per sex. An event other than air pistol reads the "AR"
// table. Callers must have checked document_, which is dereferenced here without a test.
const Json* BaselineRepository::tierTable(EventType event) const {
    const char* family = event == EventType::airPistol10m ? "AP" : "AR";
    return objectAt(objectAt(objectAt(&*document_, "performance_tiers"), family), "qualification");
}

// Always returns a tier; "unknown" marks missing data, which getNextTier then finds on no rung of
// its ladder.
PerformanceTier BaselineRepository::getPerformanceTier(EventType event, double score) const {
    if (!loaded_ || !document_)
        return {"Baselines not loaded", 0, "unknown"};
    const Json* table = tierTable(event);
    if (!table)
        return {"No tier data", 0, "unknown"};
    for (const char* key : kTiersFromTop) {
        const Json* entry = objectAt(table, key);
        if (!entry)
            continue;
        // The minimum counts in whole points: 571.5 admits 571.
        const int minimum = whole(numberAt(*entry, "min_score").value_or(0.0));
        if (minimum <= score)
            return {textAt(*entry, "description").value_or(""), minimum, key};
    }
    // Reached when the score is below the minimum of each tier present in the table.
    return {"Developing shooter", 0, "developing"};
}

// Finds the current tier first and then looks one rung up. There is no next tier from the top
// rung, or when the table lacks the rung above.
std::optional<NextTier> BaselineRepository::getNextTier(EventType event, double score) const {
    const std::string current = getPerformanceTier(event, score).tier;
    if (!loaded_ || !document_)
        return std::nullopt;
    const Json* table = tierTable(event);
    if (!table)
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < kLadder.size(); ++i) {
        if (current != kLadder[i])
            continue;
        const Json* next = objectAt(table, kLadder[i + 1]);
        if (!next)
            return std::nullopt;
        // The fraction of the minimum is kept here, though the tier itself was found by whole
        // points: a next minimum of 580.5 and a score of 572 give 8.5.
        return NextTier{kLadder[i + 1], numberAt(*next, "min_score").value_or(0.0) - score};
    }
    return std::nullopt;
}

std::optional<ExpectedGroupSize> BaselineRepository::getExpectedGroupSize(EventType event,
                                                                          bool isMale,
                                                                          double score) const {
    const Json* bands = objectAt(getStageData(event, isMale), "score_to_group_size");
    // The score has to be on the 60-shot scale the bands are cut for; a 40-shot total would land
    // in the lowest band.
    const std::string band =
        event == EventType::airPistol10m ? pistolBand(score) : rifleBand(score);
    const Json* entry = objectAt(bands, band);
    if (!entry)
        return std::nullopt;
    // A figure missing from a band that exists reads as 0, so a count of 0 can also mean the file
    // gives none.
    return ExpectedGroupSize{numberAt(*entry, "avg_group_size").value_or(0.0),
                             numberAt(*entry, "median_group_size").value_or(0.0),
                             whole(numberAt(*entry, "count").value_or(0.0))};
}

// The three figures are seconds between shots; the middle one is the median.
std::optional<RhythmBaseline> BaselineRepository::getRhythmBaseline(EventType event,
                                                                    bool isMale) const {
    const Json* entry = objectAt(getStageData(event, isMale), "shot_interval_seconds");
    if (!entry)
        return std::nullopt;
    return RhythmBaseline{numberAt(*entry, "p25").value_or(0.0),
                          numberAt(*entry, "p50").value_or(0.0),
                          numberAt(*entry, "p75").value_or(0.0)};
}

std::optional<MomentumData> BaselineRepository::getMomentumData(EventType event,
                                                                bool isMale) const {
    const Json* entry = objectAt(objectAt(getStageData(event, isMale), "shot_sequence_momentum"),
                                 "integer_scoring");
    if (!entry)
        return std::nullopt;
    // Each average stays absent if the file lacks it, since 0 would read as a real score after
    // such a shot.
    MomentumData m;
    m.afterHigh = numberAt(*entry, "avg_after_10");
    m.afterLow = numberAt(*entry, "avg_after_below_9");
    m.afterMid = numberAt(*entry, "avg_after_9");
    return m;
}

std::optional<std::map<int, double>> BaselineRepository::getGlobalFatigueCurve(EventType event,
                                                                               bool isMale) const {
    const Json* fatigue = objectAt(getStageData(event, isMale), "series_fatigue");
    if (!fatigue)
        return std::nullopt;
    std::map<int, double> curve;
    // A series without an entry is left out instead of set to 0, so the curve can be partial or
    // even empty; buildFatigueAnalysis tests for empty before it uses it.
    for (int n = 1; n <= 6; ++n)
        if (const Json* series = objectAt(fatigue, "series_" + std::to_string(n)))
            curve[n] = numberAt(*series, "mean").value_or(0.0);
    return curve;
}

std::optional<std::map<int, double>> BaselineRepository::getClockBaseline(EventType event,
                                                                          bool isMale) const {
    const Json* clock = objectAt(getStageData(event, isMale), "clock_position_pct");
    if (!clock)
        return std::nullopt;
    std::map<int, double> shares;
    // Unlike the fatigue curve, all twelve hours are filled in, with 0 for an hour the file lacks.
    for (int h = 1; h <= 12; ++h)
        shares[h] = numberAt(*clock, std::to_string(h)).value_or(0.0);
    return shares;
}

}  // namespace korvex::coach
