#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace korvex {

class ShadowFinalsService;

// Whether the shooter leads a Shadow Finals race and by how much: both totals, the status text
// and a bar growing from the centre (right when ahead, left when behind) up to the full scale.
// It follows the service and is shown only while a race is active.
class ShadowFinalsGapWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShadowFinalsGapWidget(ShadowFinalsService& service, double fullScale = 5.0,
                                   QWidget* parent = nullptr);

    // "= TIED", or "▲ 1.3 ahead" / "▼ 0.6 behind".
    static QString statusText(double userTotal, double opponentTotal);
    // The filled segment of a bar `width` wide: x and width, empty when tied.
    static QRectF segment(double userTotal, double opponentTotal, double fullScale, double width,
                          double height);

    QLabel* userLabel() const { return user_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* opponentLabel() const { return opponent_; }
    // The bar, for pictures.
    QWidget* bar() const { return bar_; }

    void refresh();

private:
    QPointer<ShadowFinalsService> service_;
    double fullScale_;
    QLabel* user_;
    QLabel* status_;
    QLabel* opponent_;
    QWidget* bar_;
};

}  // namespace korvex
