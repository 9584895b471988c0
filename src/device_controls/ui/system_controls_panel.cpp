/*
 * Turns a table of commands, plus two fixed admin buttons, into a sheet whose clicks are sent
 * through the SystemControls it is given. A click either sends at once or opens a modal dialog;
 * the admin path runs from password to name choice or last warning, then to a result. Each dialog
 * is created by beginDialog, filled by its own method and shown by openDialogPanel, with dialog_
 * and dialogOverlay_ tracking the open one. Handlers call closeDialog before they send or go on,
 * so dialogs replace each other instead of stacking. The connection state passed at construction
 * enables the buttons and accompanies each send.
 */
#include "device_controls/ui/system_controls_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "device_controls/ui/panel_kit.h"
#include "firmware/ui/ota_confirm_dialog.h"
#include "firmware/ui/ota_update_section.h"
#include "ui/app_fonts.h"
#include "ui/bottom_sheet.h"
#include "ui/material_icons.h"
#include "ui/section_title.h"
#include "ui/transient_message.h"

namespace korvex::device_controls {

namespace {
// The leading FF is the alpha byte, so these are opaque; fromRgba is the variant that reads it.
const QColor kGrey = QColor::fromRgba(0xFF6B7280);
const QColor kRed = QColor::fromRgba(0xFFEF4444);
const QColor kOrange = QColor::fromRgba(0xFFFF9800);

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    return makeSectionTitle(text, parent);
}

// The icon of a command: what it does to the target, at a glance.
char16_t commandGlyph(const SystemCommand& command) {
    // Icons are chosen by key, not by label or section, so commands that share a key share an icon
    // unless their value is looked at too.
    if (command.key == "GET_NAME")
        return MaterialIcons::kPower;
    if (command.key == "BYE")
        return MaterialIcons::kPowerOff;
    if (command.key == "RESET")
        return MaterialIcons::kRestartAlt;
    if (command.key == "ECHO")
        return MaterialIcons::kCheckCircle;
    // TEST is the one key whose value matters here: 6 gives the receipt, any other value, say 2,
    // gives the lightbulb.
    if (command.key == "TEST")
        return command.value == 6 ? MaterialIcons::kReceipt : MaterialIcons::kLightbulb;
    // Zero stands for "no icon": the constructor tests for it and leaves such a button with its
    // text only.
    return 0;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    return line;
}
}  // namespace

// Lays the sheet out once, from top to bottom. connected_ is set in the initializer list because
// addButton reads it for each button it places.
SystemControlsPanel::SystemControlsPanel(SystemControls& controls, SettingsService settings,
                                         bool connected, FirmwareLink* firmwareLink,
                                         OtaService* ota, QWidget* parent)
    : QFrame(parent), controls_(controls), settings_(std::move(settings)), connected_(connected) {
    setObjectName(QStringLiteral("systemControlsPanel"));
    // The selector names this object, so the white background stays on the panel and does not
    // cascade into its child widgets. It has to match the object name set just before.
    setStyleSheet(QStringLiteral("#systemControlsPanel { background: white; }"));
    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        plainLabel(
            QStringLiteral("System Controls"), this,
            QStringLiteral("font-weight: bold; font-size: 18px; color: %1;").arg(css(kGrey))),
        1);
    auto* close = textButton(QString(), kGrey, this);
    AppFonts::setGlyph(close, MaterialIcons::kClose, 22);
    close->setToolTip(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    // Listeners hear of the close while the panel is still in its sheet. The panel can also stand
    // outside a sheet, in which case the lookup gives null and the signal alone is the result.
    connect(close, &QPushButton::clicked, this, [this] {
        emit closeRequested();
        if (auto* sheet = BottomSheet::containing(this))
            sheet->closeSheet();
    });
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    column->addWidget(divider(this));

    // Fills a grid of three columns row by row: index 4 lands in row 1, column 1. Buttons placed
    // through here also enter buttons_, the list that button() searches.
    auto addButton = [this](QGridLayout* grid, int index, QPushButton* button) {
        button->setEnabled(connected_);
        grid->addWidget(button, index / 3, index % 3);
        buttons_.append(button);
    };
    QString section;
    QGridLayout* grid = nullptr;
    int index = 0;
    // A new heading and grid begin whenever the section differs from that of the command before,
    // so commands of one section must be adjacent in the table or the heading appears twice. The
    // first command must name a section, since that is what creates the first grid.
    for (const SystemCommand& command : systemCommands()) {
        if (command.section != section) {
            // The first section needs no divider, as the one under the title row is already above
            // it.
            if (grid)
                column->addWidget(divider(this));
            section = command.section;
            column->addWidget(sectionTitle(section, this));
            grid = new QGridLayout;
            column->addLayout(grid);
            // Counting restarts so that the new grid fills from row 0, column 0.
            index = 0;
        }
        auto* button =
            filledButton(command.label, QColor::fromRgba(command.color), Qt::white, this);
        // The glyph is declared in the condition, so a zero skips the call.
        if (const char16_t glyph = commandGlyph(command))
            setFilledButtonGlyph(button, glyph, QColor::fromRgba(command.color));
        button->setToolTip(command.tooltip);
        // The command is captured by copy: the loop variable is only a reference, and the click
        // comes long after the loop has ended.
        connect(button, &QPushButton::clicked, this, [this, command] { press(command); });
        addButton(grid, index++, button);
    }
    column->addWidget(divider(this));
    column->addWidget(sectionTitle(QStringLiteral("System Configuration"), this));
    // The variable now points to a new grid, so the two fixed buttons take cells 0 and 1, side by
    // side in its first row.
    grid = new QGridLayout;
    column->addLayout(grid);
    auto* setName = filledButton(QStringLiteral("Set Target Name"), kGrey, Qt::white, this);
    setFilledButtonGlyph(setName, MaterialIcons::kEdit, kGrey);
    setName->setToolTip(QStringLiteral("Change the target device name (admin only)"));
    // Both admin buttons open the same password dialog; the flag, false here and true for the
    // reset, is carried along to decide what follows an accepted password.
    connect(setName, &QPushButton::clicked, this, [this] { showAdminDialog(false); });
    addButton(grid, 0, setName);
    auto* reset = filledButton(QStringLiteral("Factory Reset"), kRed, Qt::white, this);
    setFilledButtonGlyph(reset, MaterialIcons::kSettingsBackupRestore, kRed);
    reset->setToolTip(QStringLiteral("Reset all target settings to factory defaults (admin only)"));
    connect(reset, &QPushButton::clicked, this, [this] { showAdminDialog(true); });
    addButton(grid, 1, reset);
    column->addWidget(divider(this));
    if (ota)
        column->addWidget(new OtaUpdateSection(firmwareLink, connected, *ota, this));
    column->addSpacing(12);
}

// The panel is made without a parent and handed to the sheet, so the returned pointer is for
// reaching its buttons and dialogs, not for deleting it.
SystemControlsPanel* SystemControlsPanel::showFor(QWidget* host, SystemControls& controls,
                                                  SettingsService settings, bool connected,
                                                  FirmwareLink* firmwareLink, OtaService* ota) {
    auto* panel =
        new SystemControlsPanel(controls, std::move(settings), connected, firmwareLink, ota);
    BottomSheet::open(host, panel);
    return panel;
}

// Matches the visible text exactly and returns the first hit in the order of creation, or null.
// Changing a label therefore changes what callers must ask for.
QPushButton* SystemControlsPanel::button(const QString& label) const {
    for (QPushButton* b : buttons_)
        if (b->text() == label)
            return b;
    return nullptr;
}

// Sends at once unless the command carries a confirmation text; then the dialog takes over and
// sends the same payload itself when confirmed.
void SystemControlsPanel::press(const SystemCommand& command) {
    if (command.confirmation) {
        showConfirmation(command);
        return;
    }
    // The payload is an object with a single entry: key TEST with value 6 becomes {"TEST": 6}.
    Json map = Json::object();
    map[command.key] = command.value;
    controls_.sendCommand(command.label, map, connected_, command.shutdown);
}

// Closes whatever dialog is open before making the next, which keeps it to one at a time. The
// panel returned has no parent yet, so the caller must fill it and pass it to openDialogPanel.
QWidget* SystemControlsPanel::beginDialog(const QString& name) {
    closeDialog();
    auto* panel = new QFrame;
    panel->setObjectName(name);
    // The name serves as object name and as selector, so the rounded white box applies to this
    // panel and not to the labels and buttons inside it.
    panel->setStyleSheet(
        QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
    return panel;
}

// Both members are QPointers: if the overlay or panel is deleted by another route, they turn null
// by themselves and openDialog() reports nothing open.
void SystemControlsPanel::openDialogPanel(QWidget* panel) {
    dialog_ = panel;
    dialogOverlay_ = openModal(this, panel, true);
}

// Does nothing harmful when no dialog is open, which beginDialog relies on. Both pointers are
// cleared here at once, so openDialog() returns null right away, whenever the widgets themselves
// are deleted.
void SystemControlsPanel::closeDialog() {
    if (dialogOverlay_)
        dialogOverlay_->closeOverlay();
    dialogOverlay_ = nullptr;
    dialog_ = nullptr;
}

// To be called only for a command that has a confirmation text, since the optional is dereferenced
// below; press() makes that test.
void SystemControlsPanel::showConfirmation(const SystemCommand& command) {
    QWidget* panel = beginDialog(QStringLiteral("confirmationDialog"));
    auto* column = new QVBoxLayout(panel);
    column->addWidget(
        plainLabel(command.label, panel, QStringLiteral("font-weight: bold; font-size: 16px;")));
    auto* text = plainLabel(*command.confirmation, panel);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), kGrey, panel);
    connect(cancel, &QPushButton::clicked, this, &SystemControlsPanel::closeDialog);
    // The button text also decides the colour: exactly "Shutdown" is drawn orange, any other text
    // red.
    const QString confirmText = confirmButtonText(command.label);
    auto* confirm =
        textButton(confirmText, confirmText == QLatin1String("Shutdown") ? kOrange : kRed, panel);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    // The handler holds its own copy of the command, because the reference passed in need not live
    // until the user confirms.
    connect(confirm, &QPushButton::clicked, this, [this, command] {
        closeDialog();
        Json map = Json::object();
        map[command.key] = command.value;
        controls_.sendCommand(command.label, map, connected_, command.shutdown);
    });
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    openDialogPanel(panel);
}

// One dialog for both admin tasks: factoryReset changes the title, warning, placeholder and
// button, and travels on to verifyAdminPassword, which picks the next step.
void SystemControlsPanel::showAdminDialog(bool factoryReset) {
    QWidget* panel = beginDialog(QStringLiteral("adminDialog"));
    auto* column = new QVBoxLayout(panel);
    column->addWidget(
        plainLabel(factoryReset ? QStringLiteral("Admin Authentication - Factory Reset")
                                : QStringLiteral("Admin Authentication"),
                   panel, QStringLiteral("font-weight: bold; color: %1;").arg(css(kGrey))));
    if (factoryReset) {
        auto* warning = plainLabel(
            QStringLiteral(
                "⚠️ WARNING: This will reset all target settings to factory defaults!"),
            panel);
        warning->setWordWrap(true);
        column->addWidget(warning);
        column->addSpacing(8);
    }
    auto* field = new QLineEdit(panel);
    field->setObjectName(QStringLiteral("passwordField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(factoryReset ? QStringLiteral("Admin Password")
                                           : QStringLiteral("Password"));
    column->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), kGrey, panel);
    connect(cancel, &QPushButton::clicked, this, &SystemControlsPanel::closeDialog);
    auto* confirm =
        filledButton(factoryReset ? QStringLiteral("Factory Reset") : QStringLiteral("Login"),
                     factoryReset ? kRed : kGrey, Qt::white, panel);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    // Shared by the button and the Enter key. The text is read when it runs, not when the dialog
    // is built, so it is what the user has typed by then.
    auto submit = [this, field, factoryReset] { verifyAdminPassword(field->text(), factoryReset); };
    connect(confirm, &QPushButton::clicked, this, submit);
    connect(field, &QLineEdit::returnPressed, this, submit);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    openDialogPanel(panel);
}

// The dialog closes whatever the outcome, so after a wrong password the user has to press the
// admin button again. An accepted entry leads to the last warning for a reset, or to the list of
// names.
void SystemControlsPanel::verifyAdminPassword(const QString& entry, bool factoryReset) {
    const bool accepted = settings_.checkAdminPassword(entry.toStdString());
    closeDialog();
    if (!accepted) {
        showTransientMessage(this, QStringLiteral("Incorrect password"), true);
        return;
    }
    if (factoryReset)
        showFinalConfirmation();
    else
        showNameChoice();
}

void SystemControlsPanel::showNameChoice() {
    QWidget* panel = beginDialog(QStringLiteral("nameChoiceDialog"));
    auto* column = new QVBoxLayout(panel);
    column->addWidget(plainLabel(QStringLiteral("Set Target Name"), panel,
                                 QStringLiteral("font-weight: bold; color: %1;").arg(css(kGrey))));
    column->addWidget(plainLabel(QStringLiteral("Select a name for this target:"), panel));
    auto* list = new QComboBox(panel);
    list->setObjectName(QStringLiteral("nameList"));
    // The range includes kLastNameId, so a last id of 3 would give four entries. The id is stored
    // as item data, which keeps the handler independent of label text and position.
    for (int id = 0; id <= kLastNameId; ++id)
        list->addItem(nameChoiceLabel(id), id);
    // Id 0 is preselected, so confirming without touching the list sends 0.
    list->setCurrentIndex(0);
    column->addWidget(list);
    column->addWidget(
        plainLabel(QStringLiteral("Note: This setting will persist in the target device memory."),
                   panel, QStringLiteral("color: #B91C1C; font-style: italic;")));
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), kGrey, panel);
    connect(cancel, &QPushButton::clicked, this, &SystemControlsPanel::closeDialog);
    auto* confirm = filledButton(QStringLiteral("Set Name"), kGrey, Qt::white, panel);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(confirm, &QPushButton::clicked, this, [this, list] {
        // The choice must be read before closeDialog, because the list belongs to the dialog being
        // closed.
        const int id = list->currentData().toInt();
        closeDialog();
        // False means the command was not sent: the user gets a short message and no result
        // dialog.
        if (!controls_.sendNameId(id, connected_)) {
            showTransientMessage(this, QStringLiteral("Not connected to target"), true);
            return;
        }
        showResult(QStringLiteral("Target Name Update Sent"),
                   QStringLiteral(
                       "Command sent to change target name to: %1\n\n"
                       "To verify the change was successful:\n"
                       "1. Press \"Turn On Machine\" to see if the target reports the new name\n"
                       "2. If the name hasn't changed, try restarting the target")
                       .arg(targetNameFor(id)));
    });
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    openDialogPanel(panel);
}

// Second gate of the factory reset, reached only through verifyAdminPassword after the password
// was accepted. Nothing is sent until this dialog is confirmed as well.
void SystemControlsPanel::showFinalConfirmation() {
    QWidget* panel = beginDialog(QStringLiteral("finalConfirmationDialog"));
    auto* column = new QVBoxLayout(panel);
    column->addWidget(plainLabel(QStringLiteral("Final Confirmation"), panel,
                                 QStringLiteral("font-weight: bold; color: %1;").arg(css(kRed))));
    auto* text = plainLabel(
        QStringLiteral("This will permanently reset all target settings to factory "
                       "defaults. This action cannot be undone.\n\nAre you absolutely sure?"),
        panel);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), kGrey, panel);
    connect(cancel, &QPushButton::clicked, this, &SystemControlsPanel::closeDialog);
    auto* confirm = filledButton(QStringLiteral("Yes, Factory Reset"), kRed, Qt::white, panel);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(confirm, &QPushButton::clicked, this, [this] {
        closeDialog();
        if (!controls_.sendFactoryReset(connected_)) {
            showTransientMessage(this, QStringLiteral("Not connected to target"), true);
            return;
        }
        // The last argument only makes the title red, to stress the reset; this branch runs when
        // the send was accepted.
        showResult(QStringLiteral("Factory Reset Initiated"),
                   QStringLiteral(
                       "Factory reset command has been sent to the target.\n\nThe target will "
                       "now reset all settings to factory defaults. This may take a few moments."),
                   true);
    });
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    openDialogPanel(panel);
}

// Ends both admin paths. It reports that a command was sent, not that the target carried it out,
// and its error flag affects nothing but the title colour.
void SystemControlsPanel::showResult(const QString& title, const QString& text, bool error) {
    QWidget* panel = beginDialog(QStringLiteral("resultDialog"));
    auto* column = new QVBoxLayout(panel);
    auto* heading =
        plainLabel(title, panel,
                   QStringLiteral("font-weight: bold; color: %1;").arg(css(error ? kRed : kGrey)));
    heading->setObjectName(QStringLiteral("resultTitle"));
    column->addWidget(heading);
    auto* body = plainLabel(text, panel);
    body->setObjectName(QStringLiteral("resultText"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto* ok = textButton(QStringLiteral("OK"), kGrey, panel);
    // The same name as the confirming button of the other dialogs, so a single lookup under
    // openDialog() finds the main button in whichever is open.
    ok->setObjectName(QStringLiteral("confirmButton"));
    connect(ok, &QPushButton::clicked, this, &SystemControlsPanel::closeDialog);
    // Right alignment keeps the button at its natural width instead of stretching it across the
    // column.
    column->addWidget(ok, 0, Qt::AlignRight);
    openDialogPanel(panel);
}

}  // namespace korvex::device_controls
