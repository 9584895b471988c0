#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace korvex {

// A small circular busy indicator: an arc of `color` that turns while the widget shows. Its
// timer runs only while it is shown, so a spinner on a page out of sight costs nothing.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    // Time between two steps of the turn, and the turn of one step.
    static constexpr int kStepMs = 50;
    static constexpr int kStepDegrees = 30;

    explicit BusySpinner(int side = 18, QColor color = QColor(0x19, 0x76, 0xD2),
                         QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Where the arc starts, in degrees (Qt's: anticlockwise from three o'clock).
    int angle() const { return angle_; }
    bool isSpinning() const { return timer_.isActive(); }

    // One step of the turn (its timer calls it; tests call it directly).
    void tick();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    QColor color_;
    int angle_ = 90;
    QTimer timer_;
};

}  // namespace korvex
