#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/models/shot.h"
#include "review/review_request.h"
#include "review/session_stats.h"

// The review's pages as widgets. Each page is built from the request and its statistics alone,
// so the capture can build a page afresh, away from the screen, and get the same picture.
namespace korvex {

// The review's page colour, behind its cards.
inline constexpr QRgb kReviewPageColour = 0xFFF3F4F6;

// One target face with shots, filling the widget; with the group overlay when asked.
class ReviewTargetView : public QWidget {
public:
    ReviewTargetView(std::vector<Shot> shots, std::optional<EventType> event, TargetType target,
                     bool groupOverlay, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {240, 240}; }
    double zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Shot> shots_;
    std::optional<EventType> event_;
    TargetType target_;
    bool overlay_;
    double zoom_;
};

// Builds the pages. `openFocus` is called by the focus card (may be empty).
class ReviewPageBuilder {
public:
    ReviewPageBuilder(const ReviewRequest& request, const SessionStats& stats, int totalPages,
                      std::function<void()> openFocus = {});
    QWidget* build(int pageIndex) const;
    // What the Overview page shows first: the coach's card, or none.
    void setCoachCard(std::function<QWidget*(QWidget* parent)> make) {
        coachCard_ = std::move(make);
    }

private:
    QWidget* overviewPage() const;
    QWidget* targetAnalysisPage() const;
    QWidget* seriesPage(int pageIndex) const;
    QWidget* analysisPage() const;
    QWidget* seriesCard(int seriesIndex) const;

    const ReviewRequest& r_;
    const SessionStats& s_;
    int totalPages_;
    std::function<void()> openFocus_;
    std::function<QWidget*(QWidget*)> coachCard_;
};

// Replaces the coach's card of an Overview page built above (a widget of another page: the card
// is dropped).
void setOverviewCoachCard(QWidget* overviewPage, QWidget* card);

}  // namespace korvex
