#pragma once

#include <optional>
#include <string>
#include <vector>

#include "coach/analysis_context.h"
#include "coach/baseline_repository.h"
#include "coach/coaching_templates.h"
#include "coach/error_classifier.h"
#include "core/analysis/sixty_shot_scale.h"
#include "core/models/player.h"
#include "core/models/shot.h"
#include "review/session_summary.h"

namespace korvex::coach {

struct CoachingResponse {
    std::string headline;
    std::string oneLiner;
    std::vector<std::string> actionItems;
    std::vector<TechniqueError> techniqueErrors;
    AnalysisContext context;
    std::string source = "template";
    CoachingReport report;
};

// What one analysis is given.
struct SessionAnalysisInput {
    std::vector<Shot> shots;  // match shots in the order fired
    Player player;
    std::optional<std::vector<SessionSummary>> recentSummaries{};  // oldest first
    std::vector<double> seriesScores;
    // The shooter's history of the session's event, each session's decimal total on the 60-shot
    // scale (0: none): its mean and its best before this session.
    double averageScore = 0;
    double bestScore = 0;
    double decimalTotal = 0;
    double wholeTotal = 0;
    // The reviewed session's own event (sessionEventFor), and nothing else: the player's current
    // event may be shot on another face than the session's. A session without one has no
    // baselines to be judged by and is not analysed.
    std::optional<EventType> event{};
};

// The rule-based session coach: measures one finished session against the baselines and the
// player's recent sessions and fills the report templates. Everything runs locally and nothing
// is kept between analyses.
class VeyraService {
public:
    explicit VeyraService(BaselineRepository& baselines) : baselines_(baselines) {}

    // The program's instance (registered by the application), else one over the baselines'
    // instance, made on first use.
    static VeyraService& instance();
    static void setInstance(VeyraService* service);  // not owned; nullptr unregisters

    // Loads the baselines and prints "Veyra: Service initialized (baselines v<version>)".
    void initialize();
    bool isReady() const { return baselines_.isLoaded(); }
    BaselineRepository& baselines() { return baselines_; }

    // Throws BaselineTypeError when a baselines entry has the wrong kind, and
    // std::invalid_argument for a session without an event.
    CoachingResponse analyzeSession(const SessionAnalysisInput& in) const;

    // The gaps the detectors see: whole seconds between consecutive shots, kept above 5 and below
    // 120 s, each with the shot that ended it.
    static std::vector<ShotGap> detectorIntervals(const std::vector<Shot>& shots);
    // The mean kept gap (above 5, below 180 s) of each block of ten shots; none when no block has
    // one.
    static std::optional<std::vector<double>> blockIntervals(const std::vector<Shot>& shots);

    // The baselines are figures of 60-shot qualification matches.
    static constexpr int kBaselineShots = sixty_shot_scale::kShots;
    // Fewer match shots than this say too little for a verdict against the baselines or the
    // shooter's own history.
    static constexpr int kFewestJudgedShots = sixty_shot_scale::kFewestJudgedShots;
    // `score` of a session of `matchShots` match shots on the baselines' 60-shot scale: the total
    // per match shot times 60, to a tenth (halves away from zero); a 60-shot total as it is.
    static double sixtyShotScale(double score, int matchShots);

private:
    BaselineRepository& baselines_;
};

}  // namespace korvex::coach
