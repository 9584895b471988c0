/*
 * Collects a router's network name and password in a form and hands them to a callback. The
 * constructor lays out the prefilled fields and ties the buttons to accept and reject; it neither
 * opens the dialog nor reports anything. showFor() does both: it listens for the end of the
 * dialog, then reads the fields through entry() if it was accepted. A separate function shows
 * plain notices.
 */
#include "device/ui/wifi_setup_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/ui/dialog_metrics.h"
#include "ui/layer_dialogs.h"
#include "ui/modal_overlay.h"
#include "ui/reveal_button.h"
#include "ui/responsive.h"

namespace korvex {

// The flag picks the words in the middle: true gives "will reboot to apply", false gives "will
// need a power-cycle to apply".
QString WifiSetupDialog::explanationText(bool currentGeneration) {
    return QStringLiteral("Send your router's WiFi to the target so it can join the network. The "
                          "target will %1 to apply.")
        .arg(currentGeneration ? QStringLiteral("reboot") : QStringLiteral("need a power-cycle"));
}

WifiSetupDialog::WifiSetupDialog(const WifiSetupRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName("wifiSetupDialog");
    setWindowTitle(kTitle);
    // A card in the window's layer, white under dark texts whatever the page behind it.
    styleAsLayerCard(this);
    // Setting a sheet replaces the old one, so the card's rules are read back and these are added
    // behind them; this has to follow styleAsLayerCard(). The selectors match on the object name
    // set above, and renaming it would leave the fields unstyled.
    setStyleSheet(styleSheet() +
                  QStringLiteral(" #wifiSetupDialog QLineEdit { background: white; color: #1F2937;"
                                 " border: 1px solid #9CA3AF; border-radius: 4px; padding: 6px; }"
                                 " #wifiSetupDialog QLineEdit:focus { border-color: #1565C0; }"));
    // The parent is already set by the base constructor, so the sizes follow its window although
    // the dialog is not yet shown.
    const ResponsiveUtils metrics = device_ui::metricsFor(this);
    const int gap = wholePixels(metrics.smallPadding());
    const QString bodyFont =
        QStringLiteral("font-size:%1px;").arg(wholePixels(metrics.bodySize()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(gap);
    auto* title = new QLabel(kTitle);
    title->setObjectName("title");
    title->setStyleSheet(QStringLiteral("font-weight:700; font-size:%1px;")
                             .arg(wholePixels(metrics.subtitleSize())));
    layout->addWidget(title);

    explanation_ = new QLabel(explanationText(request.currentGeneration));
    explanation_->setObjectName("explanation");
    explanation_->setWordWrap(true);
    explanation_->setStyleSheet(bodyFont);
    layout->addWidget(explanation_);

    auto* ssidLabel = new QLabel("Router WiFi name (SSID)");
    layout->addWidget(ssidLabel);
    ssid_ = new QLineEdit(QString::fromStdString(request.ssid));
    ssid_->setObjectName("ssidField");
    ssid_->setPlaceholderText("Router WiFi name (SSID)");
    ssidLabel->setBuddy(ssid_);
    layout->addWidget(ssid_);

    auto* passwordLabel = new QLabel("WiFi password");
    layout->addWidget(passwordLabel);
    auto* passwordRow = new QHBoxLayout;
    password_ = new QLineEdit(QString::fromStdString(request.password));
    password_->setObjectName("passwordField");
    password_->setPlaceholderText("WiFi password");
    passwordLabel->setBuddy(password_);
    passwordRow->addWidget(password_, 1);
    // The field's focus blue, which reads on the dialog's white.
    reveal_ = new RevealButton(password_, QStringLiteral("password"), QColor(0x15, 0x65, 0xC0));
    reveal_->setObjectName("revealButton");
    passwordRow->addWidget(reveal_);
    layout->addLayout(passwordRow);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = layerDialogButton("Cancel", false, nullptr);
    cancel_->setObjectName("cancelButton");
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel_);
    // "&&": a lone "&" would mark a shortcut and vanish from the button.
    save_ = layerDialogButton("Save && Apply", true, nullptr);
    save_->setObjectName("saveButton");
    // As the default button, it is also pressed by Enter in either text field.
    save_->setDefault(true);
    // Accepting only ends the dialog with a result; the texts are picked up in showFor().
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(save_);
    layout->addLayout(actions);

    setMinimumWidth(wholePixels(metrics.responsiveWidth(0.5, 480, 320)));
}

bool WifiSetupDialog::isPasswordShown() const {
    // The field's echo mode is the one record of visibility here, so there is no separate flag to
    // keep in step.
    return password_->echoMode() == QLineEdit::Normal;
}

WifiSetupEntry WifiSetupDialog::entry() const {
    // The texts go out as UTF-8 and unaltered, with spaces at either end and empty fields
    // included.
    return WifiSetupEntry{ssid_->text().toStdString(), password_->text().toStdString()};
}

WifiSetupDialog* WifiSetupDialog::showFor(QWidget* parent, const WifiSetupRequest& request,
                                          std::function<void(std::optional<WifiSetupEntry>)> done) {
    auto* dialog = new WifiSetupDialog(request, parent);
    // Qt puts this deletion off to the event loop, so the fields can still be read while finished
    // is being handled.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Accepting and rejecting both end in finished, so one handler covers every button and Escape.
    // Connected before the dialog opens, so that no ending is missed.
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (!done) return;
        if (result == QDialog::Accepted)
            done(dialog->entry());
        else
            done(std::nullopt);
    });
    // In the window's layer; a press outside does not throw away what was typed.
    openDialogInLayer(dialog, parent, false);
    return dialog;
}

// Nothing is reported back, so a caller cannot tell when the notice was closed.
void showInformationDialog(QWidget* parent, const QString& title, const QString& text) {
    showMessageInLayer(parent, {.title = title,
                                .text = text,
                                .buttons = {QStringLiteral("OK")},
                                .dismissible = true,
                                .objectName = QStringLiteral("informationDialog")});
}

}  // namespace korvex
