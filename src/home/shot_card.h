#pragma once

#include <cstdint>
#include <optional>

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include "core/enums.h"
#include "core/models/shot.h"

namespace korvex {

// The floating shot card of the normal and immersive modes and the compact card of fullscreen:
// sizes, places inside the window, and texts.
namespace shot_card {

inline constexpr double kFullscreenWidth = 120;
inline constexpr double kFullscreenHeight = 100;

// Width and nominal height of the normal card for a window.
QSizeF cardSize(double width, double height);
QPointF defaultPosition(double width, double height, double mediumPadding);
// Wholly inside the window; in a window smaller than the card the lower bounds win.
QPointF clampNormal(QPointF p, double width, double height, QSizeF card, double mediumPadding);
QPointF fullscreenDefault(double width, double height);
QPointF clampFullscreen(QPointF p, double width, double height);

// A running training game's score block, shown in place of the whole score: DU Ruzezuredo's last
// shot against its threshold, ZA Zevore's live group against its limit. The game decides it.
struct GameScore {
    QString value;                      // "9.7", "12.3 / 10mm"
    QString caption;                    // "Min ≥9.0", "Spread / Limit"
    std::uint32_t colour = 0xFFFFFFFF;  // ARGB of the value
    bool operator==(const GameScore&) const = default;
};

// What the normal card says.
struct Texts {
    bool waiting = true;
    QString headline;     // "Ready to Shoot", or the whole score
    QString subline;      // "(9.7)" / "(10.6*)"
    QString coordinates;  // "x=1, y=-13"
    QString direction;    // "12o" on wide windows, "12 o'clock" otherwise
    QString shotTime;     // "1.2s" (25 m only)
    QString chip;         // "Shot 30/60": filed/total; with a shot, empty outside the match phase
    QString hint;         // "Hold & drag to move" (waiting, wide windows)
    // Wide windows draw the direction between a clock icon and an arrow from the centre
    // towards the shot, turned clockwise by arrowDegrees from pointing right.
    bool directionIcons = false;
    double arrowDegrees = 0;
    std::uint32_t headlineColour = 0xFFFFFFFF;  // ARGB
    bool gameScore = false;                     // the headline is a game's score block
    bool operator==(const Texts&) const = default;
};
// fired and total: match shots filed and the match's whole count (fired + remaining), so a
// resumed match counts on from where it stood.
// A game's score block, when given, replaces the whole score and its decimal line.
Texts texts(const std::optional<Shot>& shot, MatchPhase phase, long long fired, long long total,
            bool wide, bool is25mEvent, const std::optional<GameScore>& game = std::nullopt);

// The compact card: "S1 #3" and "10.6*".
QString fullscreenTitle(int currentSeriesIndex, const Shot& shot);
QString fullscreenScore(const Shot& shot, bool useDecimalScoring);

// The fullscreen card is shown with each shot and hidden 10 s after the last one.
class FullscreenCardTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kHideMs = 10'000;
    explicit FullscreenCardTimer(QObject* parent = nullptr);
    bool shown() const { return shown_; }
    void shotFired();
    void onHide();
    bool pending() const { return timer_.isActive(); }

signals:
    void changed();

private:
    bool shown_ = false;
    QTimer timer_;
};

}  // namespace shot_card
}  // namespace korvex
