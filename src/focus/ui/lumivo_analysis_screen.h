#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/models/player.h"
#include "core/models/series.h"
#include "focus/lumivo_analysis_figures.h"

class QPushButton;
class QVBoxLayout;

namespace korvex {

class DatabaseHelper;
class Navigator;

// What the focus pages need besides the session: where they read and where they open pages.
struct LumivoAnalysisServices {
    DatabaseHelper* database = nullptr;  // none: nothing is read, the page shows no samples
    Navigator* navigator = nullptr;      // back, and the focus history pushed on it
    // Writes what the headband sent since its last timed write, before a page reads the samples
    // (none: the stored samples are read as they are).
    std::function<void()> writeHeldSamples{};
};

// What the headband recorded during one finished session: every series' focus over time (or one
// card per shot), the focus-score correlation, coaching remarks, the session summary and the way
// into the player's focus history. Without focus data it shows the feature's promotional page
// and reads nothing. Reads once, after it is first shown; writes nothing.
class LumivoAnalysisScreen : public QWidget {
    Q_OBJECT
public:
    LumivoAnalysisScreen(std::string sessionId, std::vector<Series> series,
                         std::optional<Player> player, bool hasFocusData,
                         LumivoAnalysisServices services, QWidget* parent = nullptr);

    const std::string& sessionId() const { return sessionId_; }
    const std::vector<Series>& series() const { return series_; }
    const std::optional<Player>& player() const { return player_; }
    bool hasFocusData() const { return hasFocusData_; }

    // The load (queued by the constructor with focus data; runs once).
    void loadFocusData();
    bool isLoading() const { return isLoading_; }
    const LumivoAnalysisLoad& loaded() const { return load_; }

    bool showFullTimeline() const { return showFullTimeline_; }
    void setShowFullTimeline(bool full);
    // The app bar's "Full" and "Trimmed" segments (none on the promotional page).
    QPushButton* timelineSegment(bool full) const { return full ? fullSegment_ : trimmedSegment_; }
    // "View Focus Trends", when offered.
    QPushButton* focusTrendsButton() const;
    void openFocusHistory();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildPromo();
    QWidget* buildLoading();
    QWidget* buildAnalysis();
    QWidget* seriesCard(const Series& series, QWidget* parent);
    QWidget* scatterSection(QWidget* parent);
    QWidget* insightsSection(QWidget* parent);
    QWidget* summarySection(QWidget* parent);
    void styleSegments();

    std::string sessionId_;
    std::vector<Series> series_;
    std::optional<Player> player_;
    bool hasFocusData_;
    LumivoAnalysisServices services_;
    bool showFullTimeline_ = true;
    bool isLoading_ = true;
    bool loadStarted_ = false;
    LumivoAnalysisLoad load_;
    QVBoxLayout* root_ = nullptr;
    QWidget* body_ = nullptr;
    QPushButton* fullSegment_ = nullptr;
    QPushButton* trimmedSegment_ = nullptr;
    int builtForKey_ = -1;
};

}  // namespace korvex
