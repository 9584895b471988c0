#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "academy/kx_finals_standings.h"

namespace korvex {

// The standings at a KX Finals break: title, stage, the elimination banner, the eight athletes
// and one button ("Continue", or "View Results" when the shooter went out). When the shooter is
// still in, it closes by itself after the break's auto-continue time. `closed` runs once, however
// it closed.
class KXFinalsStandingsPanel : public QWidget {
    Q_OBJECT

public:
    KXFinalsStandingsPanel(KXFinalsBreakStandings standings, std::function<void()> closed,
                           QWidget* parent = nullptr);

    // What the auto-continue timer does when it fires (tests call it).
    void autoContinue();
    // The button: stops the timer and closes.
    void finish();
    bool autoContinueRunning() const { return timer_.isActive(); }
    int autoContinueInterval() const { return timer_.interval(); }

    // Shows the panel in the window's modal layer over `host`; a tap outside does not close it.
    static KXFinalsStandingsPanel* open(QWidget* host, const KXFinalsBreakStandings& standings,
                                        std::function<void()> closed);

private:
    void reportClosed();

    KXFinalsBreakStandings standings_;
    std::function<void()> closed_;
    QTimer timer_;
};

}  // namespace korvex
