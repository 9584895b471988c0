#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace korvex {

class ThemeService;

// The scoring screen's switch between its dark and light palettes: a sun while dark, a moon
// while light, turning through half a turn when the mode changes.
class ThemeToggleButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kTurnDurationMs = 600;
    static constexpr int kLoadingMessageMs = 1000;
    static constexpr int kFailureMessageMs = 2000;
    static constexpr double kDefaultCornerRadius = 12.0;

    // size: the icon's size; padding: the space round it; color: the icon's colour (invalid:
    // the palette's main text colour).
    explicit ThemeToggleButton(double size = 24.0, double padding = 8.0, QColor color = {},
                               ThemeService* service = nullptr, QWidget* parent = nullptr);

    // The tappable area's corner radius; the screen passes its card radius for the window.
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }
    // The icon's size, which the screen follows with the window's size tier.
    void setIconPixels(double size);
    double iconPixels() const { return size_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The icon's turn, from 0 to 1 (times half a turn).
    double turn() const { return turn_; }
    const QVariantAnimation& turnAnimation() const { return animation_; }

signals:
    // A short message for the user (the button also shows it in the window's message bar for
    // that long).
    void transientMessage(const QString& text, int durationMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    void onClicked();
    void onServiceChanged();
    void turnTowards(bool dark);
    void showMessage(const QString& text, int durationMs);
    void paintSun(QPainter& painter, double radius) const;
    void paintMoon(QPainter& painter, double radius) const;

    ThemeService& service_;
    double size_;
    double padding_;
    QColor color_;
    double cornerRadius_ = kDefaultCornerRadius;
    double turn_ = 0.0;
    QVariantAnimation animation_;
};

}  // namespace korvex
