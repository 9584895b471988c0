/*
 * Asks for a player's PIN in a modal panel and passes the typed text on without judging it. The
 * Verify button, the Enter key and Cancel all end in one function that closes the panel and then
 * answers, at most once per dialog. The factory at the end ties such dialogs to a PinVerifier
 * through callbacks, by which prompts are opened and closed and errors are shown over the host
 * widget.
 */
#include "players/ui/pin_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "players/pin_verifier.h"
#include "players/ui/player_screens.h"
#include "ui/transient_message.h"

namespace korvex {

using namespace player_ui;

// When the caller passes a counter pointer, a label is made too that follows the text: typing two
// characters turns "0/4" into "2/4". With a null counter there is no label. The caller has to
// place both in its layout.
QLineEdit* makePinField(QWidget* parent, QWidget** counter) {
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(4);
    // These hints steer an on-screen keyboard; they do not reject letters typed on a physical one.
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { lineedit-password-character: 8226; padding: 6px; "
        "border: 1px solid #D1D5DB; border-radius: 6px; color: #1F2937; background: white; }"
        "QLineEdit:focus { border: 2px solid #374151; }"));
    if (counter) {
        auto* count = plainLabel(QStringLiteral("0/4"), parent);
        count->setObjectName("pinCounter");
        count->setAlignment(Qt::AlignRight);
        QObject::connect(field, &QLineEdit::textChanged, count, [count](const QString& t) {
            count->setText(QString::number(t.size()) + "/4");
        });
        *counter = count;
    }
    return field;
}

PinDialog::PinDialog(const Player& player, std::function<void(std::optional<std::string>)> answer)
    : answer_(std::move(answer)) {
    setObjectName("pinDialog");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    auto* title = plainLabel(QStringLiteral("Enter PIN for ") + qs(player.name), this);
    title->setObjectName("pinTitle");
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(18);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(plainLabel(QStringLiteral("PIN"), this));
    QWidget* counter = nullptr;
    field_ = makePinField(this, &counter);
    field_->setObjectName("pinField");
    layout->addWidget(field_);
    layout->addWidget(counter);
    auto* row = new QHBoxLayout;
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName("pinCancel");
    // A text button on the white card: Qt's own bevel would be a light grey box there.
    cancelButton->setFlat(true);
    cancelButton->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #374151; border: none;"
                       " border-radius: 6px; padding: 8px 16px; font-weight: 600; }"
                       "QPushButton:hover { background: #F3F4F6; }"));
    auto* verifyButton = primaryButton(QStringLiteral("Verify"), this);
    verifyButton->setObjectName("pinVerify");
    row->addStretch();
    row->addWidget(cancelButton);
    row->addWidget(verifyButton);
    layout->addLayout(row);
    connect(cancelButton, &QPushButton::clicked, this, &PinDialog::cancel);
    connect(verifyButton, &QPushButton::clicked, this, &PinDialog::verify);
    // Enter on an empty field is ignored, without the message that verify() shows.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (!field_->text().isEmpty())
            answerWith(ss(field_->text()));
    });
}

void PinDialog::verify() {
    if (field_->text().isEmpty()) {
        showTransientMessage(this, QStringLiteral("Please enter a PIN"));
        return;
    }
    answerWith(ss(field_->text()));
}

void PinDialog::cancel() {
    answerWith(std::nullopt);
}

// The flag is set before the panel closes, so a second click or a nested call during closing gives
// no second answer. The callback is copied to a local first, because the dialog may be gone after
// closePanelOf and its members must not be read from there on.
void PinDialog::answerWith(std::optional<std::string> text) {
    if (answered_)
        return;
    answered_ = true;
    auto answer = answer_;
    closePanelOf(this);
    if (answer)
        answer(std::move(text));
}

PinVerifier* makePinVerifier(QWidget* host, DatabaseHelper* db) {
    QPointer<QWidget> guard(host);
    // Shared by the open and close callbacks, since no dialog exists yet when they are built. The
    // QPointer inside turns null once the dialog is destroyed, so a late close does nothing.
    auto dialog = std::make_shared<QPointer<PinDialog>>();
    PinVerifier::Deps deps{
        .openPrompt =
            [guard, dialog](const Player& player, PinVerifier::Answer answer) {
                auto* d = new PinDialog(player, std::move(answer));
                *dialog = d;
                openPanel(guard.data(), d, false);
                d->field()->setFocus();
            },
        .closePrompt =
            [dialog] {
                // Closing this way bypasses answerWith, so the prompt's answer callback is not
                // called.
                if (*dialog)
                    closePanelOf(dialog->data());
            },
        .check = {},
        .showError = [guard](const std::string& text) { showMessage(guard.data(), text, true); },
        .stillShown = stillShownCheck(host),
    };
    return new PinVerifier(std::move(deps), db, host);
}

}  // namespace korvex
