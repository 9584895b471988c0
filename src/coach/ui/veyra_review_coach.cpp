#include "coach/ui/veyra_review_coach.h"

#include <QDebug>

#include "coach/pdf/coach_pdf_page.h"
#include "coach/ui/coach_analysis_card.h"
#include "review/pdf/report_fonts.h"

namespace korvex::coach {

QWidget* VeyraReviewCoach::buildCard(const ReviewCoachInputs& in, bool dark, QWidget* parent) {
    // Without an event of its face the session has no baselines to be judged by: no card and
    // nothing kept for the report, as without the baselines.
    if (!in.sessionEvent) {
        last_.reset();
        return nullptr;
    }
    try {
        SessionAnalysisInput a;
        a.shots = in.shots;
        a.player = in.player;
        a.recentSummaries = in.recentSummaries;
        a.seriesScores = in.seriesScores;
        a.averageScore = in.averageScore;
        a.bestScore = in.bestScore;
        a.decimalTotal = in.decimalTotal;
        a.wholeTotal = in.wholeTotal;
        a.event = in.sessionEvent;
        last_ = veyra_.analyzeSession(a);
    } catch (const std::exception& e) {
        // A malformed baselines entry: no card, and nothing kept for the report.
        last_.reset();
        qDebug().noquote() << "Veyra: Error building analysis card  -  " +
                                  QString::fromUtf8(e.what());
        return nullptr;
    }
    auto* card =
        new CoachAnalysisCard(*last_, dark, *expanded_, veyra_.baselines().isSample(), parent);
    std::weak_ptr<bool> state = expanded_;
    card->setToggled([state](bool open) {
        if (auto s = state.lock())
            *s = open;
    });
    return card;
}

CoachMemoryState VeyraReviewCoach::loadMemory(const std::string& playerId,
                                              const std::string& eventName,
                                              const std::string& matchMode) {
    CoachMemoryState state;
    if (!rag_.loadForPlayer(playerId, eventName))
        return state;
    if (auto mode = rag_.ragForMode(matchMode))
        state.modeSessions = mode->universal.sessionCount;
    if (auto common = rag_.commonRag())
        state.commonSessions = common->universal.sessionCount;
    return state;
}

CoachPdfSeam VeyraReviewCoach::pages(const std::optional<CoachMemoryKey>& memory,
                                     const std::string& matchMode) {
    if (!last_)
        return {};
    // What the pages read is captured now, so a later card or load cannot change them. The
    // shared service holds whichever pair was loaded last (another player's, another event's):
    // its records are printed only when they are the reviewed session's own.
    RagMap rags;
    if (memory && rag_.loadedPlayerId() == memory->playerId &&
        rag_.loadedEventName() == memory->eventName)
        rags = rag_.allRags();
    std::optional<PlayerRag> common, mode;
    for (const auto& [key, rag] : rags) {
        if (key == PlayerRag::kCommonMode)
            common = rag;
        if (key == matchMode)
            mode = rag;
    }
    CoachPdfPage::Options options{veyra_.baselines().isSample(), pdf::reportWebAddress()};
    const CoachingResponse response = *last_;
    return CoachPdfSeam{[rags, common, mode, response, options](pdf::PdfCanvas& canvas) {
        CoachPdfPage::generatePages(canvas, rags, common, response.context, mode, response.report,
                                    options);
    }};
}

}  // namespace korvex::coach
