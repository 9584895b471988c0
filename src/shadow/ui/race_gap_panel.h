#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class QLabel;

namespace korvex {

// What the two shadow races' gap panels share: the shooter's total, the status text and the
// opponent's total on one line, and under them a bar growing from the centre (right when the
// shooter leads, left when behind) up to the race's full scale. Each race says when it is
// level, how many decimals its totals show and how its frame looks.
class RaceGapPanel : public QWidget {
    Q_OBJECT
public:
    // "= TIED", or "▲ 1.3 ahead" / "▼ 2 behind" with `decimals`.
    static QString statusText(double gap, bool tied, int decimals);
    // The filled segment of a bar `width` wide: empty when level (or not a number).
    static QRectF segment(double gap, bool tied, double fullScale, double width, double height);
    // Green ahead, red behind, amber level.
    static QColor statusColour(double gap, bool tied);

    QLabel* userLabel() const { return user_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* opponentLabel() const { return opponent_; }
    // The bar, for pictures.
    QWidget* bar() const;

protected:
    RaceGapPanel(const QString& objectName, int spacing, int barHeight, QWidget* parent);

    // Shows the race's figures and the panel. `frame` is the style sheet declarations of the
    // panel's frame (its background, border and corners).
    void showRace(double user, double opponent, bool tied, int decimals, double fullScale,
                  const QString& frame);

private:
    class Bar;

    QWidget* frame_;
    QLabel* user_;
    QLabel* status_;
    QLabel* opponent_;
    Bar* bar_;
};

// "rgba(r,g,b,alpha)" for a style sheet.
QString styleRgba(const QColor& colour, int alpha);

}  // namespace korvex
