#pragma once

#include "core/safety/safety_guidelines.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace korvex {

// The gate in front of the program: the safety rules in a scrolling card, the acceptance box
// that opens once the user has scrolled through (nearly) all of them, and CONTINUE once the box
// is ticked. Its decisions are SafetyGate's; this widget draws them and forwards input.
//
// storeAcceptance persists the acceptance (SettingsService::setSafetyGuidelinesAccepted); it is
// called once, on CONTINUE, just before continued() is emitted. The owner answers continued() by
// replacing this screen with the player list, for good.
class SafetyGuidelinesScreen : public QWidget {
    Q_OBJECT

public:
    explicit SafetyGuidelinesScreen(std::function<void()> storeAcceptance,
                                    QWidget* parent = nullptr);
    ~SafetyGuidelinesScreen() override;

    const SafetyGate& gate() const { return gate_; }

    QScrollArea* guidelinesArea() const { return area_; }
    QCheckBox* acceptBox() const { return acceptBox_; }
    QPushButton* continueButton() const { return continueButton_; }
    QLabel* titleLabel() const { return title_; }

signals:
    void continued();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGuidelines();
    QWidget* buildSection(const SafetySection& section);
    QWidget* buildRule(const SafetyRule& rule);
    QWidget* buildDisclaimer();

    void onScroll();
    void onScrollLater();
    void onAcceptClicked(bool checked);
    void onContinueClicked();
    void refreshControls();
    void applyMetrics();

    SafetyGate gate_;
    QVBoxLayout* layout_ = nullptr;
    QLabel* title_ = nullptr;
    QScrollArea* area_ = nullptr;
    QCheckBox* acceptBox_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    QSpacerItem* gapAfterTitle_ = nullptr;
    QSpacerItem* gapAfterGuidelines_ = nullptr;
    QSpacerItem* gapAfterAcceptance_ = nullptr;
    QString appliedStyleKey_;
};

}  // namespace korvex
