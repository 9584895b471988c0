#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "discovery/discovery/discovered_device.h"
#include "ui/modal_overlay.h"

namespace korvex {

// "Select Target": the list of found targets that auto-connect offers when it cannot choose by
// itself. A row press answers that target; Cancel, a press outside or Escape answer none.
class DevicePickerDialog : public QFrame {
    Q_OBJECT

public:
    using Done = std::function<void(const std::optional<DiscoveredDevice>&)>;

    struct RowText {
        QColor colour;
        QString title;     // the display name
        QString subtitle;  // "RANGE · <address>", "Unknown · <address>"
    };
    static RowText rowText(const DiscoveredDevice& device, const AddressPlan& plan = {});

    // Shows the rows in the order given.
    static DevicePickerDialog* open(QWidget* host, std::vector<DiscoveredDevice> devices, Done done,
                                    const AddressPlan& plan = {});

    ~DevicePickerDialog() override;

    void choose(int index);
    void cancel();
    ModalOverlay* overlay() const { return overlay_; }
    int rowCount() const { return static_cast<int>(devices_.size()); }

private:
    DevicePickerDialog(std::vector<DiscoveredDevice> devices, const AddressPlan& plan);
    void finish(const std::optional<DiscoveredDevice>& result);

    std::vector<DiscoveredDevice> devices_;
    QPointer<ModalOverlay> overlay_;
    Done done_;
};

}  // namespace korvex
