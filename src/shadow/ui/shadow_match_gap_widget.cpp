/*
 * Shows the lead in a race by feeding two running totals into the shared gap panel. The service's
 * three signals all end in refresh(), which hides the widget without an active race and otherwise
 * works out tie, bar height and colours before calling the base class's showRace(). The static
 * helpers apply the same tie test to totals given by the caller, so they need no widget.
 */
#include "shadow/ui/shadow_match_gap_widget.h"

#include <algorithm>
#include <cmath>

#include "shadow/shadow_match_service.h"
#include "ui/responsive.h"

namespace korvex {

ShadowMatchGapWidget::ShadowMatchGapWidget(ShadowMatchService& service, QWidget* parent)
    : RaceGapPanel(QStringLiteral("shadowMatchGap"), 2, 5, parent), service_(&service) {
    connect(&service, &ShadowMatchService::changed, this, &ShadowMatchGapWidget::refresh);
    connect(&service, &ShadowMatchService::isActiveChanged, this, &ShadowMatchGapWidget::refresh);
    connect(&service, &ShadowMatchService::sessionChanged, this, &ShadowMatchGapWidget::refresh);
    refresh();
}

int ShadowMatchGapWidget::decimalsFor(const ShadowMatchService& service) {
    return service.isIntegerScoring() ? 0 : 1;
}

QString ShadowMatchGapWidget::statusText(double userTotal, double opponentTotal, int decimals) {
    const double gap = userTotal - opponentTotal;
    return RaceGapPanel::statusText(gap, shadowMatchIsTie(gap), decimals);
}

QRectF ShadowMatchGapWidget::segment(double userTotal, double opponentTotal, double width,
                                     double height) {
    const double gap = userTotal - opponentTotal;
    return RaceGapPanel::segment(gap, shadowMatchIsTie(gap), kFullScale, width, height);
}

void ShadowMatchGapWidget::refresh() {
    // The guarded pointer turns null once the service is destroyed, so a later call hides the
    // panel instead of reading a dead object.
    if (!service_ || !service_->isActive()) {
        hide();
        return;
    }
    const double user = service_->userTotal();
    const double opp = service_->opponentTotal();
    const bool tied = shadowMatchIsTie(user - opp);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const int radius = std::max(2, static_cast<int>(std::lround(r.cardRadius() / 2)));
    // The lower limit keeps a thin bar visible: a tiny padding of 4 gives 2.4, rounded to 2 and
    // raised to 3.
    bar()->setFixedHeight(std::max(3, static_cast<int>(std::lround(0.6 * r.tinyPadding()))));
    showRace(user, opp, tied, decimalsFor(*service_), kFullScale,
             QStringLiteral("background: #1E1E1E; border: 1px solid %1; border-radius: %2px;")
                 .arg(styleRgba(statusColour(user - opp, tied), 80))
                 .arg(radius));
}

}  // namespace korvex
