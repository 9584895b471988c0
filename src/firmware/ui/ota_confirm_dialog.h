#pragma once

#include <QDialog>

class QPushButton;

namespace korvex {

// Asks before a firmware update starts: what not to do while it runs. "Start Update" accepts,
// "Cancel" rejects.
class OtaConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit OtaConfirmDialog(QWidget* parent = nullptr);

    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace korvex
