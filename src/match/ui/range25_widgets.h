#pragma once

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "match/range25_controls.h"
#include "match/range25_flow.h"
#include "ui/click_gesture.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class PhaseIndicatorCompact;

// A selectable row of the start dialog: the whole row reacts to a click.
class Range25OptionRow : public QFrame {
    Q_OBJECT
public:
    explicit Range25OptionRow(QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    void setSelected(bool on) { selected_ = on; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool selected_ = false;
    ClickGesture click_;
};

// The start dialog for a 25 m match series or sighting. In 25 m practice the shooter chooses the
// timing: an ISSF stage, free practice or custom timing. Every choice redraws only the dialog;
// START applies them to the flow and starts, CANCEL leaves the flow as it was.
class Range25StartDialog : public QDialog {
    Q_OBJECT
public:
    Range25StartDialog(Range25Flow& flow, bool isSighting, QWidget* parent = nullptr);

    const Range25StartDialogModel& model() const { return model_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The rows as built now (rebuilt after every choice).
    const std::vector<std::pair<StageType25m, Range25OptionRow*>>& stageRows() const {
        return stageRows_;
    }
    Range25OptionRow* freeRow() const { return freeRow_; }
    Range25OptionRow* customRow() const { return customRow_; }
    QPushButton* minusButton() const { return minus_; }
    QPushButton* plusButton() const { return plus_; }
    const std::vector<std::pair<int, QPushButton*>>& timeChips() const { return timeChips_; }
    // Every plain text the content shows, in order (for a look without pixels).
    QStringList contentTexts() const;

private:
    void rebuild();
    Range25OptionRow* stageRow(StageType25m stage);
    Range25OptionRow* customRowWidget();
    Range25OptionRow* freeRowWidget();
    void onStart();

    Range25Flow& flow_;
    Range25StartDialogModel model_;
    QLabel* title_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    QPushButton* start_;
    QPushButton* cancel_;
    std::vector<std::pair<StageType25m, Range25OptionRow*>> stageRows_;
    Range25OptionRow* freeRow_ = nullptr;
    Range25OptionRow* customRow_ = nullptr;
    QPushButton* minus_ = nullptr;
    QPushButton* plus_ = nullptr;
    std::vector<std::pair<int, QPushButton*>> timeChips_;
};

// Shown when a stage of a 30- or 60-shot match is complete: the stage score and the next stage.
// A click outside does not close it; each button opens the start dialog and sends nothing.
class Range25StageTransitionDialog : public QDialog {
    Q_OBJECT
public:
    Range25StageTransitionDialog(StageType25m finished, StageType25m next, double stageScore,
                                 QWidget* parent = nullptr);
    const StageTransitionTexts& texts() const { return texts_; }
    QPushButton* sightingButton() const { return sighting_; }
    QPushButton* startButton() const { return start_; }
    QStringList contentTexts() const;

signals:
    void sightingChosen();
    void startChosen();

private:
    StageTransitionTexts texts_;
    QPushButton* sighting_;
    QPushButton* start_;
};

// The 25 m timer strip shown in place of the match clock: the range phase, the countdown, the
// series and shot count and the start or STOP button. It opens the flow's dialogs.
class Range25TimerStrip : public QWidget {
    Q_OBJECT
public:
    explicit Range25TimerStrip(Range25Flow& flow, QWidget* parent = nullptr);

    const Range25StripPlan& plan() const { return plan_; }
    PhaseIndicatorCompact* phaseChip() const { return phase_; }
    QLabel* countdownLabel() const { return countdown_; }
    QWidget* countdownChip() const { return countdownChip_; }
    QLabel* seriesLabel() const { return series_; }
    QLabel* shotsLabel() const { return shots_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* stopButton() const { return stop_; }
    Range25StartDialog* startDialog() const { return startDialog_; }
    Range25StageTransitionDialog* transitionDialog() const { return transitionDialog_; }

    void refresh();
    // A control of the screen's that follows the section's items in their centred rows and
    // wraps with them (the skip button).
    void addTrailing(QWidget* widget);

private:
    void openStartDialog(bool isSighting);
    void closeDialogs();
    void openTransitionDialog(StageType25m finished, StageType25m next, double score);

    Range25Flow& flow_;
    Range25StripPlan plan_;
    PhaseIndicatorCompact* phase_;
    QWidget* countdownChip_;
    QLabel* countdown_;
    QLabel* series_;
    QLabel* shots_;
    QPushButton* start_;
    QPushButton* stop_;
    QPointer<Range25StartDialog> startDialog_;
    QPointer<Range25StageTransitionDialog> transitionDialog_;
};

}  // namespace korvex
