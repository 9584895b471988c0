#pragma once

#include <QPointer>

#include "shadow/ui/race_gap_panel.h"

namespace korvex {

class ShadowMatchService;

// Whether the shooter leads a Vovivi Rurad race and by how much (level within a hundredth): both
// totals (whole rings in air pistol, tenths otherwise), the status text and the bar, full at 20
// points. It follows the service and is shown only while a race is active.
class ShadowMatchGapWidget : public RaceGapPanel {
    Q_OBJECT
public:
    // A lead of this many points fills its half of the bar.
    static constexpr double kFullScale = 20.0;

    explicit ShadowMatchGapWidget(ShadowMatchService& service, QWidget* parent = nullptr);

    // "= TIED", or "▲ 1.3 ahead" / "▼ 2 behind" with `decimals`.
    static QString statusText(double userTotal, double opponentTotal, int decimals);
    // The filled segment of a bar `width` wide: empty when tied.
    static QRectF segment(double userTotal, double opponentTotal, double width, double height);
    // 0 in air pistol, else 1 (also without a race).
    static int decimalsFor(const ShadowMatchService& service);

    void refresh();

private:
    QPointer<ShadowMatchService> service_;
};

}  // namespace korvex
