#pragma once

#include <QObject>
#include <functional>

class QAbstractScrollArea;

namespace korvex {

// The desktop's pull-to-refresh: a mouse or touch drag of a scrolling column past its top. The
// column can always be pulled (it overshoots even when it does not scroll); letting go after a
// pull of at least 80 px runs the refresh.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr double kTriggerDistance = 80;
    PullToRefresh(QAbstractScrollArea* area, std::function<void()> refresh);

    // How far the column is pulled past its top now (the scroller reports it as it drags).
    void pulled(double distance);
    // The drag ended: refreshes when the pull reached the trigger distance.
    void released();
    double deepestPull() const { return deepest_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> refresh_;
    double deepest_ = 0;
};

}  // namespace korvex
