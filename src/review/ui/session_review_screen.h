#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "review/capture_document.h"
#include "review/review_actions.h"
#include "review/review_request.h"
#include "review/session_stats.h"
#include "review/session_summary.h"

class QAbstractButton;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace korvex {

class Navigator;
class ReviewPageBuilder;

// What the review screen is given besides the request. A missing report generator, saver or CSV
// export makes its action say so; a missing capture means the screen's own.
struct ReviewScreenDeps {
    ReviewCollaborators collaborators;
    // The player's recent-session summaries for the coach; started after the first paint.
    std::function<std::vector<SessionSummary>(const std::string& playerId)> loadRecentSummaries;
    // The player's best before the reviewed session, read with the summaries (none: none).
    std::function<ScoreHistory(const ReviewRequest&)> loadScoreHistory;
    // The "Share to" choice; by default a dialog.
    std::function<void(QWidget* host, std::function<void(std::optional<QString>)>)> chooseShare;
    Navigator* navigator = nullptr;  // where the focus analysis opens
    // Builds the session focus analysis that the focus card and the app bar's headband button
    // push on the navigator (none: they open nothing).
    std::function<QWidget*(const FocusScreenRequest&)> makeFocusScreen;
    // The coach of this review: its card on the Overview page and its pages in the report.
    std::shared_ptr<ReviewCoach> coach;
};

// Photographs the review's pages without touching the screen: each page is built afresh from the
// request at the pager's size and drawn at three pixels per point, so paging, a second share or
// closing the screen meanwhile cannot repeat or drop a page.
class ReviewPageCapture : public PageCapturing {
public:
    // The request's figures are computed here unless given (the screen's, which never change).
    ReviewPageCapture(ReviewRequest request, int totalPages, QString tempFolder,
                      std::shared_ptr<const SessionStats> stats = nullptr);
    // The size and the page in view, taken from the screen when a capture starts, and the size
    // of the window around it (a page's arrangement follows the window; none: the pager's).
    void setView(QSize pagerSize, int currentPage, QSize windowSize = {});
    // The coach's card on the Overview, made as the screen makes its own (none: no card).
    void setCoachCard(std::function<QWidget*(QWidget* parent)> make) { coachCard_ = std::move(make); }
    void captureAllPages(const QString& fileName, OutcomeHandler done) override;
    void captureCurrentPage(OutcomeHandler done) override;

    // One page as it is captured (at another pixel ratio, to set it beside the screen's).
    QImage renderPage(int index, double pixelRatio = kCapturePixelRatio) const;
    const std::vector<QImage>& lastImages() const { return lastImages_; }

private:
    ReviewRequest request_;
    std::shared_ptr<const SessionStats> stats_;
    int totalPages_;
    QString tempFolder_;
    QSize size_{800, 600};
    QSize windowSize_;
    int current_ = 0;
    std::function<QWidget*(QWidget*)> coachCard_;
    std::vector<QImage> lastImages_;
};

// The "Match Report" of one session, page by page, with its export and share actions. It reads
// nothing of the session from the database and writes nothing to it.
class SessionReviewScreen : public QWidget {
    Q_OBJECT
public:
    SessionReviewScreen(ReviewRequest request, ReviewScreenDeps deps, QWidget* parent = nullptr);
    ~SessionReviewScreen() override;

    const ReviewRequest& request() const { return request_; }
    const SessionStats& stats() const { return *stats_; }
    int currentPage() const { return currentPage_; }
    int totalPages() const { return totalPages_; }
    void nextPage();
    void previousPage();
    void goToPage(int index);
    // The page at `index`, built now when it was not yet: a page is built when it is first shown
    // (and its neighbours soon after, for the turn to them), so a long session opens as quickly
    // as a short one. The page count and the page dots never need the pages.
    QWidget* pageWidget(int index);
    bool isPageBuilt(int index) const;
    QStackedWidget* pager() const { return pager_; }
    QToolButton* actionButton(const QString& objectName) const;
    const std::optional<std::vector<SessionSummary>>& recentSummaries() const {
        return recentSummaries_;
    }
    ReviewActions& actions() { return *actions_; }
    // What the focus card and the headband button open the focus analysis with.
    FocusScreenRequest focusScreenRequest() const;
    ReviewPageCapture* pageCapture() const { return ownCapture_.get(); }
    // Whether the review acts on this key event (arrow keys, key-down only, never from a
    // dialog or a text field). Handled keys are consumed.
    bool handleKeyEvent(QObject* receiver, QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadRecentSessions();
    // The pages beside the one in view, built once the event loop is free again.
    void buildNeighboursSoon();
    void buildNeighbours();
    // The coach's card for the Overview page, analysed afresh; none when there is none to show.
    QWidget* buildCoachCard(QWidget* parent);
    void rebuildCoachCard();
    void updateIndicator();
    void openFocusScreen();
    QWidget* buildAppBar();
    QWidget* buildIndicator();

    ReviewRequest request_;
    // Shared with the screen's own capture.
    std::shared_ptr<const SessionStats> stats_;
    ReviewScreenDeps deps_;
    int totalPages_;
    int currentPage_ = 0;
    bool painted_ = false;
    bool neighboursPending_ = false;
    // Reads request_ and *stats_, which live as long as it does.
    std::unique_ptr<ReviewPageBuilder> builder_;
    // Which places of the pager hold their page; the others hold an empty stand-in.
    std::vector<bool> built_;
    std::optional<std::vector<SessionSummary>> recentSummaries_;
    ScoreHistory scoreHistory_;
    std::shared_ptr<ReviewPageCapture> ownCapture_;
    std::shared_ptr<ReviewActions> actions_;
    QWidget* appBar_ = nullptr;
    QStackedWidget* pager_ = nullptr;
    QAbstractButton* back_ = nullptr;
    QAbstractButton* forward_ = nullptr;
    std::vector<QAbstractButton*> dots_;
    QPointer<QWidget> slide_;
};

}  // namespace korvex
