/*
 * Turns one finished session into a coaching response. analyzeSession drops the non-finite shots,
 * measures group, rhythm and clock distribution into an AnalysisContext, adds baseline and history
 * figures when enough match shots were fired, and finally has the templates write the report from
 * that context. The two static interval helpers feed it whole-second gaps: one list for the error
 * classifier, one set of block means for the series patterns. The service keeps nothing of an
 * analysis; what calls share is the baselines reference and the registered instance pointer.
 */
#include "coach/veyra_service.h"

#include <QDebug>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "coach/error_classifier.h"
#include "coach/pattern_detector.h"
#include "core/analysis/group_analysis.h"
#include "core/analysis/shot_timing.h"

namespace korvex::coach {

namespace {
// Not owned: whoever registers a service has to unregister it before destroying it, or instance()
// would return a dangling reference.
VeyraService* registered = nullptr;
}  // namespace

VeyraService& VeyraService::instance() {
    if (registered)
        return *registered;
    // Built by the first call that finds nothing registered. A service registered later wins from
    // then on, but references handed out earlier still point at this one.
    static VeyraService fallback(BaselineRepository::instance());
    return fallback;
}

void VeyraService::setInstance(VeyraService* service) {
    registered = service;
}

void VeyraService::initialize() {
    baselines_.initialize();
    qDebug().noquote() << QString::fromStdString("Veyra: Service initialized (baselines v" +
                                                 baselines_.version() + ")");
}

std::vector<ShotGap> VeyraService::detectorIntervals(const std::vector<Shot>& shots) {
    std::vector<ShotGap> out;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const double g = ErrorClassifier::wholeSecondGap(shots[i - 1], shots[i]);
        // Both limits are exclusive, so of whole seconds 6 to 119 pass. The stored index is into
        // the list passed in, which analyzeSession has already filtered, so it need not match the
        // position in the session's own list.
        if (g > 5 && g < 120)
            out.push_back({g, static_cast<int>(i)});
    }
    return out;
}

std::optional<std::vector<double>> VeyraService::blockIntervals(const std::vector<Shot>& shots) {
    std::vector<double> blocks;
    for (std::size_t start = 0; start < shots.size(); start += 10) {
        const std::size_t end = std::min(shots.size(), start + 10);
        double sum = 0;
        int kept = 0;
        // Starts at the block's second shot, so the gap between two blocks belongs to neither:
        // with 12 shots, the gap from the 10th to the 11th is left out and the second block holds
        // a single gap.
        for (std::size_t i = start + 1; i < end; ++i) {
            const double g = ErrorClassifier::wholeSecondGap(shots[i - 1], shots[i]);
            if (g > 5 && g < 180) {
                sum += g;
                ++kept;
            }
        }
        // A block without a kept gap is skipped instead of entered as 0, which also avoids
        // dividing by zero. Positions in the result are therefore not block numbers once one was
        // skipped.
        if (kept > 0)
            blocks.push_back(sum / kept);
    }
    if (blocks.empty())
        return std::nullopt;
    return blocks;
}

double VeyraService::sixtyShotScale(double score, int matchShots) {
    return sixty_shot_scale::scaled(score, matchShots);
}

CoachingResponse VeyraService::analyzeSession(const SessionAnalysisInput& in) const {
    // Shots without a finite position or score take part in nothing.
    const std::vector<Shot> shots = ErrorClassifier::finiteShots(in.shots);
    if (!in.event)
        throw std::invalid_argument("a session without an event is not analysed");
    const EventType event = *in.event;
    const bool right = in.player.isRightHanded;
    const bool male = in.player.isMale;

    AnalysisContext c;
    c.playerName = in.player.name;
    c.eventName = std::string(displayName(event));
    c.isRightHanded = right;
    c.wholeScore = in.wholeTotal;
    c.decimalScore = in.decimalTotal;
    // The score that is ranked below: the decimal total for air rifle, the whole total for other
    // targets.
    c.score = targetType(event) == TargetType::airRifle ? in.decimalTotal : in.wholeTotal;
    c.groupSize = GroupStatistics(shots).groupSize();
    {
        const auto stats = ShotTimingAnalyzer::getSeriesTimingStats(shots);
        const double avg = static_cast<double>(stats.averageInterval.count() / 1000000);
        // Timestamps that run backwards can make the mean gap negative; it is reported as 0 then.
        c.avgInterval = std::max(0.0, avg);
    }
    const std::vector<ShotGap> intervals = detectorIntervals(shots);
    if (!shots.empty())
        c.clockAnalysis = ErrorClassifier::analyzeClockDistribution(shots, right);
    // Too few shots for a verdict are treated as a session without baselines.
    const int matchShots = static_cast<int>(in.shots.size());
    c.matchShots = matchShots;
    const bool hasBaseline =
        matchShots >= kFewestJudgedShots && baselines_.hasBaseline(event, male);
    if (hasBaseline)
        c.clockBaseline = baselines_.getClockBaseline(event, male);
    c.blockIntervals = blockIntervals(shots);
    c.seriesScores = in.seriesScores;
    // With no shots left the divisor is 1, so the division stays defined.
    const double perShot =
        in.decimalTotal / (shots.empty() ? 1.0 : static_cast<double>(shots.size()));
    c.sampleBaselines = baselines_.isSample();
    c.techniqueErrors = ErrorClassifier::classify(event, right, in.seriesScores, intervals, shots,
                                                  perShot, c.sampleBaselines);
    if (in.recentSummaries && in.recentSummaries->size() >= 3)
        c.patterns = PatternDetector::detect(*in.recentSummaries);
    if (hasBaseline) {
        // Every score lookup is on the baselines' 60-shot scale; the group size is the group's.
        const double judged = sixtyShotScale(c.score, matchShots);
        // Set only when the length differs from 60 shots: a total of 380 over 40 shots is judged
        // as 380 / 40 * 60 = 570.
        if (matchShots != kBaselineShots)
            c.scaledScore = judged;
        c.scorePercentile = baselines_.getPercentileRank(event, male, "total_score", judged);
        c.groupPercentile = baselines_.getPercentileRank(event, male, "group_size_mm", c.groupSize);
        c.tier = baselines_.getPerformanceTier(event, judged).tier;
        // The lookups that return an optional may have no answer; the context field then keeps its
        // initial value.
        if (auto next = baselines_.getNextTier(event, judged)) {
            c.nextTier = next->nextTier;
            c.pointsToNextTier = next->pointsNeeded;
        }
        if (auto e = baselines_.getExpectedGroupSize(event, male, judged))
            c.expectedGroupSize = e->avgGroupSize;
        if (auto r = baselines_.getRhythmBaseline(event, male))
            c.rhythmMedian = r->p50;
        c.fatigueCurve = baselines_.getGlobalFatigueCurve(event, male);
    }
    // The history is of other lengths too, every total on the 60-shot scale: so is this one. Too
    // few shots are compared with nothing, as they are judged against no baseline.
    if (matchShots >= kFewestJudgedShots) {
        if (matchShots != kBaselineShots)
            c.scaledDecimal = sixtyShotScale(in.decimalTotal, matchShots);
        c.bestScore = in.bestScore;
        c.averageScore = in.averageScore;
    }
    const auto& s = in.seriesScores;
    if (s.size() >= 4) {
        // Mean of the first half minus mean of the second, so a positive value is a drop. With an
        // odd count the middle series joins the first half: 100, 100, 100, 98, 98 gives 300 / 3 -
        // 196 / 2 = 2.
        const std::size_t h = (s.size() + 1) / 2;
        double a = 0, b = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            (i < h ? a : b) += s[i];
        c.fatigueDrop = a / h - b / (s.size() - h);
    }
    c.flyers = ErrorClassifier::detectFlyers(shots);
    c.seriesPatterns = ErrorClassifier::analyzeSeriesPatterns(c.blockIntervals, s);

    CoachingResponse r;
    // Has to follow every assignment to the context above, since the report is made from it alone.
    r.report = CoachingTemplates::generateReport(c);
    r.headline = r.report.headline;
    r.oneLiner = r.report.oneLiner;
    r.actionItems = r.report.actionItems;
    r.techniqueErrors = c.techniqueErrors;
    // Moved last: the report and the copied errors above still needed the context intact.
    r.context = std::move(c);
    return r;
}

}  // namespace korvex::coach
