/*
 * Maps the target view's pages to series and back. TargetPages is worked out from one list of
 * series: with sighting shots to show, page 0 gathers them and series n sits on page n + 1;
 * without them page and series numbers agree. TargetPager holds the page on screen by the same
 * rule and signals its turns. Its setPages has to run before paging by series when the sighting
 * page comes or goes, or the numbers are off by one.
 */
#include "home/target_pages.h"

#include <QDebug>

namespace korvex {

TargetPages::TargetPages(const std::vector<Series>& series, bool showSightingShots)
    : seriesCount_(static_cast<int>(series.size())) {
    if (!showSightingShots)
        return;
    // When no series holds a sighting shot the list stays empty, and hasSightingPage() then
    // answers no although the caller asked for the page.
    for (const Series& s : series)
        sightingList_.insert(sightingList_.end(), s.sightingShots.begin(), s.sightingShots.end());
}

std::optional<int> TargetPages::seriesForPage(int page) const {
    if (isSightingPage(page))
        return std::nullopt;
    return page - (hasSightingPage() ? 1 : 0);
}

int TargetPages::pageForSeries(int seriesIndex) const {
    return seriesIndex + (hasSightingPage() ? 1 : 0);
}

bool TargetPages::isInSightingPhase(MatchMode mode, MatchPhase phase, bool finalsInSighting) {
    if (mode == MatchMode::match60 || mode == MatchMode::match40)
        return phase == MatchPhase::sighting;
    return mode == MatchMode::finals && finalsInSighting;
}

bool TargetPages::shouldShowSightingIndicator(MatchMode mode, MatchPhase phase,
                                              bool finalsInSighting) {
    return mode == MatchMode::practice || isInSightingPhase(mode, phase, finalsInSighting);
}

QString TargetPages::title(bool onSightingPage, int currentSeriesIndex, bool inSightingPhase) {
    if (inSightingPhase)
        return {};
    if (onSightingPage)
        return QStringLiteral("Sighting Shots");
    return QStringLiteral("Series %1").arg(currentSeriesIndex + 1);
}

TargetPager::TargetPager(QObject* parent) : QObject(parent) {}

std::optional<int> TargetPager::currentSeries() const {
    if (isOnSightingPage())
        return std::nullopt;
    return page_ - (hasSightingPage_ ? 1 : 0);
}

void TargetPager::setPages(const TargetPages& pages) {
    setPages(pages.hasSightingPage(), pages.seriesCount());
}

void TargetPager::setPages(bool hasSightingPage, int seriesCount) {
    seriesCount_ = seriesCount;
    if (hasSightingPage == hasSightingPage_)
        return;
    // The flag changes before pageFor reads it: with series 2 last shown, a sighting page that
    // comes moves page 2 to page 3.
    hasSightingPage_ = hasSightingPage;
    // The same series stays on screen; from a vanished sighting page, the series last shown.
    // Page 0 may keep its number and change its meaning: the view is told either way.
    page_ = pageFor(lastSeries_);
    emit pageChanged(page_);
}

void TargetPager::showSeries(int seriesIndex) {
    showPage(pageFor(seriesIndex));
}

void TargetPager::showSightingPage() {
    if (hasSightingPage_)
        showPage(0);
}

void TargetPager::nextSeries() {
    const std::optional<int> current = currentSeries();
    showSeries(current ? *current + 1 : 0);
}

void TargetPager::previousSeries() {
    const std::optional<int> current = currentSeries();
    if (!current)
        return;
    if (*current == 0) {
        showSightingPage();
        return;
    }
    showSeries(*current - 1);
}

void TargetPager::showPage(int page) {
    // Ending here on an unchanged page stops the echo when a listener turns the pager back to
    // where it is. There is no upper limit, so listeners check the index they get.
    if (page < 0 || page == page_)
        return;
    page_ = page;
    // Listeners of pageChanged run before lastSeries_ is updated and before seriesChanged goes
    // out.
    emit pageChanged(page_);
    if (isOnSightingPage()) {
        qDebug().noquote() << "TargetDisplay: Viewing sighting page, not changing series index";
        return;
    }
    lastSeries_ = page_ - (hasSightingPage_ ? 1 : 0);
    emit seriesChanged(lastSeries_);
}

double doubleTapZoom(double current) {
    return current >= kDoubleTapZoomIn ? kDoubleTapZoomOut : kDoubleTapZoomIn;
}

}  // namespace korvex
