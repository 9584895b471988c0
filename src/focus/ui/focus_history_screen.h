#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/enums.h"
#include "focus/focus_history.h"

class QToolButton;
class QVBoxLayout;

namespace korvex {

class DatabaseHelper;
class Navigator;

// One player's focus across the sessions with samples: the trend sentence and chart, and the
// sessions newest first, the one it was opened from marked. Loads once, after it is first shown.
class FocusHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kIndigo = 0xFF3F51B5;
    static constexpr unsigned kIndigo300 = 0xFF7986CB;

    // `database` none: nothing to read, the page says more sessions are needed.
    FocusHistoryScreen(std::string playerId, std::string playerName,
                       std::optional<EventType> eventType, std::string currentSessionId,
                       DatabaseHelper* database, Navigator* navigator, QWidget* parent = nullptr);

    const std::string& playerId() const { return playerId_; }
    const std::string& playerName() const { return playerName_; }
    const std::optional<EventType>& eventType() const { return eventType_; }
    const std::string& currentSessionId() const { return currentSessionId_; }

    // The load (queued by the constructor; runs once).
    void loadHistory();
    bool isLoading() const { return isLoading_; }
    const std::vector<FocusHistoryPoint>& history() const { return history_; }
    const FocusTrend& trend() const { return trend_; }
    bool showScoreOverlay() const { return showScoreOverlay_; }
    // The app bar's score button; none while the history is empty.
    QToolButton* overlayButton() const { return overlay_; }
    // The chart as drawn now (for the page's look).
    FocusTrendPainter chartPainter() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggleScoreOverlay();
    void rebuild();
    QWidget* buildInsufficient();
    QWidget* buildContent();
    void styleOverlayButton();

    std::string playerId_;
    std::string playerName_;
    std::optional<EventType> eventType_;
    std::string currentSessionId_;
    DatabaseHelper* database_;
    Navigator* navigator_;
    bool isLoading_ = true;
    bool loadStarted_ = false;
    std::vector<FocusHistoryPoint> history_;
    FocusTrend trend_ = FocusTrend::empty();
    bool showScoreOverlay_ = false;
    QVBoxLayout* root_ = nullptr;
    QWidget* body_ = nullptr;
    QToolButton* overlay_ = nullptr;
    QWidget* chart_ = nullptr;
    int builtForWidth_ = -1;
};

}  // namespace korvex
