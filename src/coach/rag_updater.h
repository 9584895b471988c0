#pragma once

#include <vector>

#include "coach/rag_models.h"

namespace korvex::coach {

// The two figures every rule below takes of a list of values.
struct ListDoubleExt {
    static double average(const std::vector<double>& values);  // 0 for none
    static int indexOfMin(const std::vector<double>& values);  // first of equals; 0 for none
};

// Folds one finished session into a performance record. Pure apart from the clock, which
// stamps updatedAt and setAt; the one place where a record's figures are computed.
class RagUpdater {
public:
    static constexpr double kTrendThreshold = 0.3;  // points (or mm) per session

    static PlayerRag updateWithSession(const PlayerRag& rag, const RagSessionSummary& summary);
    static TrendDirection calculateTrend(const std::vector<double>& values);
    // Least-squares slope over positions 0..n-1: value per session.
    static double calculateSlope(const std::vector<double>& values);

    // The whole counts two of a record's shares are made of, for the texts that show them in
    // percent (percent::wholeShare): the inner tens among the sessions' shots, and the hits
    // among the evaluated (not pending) targets.
    struct Count {
        long long part = 0;
        long long whole = 0;
    };
    static Count innerTenCount(const std::vector<RagSessionSummary>& sessions);
    static Count targetHitCount(const std::vector<ExpectedVsActual>& history);

private:
    static UniversalStats computeUniversalStats(const std::vector<RagSessionSummary>& sessions);
    static LifetimeStats updateLifetimeStats(const LifetimeStats& old,
                                             const RagSessionSummary& summary);
    static ExpectedTarget evaluateAndSetTarget(const ExpectedTarget& old,
                                               const LifetimeStats& lifetime,
                                               const RagSessionSummary& summary,
                                               const UniversalStats& universal);
    static RagMilestones updateMilestones(const RagMilestones& old,
                                          const RagSessionSummary& summary,
                                          const ExpectedTarget& target, bool evaluated);
    static double stdDev(const std::vector<double>& values);
};

// The summary with every non-finite figure gone: optional ones become none, the others 0.
RagSessionSummary finiteSummary(RagSessionSummary summary);

}  // namespace korvex::coach
