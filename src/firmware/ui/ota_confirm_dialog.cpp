/*
 * Builds the question put before an update: a title, the warnings, a note on the restart and two
 * buttons. The constructor does all the work, and Qt's parent tree owns each widget it makes. The
 * dialog starts nothing itself; its answer leaves through QDialog's signals, which
 * OtaUpdateSection listens to.
 */
#include "firmware/ui/ota_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

OtaConfirmDialog::OtaConfirmDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("otaConfirmDialog");
    setWindowTitle(QStringLiteral("Firmware Update"));
    // It opens in the window's modal layer, over the themed page: a white card of its own with
    // dark texts, whatever the page hands down.
    setAttribute(Qt::WA_StyledBackground);
    setMaximumWidth(440);
    // The id selector keeps the white background and rounded corners on the dialog itself; a rule
    // without it would pass them down to the labels and buttons too.
    setStyleSheet(QStringLiteral("#otaConfirmDialog { background: white; border-radius: 12px; }"
                                 "#otaConfirmDialog QLabel { color: #1F2937; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);

    auto* title = new QLabel(QStringLiteral("Firmware Update"), this);
    title->setObjectName("otaConfirmTitle");
    // font() hands out a const reference, so a copy is changed and set back.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    const char* lines[] = {"This will update the target firmware. During the update:",
                           "• Do not disconnect the target", "• Do not power off the target",
                           "• Do not close this app"};
    // The bullets are not ASCII, so the literals are read as UTF-8.
    for (const char* text : lines) {
        auto* line = new QLabel(QString::fromUtf8(text), this);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    auto* restart =
        new QLabel(QStringLiteral("The target will restart automatically after the update."), this);
    QFont italic = restart->font();
    italic.setItalic(true);
    restart->setFont(italic);
    restart->setWordWrap(true);
    column->addWidget(restart);

    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and keeps both buttons at the end of the row.
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName("otaConfirmCancel");
    // A text button: no bevel of its own on the white card.
    cancel_->setFlat(true);
    cancel_->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #374151; border: none;"
                       " border-radius: 4px; padding: 6px 14px; font-weight: 600; }"
                       "QPushButton:hover { background: #F3F4F6; }"));
    start_ = new QPushButton(QStringLiteral("Start Update"), this);
    start_->setObjectName("otaConfirmStart");
    start_->setStyleSheet(
        QStringLiteral("QPushButton { background: #2E7D32; color: white; padding: 6px 14px;"
                       " border: none; border-radius: 4px; }"));
    buttons->addWidget(cancel_);
    buttons->addWidget(start_);
    column->addLayout(buttons);

    // Either answer closes the dialog and also emits finished.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(start_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korvex
