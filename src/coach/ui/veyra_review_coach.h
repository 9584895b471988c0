#pragma once

#include <memory>
#include <optional>

#include "coach/rag_service.h"
#include "coach/veyra_service.h"
#include "review/review_coach.h"

namespace korvex::coach {

// The coach one review screen talks to: it analyses the session for the card, keeps the last
// answer and the card's open or closed state, loads the performance memory before an export and
// hands the report the coach's pages.
class VeyraReviewCoach : public ReviewCoach {
public:
    VeyraReviewCoach(VeyraService& veyra, RagService& rag) : veyra_(veyra), rag_(rag) {}

    bool isReady() const override { return veyra_.isReady(); }
    QWidget* buildCard(const ReviewCoachInputs& inputs, bool dark, QWidget* parent) override;
    CoachMemoryState loadMemory(const std::string& playerId, const std::string& eventName,
                                const std::string& matchMode) override;
    CoachPdfSeam pages(const std::optional<CoachMemoryKey>& memory,
                       const std::string& matchMode) override;

    const std::optional<CoachingResponse>& lastResponse() const { return last_; }
    bool expanded() const { return *expanded_; }

private:
    VeyraService& veyra_;
    RagService& rag_;
    std::optional<CoachingResponse> last_;
    // Shared with the cards, which may outlive a rebuild by an event.
    std::shared_ptr<bool> expanded_ = std::make_shared<bool>(false);
};

}  // namespace korvex::coach
