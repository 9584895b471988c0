#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "calibration/calibration_wizard.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QPushButton;
class QToolButton;

namespace korvex {

class CalibrationTargetView;
class ModalOverlay;

// The full-page calibration wizard: preparation, shooting, marking and review. It renders a
// CalibrationWizard and forwards input to it; every decision is the wizard's.
class CalibrationWizardScreen : public QWidget {
    Q_OBJECT
public:
    CalibrationWizardScreen(EventType eventType, ConnectionHandler& link, bool isConnected,
                            QWidget* parent = nullptr);
    ~CalibrationWizardScreen() override;

    CalibrationWizard& wizard() { return *wizard_; }
    CalibrationTargetView* targetView(int step) const;

    // The ways out: the back arrow and Cancel ask first while the target is left reset.
    void requestLeave();

signals:
    void left();

private:
    void refresh();
    void buildPreparation();
    void buildShootingPanel();
    void createMarkingPanel();
    void buildMarkingPanel();
    void buildReviewPanel();
    QWidget* targetColumn(CalibrationTargetView* view);
    void onStart();
    void onResetToFactory();
    void onConfirmMarkings();
    void onApply();
    void showDisconnectDialog();
    void leave();

    std::unique_ptr<CalibrationWizard> wizard_;
    QToolButton* back_ = nullptr;
    QLabel* stepText_ = nullptr;
    QStackedWidget* steps_ = nullptr;
    QVBoxLayout* preparation_ = nullptr;
    QVBoxLayout* shootingPanel_ = nullptr;
    QVBoxLayout* markingPanel_ = nullptr;
    QVBoxLayout* reviewPanel_ = nullptr;
    struct CoordRow;
    struct MarkingPanel {
        QLabel* title = nullptr;
        QWidget* pairBox = nullptr;  // what belongs to the shot being marked
        QLabel* pairName = nullptr;
        QLabel* dopplerBadge = nullptr;
        std::unique_ptr<CoordRow> electronic;
        std::unique_ptr<CoordRow> marked;
        QLabel* error = nullptr;
        QPushButton* arrows[4] = {};
        QPushButton* previous = nullptr;
        QPushButton* next = nullptr;
        QLabel* position = nullptr;
        QPushButton* confirm = nullptr;
    };
    MarkingPanel marking_;
    CalibrationTargetView* views_[4] = {};
    QList<QPushButton*> zoomOut_;
    QList<QPushButton*> zoomIn_;
    QList<QLabel*> zoomText_;
    QPointer<ModalOverlay> disconnectDialog_;
    bool leaving_ = false;
};

}  // namespace korvex
