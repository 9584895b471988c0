/*
 * Checks how the coaching baselines are read from JSON and turned into ranks, tiers, score bands
 * and rhythm, momentum, fatigue and clock data. The first group writes small documents to a
 * temporary folder, loads a repository from them and queries it, including absent values, values
 * of the wrong kind and files that cannot be loaded. The second group runs the Python generator
 * and compares its output with the committed file, then checks that file's contents both through
 * the repository and in the raw JSON. The raw look is needed because the repository replaces some
 * absent values with defaults, which would hide gaps in the data.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fstream>
#include <sstream>

#include "coach/baseline_repository.h"
#include "core/console_capture.h"
#include "support/test_support.h"

namespace korvex::coach {
namespace {

// Percentiles, bands and tiers with round numbers, so every boundary is exact.
const char* const kFixture = R"({
  "version": "9.9.9", "total_shots_analyzed": 1200, "total_sessions_analyzed": 20,
  "events": {
    "AP_M": {"qualification": {
      "total_score": {"p10": 540, "p25": 550, "p50": 560, "p75": 570, "p90": 575, "p95": 580},
      "group_size_mm": {"p10": 20, "p25": 25, "p50": 30, "p75": 35, "p90": 40, "p95": 45},
      "empty_metric": {},
      "score_to_group_size": {"540_550": {"avg_group_size": 41.5, "median_group_size": 40, "count": 12.9},
                              "below_540": {"avg_group_size": 60}},
      "shot_interval_seconds": {"p25": 40, "p50": 55.5},
      "shot_sequence_momentum": {"integer_scoring": {"avg_after_10": 9.4, "avg_after_9": 9.1}},
      "series_fatigue": {"series_1": {"mean": 94.1}, "series_3": {}, "series_7": {"mean": 1}},
      "clock_position_pct": {"1": 8.5, "12": 9.0}
    }},
    "AP_W": {"qualification": {
      "total_score": {"p10": 530, "p25": 540, "p50": 550, "p75": 560, "p90": 565, "p95": 570}
    }},
    "AR_M": {"qualification": {
      "score_to_group_size": {"above_630": {"avg_group_size": 3, "median_group_size": 2.9, "count": 5},
                              "628_630": {"avg_group_size": 4, "median_group_size": 3.9, "count": 6}}
    }},
    "AR_W": {"qualification": {"total_score": {"p50": "high"}, "series_fatigue": []}}
  },
  "performance_tiers": {
    "AP": {"qualification": {
      "elite": {"min_score": 583, "description": "Elite"},
      "national": {"min_score": 571.5, "description": "National"},
      "competitive": {"min_score": 560}
    }},
    "AR": {"qualification": {"elite": {"min_score": 630, "description": "Elite AR"}}}
  }
})";

// Gives each test its own folder and a short way from JSON text to an initialized repository.
class BaselineRepositoryTest : public ::testing::Test {
protected:
    // Must outlive the loading of a repository, since the text is read from a file in this folder.
    korvex::test::TempFolder folder_;

    // Writes the text, then loads it, and hands the repository back even when the load failed, so
    // tests of bad input can use it too. Each call overwrites the same baselines.json; a
    // repository from an earlier call goes on answering from what it has already read.
    BaselineRepository loaded(const std::string& text) {
        const std::string path = folder_.path("baselines.json");
        // The temporary stream closes at the end of this statement, so the text is fully on disk
        // before initialize() opens the file.
        std::ofstream(path) << text;
        BaselineRepository repo(QString::fromStdString(path));
        repo.initialize();
        return repo;
    }
};

TEST_F(BaselineRepositoryTest, LoadsOnceAndReportsWhatItHolds) {
    // Must exist before the load, or the message printed during it would be missed.
    korvex::test::ConsoleCapture console;
    BaselineRepository repo = loaded(kFixture);
    EXPECT_TRUE(console.has("Veyra: Baselines v9.9.9 loaded (1200 shots, 20 sessions)"));
    EXPECT_EQ(repo.version(), "9.9.9");
    EXPECT_FALSE(repo.isSample());
    EXPECT_TRUE(repo.hasBaseline(EventType::airPistol10m, true));
    EXPECT_TRUE(repo.hasBaseline(EventType::airPistol10m, false));
    // Events without an entry give the neutral rank 50 and empty results, not an error, so callers
    // can ask about any of these events without checking hasBaseline() first.
    for (EventType e : {EventType::sportsPistol25m, EventType::standardPistol25m,
                        EventType::centreFire25m, EventType::rapidFire25m, EventType::rifleProne50m,
                        EventType::rifle3P50m, EventType::freePistol50m}) {
        SCOPED_TRACE(std::string(enumName(e)));
        EXPECT_FALSE(repo.hasBaseline(e, true));
        EXPECT_EQ(repo.getPercentileRank(e, true, "total_score", 600), 50);
        EXPECT_FALSE(repo.getRhythmBaseline(e, true));
        EXPECT_FALSE(repo.getClockBaseline(e, true));
        EXPECT_FALSE(repo.getExpectedGroupSize(e, true, 560));
    }
}

// Walks both scales across their thresholds. For total_score a value equal to a percentile earns
// that percentile's rank: 580 reaches p95 and gives 97, while 579.9 falls back to p90 and 93. For
// group_size_mm smaller is better, so the comparisons turn round: 20 is within p10 and gives 95,
// and 42 lies between p90 and p95 and gives 7.
TEST_F(BaselineRepositoryTest, PercentileRanksAtTheirBoundaries) {
    BaselineRepository repo = loaded(kFixture);
    struct Case {
        const char* metric;
        double value;
        int rank;
        bool isMale = true;
    };
    // NaN fails every comparison and so drops to the lowest rank, 5 for scores and 3 for group
    // sizes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty metric and a missing one differ. In empty_metric the absent percentiles count as 0,
    // so a value of 0 already reaches p95 and gives 97; missing_metric has no entry at all and
    // gives the neutral 50.
    for (const Case& c : std::vector<Case>{
             {"total_score", 580, 97},   {"total_score", 579.9, 93},      {"total_score", 575, 93},
             {"total_score", 570, 80},   {"total_score", 560, 55},        {"total_score", 550, 30},
             {"total_score", 540, 12},   {"total_score", 539.9, 5},       {"total_score", nan, 5},
             {"group_size_mm", 20, 95},  {"group_size_mm", 25, 80},       {"group_size_mm", 30, 55},
             {"group_size_mm", 35, 30},  {"group_size_mm", 40, 12},       {"group_size_mm", 42, 7},
             {"group_size_mm", 45.1, 3}, {"group_size_mm", nan, 3},       {"empty_metric", 0, 97},
             {"missing_metric", 10, 50}, {"total_score", 570, 97, false},  // the women's table: 570
                                                                           // is their p95
         }) {
        SCOPED_TRACE(std::string(c.metric) + " " + std::to_string(c.value));
        EXPECT_EQ(repo.getPercentileRank(EventType::airPistol10m, c.isMale, c.metric, c.value),
                  c.rank);
    }
    // A lower-is-better metric without percentiles: 0 is the top, anything above the bottom.
    std::ostringstream empty;
    // The thresholds are again 0 here, but the comparison runs the other way: 0 is within p10 and
    // gives 95, while 0.1 is above p95 and gives 3.
    BaselineRepository emptyGroup =
        loaded(R"({"events":{"AR_M":{"qualification":{"group_size_mm":{}}}}})");
    EXPECT_EQ(emptyGroup.getPercentileRank(EventType::airRifle10m, true, "group_size_mm", 0), 95);
    EXPECT_EQ(emptyGroup.getPercentileRank(EventType::airRifle10m, true, "group_size_mm", 0.1), 3);
}

// The two lookups treat a fractional minimum differently. National starts at 571.5: the tier
// lookup cuts that to 571, so a score of 571 is already national, while the distance to the next
// tier keeps the fraction.
TEST_F(BaselineRepositoryTest, TiersCountMinimumsInWholePointsAndNextTierInExactOnes) {
    BaselineRepository repo = loaded(kFixture);
    struct Case {
        double score;
        const char* tier;
        int minScore;
        const char* description;
    };
    // The competitive entry has no description and yields an empty one. A score below the lowest
    // minimum in the table gets the built-in developing tier with minimum 0.
    for (const Case& c : std::vector<Case>{{583, "elite", 583, "Elite"},
                                           {571, "national", 571, "National"},
                                           {570, "competitive", 560, ""},
                                           {559, "developing", 0, "Developing shooter"}}) {
        SCOPED_TRACE(c.score);
        const PerformanceTier t = repo.getPerformanceTier(EventType::airPistol10m, c.score);
        EXPECT_EQ(t.tier, c.tier);
        EXPECT_EQ(t.minScore, c.minScore);
        EXPECT_EQ(t.description, c.description);
    }
    // Tiers do not depend on the sex, and every event but the pistol uses the rifle table.
    EXPECT_EQ(repo.getPerformanceTier(EventType::rifle3P50m, 631).tier, "elite");

    // From 570 the distance is 571.5 - 570 = 1.5; with the cut minimum it would be 1.
    const auto next = repo.getNextTier(EventType::airPistol10m, 570);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->nextTier, "national");
    EXPECT_DOUBLE_EQ(next->pointsNeeded, 1.5);
    // A score below the whole table is pointed to its lowest tier, competitive.
    const auto fromBottom = repo.getNextTier(EventType::airPistol10m, 500);
    ASSERT_TRUE(fromBottom);
    EXPECT_EQ(fromBottom->nextTier, "competitive");
    EXPECT_FALSE(repo.getNextTier(EventType::airPistol10m, 590));  // elite
    EXPECT_FALSE(
        repo.getNextTier(EventType::airPistol10m, 575));  // national: no international entry
    // Without a tier table the performance tier still comes back, with a description that says so,
    // whereas the next tier is simply empty.
    BaselineRepository noTiers = loaded(R"({"events":{}})");
    EXPECT_EQ(noTiers.getPerformanceTier(EventType::airPistol10m, 580).description, "No tier data");
    EXPECT_FALSE(noTiers.getNextTier(EventType::airPistol10m, 580));
}

TEST_F(BaselineRepositoryTest, ScoreBandsRhythmMomentumFatigueAndClock) {
    BaselineRepository repo = loaded(kFixture);
    // The lower edge belongs to the band: 540 falls in 540_550 and 539 in below_540. The count of
    // 12.9 is cut to 12, not rounded.
    const auto band = repo.getExpectedGroupSize(EventType::airPistol10m, true, 540);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->avgGroupSize, 41.5);
    EXPECT_EQ(band->sampleCount, 12);
    const auto below = repo.getExpectedGroupSize(EventType::airPistol10m, true, 539);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->avgGroupSize, 60);
    // The below_540 entry holds nothing but an average, so the absent median reads as 0.
    EXPECT_EQ(below->medianGroupSize, 0);
    EXPECT_FALSE(repo.getExpectedGroupSize(EventType::airPistol10m, true, 585));  // no such band
    // The rifle bands have their own edges: 630.0 is already in above_630, and 629.9 is still in
    // 628_630.
    EXPECT_EQ(repo.getExpectedGroupSize(EventType::airRifle10m, true, 630.0)->avgGroupSize, 3);
    EXPECT_EQ(repo.getExpectedGroupSize(EventType::airRifle10m, true, 629.9)->avgGroupSize, 4);

    const auto rhythm = repo.getRhythmBaseline(EventType::airPistol10m, true);
    ASSERT_TRUE(rhythm);
    EXPECT_EQ(rhythm->p50, 55.5);
    // An absent percentile inside an existing rhythm entry reads as 0, so a caller cannot tell it
    // from a stored 0.
    EXPECT_EQ(rhythm->p75, 0);

    const auto momentum = repo.getMomentumData(EventType::airPistol10m, true);
    ASSERT_TRUE(momentum);
    EXPECT_EQ(momentum->afterHigh, 9.4);
    EXPECT_EQ(momentum->afterMid, 9.1);
    // Unlike the rhythm values, an absent momentum average stays empty and does not turn into 0.
    EXPECT_FALSE(momentum->afterLow);
    EXPECT_EQ(momentum->description, "After 10 / After 9 / After <9 (integer scoring)");

    // Series without an entry are left out, series_3 has an entry but no mean and gives 0, and
    // series_7 is ignored although it has one.
    EXPECT_EQ(repo.getGlobalFatigueCurve(EventType::airPistol10m, true),
              (std::map<int, double>{{1, 94.1}, {3, 0}}));
    const auto clock = repo.getClockBaseline(EventType::airPistol10m, true);
    ASSERT_TRUE(clock);
    // The fixture names two hours, yet the map holds twelve: the others are filled with 0.0. With
    // no clock entry at all, as for the women, the result is empty.
    EXPECT_EQ(clock->size(), 12u);
    EXPECT_EQ(clock->at(1), 8.5);
    EXPECT_EQ(clock->at(7), 0.0);
    EXPECT_EQ(clock->at(12), 9.0);
    EXPECT_FALSE(repo.getClockBaseline(EventType::airPistol10m, false));
}

// Absent data has quiet defaults, but data of the wrong kind throws BaselineTypeError from the
// query, not from the load.
TEST_F(BaselineRepositoryTest, WrongKindsInsideAnEntryReachTheCaller) {
    BaselineRepository repo = loaded(kFixture);
    // The text sits at p50, while the absent p95 counts as 0 and 600 would reach it at once. The
    // throw therefore depends on the percentiles being read before the rank is chosen.
    EXPECT_THROW(repo.getPercentileRank(EventType::airRifle10m, false, "total_score", 600),
                 BaselineTypeError);
    EXPECT_THROW(repo.getGlobalFatigueCurve(EventType::airRifle10m, false), BaselineTypeError);
    BaselineRepository listStage = loaded(R"({"events":{"AP_M":{"qualification":[1]}}})");
    // A list in place of the stage still counts as a baseline here; the wrong kind shows up at the
    // first query that looks inside it.
    EXPECT_TRUE(listStage.hasBaseline(EventType::airPistol10m, true));
    EXPECT_THROW(listStage.getRhythmBaseline(EventType::airPistol10m, true), BaselineTypeError);
}

TEST_F(BaselineRepositoryTest, MissingOrUnreadableFileLeavesItUnloaded) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file at all
    };
    // Three ways to fail: no file, text cut off in the middle, and valid JSON whose top level is
    // not an object. They must end in the same unloaded state with the same defaults.
    for (const Case& c : std::vector<Case>{{"missing", std::nullopt},
                                           {"not JSON", "{\"version\":"},
                                           {"not an object", "[1,2,3]"}}) {
        SCOPED_TRACE(c.name);
        korvex::test::ConsoleCapture console;
        BaselineRepository repo =
            c.text ? loaded(*c.text)
                   : BaselineRepository(QString::fromStdString(folder_.path("none.json")));
        // loaded() has already called initialize(); the repository built directly on a missing
        // path has not.
        if (!c.text)
            repo.initialize();
        EXPECT_TRUE(console.has("Veyra: Failed to load baselines  -  "));
        EXPECT_FALSE(repo.isLoaded());
        EXPECT_EQ(repo.version(), "unknown");
        EXPECT_FALSE(repo.hasBaseline(EventType::airPistol10m, true));
        EXPECT_EQ(repo.getPercentileRank(EventType::airPistol10m, true, "total_score", 580), 50);
        EXPECT_EQ(repo.getPerformanceTier(EventType::airPistol10m, 580).description,
                  "Baselines not loaded");
        EXPECT_FALSE(repo.getNextTier(EventType::airPistol10m, 500));
        EXPECT_FALSE(repo.getRhythmBaseline(EventType::airPistol10m, true));
    }
    // A failed load is tried again; the file arriving later is then read.
    const std::string path = folder_.path("late.json");
    BaselineRepository late{QString::fromStdString(path)};
    // This first call fails because nothing has been written yet. It must not mark the repository
    // as done, or the second call would skip the file.
    late.initialize();
    std::ofstream(path) << kFixture;
    late.initialize();
    EXPECT_TRUE(late.isLoaded());
}

// ---- The shipped file and its generator
// ----------------------------------------------------------

std::string readAll(const QString& path) {
    // Opened without text mode, so line endings are not translated and the contents can be
    // compared byte for byte. A file that cannot be opened gives an empty string, the same as an
    // empty file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

const QString kShipped =
    QStringLiteral(KORVEX_SOURCE_DIR "/assets/coaching/veyra_baselines_v1.2.1.min.json");

// Runs the generator script into the folder and returns the text of the file it wrote. A script
// that does not start, runs longer than two minutes or exits with an error gives an empty string,
// which callers have to check for.
std::string generate(const std::string& folder) {
    QProcess python;
    python.start(QStringLiteral(KORVEX_PYTHON3),
                 {QStringLiteral(KORVEX_SOURCE_DIR "/scripts/make_coaching_baselines.py"),
                  QStringLiteral("--out"), QString::fromStdString(folder)});
    if (!python.waitForFinished(120'000) || python.exitCode() != 0)
        return {};
    return readAll(QString::fromStdString(folder) + "/veyra_baselines_v1.2.1.min.json");
}

TEST(CoachingBaselinesFileTest, GeneratorWritesTheCommittedFileByteForByte) {
    korvex::test::TempFolder one, two;
    const std::string first = generate(one.path("a"));
    // Needed before the comparisons: if both runs failed, two empty strings would be equal and the
    // next check would pass.
    ASSERT_FALSE(first.empty()) << "the generator did not run";
    // A second run into a separate folder shows that the output does not change from run to run;
    // without that, a match with the committed file could be luck.
    EXPECT_EQ(first, generate(two.path("b")));
    EXPECT_EQ(first, readAll(kShipped));
}

TEST(CoachingBaselinesFileTest, ShippedFileIsMarkedSampleAndHoldsEveryEntryInRange) {
    BaselineRepository repo(kShipped);
    repo.initialize();
    ASSERT_TRUE(repo.isLoaded());
    EXPECT_TRUE(repo.isSample());
    EXPECT_EQ(repo.version(), "1.2.1");
    const Json doc = json::parse(readAll(kShipped));
    // Parsing and writing again must give the same bytes, so extra whitespace anywhere in the file
    // would fail here.
    EXPECT_EQ(json::dump(doc), readAll(kShipped));  // minified
    EXPECT_GT(doc["total_shots_analyzed"].get<int>(), 0);
    EXPECT_GT(doc["total_sessions_analyzed"].get<int>(), 0);

    // One row per table in the file: its JSON key, the event and sex that reach it through the
    // repository, the allowed limits for scores and group sizes, and the bands it must hold.
    struct Family {
        const char* key;
        EventType event;
        bool isMale;
        double scoreLo, scoreHi, groupLo, groupHi;
        std::vector<std::string> bands;
    };
    const std::vector<std::string> pistolBands = {"above_585", "580_585", "575_580", "570_575",
                                                  "560_570",   "550_560", "540_550", "below_540"};
    const std::vector<std::string> rifleBands = {"above_630", "628_630", "625_628",  "620_625",
                                                 "610_620",   "600_610", "below_600"};
    for (const Family& f : std::vector<Family>{
             {"AP_M", EventType::airPistol10m, true, 500, 600, 20, 120, pistolBands},
             {"AP_W", EventType::airPistol10m, false, 500, 600, 20, 120, pistolBands},
             {"AR_M", EventType::airRifle10m, true, 580, 654, 3, 40, rifleBands},
             {"AR_W", EventType::airRifle10m, false, 580, 654, 3, 40, rifleBands}}) {
        SCOPED_TRACE(f.key);
        const Json& stage = doc["events"][f.key]["qualification"];
        // Requires strictly rising percentiles inside the limits. Two equal neighbours would leave
        // one rank out of reach, because a value that meets the lower one also meets the higher.
        auto ascending = [&](const char* metric, double lo, double hi) {
            double previous = -1e9;
            for (const char* p : {"p10", "p25", "p50", "p75", "p90", "p95"}) {
                const double v = stage[metric][p].get<double>();
                EXPECT_GT(v, previous) << metric << " " << p;
                EXPECT_GE(v, lo);
                EXPECT_LE(v, hi);
                previous = v;
            }
        };
        ascending("total_score", f.scoreLo, f.scoreHi);
        ascending("group_size_mm", f.groupLo, f.groupHi);
        if (f.event == EventType::airPistol10m) {
            for (const char* p : {"p10", "p25", "p50", "p75", "p90", "p95"}) {
                EXPECT_EQ(std::fmod(stage["total_score"][p].get<double>(), 1.0), 0.0)
                    << "whole pistol totals";
            }
        }
        for (const auto& band : f.bands) {
            const Json& entry = stage["score_to_group_size"][band];
            // Asked of the raw JSON, since the repository would quietly cut a fraction such as
            // 12.9 to 12.
            EXPECT_TRUE(entry["count"].is_number_integer()) << band;
            EXPECT_GE(entry["count"].get<int>(), 1) << band;
            EXPECT_GT(entry["avg_group_size"].get<double>(), 0) << band;
            EXPECT_GT(entry["median_group_size"].get<double>(), 0) << band;
        }
        const auto rhythm = repo.getRhythmBaseline(f.event, f.isMale);
        ASSERT_TRUE(rhythm);
        EXPECT_LT(rhythm->p25, rhythm->p50);
        EXPECT_LT(rhythm->p50, rhythm->p75);
        const auto momentum = repo.getMomentumData(f.event, f.isMale);
        // The three averages are optional one by one, so having the momentum entry does not show
        // that they are there.
        ASSERT_TRUE(momentum && momentum->afterHigh && momentum->afterMid && momentum->afterLow);
        EXPECT_EQ(repo.getGlobalFatigueCurve(f.event, f.isMale)->size(), 6u);
        double clockSum = 0;
        const auto clock = repo.getClockBaseline(f.event, f.isMale);
        ASSERT_TRUE(clock);
        for (const auto& [hour, share] : *clock) {
            EXPECT_GT(share, 0) << hour;
            clockSum += share;
        }
        // The shares are percentages of one whole; the tolerance leaves room for rounding in the
        // twelve values.
        EXPECT_NEAR(clockSum, 100.0, 0.5);
        // Counted in the raw JSON, because the repository's map has twelve hours even when the
        // file names fewer.
        EXPECT_EQ(stage["clock_position_pct"].size(), 12u);
    }
    for (const char* family : {"AP", "AR"}) {
        SCOPED_TRACE(family);
        const Json& tiers = doc["performance_tiers"][family]["qualification"];
        // Starts above any real score, so the first tier passes and each later one must have a
        // strictly lower minimum.
        double previous = 1e9;
        for (const char* tier :
             {"elite", "world_class", "international", "national", "competitive", "developing"}) {
            // A gap matters to getNextTier(), which gives nothing when the tier directly above is
            // absent, as the fixture shows for national without international.
            ASSERT_TRUE(tiers.contains(tier)) << tier;
            EXPECT_LT(tiers[tier]["min_score"].get<double>(), previous) << tier;
            previous = tiers[tier]["min_score"].get<double>();
            EXPECT_FALSE(tiers[tier]["description"].get<std::string>().empty()) << tier;
        }
    }
}

}  // namespace
}  // namespace korvex::coach
