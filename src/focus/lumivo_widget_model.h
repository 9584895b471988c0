#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>

#include "focus/focus_types.h"

class QPainter;

namespace korvex::lumivo_ui {

inline constexpr unsigned kGreen = 0xFF4CAF50;
inline constexpr unsigned kAmber = 0xFFFFC107;
inline constexpr unsigned kOrange = 0xFFFF9800;
inline constexpr unsigned kRed = 0xFFF44336;
inline constexpr unsigned kBlue = 0xFF2196F3;
inline constexpr unsigned kSlate = 0xFF6B7280;
inline constexpr unsigned kPurple = 0xFF9C27B0;
inline constexpr unsigned kCyan = 0xFF00BCD4;
inline constexpr unsigned kIndigo = 0xFF3F51B5;
inline constexpr unsigned kPanelBackground = 0xFF1E1E1E;
inline constexpr unsigned kCardBackground = 0xFF2A2A2A;

// The toolbar's status box for every state but connected.
struct StatusBox {
    QString label;
    unsigned boxColor;
    unsigned labelColor;
    bool pulsing;
};
StatusBox statusBox(LumivoConnectionState state);

// The focus band of the live value (taken before the label rounds it): >= 70 green, >= 50 amber,
// >= 30 orange, else red.
unsigned focusBandColor(double focus);
QString focusLabel(double focus);  // "70%"

enum class TapAction { none, scanDialog, connectedMenu };
TapAction tapAction(LumivoConnectionState state);

// The disconnect confirmation's text, frozen when it opens.
QString disconnectConfirmation(double focus, int blinks);

// ---- Floating panel ---------------------------------------------------------------------------

inline constexpr QSizeF kMinimizedSize{200, 48};
inline constexpr QSizeF kMinPanelSize{280, 300};
inline constexpr QSizeF kMaxPanelSize{500, 600};

// One frame of easing: the next shown values when either moves by more than 0.1, else none.
std::optional<std::pair<double, double>> easeStep(double shownFocus, double targetFocus,
                                                  double shownDistraction, double targetDistraction);
// The panel's corner held inside the view by its full size; where the view is smaller than the
// panel, that edge is at 0.
QPointF placePanel(QPointF position, QSizeF fullSize, QSizeF view);
// The size after a resize drag, each side within its limits.
QSizeF resizePanel(QSizeF size, QPointF delta);

struct MetricTexts {
    QString highest, lowest, average, stability, highFocus, duration;
};
MetricTexts metricTexts(const FocusSessionMetrics& m);

// The two bars of the floating panel: distraction and focus, 0 to 100 with no upper clamp.
class FocusBarPainter {
public:
    double focusValue = 0;
    double distractionValue = 0;
    double labelFontSize = 10;
    double valueFontSize = 12;
    double titleFontSize = 11;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const FocusBarPainter& old) const;
    static constexpr unsigned kDistraction = 0xFFEF4444;
    static constexpr unsigned kFocus = 0xFF22C55E;
};

// ---- Alert settings card ----------------------------------------------------------------------

// The threshold slider: 20 to 80 in steps of 5; the cooldown slider: 2 to 15 s in steps of 1 s.
inline constexpr int kThresholdMin = 20, kThresholdMax = 80, kThresholdStep = 5;
inline constexpr int kCooldownMinMs = 2000, kCooldownMaxMs = 15000, kCooldownStepMs = 1000;
QString thresholdText(double threshold);  // whole part cut: "40%"
QString cooldownLine(int cooldownMs);     // "Cooldown: 5 seconds"
QString cooldownLabel(int cooldownMs);    // "5s"
QString modeLabel(FocusAlertMode mode);   // "Voice"

}  // namespace korvex::lumivo_ui
