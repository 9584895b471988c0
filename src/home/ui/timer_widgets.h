/*
 * Declares two passive widgets for the match bar, which show what setState and setPhase hand them
 * and keep no time or phase logic of their own.
 */
#pragma once

#include <chrono>
#include <functional>

#include <QWidget>

#include "home/timer_views.h"

class QLabel;
class QToolButton;

namespace korvex {

// The match clock with its play/pause button and, in practice, a reset button.
class MatchTimer : public QWidget {
    Q_OBJECT
public:
    explicit MatchTimer(QWidget* parent = nullptr);
    void setState(bool isPaused, std::chrono::milliseconds displayTime, bool showResetButton);
    QString timeText() const;
    QToolButton* playPauseButton() const { return playPause_; }
    QToolButton* resetButton() const { return reset_; }

signals:
    // Emitted on a click without changing the icon or the clock; those follow with the next
    // setState.
    void playPause();
    void reset();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    QLabel* time_;
    QToolButton* playPause_;
    QToolButton* reset_;
    // False until the first setState, which then applies everything regardless of the two flags
    // below.
    bool stateSet_ = false;
    bool paused_ = false;
    bool showReset_ = false;
};

// The 25 m range state as a coloured chip.
class PhaseIndicatorCompact : public QWidget {
    Q_OBJECT
public:
    explicit PhaseIndicatorCompact(QWidget* parent = nullptr);
    void setPhase(CompetitionPhase25m phase);
    const PhaseChip& chip() const { return chip_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Starts as idle, so that there is a label to measure and paint before the first setPhase.
    PhaseChip chip_ = phaseChip(CompetitionPhase25m::idle);
};

}  // namespace korvex
