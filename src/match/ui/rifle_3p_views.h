#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "match/rifle_3p.h"

class QLabel;

namespace korvex {

// The colour that marks a position in every view; grey marks the opening sighting (chip only).
QColor positionColour(RiflePosition position);
inline const QColor kOpeningSightingGrey{0xFF6B7280u};

// The card shown at a position change: the timer warning, the quota of the position just
// completed, "Change to <position>", and the skip / start-sighting choice. Stateless.
class PositionSightingPrompt : public QWidget {
    Q_OBJECT
public:
    PositionSightingPrompt(RiflePosition position, std::optional<RiflePosition> completed,
                           int shotsCompleted, std::function<void()> onStartSighting,
                           std::function<void()> onSkip, QWidget* parent = nullptr);
    QPushButton* skipButton() const { return skip_; }
    QPushButton* startSightingButton() const { return start_; }
    // The green badge of the completed position; null when none was given.
    QLabel* completedBadge() const { return completed_; }
    QLabel* heading() const { return heading_; }

private:
    QPushButton* skip_;
    QPushButton* start_;
    QLabel* completed_ = nullptr;
    QLabel* heading_;
};

// The floating "Start Match" button of a position's sighting.
class StartMatchFAB : public QPushButton {
    Q_OBJECT
public:
    StartMatchFAB(RiflePosition position, std::function<void()> onPressed,
                  QWidget* parent = nullptr);
    QColor background() const { return background_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void roundEnds(int radius);
    QColor background_;
};

// A thin bar on a grey track filled from the left.
class FillBar : public QWidget {
    Q_OBJECT
public:
    FillBar(double fill, QColor colour, QWidget* parent = nullptr);
    double fill() const { return fill_; }
    QColor colour() const { return colour_; }
    QSize sizeHint() const override { return {60, 4}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fill_;
    QColor colour_;
};

// The K / P / S progress of the match and its shot count.
class PositionProgressBar : public QWidget {
    Q_OBJECT
public:
    PositionProgressBar(RiflePosition current, int shotsInPosition, int totalMatchShots,
                        bool isInitialSighting, int shotsPerPosition, QWidget* parent = nullptr);

    struct SegmentView {
        QLabel* letter = nullptr;
        QLabel* check = nullptr;  // null when the segment is not done
        FillBar* bar = nullptr;
        QLabel* count = nullptr;
    };
    const SegmentView& segment(int i) const { return segments_[static_cast<std::size_t>(i)]; }
    QLabel* totalLabel() const { return total_; }

private:
    std::array<SegmentView, 3> segments_;
    QLabel* total_;
};

// The small chip: "SIGHT" on grey during the opening sighting, else the position's letter with
// "-S" or "-M" (and in the match its count) on the position's colour.
class PositionIndicator3PCompact : public QWidget {
    Q_OBJECT
public:
    PositionIndicator3PCompact(RiflePosition position, Position3PPhase phase, int shotsInPosition,
                               bool isInitialSighting, int shotsPerPosition,
                               QWidget* parent = nullptr);
    QColor chipColour() const { return colour_; }
    QLabel* label() const { return label_; }
    QLabel* countLabel() const { return count_; }  // null outside the match phase

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
    QLabel* label_;
    QLabel* count_ = nullptr;
};

// "Skip Sighting?" for a position.
class SkipSightingDialog : public QWidget {
    Q_OBJECT
public:
    SkipSightingDialog(RiflePosition position, std::function<void()> onConfirm,
                       std::function<void()> onCancel, QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

private:
    QPushButton* cancel_;
    QPushButton* confirm_;
};

// Opens the skip dialog over the host's window; a press outside it does not close it. answer
// runs once: true for "Skip & Start Match", false for "Cancel" or a dialog closed any other way.
// Returns the overlay that holds it.
QWidget* showSkipSightingDialog(QWidget* host, RiflePosition position,
                                std::function<void(bool)> answer);

}  // namespace korvex
