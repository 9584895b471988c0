#include "match/ui/match_dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

}  // namespace

ChangeModeDialog::ChangeModeDialog(MatchMode current, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Change Match Mode");
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(24, 24));
    auto* title = plainLabel("Change Match Mode", this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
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
    cancel_ = new QPushButton("Cancel", this);
    change_ = new QPushButton("Change Mode", this);
    change_->setDefault(true);
    change_->setStyleSheet("QPushButton { background: #2563EB; color: white; padding: 6px 14px; }");
    buttons->addWidget(cancel_);
    buttons->addWidget(change_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(change_, &QPushButton::clicked, this, &QDialog::accept);
}

ModeChangeProgressDialog::ModeChangeProgressDialog(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QHBoxLayout(this);
    auto* spinner = new QProgressBar(this);
    spinner->setRange(0, 0);  // busy
    spinner->setTextVisible(false);
    spinner->setFixedWidth(48);
    layout->addWidget(spinner);
    layout->addWidget(plainLabel("Saving session...", this));
}

void ModeChangeProgressDialog::finish() {
    finishing_ = true;
    accept();
}

void ModeChangeProgressDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModeChangeProgressDialog::closeEvent(QCloseEvent* event) {
    if (!finishing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

ResetMatchDialog::ResetMatchDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Reset Match");
    auto* layout = new QVBoxLayout(this);
    auto* title = plainLabel("Reset Match", this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(
        plainLabel("Are you sure you want to reset the match? This will clear all shots and "
                   "restart the timer.",
                   this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton("Cancel", this);
    reset_ = new QPushButton("Reset", this);
    reset_->setStyleSheet("QPushButton { background: #DC2626; color: white; padding: 6px 14px; }");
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

namespace korvex {

ChangeModeDialog* showChangeModeDialog(QWidget* parent, MatchSession& session) {
    auto* dialog = new ChangeModeDialog(session.config().mode, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MatchSession> target(&session);
    QObject::connect(dialog, &QDialog::accepted, &session, [target] {
        QTimer::singleShot(MatchSession::kModeChangeStepMs, target, [target] {
            if (target && !target->isDisposed())
                target->handleModeChange();
        });
    });
    dialog->open();
    return dialog;
}

ResetMatchDialog* showResetConfirmation(QWidget* parent, MatchSession& session) {
    auto* dialog = new ResetMatchDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MatchSession> target(&session);
    QObject::connect(dialog, &QDialog::accepted, &session, [target] {
        if (target)
            target->resetMatch();
    });
    dialog->open();
    return dialog;
}

}  // namespace korvex
