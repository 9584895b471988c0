#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>
#include <optional>
#include <string>

#include "core/settings/settings_service.h"
#include "device/target_model.h"
#include "device_controls/connection_status.h"
#include "ui/click_gesture.h"
#include "ui/modal_overlay.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex::device_controls {

class StatusBoxEffect;

// The home screen's status bar of the target link: one box that says whether the link is down,
// being set up, waiting for the target's name, or up with a verified target. A hold of 10 s on
// the box and the console password open a panel to type the target's address and port. The
// panel opens over the window in a layer of its own, at the box's (right) end of the window below
// the bars it names (setPanelBelow), so the toolbar keeps its height and the screen its layout.
class ConnectionControls : public QFrame {
    Q_OBJECT

public:
    struct Inputs {
        bool isConnected = false;
        std::string host;
        int port = kDefaultTargetPort;
        std::optional<std::string> targetName;
        bool isVerified = false;
        bool isConnecting = false;
        bool isReceivingData = false;
        // The link lost its target and brings it back by itself.
        bool isReconnecting = false;
    };

    ConnectionControls(SettingsService settings, AddressPlan plan, Inputs inputs,
                       QWidget* parent = nullptr);
    ~ConnectionControls() override;

    // The widget whose foot the settings panel opens below (the screen's bars); without one, or
    // while it is hidden, the panel opens just below the box.
    void setPanelBelow(QWidget* bars) { panelBelow_ = bars; }

    // Applies a new address and port (the home screen's updateConnectionSettings).
    std::function<void(const std::string& address, int port)> onSettingsChanged;
    // A tap on the bar, or on the open settings panel outside its fields and buttons: the home
    // screen opens its connection menu. A press held long enough to count as a long press is
    // not a tap.
    std::function<void()> onTap;

    void setInputs(const Inputs& inputs);
    // The link's target-name notifier changed.
    void setTargetName(const std::optional<std::string>& name);

    // Parts and steps, also for tests.
    QLabel* statusLabel() const { return status_; }
    // The ring that turns before the text while a connection attempt runs (hidden otherwise).
    QWidget* progressRing() const { return ring_; }
    bool isPulsing() const { return pulse_.state() == QAbstractAnimation::Running; }
    bool isPanelOpen() const { return panelOpen_; }
    // Whether the press under way has lasted long enough to count as a long press.
    bool longPressHeld() const { return pressRecognised_; }
    QLineEdit* addressField() const { return address_; }
    QLineEdit* portField() const { return port_; }
    QWidget* passwordDialog() const { return passwordDialog_; }
    // The layer the open settings panel stands in; null while it is closed.
    ModalOverlay* settingsOverlay() const { return panelOverlay_; }
    void longPressRecognised();
    void longPressEnded();
    void submitPassword(const QString& entry);
    void toggleSettingsPanel();
    void applySettings();
    void resetToDefaultSettings();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPasswordDialog();
    void refreshBox();
    // The pulse's value (1.0 at rest, down to 0.7): the box's opacity, and its scale
    // 0.95 + 0.05 x the value.
    void showPulse(double value);
    // The box's size for the window, and the text at the size that fits it on one line.
    void refreshSizes();
    void fitStatus();
    void openSettingsPanel();
    void closeSettingsPanel();
    // Where the settings panel stands in its layer (the window's coordinates).
    QRect settingsPanelGeometry(const QSize& layer) const;

    SettingsService settings_;
    AddressPlan plan_;
    Inputs inputs_;
    LongPressGate gate_;
    bool pressRecognised_ = false;
    ClickGesture click_;       // a press on the bar waits for its release
    ClickGesture panelClick_;  // the same on the settings panel's own surface
    bool panelOpen_ = false;
    QTimer pressTimer_;
    QVariantAnimation pulse_;
    QFrame* box_;
    QLabel* status_;
    QLabel* dot_;
    QWidget* ring_;
    StatusBoxEffect* look_;  // opacity, scale and shadow
    QLabel* caption_;
    QFrame* panel_;
    QLineEdit* address_;
    QLineEdit* port_;
    QPointer<QWidget> passwordDialog_;
    QPointer<ModalOverlay> passwordOverlay_;
    QPointer<ModalOverlay> panelOverlay_;
    QPointer<QWidget> panelBelow_;
};

}  // namespace korvex::device_controls
