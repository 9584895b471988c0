#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "calibration/command_console.h"
#include "calibration/ui/calibration_wizard_screen.h"
#include "calibration/ui/console_log_delegate.h"
#include "ui/draggable_sheet.h"

class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QMenu;

namespace korvex {

class DraggableSheet;
class CalibrationWizardScreen;
class ConsoleShotModel;
class ConsoleShotView;
class ModalOverlay;

// The command console page: the target's traffic from the message log as a shot grid or a
// filtered log, the command field, copying and the administration panel. It renders a
// CommandConsole and forwards input to it.
class CommandConsoleScreen : public QWidget {
    Q_OBJECT
public:
    explicit CommandConsoleScreen(ConsoleInputs inputs, QWidget* parent = nullptr);
    ~CommandConsoleScreen() override;

    CommandConsole& console() { return *console_; }
    // The home screen built the page again (see CommandConsole::updateInputs).
    void setInputs(ConsoleInputs inputs) { console_->updateInputs(std::move(inputs)); }
    ConsoleLogView* logView() const { return logView_; }
    // The glide to the end of the log (none before the first).
    QPropertyAnimation* scrollAnimation() const { return scroll_; }
    ConsoleShotView* shotView() const { return shotView_; }
    QLineEdit* commandField() const { return command_; }
    QLineEdit* filterField() const { return filter_; }
    QMenu* settingsMenu() const { return menu_; }

    void sendCommand();
    void copyAllToClipboard();
    void showAdminPasswordDialog();
    // The admin panel: a sheet the user drags between 60 % and 95 % of the window's height,
    // opening at 80 % (in a portrait window between 50 % and 95 %, opening at 70 %).
    void showAdminPanel();
    static SheetExtent adminPanelExtent(QSize window);
    DraggableSheet* adminPanel() const { return adminPanel_; }
    CalibrationWizardScreen* wizardScreen() const { return wizard_; }

signals:
    void wizardOpened(korvex::CalibrationWizardScreen* wizard);

private:
    void refresh();
    void onLineAdded();
    void scrollToBottom();
    void adminButton(const console_admin::AdminCommand& command);
    void launchCalibrationWizard();
    QWidget* buildAdminContent();

    std::unique_ptr<CommandConsole> console_;
    ConsoleShotModel* shotModel_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* gridToggle_ = nullptr;
    QPushButton* consoleToggle_ = nullptr;
    QLabel* shotCount_ = nullptr;
    QPushButton* shotsOnly_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QStackedWidget* body_ = nullptr;
    ConsoleLogView* logView_ = nullptr;
    ConsoleShotView* shotView_ = nullptr;
    QToolButton* mode_ = nullptr;
    QLineEdit* command_ = nullptr;
    QMenu* menu_ = nullptr;
    QPointer<DraggableSheet> adminPanel_;
    QPointer<CalibrationWizardScreen> wizard_;
    QPropertyAnimation* scroll_ = nullptr;
};

}  // namespace korvex
