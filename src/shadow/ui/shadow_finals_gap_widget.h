#pragma once

#include <QPointer>

#include "shadow/ui/race_gap_panel.h"

namespace korvex {

class ShadowFinalsService;

// Whether the shooter leads a Shadow Finals race and by how much (level within 0.05): both
// totals with one decimal, the status text and the bar, full at `fullScale` points. It follows
// the service and is shown only while a race is active.
class ShadowFinalsGapWidget : public RaceGapPanel {
    Q_OBJECT
public:
    explicit ShadowFinalsGapWidget(ShadowFinalsService& service, double fullScale = 5.0,
                                   QWidget* parent = nullptr);

    // "= TIED", or "▲ 1.3 ahead" / "▼ 0.6 behind".
    static QString statusText(double userTotal, double opponentTotal);
    // The filled segment of a bar `width` wide: x and width, empty when tied.
    static QRectF segment(double userTotal, double opponentTotal, double fullScale, double width,
                          double height);

    void refresh();

private:
    QPointer<ShadowFinalsService> service_;
    double fullScale_;
};

}  // namespace korvex
