/*
 * Turns the two running totals of a Shadow Finals race into one signed gap, user minus opponent,
 * and leaves the text, bar and drawing to RaceGapPanel. The static helpers and refresh() share one
 * tie test, so wording, bar and border agree. Both service signals lead to refresh(), which reads
 * the totals afresh each time.
 */
#include "shadow/ui/shadow_finals_gap_widget.h"

#include <cmath>

#include "shadow/shadow_finals_service.h"
#include "shadow/shadow_match_service.h"

namespace korvex {

namespace {

const QColor kGold(0xD4, 0xA0, 0x17);

// Judged in tenths rather than on the raw doubles, whose difference is seldom exactly zero.
bool isTied(double gap) {
    return raceTenths(gap) == 0;
}

}  // namespace

ShadowFinalsGapWidget::ShadowFinalsGapWidget(ShadowFinalsService& service, double fullScale,
                                             QWidget* parent)
    : RaceGapPanel(QStringLiteral("shadowFinalsGap"), 4, 6, parent),
      service_(&service),
      fullScale_(fullScale) {
    connect(&service, &ShadowFinalsService::changed, this, &ShadowFinalsGapWidget::refresh);
    connect(&service, &ShadowFinalsService::isActiveChanged, this, &ShadowFinalsGapWidget::refresh);
    // Sets the first state, as a race may already be running before any signal arrives.
    refresh();
}

QString ShadowFinalsGapWidget::statusText(double userTotal, double opponentTotal) {
    const double gap = userTotal - opponentTotal;
    return RaceGapPanel::statusText(gap, isTied(gap), 1);
}

QRectF ShadowFinalsGapWidget::segment(double userTotal, double opponentTotal, double fullScale,
                                      double width, double height) {
    const double gap = userTotal - opponentTotal;
    return RaceGapPanel::segment(gap, isTied(gap), fullScale, width, height);
}

void ShadowFinalsGapWidget::refresh() {
    // The QPointer turns null when the service is destroyed, so the panel then hides.
    if (!service_ || !service_->isActive()) {
        hide();
        return;
    }
    const double user = service_->userTotal();
    const double opp = service_->opponentTotal();
    const bool tied = isTied(user - opp);
    const QColor border = tied ? kGold : statusColour(user - opp, tied);
    showRace(user, opp, tied, 1, fullScale_,
             QStringLiteral("background: #1E1E1E; border: 1px solid %1; border-radius: 8px;")
                 .arg(styleRgba(border, 120)));
}

}  // namespace korvex
