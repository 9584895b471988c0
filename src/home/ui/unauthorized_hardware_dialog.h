#pragma once

#include <QFrame>
#include <QPointer>
#include <vector>

#include "ui/modal_overlay.h"

class QAbstractButton;
class QPushButton;

namespace korvex {

class UrlLauncher;

// Says that the target failed the link's hardware check and was disconnected, and how to reach
// support (the same entries as the contact dialog). Only its button closes it: a tap outside or
// Escape leaves it open, so the refusal is read.
class UnauthorizedHardwareDialog : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Unauthorized Hardware";

    // Opens over host's window; while one is open there, that one is returned instead.
    static UnauthorizedHardwareDialog* showFor(QWidget* host, UrlLauncher& launcher);

    const std::vector<QAbstractButton*>& contactRows() const { return rows_; }
    QPushButton* okButton() const { return ok_; }
    ModalOverlay* overlay() const { return overlay_; }
    void closeDialog();

private:
    UnauthorizedHardwareDialog(UrlLauncher& launcher, double windowWidth);

    std::vector<QAbstractButton*> rows_;
    QPushButton* ok_ = nullptr;
    QPointer<ModalOverlay> overlay_;
};

}  // namespace korvex
