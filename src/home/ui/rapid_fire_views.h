#pragma once

#include <optional>

#include <QWidget>

#include "home/rapid_fire_model.h"
#include "home/ui/target_face_view.h"
#include "ui/click_gesture.h"

namespace korvex {

// The five targets of the rapid-fire series, one line each with score and shot time.
class RapidFireShotColumn : public QWidget {
    Q_OBJECT
public:
    explicit RapidFireShotColumn(QWidget* parent = nullptr);
    void setSeries(std::vector<Shot> shots, bool isFinals);
    // The theme's palette its texts are drawn from (the dark one until told).
    void setThemeColors(const HomeScreenThemeColors& palette);
    const RapidFireSeries& series() const { return series_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RapidFireSeries series_{{}, false};
    HomeScreenThemeColors palette_ = HomeScreenThemeColors::dark();
};

// All hits of the series on one combined face above five small faces; a small face opens large
// on a tap, and a tap on the large view closes it.
class RapidFireTargetLayout : public QWidget {
    Q_OBJECT
public:
    explicit RapidFireTargetLayout(QWidget* parent = nullptr);
    void setInputs(std::vector<Shot> shots, bool isFinals, bool isConnected, double zoomLevel,
                   bool isGreenPhase);
    // The range's firing time began or ended: the combined face's frame follows it.
    void setGreenPhase(bool isGreenPhase);
    bool isGreenPhase() const { return green_; }
    // The theme's palette its texts are drawn from (the dark one until told).
    void setThemeColors(const HomeScreenThemeColors& palette);
    std::optional<int> expandedTarget() const { return expanded_; }
    const RapidFireSeries& series() const { return series_; }
    // The box of small target n (1..5) in the overview.
    QRectF smallTargetRect(int target) const;
    // The dot in target n's colour before its name under the small face.
    QRectF smallLabelDotRect(int target) const;
    QRectF combinedRect() const;
    QRectF largeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintFace(QPainter& p, const QRectF& box, std::vector<Shot> shots, Argb border,
                   double borderWidth, double radius, FaceCache& cache);

    RapidFireSeries series_{{}, false};
    HomeScreenThemeColors palette_ = HomeScreenThemeColors::dark();
    bool connected_ = false;
    double zoom_ = 1.0;
    bool green_ = false;
    std::optional<int> expanded_;
    FaceCache combinedCache_;
    FaceCache smallCache_;
    FaceCache largeCache_;
    ClickGesture click_;
};

}  // namespace korvex
