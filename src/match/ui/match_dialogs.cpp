/*
 * Builds the dialogs for changing the match mode, for the wait while a session is saved and for
 * resetting the match. The two question dialogs only report accept or reject and never touch the
 * match themselves. The show functions at the end tie acceptance to the session: a mode change
 * starts after a short timer step, a reset at once. The progress dialog takes no answer and is
 * meant to be ended by its owner through finish().
 */
#include "match/ui/match_dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app_fonts.h"
#include "ui/layer_dialogs.h"
#include "ui/material_icons.h"

namespace korvex {

namespace {

// Wraps its text, since the dialogs have a maximum width that longer sentences would exceed, and
// shows it literally without reading markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

}  // namespace

ChangeModeDialog::ChangeModeDialog(MatchMode current, QWidget* parent) : QDialog(parent) {
    setObjectName("changeModeDialog");
    setWindowTitle("Change Match Mode");
    setMaximumWidth(440);
    styleAsLayerCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    auto* titleRow = new QHBoxLayout;
    // The icon of the toolbar button that opens it, in the blue of its main answer.
    auto* icon = new QLabel(QString(QChar(MaterialIcons::kSwapHoriz)), this);
    icon->setObjectName("changeModeIcon");
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(AppFonts::icons(24));
    icon->setStyleSheet("color: #2563EB; background: transparent;");
    auto* title = plainLabel("Change Match Mode", this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    // The length is passed along with the data, so the conversion doesn't rely on a terminating
    // zero.
    layout->addWidget(plainLabel(
        "Current mode: " + QString::fromUtf8(label(current).data(), int(label(current).size())),
        this));
    auto* note = plainLabel(
        "This will save your current session and return to match selection. "
        "Your progress will be preserved.",
        this);
    QFont nf = note->font();
    nf.setPointSizeF(nf.pointSizeF() * 0.85);
    note->setFont(nf);
    note->setStyleSheet("color: #6B7280;");
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = layerDialogButton("Cancel", false, this);
    change_ = layerDialogButton("Change Mode", true, this);
    // Makes Enter confirm the change, which the text above describes as keeping the progress.
    change_->setDefault(true);
    change_->setStyleSheet("QPushButton { background: #2563EB; color: white; padding: 6px 14px;"
                           " border: none; border-radius: 4px; font-weight: 600; }");
    buttons->addWidget(cancel_);
    buttons->addWidget(change_);
    layout->addLayout(buttons);
    // Either answer just ends the dialog; what accepting means is decided by whoever connects to
    // its accepted signal, as showChangeModeDialog() does.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(change_, &QPushButton::clicked, this, &QDialog::accept);
}

ModeChangeProgressDialog::ModeChangeProgressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("modeChangeProgressDialog");
    setMaximumWidth(320);
    styleAsLayerCard(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto* spinner = new QProgressBar(this);
    spinner->setRange(0, 0);  // busy
    spinner->setTextVisible(false);
    spinner->setFixedWidth(48);
    layout->addWidget(spinner);
    layout->addWidget(plainLabel("Saving session...", this));
}

// The flag has to be set before accept(), so that a close event arriving while the dialog ends is
// let through by closeEvent().
void ModeChangeProgressDialog::finish() {
    finishing_ = true;
    accept();
}

void ModeChangeProgressDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would treat Escape as reject() and take the dialog away while the work goes on.
    // Other keys keep their usual handling.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModeChangeProgressDialog::closeEvent(QCloseEvent* event) {
    // Refuses the window's close button or a close() call until finish() has run.
    if (!finishing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

ResetMatchDialog::ResetMatchDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("resetMatchDialog");
    setWindowTitle("Reset Match");
    setMaximumWidth(440);
    styleAsLayerCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addWidget(layerDialogTitle("Reset Match", this));
    layout->addWidget(
        plainLabel("Are you sure you want to reset the match? This will clear all shots and "
                   "restart the timer.",
                   this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = layerDialogButton("Cancel", false, this);
    reset_ = layerDialogButton("Reset", true, this);
    // Red marks the answer that discards shots, in contrast to the blue of the mode change.
    reset_->setStyleSheet("QPushButton { background: #DC2626; color: white; padding: 6px 14px;"
                          " border: none; border-radius: 4px; font-weight: 600; }");
    buttons->addWidget(cancel_);
    buttons->addWidget(reset_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korvex

#include <QPointer>
#include <QTimer>

#include "match/match_session.h"
#include "ui/modal_overlay.h"

namespace korvex {

// Takes the mode from the session for display and returns the dialog to the caller. The session is
// the context of both the connection and the timer, so if it is destroyed at either stage the
// pending call is dropped.
ChangeModeDialog* showChangeModeDialog(QWidget* parent, MatchSession& session) {
    auto* dialog = new ChangeModeDialog(session.config().mode, parent);
    QPointer<MatchSession> target(&session);
    QObject::connect(dialog, &QDialog::accepted, &session, [target] {
        // Puts the mode change off to a later turn of the event loop, so it doesn't run inside the
        // dialog's accepted signal.
        QTimer::singleShot(MatchSession::kModeChangeStepMs, target, [target] {
            // The session may have been disposed of during the delay while the object still
            // exists, so a live pointer alone is not enough.
            if (target && !target->isDisposed())
                target->handleModeChange();
        });
    });
    // In the window's layer; a press outside or Escape closes it without a change.
    openDialogInLayer(dialog, parent, true);
    return dialog;
}

ResetMatchDialog* showResetConfirmation(QWidget* parent, MatchSession& session) {
    auto* dialog = new ResetMatchDialog(parent);
    QPointer<MatchSession> target(&session);
    // Here the reset runs directly in the accepted signal, with no timer step. Cancelling emits
    // rejected, which is not connected here, so the match stays as it is.
    QObject::connect(dialog, &QDialog::accepted, &session, [target] {
        if (target)
            target->resetMatch();
    });
    openDialogInLayer(dialog, parent, true);
    return dialog;
}

}  // namespace korvex
