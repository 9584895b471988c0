#pragma once

#include <QFrame>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <array>
#include <map>
#include <functional>

#include "core/models/training_preferences.h"
#include "focus/lumivo_service.h"
#include "focus/lumivo_widget_model.h"
#include "ui/click_gesture.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QDialog;

namespace korvex {
class LumivoControls;
}

namespace korvex {

// Edits the four focus alert settings and reports every change at once.
class FocusSettingsCard : public QFrame {
    Q_OBJECT
public:
    FocusSettingsCard(bool enabled, double threshold, FocusAlertMode mode, int cooldownMs,
                      std::function<void(const TrainingPreferences&)> onChanged, QWidget* parent = nullptr);

    QCheckBox* enabledSwitch() const { return switch_; }
    QSlider* thresholdSlider() const { return threshold_; }
    QSlider* cooldownSlider() const { return cooldown_; }
    QPushButton* chip(FocusAlertMode mode) const { return chips_[static_cast<int>(mode)]; }
    QLabel* thresholdLabel() const { return thresholdText_; }
    QLabel* cooldownLine() const { return cooldownText_; }
    QWidget* settingsArea() const { return settings_; }

private:
    void notifyChanged();
    void redraw();

    bool enabled_;
    double threshold_v_;
    FocusAlertMode mode_;
    int cooldownMs_;
    std::function<void(const TrainingPreferences&)> onChanged_;
    QCheckBox* switch_ = nullptr;
    QWidget* settings_ = nullptr;
    QSlider* threshold_ = nullptr;
    QLabel* thresholdText_ = nullptr;
    std::array<QPushButton*, 3> chips_{};
    QSlider* cooldown_ = nullptr;
    QLabel* cooldownText_ = nullptr;
};

// The live focus panel over the scoring screen: eased focus and distraction bars, the session
// metrics and blinks; dragged by its header, resized by its corner, minimized to a bar.
class FloatingFocusWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    FloatingFocusWidget(LumivoService& service, std::function<void()> onClose, QWidget* parent,
                        QPointF initialPosition = {20, 100}, QSizeF initialSize = {320, 420});
    ~FloatingFocusWidget() override;

    // One displayed frame (the ticker's handler).
    void onTick();
    double shownFocus() const { return shownFocus_; }
    double shownDistraction() const { return shownDistraction_; }
    bool alertFrame() const { return alertActive_; }
    bool isMinimized() const { return isMinimized_; }
    void setMinimized(bool minimized);
    // A drag of the header (or the minimized bar) by `delta`; a drag of the resize handle.
    void dragBy(QPointF delta);
    void resizeBy(QPointF delta);
    QPointF position() const { return position_; }
    QSizeF panelSize() const { return size_; }
    // Lays the panel out inside its parent.
    void place();
    QDialog* showFocusAlertSettings();
    QString metricText(const QString& label) const;
    QString blinkText() const;
    QToolButton* closeButton() const { return close_; }
    QToolButton* minimizeButton() const { return minimize_; }
    QToolButton* settingsButton() const { return settings_; }
    QToolButton* resetButton() const { return reset_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildExpanded();
    void updateMetrics();

    LumivoService& service_;
    std::function<void()> onClose_;
    QPointF position_;
    QSizeF size_;
    bool isMinimized_ = false;
    bool isResizing_ = false;
    double shownFocus_ = 0, shownDistraction_ = 0, targetFocus_ = 0, targetDistraction_ = 0;
    bool alertActive_ = false;
    QTimer ticker_;
    QWidget* expanded_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* bars_ = nullptr;
    QWidget* minimizedBar_ = nullptr;
    QLabel* minimizedValue_ = nullptr;
    QLabel* resizeHandle_ = nullptr;
    std::map<QString, QLabel*> metricValues_;
    QLabel* blinkCount_ = nullptr;
    QToolButton* close_ = nullptr;
    QToolButton* minimize_ = nullptr;
    QToolButton* settings_ = nullptr;
    QToolButton* reset_ = nullptr;
    QPointF dragStart_;
    bool dragging_ = false;
    bool moved_ = false;
    ClickGesture barClick_;
};

// The scoring screen's focus part: the toolbar control and the panel flag with the panel shown
// over the screen while it is on. Recording follows the control's callbacks.
class FocusPanelHost : public QObject {
    Q_OBJECT
public:
    // `sessionId` answers the running session's id ("" when none); `onStateChanged` runs on every
    // change of the link state (the screen redraws its focus column).
    FocusPanelHost(LumivoService& service, QWidget* screen, std::function<std::string()> sessionId,
                   std::function<void()> onStateChanged = {});

    LumivoControls* makeControls(QWidget* parent);
    bool panelShown() const { return panel_ != nullptr; }
    FloatingFocusWidget* panel() const { return panel_; }
    void setPanelShown(bool shown);
    // While the screen shows a view the panel has no place on (the scoring screen's fullscreen
    // target, which stands alone), the panel waits hidden, and shows again with the screen's own
    // view.
    void setSuppressed(bool suppressed);
    bool suppressed() const { return suppressed_; }

    void onConnected();
    void onDisconnect();
    void onToggleOverlay() { setPanelShown(!panelShown()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LumivoService& service_;
    QWidget* screen_;
    std::function<std::string()> sessionId_;
    QPointer<FloatingFocusWidget> panel_;
    bool suppressed_ = false;
};

}  // namespace korvex
