#pragma once

#include <QDialog>

#include "core/enums.h"

class QLabel;
class QPushButton;

namespace korvex {

// "Change Match Mode": the current mode and what leaving does. Accepted by "Change Mode";
// "Cancel", Escape or a click outside close it without a change.
class ChangeModeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangeModeDialog(MatchMode current, QWidget* parent = nullptr);
    QPushButton* changeButton() const { return change_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QPushButton* change_;
    QPushButton* cancel_;
};

// "Saving session..." while the mode change saves and releases; the user cannot close it.
class ModeChangeProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModeChangeProgressDialog(QWidget* parent = nullptr);
    // Closed only by the program.
    void finish();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool finishing_ = false;
};

// "Reset Match": accepted by the red "Reset".
class ResetMatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResetMatchDialog(QWidget* parent = nullptr);
    QPushButton* resetButton() const { return reset_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QPushButton* reset_;
    QPushButton* cancel_;
};

}  // namespace korvex

namespace korvex {

class MatchSession;

// Opens the change-mode dialog over the parent; "Change Mode" starts the mode change 100 ms
// after the dialog closed, when the session is still there. Returns the open dialog.
ChangeModeDialog* showChangeModeDialog(QWidget* parent, MatchSession& session);
// Opens the reset dialog; "Reset" resets the match.
ResetMatchDialog* showResetConfirmation(QWidget* parent, MatchSession& session);

}  // namespace korvex
