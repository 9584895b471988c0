#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

#include "core/settings/settings_service.h"
#include "device_controls/system_controls.h"
#include "ui/modal_overlay.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvex {
class FirmwareLink;

class OtaService;
}  // namespace korvex

namespace korvex::device_controls {

// The System Controls sheet: power commands, hardware self-tests, target naming and factory
// reset behind the admin password, and the firmware update section. It only presents: the send
// routine and its delayed steps belong to the SystemControls it is given, which outlives it.
class SystemControlsPanel : public QFrame {
    Q_OBJECT

public:
    // `connected`: the link's state when the sheet is built (it is not rebuilt by a change).
    // `ota` may be null (no firmware section).
    SystemControlsPanel(SystemControls& controls, SettingsService settings, bool connected,
                        FirmwareLink* firmwareLink, OtaService* ota, QWidget* parent = nullptr);

    // Opens the panel in a bottom sheet over host.
    static SystemControlsPanel* showFor(QWidget* host, SystemControls& controls,
                                        SettingsService settings, bool connected,
                                        FirmwareLink* firmwareLink, OtaService* ota);

    // The buttons by label ("Turn On Machine", ..., "Set Target Name", "Factory Reset").
    QPushButton* button(const QString& label) const;
    QList<QPushButton*> commandButtons() const { return buttons_; }
    // The dialog open over the window now (confirmation, admin, name choice, result), if any.
    QWidget* openDialog() const { return dialog_; }
    ModalOverlay* openDialogOverlay() const { return dialogOverlay_; }

signals:
    void closeRequested();

private:
    void press(const SystemCommand& command);
    void showConfirmation(const SystemCommand& command);
    void showAdminDialog(bool factoryReset);
    void verifyAdminPassword(const QString& entry, bool factoryReset);
    void showNameChoice();
    void showFinalConfirmation();
    void showResult(const QString& title, const QString& text, bool error = false);
    QWidget* beginDialog(const QString& name);
    void openDialogPanel(QWidget* panel);
    void closeDialog();

    SystemControls& controls_;
    SettingsService settings_;
    bool connected_;
    QList<QPushButton*> buttons_;
    QPointer<QWidget> dialog_;
    QPointer<ModalOverlay> dialogOverlay_;
};

}  // namespace korvex::device_controls
