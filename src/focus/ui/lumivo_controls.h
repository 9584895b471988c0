#pragma once

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "focus/lumivo_service.h"

class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace korvex {

// The headband's box in the scoring screen's toolbar: the link state, or the live focus once a
// headband is connected. A tap opens the scan dialog or the connected menu; a long press on the
// focus box offers to disconnect.
class LumivoControls : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onDisconnect;
        std::function<void()> onConnected;
        std::function<void()> onToggleOverlay;
    };
    static constexpr int kLongPressMs = 500;

    LumivoControls(LumivoService& service, Callbacks callbacks, QWidget* parent = nullptr);

    // What the box shows now (for the toolbar's tests and accessibility).
    QString boxLabel() const;
    QColor boxColor() const;
    bool isPulsing() const { return pulse_.state() == QAbstractAnimation::Running; }
    bool showsCaption() const;

    void handleTap();
    void handleLongPress();
    QMenu* connectedMenu() const { return menu_; }
    QDialog* openDialog() const { return dialog_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void updateAnimationState();
    void showConnectedMenu();
    void showDisconnectConfirmation();
    void disconnectHeadband();
    QRectF boxRect() const;

    LumivoService& service_;
    Callbacks callbacks_;
    QVariantAnimation pulse_;
    QTimer longPress_;
    bool longPressed_ = false;
    QPointer<QMenu> menu_;
    QPointer<QDialog> dialog_;
};

// The modal dialog that scans for headbands and connects the one chosen. Closes with Accepted
// only when a headband got connected.
class LumivoScanDialog : public QDialog {
    Q_OBJECT
public:
    explicit LumivoScanDialog(LumivoService& service, QWidget* parent = nullptr);
    ~LumivoScanDialog() override;

    // Opens it and calls `onResult` with whether a headband was connected.
    static LumivoScanDialog* show(LumivoService& service, QWidget* parent,
                                  std::function<void(bool)> onResult);

    bool isConnecting() const { return isConnecting_; }
    QPushButton* scanAgainButton() const { return scanAgain_; }
    QPushButton* stopScanButton() const { return stopScan_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }
    // The found headbands' lines, in list order.
    std::vector<QPushButton*> deviceButtons() const;
    QString bodyText() const;  // every text of the body, for tests
    // The pulsing circle while a scan runs (null otherwise).
    QWidget* scanIndicator() const { return indicator_; }

    void done(int result) override;

private:
    void startScan();
    void rebuildBody();
    void chooseDevice(const LumivoDevice& device);

    LumivoService& service_;
    // The same service, for the destructor: at shutdown it may go before the dialog.
    QPointer<LumivoService> serviceAlive_;
    QVariantAnimation pulse_;
    bool isConnecting_ = false;
    bool finished_ = false;  // done() ran, and stopped the scan then
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QPushButton* scanAgain_ = nullptr;
    QPushButton* stopScan_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* indicator_ = nullptr;
};

}  // namespace korvex
