#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "ui/click_gesture.h"
#include "ui/modal_overlay.h"
#include "discovery/ui/network_scan_dialog_model.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace korvex {

// The network scan dialog: runs a scan, lists the targets as they are found, lets the user mark
// defaults, warns before a target on another network is chosen, and hands back the chosen target
// (or none). The auto-scan form also picks the only reachable target by itself and closes when
// the link reconnects. Its decisions live in NetworkScanDialogModel; this widget draws them.
class NetworkScanDialog : public QFrame {
    Q_OBJECT

public:
    using Done = std::function<void(const std::optional<DiscoveredDevice>&)>;

    // How long a transient message stays.
    static constexpr int kMessageDurationMs = 3000;
    // One beat of the pulsing dot and rings.
    static constexpr int kPulsePeriodMs = 1500;

    // The plain form, or the auto-scan form (the context text, the automatic pick, and the close
    // on reconnection of `link`, which may be null), over host's window with the given services.
    static NetworkScanDialog* open(QWidget* host, NetworkScanService& scan,
                                   SavedDeviceRepository& repository,
                                   NetworkScanDialogModel::Options options, ConnectionHandler* link,
                                   Done done);

    ~NetworkScanDialog() override;

    NetworkScanDialogModel& model() { return *model_; }
    ModalOverlay* overlay() const { return overlay_; }
    // The warning over the dialog while it is open.
    ModalOverlay* warningOverlay() const { return warning_; }
    QString lastMessage() const { return lastMessage_; }
    bool isMessageVisible() const;

    // Rebuilds every part from the model (the model calls it on each change).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NetworkScanDialog(NetworkScanService& scan, SavedDeviceRepository& repository,
                      NetworkScanDialogModel::Options options);

    void build();
    void rebuildHeader();
    void rebuildContent();
    void rebuildList();
    void rebuildFooter();
    QWidget* makeRow(const NetworkScanDialogModel::Row& row);
    void showMessage(const std::string& text, NetworkScanDialogModel::MessageKind kind);
    void showUnreachableWarning(const DiscoveredDevice& device);
    void watchTouches(QWidget* widget);

    std::unique_ptr<NetworkScanDialogModel> model_;
    QPointer<ModalOverlay> overlay_;
    QPointer<ModalOverlay> warning_;
    // A click on a row: pressed on it (not on its star) and released on the same row.
    QPointer<QWidget> pressedRow_;
    ClickGesture rowClick_;
    Done done_;

    QVariantAnimation* pulse_ = nullptr;
    QWidget* statusMark_ = nullptr;  // ScanStatusMark: the scan's state at a glance
    QLabel* statusLine_ = nullptr;
    QFrame* contextRow_ = nullptr;  // the banner: its icon and contextBanner_
    QLabel* contextBanner_ = nullptr;
    QFrame* reconnectedBanner_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* scanningPage_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* quickFix_ = nullptr;
    QWidget* listPage_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* listContainer_ = nullptr;
    QWidget* scanningFooter_ = nullptr;
    QWidget* idleFooter_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer messageTimer_;
    QString lastMessage_;
};

}  // namespace korvex
