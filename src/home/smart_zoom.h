#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QTimer>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/series.h"

namespace korvex {

// The scoring screen's own automatic zoom: the current series' match shots framed on the face.
// Not TargetAutoZoom, which keeps its own radius table for the other views.

// Half the outermost ring diameter of the event's face, in mm (air pistol without an event).
double targetRadiusMm(std::optional<EventType> event);
// The same for a session's event, the session's own face deciding when it has none, so a
// session drawn on its face is framed on that face too.
double targetRadiusMm(std::optional<EventType> event, TargetType face);

// The zoom (1..8) that frames the match shots of the series at `currentSeriesIndex`.
// One shot: 6 at the centre falling to 1 at the face's edge, but never closer than the group
// rule frames it (R / (1.3 d)), so a mid-distance shot stays on the page. Only misses: 1.
double calculateSmartZoom(const std::vector<Series>& series, int currentSeriesIndex,
                          double radiusMm);

// The zoom label of the toolbar: "Zoom:" alone unless auto zoom sits off the whole steps 1..5.
QString zoomDisplayText(bool autoZoomEnabled, double zoom);
// "2.5x"
QString zoomValueText(double zoom);
inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 8.0;
double clampZoom(double zoom);

// When the automatic zoom runs: each request restarts a 200 ms debounce; evaluations are at
// least 500 ms apart. A request that comes due inside those 500 ms is held and runs when they
// are up, so the last shot of a burst is always framed. Time comes from Clock.
class AutoZoomScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 200;
    static constexpr int kMinIntervalMs = 500;
    static constexpr double kMinChange = 0.1;

    struct Hooks {
        std::function<double()> compute;      // the smart zoom for the state now
        std::function<double()> currentZoom;  // the zoom shown
        std::function<void(double)> apply;    // sets the zoom (the screen queues it)
        std::function<bool()> stillShown = [] { return true; };
    };

    explicit AutoZoomScheduler(Hooks hooks, QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    // Switching on requests an evaluation; switching off leaves the zoom where it is.
    void setEnabled(bool on);
    void request();
    // A manual zoom move: the pending evaluation is dropped, auto zoom stays on.
    void cancelPending();

    // Timer handlers (tests call them directly).
    void onDebounce();
    void onHeld();
    bool debouncePending() const { return debounce_.isActive(); }
    bool heldPending() const { return held_.isActive(); }
    int heldDelayMs() const { return held_.interval(); }
    int evaluations() const { return evaluations_; }

private:
    void evaluate();

    Hooks hooks_;
    bool enabled_ = false;
    std::optional<DateTime> last_;
    QTimer debounce_;
    QTimer held_;
    int evaluations_ = 0;
};

}  // namespace korvex
