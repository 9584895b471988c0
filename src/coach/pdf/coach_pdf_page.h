#pragma once

#include <QString>
#include <optional>
#include <string>

#include "coach/coaching_templates.h"
#include "coach/rag_service.h"

namespace korvex::pdf {
class PdfCanvas;
}

namespace korvex::coach {

// The coach's two pages of the review's report: the report page (the session's coaching texts,
// technique errors and target) and the historical page (the player's performance memory across
// modes, rhythm, endurance, grouping, pressure, training balance and the numbered action items).
// Content that does not fit its page continues on a following page of the same layout.
class CoachPdfPage {
public:
    struct Options {
        bool sampleBaselines = false;  // the shipped synthetic figures: say so
        QString webAddress;            // the footer's address
    };

    static void generatePages(pdf::PdfCanvas& canvas, const RagMap& allRags,
                              const std::optional<PlayerRag>& commonRag,
                              const AnalysisContext& context,
                              const std::optional<PlayerRag>& modeRag, const CoachingReport& report,
                              const Options& options);

    // The label of a match-mode key; an unknown key is printed unchanged.
    static std::string modeDisplayName(const std::string& key);
    // Section title and footer wording by the kind of baselines.
    static std::string comparisonTitle(bool sample);
    static std::string footerSource(bool sample);

    // The lines of each historical block (empty: the block is left out). Exposed for tests.
    static std::vector<std::string> rhythmLines(const RagMap& allRags, const AnalysisContext& c,
                                                const std::optional<PlayerRag>& modeRag);
    static std::vector<std::string> enduranceLines(const AnalysisContext& c,
                                                   const std::optional<PlayerRag>& modeRag);
    static std::vector<std::string> groupingLines(const AnalysisContext& c,
                                                  const std::optional<PlayerRag>& modeRag);
    static std::vector<std::string> pressureLines(const std::optional<PlayerRag>& commonRag);
    static std::vector<std::string> balanceLines(const std::optional<PlayerRag>& commonRag);
    static std::vector<std::pair<std::string, const PlayerRag*>> scorecardRows(const RagMap& rags);
    static std::vector<std::string> actionItems(const CoachingReport& report,
                                                const std::optional<PlayerRag>& modeRag);
    // The whole total on the 60-shot scale less the expected score; none without a target or
    // for a session too short to be judged (then the page has no target row).
    static std::optional<long long> targetDifference(const AnalysisContext& c,
                                                     const std::optional<PlayerRag>& modeRag);
    // "Missed by 2" / "Exceeded by 0" for a difference, " on the 60-shot scale" after it for a
    // session of another length.
    static std::string verdictText(long long diff, int matchShots);
    // The target line's verdict: "Missed by 2" / "Exceeded by 0", from the whole total.
    static std::optional<std::string> targetVerdict(const AnalysisContext& c,
                                                    const std::optional<PlayerRag>& modeRag);
    static std::string enhancePerformance(const std::string& scoreContext,
                                          const std::optional<PlayerRag>& modeRag);
};

}  // namespace korvex::coach
