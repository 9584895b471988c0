#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QLabel;

namespace korvex {

class ShadowMatchService;

// Whether the shooter leads a Vovivi Rurad race and by how much: both totals (whole rings in air
// pistol, tenths otherwise), the status text and a bar growing from the centre (right when
// ahead, left when behind) up to 20 points. It follows the service and is shown only while a
// race is active.
class ShadowMatchGapWidget : public QWidget {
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

    QLabel* userLabel() const { return user_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* opponentLabel() const { return opponent_; }
    // The bar, for pictures.
    QWidget* bar() const { return bar_; }

    void refresh();

private:
    QPointer<ShadowMatchService> service_;
    QLabel* user_;
    QLabel* status_;
    QLabel* opponent_;
    QWidget* bar_;
};

}  // namespace korvex
