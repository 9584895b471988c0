#pragma once

#include <QAbstractButton>
#include <QColor>

namespace korvex {

// An on/off switch: a rounded track with a round thumb that sits right (on) or left (off),
// checkable like a check box (toggled(bool), setChecked, Space from the keyboard). A check box
// reads as "pick this"; a setting that takes effect at once is a switch.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    // The colour of the thumb when on (the track is a paler shade of it). Dark grey by default.
    void setAccent(const QColor& accent);
    QColor accent() const { return accent_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor accent_;
};

}  // namespace korvex
