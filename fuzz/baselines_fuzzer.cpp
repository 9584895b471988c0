// The coaching baselines file (a user may drop in another one): the load, then every lookup the
// coach makes, for both shipped events and sexes and scores across the whole range. A lookup may
// refuse an entry of the wrong kind with BaselineTypeError (the coach's caller shows that);
// any other exception, a crash or a sanitizer report is a finding.
#include <cmath>
#include <cstdint>
#include <string>

#include "coach/baseline_repository.h"
#include "fuzz_support.h"

namespace {

using namespace korvex;
using coach::BaselineRepository;
using coach::BaselineTypeError;

template <typename F>
void lookup(F&& f) {
    try {
        f();
    } catch (const BaselineTypeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::processFolder() + QStringLiteral("/baselines.json");
    fuzz::writeFile(path, fuzz::bytes(data, size));
    BaselineRepository repository(path);
    repository.initialize();
    (void)repository.version();
    (void)repository.isSample();
    if (!repository.isLoaded())
        return 0;
    static const double kScores[] = {-5.0, 0.0, 7.3, 95.0, 350.0, 540.0, 571.5, 585.0, 620.9, 1e9};
    static const char* kMetrics[] = {"total_score", "group_size_mm", "mpi_offset_mm",
                                     "score_consistency_std", "unknown"};
    for (EventType event : {EventType::airPistol10m, EventType::airRifle10m, EventType::rifle3P50m}) {
        for (bool male : {true, false}) {
            lookup([&] { (void)repository.hasBaseline(event, male); });
            for (const char* metric : kMetrics) {
                for (double v : kScores) {
                    lookup([&] {
                        const int rank = repository.getPercentileRank(event, male, metric, v);
                        if (rank < 3 || rank > 97)
                            fuzz::finding("a percentile rank outside 3..97");
                    });
                }
            }
            for (double score : kScores) {
                lookup([&] { (void)repository.getExpectedGroupSize(event, male, score); });
                if (male) {
                    lookup([&] { (void)repository.getPerformanceTier(event, score); });
                    lookup([&] { (void)repository.getNextTier(event, score); });
                }
            }
            lookup([&] { (void)repository.getRhythmBaseline(event, male); });
            lookup([&] { (void)repository.getMomentumData(event, male); });
            lookup([&] { (void)repository.getGlobalFatigueCurve(event, male); });
            lookup([&] { (void)repository.getClockBaseline(event, male); });
        }
    }
    return 0;
}
