#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "core/enums.h"
#include "core/models/series.h"

namespace korvex {

// Which pages the target view has for a list of series: an optional first page gathering every
// sighting shot, then one page per series.
class TargetPages {
public:
    TargetPages(const std::vector<Series>& series, bool showSightingShots);

    const std::vector<Shot>& sightingList() const { return sightingList_; }
    bool hasSightingPage() const { return !sightingList_.empty(); }
    int seriesCount() const { return seriesCount_; }
    int pageCount() const { return seriesCount_ + (hasSightingPage() ? 1 : 0); }
    bool isSightingPage(int page) const { return hasSightingPage() && page == 0; }
    // The series a page shows (it may lie outside the list); none for the sighting page.
    std::optional<int> seriesForPage(int page) const;
    int pageForSeries(int seriesIndex) const;

    // The timed matches' and the 10 m final's sighting phase.
    static bool isInSightingPhase(MatchMode mode, MatchPhase phase, bool finalsInSighting);
    // Whether a series page carries the sighting corner marker: always in practice, else in
    // the sighting phase of a 60- or 40-shot match or of a final.
    static bool shouldShowSightingIndicator(MatchMode mode, MatchPhase phase,
                                            bool finalsInSighting);
    // The title box's text: empty while in a sighting phase.
    static QString title(bool onSightingPage, int currentSeriesIndex, bool inSightingPhase);

private:
    std::vector<Shot> sightingList_;
    int seriesCount_ = 0;
};

// The target view's one mapping between pages and series. The screen and the match engine
// page through it by series; only a newly shown series page reports its series. When the
// sighting page comes or goes the page numbers shift, and the pager moves with them so the
// series on screen stays and nothing is reported.
class TargetPager : public QObject {
    Q_OBJECT
public:
    explicit TargetPager(QObject* parent = nullptr);

    int currentPage() const { return page_; }
    bool hasSightingPage() const { return hasSightingPage_; }
    int pageCount() const { return seriesCount_ + (hasSightingPage_ ? 1 : 0); }
    bool isOnSightingPage() const { return hasSightingPage_ && page_ == 0; }
    // The series shown, none on the sighting page.
    std::optional<int> currentSeries() const;

    // Follows a new list of pages without reporting a series.
    void setPages(const TargetPages& pages);
    void setPages(bool hasSightingPage, int seriesCount);

    void showSeries(int seriesIndex);
    void showSightingPage();
    void nextSeries();
    void previousSeries();
    // Turns to a page; a series page newly shown reports its series.
    void showPage(int page);

signals:
    // A series page became the page shown.
    void seriesChanged(int seriesIndex);
    // The page shown changed, reported or not.
    void pageChanged(int page);

private:
    int pageFor(int seriesIndex) const { return seriesIndex + (hasSightingPage_ ? 1 : 0); }

    int page_ = 0;
    int lastSeries_ = 0;
    bool hasSightingPage_ = false;
    int seriesCount_ = 0;
};

// Double tap on the target: zoom 5 from anything below it, back to 1 from 5 or more.
inline constexpr double kDoubleTapZoomIn = 5.0;
inline constexpr double kDoubleTapZoomOut = 1.0;
inline constexpr int kDoubleTapReportDelayMs = 50;
double doubleTapZoom(double current);

}  // namespace korvex
