#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/enums.h"

namespace korvex {

// The match modes whose bars hide by themselves while firing.
bool isTimedMatchMode(MatchMode mode);

// The scoring screen's focus modes: normal, immersive (bars collapsed) and fullscreen, the shot
// column beside the target, the 3 s re-hide after a page change, and the focus button's place.
// Changes are announced through changed(); the first hide by the rules asks for the hint.
class FocusModes : public QObject {
    Q_OBJECT
public:
    static constexpr int kRehideMs = 3000;
    static constexpr double kButtonDragWidth = 80;
    static constexpr double kButtonDragHeight = 40;

    enum class Mode { normal, immersive, fullscreen };

    struct Hooks {
        // A timed match mode during its match phase.
        std::function<bool()> timedMatchFiring = [] { return false; };
        std::function<bool()> timedMode = [] { return false; };
        std::function<bool()> stillShown = [] { return true; };
    };

    explicit FocusModes(Hooks hooks, QObject* parent = nullptr);

    bool barsHidden() const { return barsHidden_; }
    bool isFullscreen() const { return fullscreen_; }
    bool shotColumnCollapsed() const { return columnCollapsed_; }
    Mode mode() const;
    QString buttonLabel() const;

    // The focus button: normal → immersive → fullscreen → normal.
    void cycle();
    // Bars back (the immersive bar's swipe, a battery alert); the column stays as it is.
    void showBars();
    // Bars hidden by the rules (a shot, the re-hide); the one-time hint is asked for.
    void hideBars();
    // The target view reported another series.
    void seriesChanged();
    // A shot was filed.
    void afterShot();
    // A lost link: bars back at once, shot column expanded; fullscreen stays.
    void leaveImmersiveView();
    // A double tap in fullscreen outside the face: back to immersive.
    void leaveFullscreenToImmersive();
    void toggleShotColumn();

    // The re-hide timer's handler.
    void onRehide();
    bool rehidePending() const { return rehide_.isActive(); }

    // The focus button's distance from the right and bottom edges (negative: the padding).
    double buttonRight() const { return buttonRight_; }
    double buttonBottom() const { return buttonBottom_; }
    void dragButton(double dx, double dy, double width, double height, double padding);

signals:
    void changed();
    void hintWanted();
    // Fullscreen was left (the normal view's pager reopens on the current series).
    void fullscreenLeft();
    void fullscreenEntered();

private:
    Hooks hooks_;
    bool barsHidden_ = false;
    bool fullscreen_ = false;
    bool columnCollapsed_ = false;
    double buttonRight_ = -1;
    double buttonBottom_ = -1;
    QTimer rehide_;
};

// The page the target view opens on: the series' page, one further on with a sighting page.
int firstPageFor(int seriesIndex, bool sightingPageShown);

// Where the target view turns after a shot: the sighting page after a sighting shot (when the
// view has one), the current series' page after a match shot.
struct PageTurn {
    bool sightingPage = false;
    int seriesIndex = 0;
};
PageTurn pageAfterShot(ShotType type, bool hasSightingPage, int currentSeriesIndex);

}  // namespace korvex
