#pragma once

#include <QObject>
#include <QRgb>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "core/date_time.h"
#include "platform/haptics.h"

namespace korvex::device_controls {

// The lightbulb's long press: while the troubleshooting mode is locked, a 10 s hold fills a ring
// and then offers the activation dialog; once unlocked, a long press opens the developer tool.
class HoldIndicator : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;
    static constexpr int kHoldMs = 10'000;
    static constexpr int kSecondImpactMs = 100;

    enum class Notice { hint, success, failure };
    struct Hooks {
        std::function<bool()> isUnlocked;
        std::function<bool()> canAttemptUnlock;
        std::function<int()> remainingAttempts;
        std::function<void()> openDevTool;
        std::function<void()> showActivationDialog;
        // text, kind, display time in ms
        std::function<void(const std::string&, Notice, int)> showMessage;
        std::function<void()> redraw;
        Haptics* haptics = nullptr;
    };
    explicit HoldIndicator(Hooks hooks, QObject* parent = nullptr);

    double progress() const { return progress_; }
    bool isHolding() const { return holding_; }

    void longPressStart();
    void longPressEnd();
    void longPressCancel();

    // Timer handlers (their timers call them; tests call them directly).
    void onTick();
    void onSecondImpact();
    bool isTicking() const { return tick_.isActive(); }

    // What the drawing shows for a progress.
    static QRgb ringColor(double progress);
    static bool showsPercent(double progress) { return progress > 0.1; }
    static bool showsPadlock(double progress) { return progress > 0.9; }
    // The hint after an early release; none at 0.3 or below, or when complete.
    static std::optional<std::string> releaseHint(double progress);
    static std::string attemptsMessage(int remaining);

private:
    void reset();
    void impact(Haptics::Impact strength);
    void redraw();

    Hooks hooks_;
    QTimer tick_;
    QTimer secondImpact_;
    double progress_ = 0;
    bool holding_ = false;
    std::optional<DateTime> pressStart_;
};

}  // namespace korvex::device_controls
