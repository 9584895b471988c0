#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "ui/click_gesture.h"

class QPainter;

namespace korvex {

// A player's round photo: the file at the path scaled to fit and cut to the circle, or the
// default avatar (grey disc, white person) when there is no path or the file cannot be read.
class RoundPhoto : public QWidget {
    Q_OBJECT
public:
    RoundPhoto(int size, QWidget* parent = nullptr);
    void setPhoto(const std::optional<std::string>& path, bool isMale);
    void setCameraBadge(bool shown) {
        badge_ = shown;
        update();
    }
    bool showsDefaultAvatar() const { return image_.isNull(); }
    // A new diameter (the scoring header follows the window's size).
    void setDiameter(int size);
    // Paints a photo (or the default avatar when `image` is null) as a disc filling `box`; the
    // list delegates paint their cards' photos with it, without a widget per card.
    static void paintDisc(QPainter& p, const QRectF& box, const QImage& image, bool isMale);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int size_;
    QImage image_;
    bool male_ = true;
    bool badge_ = false;
    ClickGesture click_;
};

}  // namespace korvex
