#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "calibration/calibration_data.h"
#include "core/enums.h"
#include "core/json.h"
#include "core/models/shot.h"

namespace korvex {

class ConnectionHandler;
struct ConnectionStatus;

// A short message for the user and how it looks.
struct WizardNotice {
    enum class Kind { plain, error, success };
    std::string text;
    Kind kind = Kind::plain;
    int durationMs = 4000;
    bool operator==(const WizardNotice&) const = default;
};

// The calibration wizard's state and decisions: the steps, the capture of the calibration
// shots from the link, the marks, the calculation and the commands that apply it. The screen
// renders it and forwards input.
//
// While it exists it holds the link's calibration-shot hook, so the link hands accepted shots
// to it alone and none is filed into the running practice session; the hook is released when
// it is destroyed. A send counts only when the link says it wrote the bytes.
class CalibrationWizard : public QObject {
    Q_OBJECT
public:
    enum class Step { preparation = 0, shooting = 1, marking = 2, review = 3 };
    static constexpr int kNudgeRepeatMs = 100;
    static constexpr double kNudgeStep = 0.1;

    CalibrationWizard(EventType eventType, ConnectionHandler& link, bool isConnected,
                      QObject* parent = nullptr);
    ~CalibrationWizard() override;

    EventType eventType() const { return eventType_; }
    // Whether the target was connected when the wizard opened: it enables Start and Reset.
    bool isConnected() const { return isConnected_; }
    Step step() const { return step_; }
    bool includeDoppler() const { return includeDoppler_; }
    // Only in the preparation step, so the shot total stays fixed from Start on.
    void setIncludeDoppler(bool on);
    int shotTotal() const { return includeDoppler_ ? 9 : 5; }
    int shotsReceived() const { return shotsReceived_; }
    bool allShotsIn() const { return shotsReceived_ >= shotTotal(); }
    const std::vector<CalibrationShotPair>& shotPairs() const { return pairs_; }
    int markingIndex() const { return markingIndex_; }
    const std::optional<CalibrationResult>& result() const { return result_; }
    // The base the Doppler correction is added to (also the review's "Current").
    double currentDoppler() const { return currentDoppler_; }
    double zoom() const { return zoom_; }
    // Start wrote {"INIT":1} and nothing has been applied since: leaving loses the calibration.
    bool needsLeaveConfirmation() const { return initWritten_ && !applied_; }
    bool disconnectDialogShown() const { return disconnectDialogShown_; }
    // "Step 2 of 4".
    std::string stepText() const;

    // --- Preparation --------------------------------------------------------------------------
    WizardNotice start();
    WizardNotice resetToFactory();

    // --- Shooting -------------------------------------------------------------------------------
    // The link's hook; shots outside the shooting step or beyond the total are ignored.
    void handleCalibrationShot(const Shot& shot);
    void resetAll();
    bool goToMarking();

    // --- Marking
    // ---------------------------------------------------------------------------------- A tap on
    // the square target of this side (pixels from its top-left corner).
    void markTap(double tapX, double tapY, double side);
    void nudge(double dx, double dy);
    bool canPrevious() const { return markingIndex_ >= 1; }
    bool canNext() const { return markingIndex_ < shotTotal() - 1; }
    void previous();
    void next();
    bool currentMarked() const;
    bool allMarked() const;
    // None: every shot is marked, the screen asks before calculating. Else the refusal.
    std::optional<WizardNotice> confirmMarkings() const;
    // None when the review step shows the result; else the calculator's refusal.
    std::optional<WizardNotice> calculateAndShowResults();
    void redoShots();
    // A press on a nudge button. One that ends before longPressMs and is then clicked nudges
    // once, at its click; one held that long nudges when its long press starts and every
    // kNudgeRepeatMs after, until it ends. Any other change of the step, the marked shot or its
    // mark ends the press too, so a press that never reports its end cannot move a mark on its
    // own, and its click moves nothing.
    void pressNudge(double dx, double dy, int longPressMs);
    // The press ended (the pointer let go or slid off the button).
    void releaseNudge();
    // The click that follows a release on the button.
    void clickNudge();
    void stopNudgeRepeat();
    bool isNudgePressed() const { return nudgePress_ != NudgePress::none; }
    bool isNudgeRepeating() const { return nudgeTimer_.isActive(); }
    void onNudgeLongPress();  // the long-press timer's handler
    void onNudgeRepeat();     // the repeat timer's handler

    // --- Review
    // -----------------------------------------------------------------------------------
    void redoMarking();
    struct ApplyOutcome {
        WizardNotice notice;
        bool close = false;
        std::vector<Json> sent;  // the commands the link wrote, in order
    };
    ApplyOutcome apply();

    // --- Zoom
    // ---------------------------------------------------------------------------------------
    void zoomIn();
    void zoomOut();

    // --- Link loss
    // ------------------------------------------------------------------------------------
    void onConnectionChanged(const ConnectionStatus& status);
    // The disconnect dialog's "Back to Preparation".
    void backToPreparation();
    // The disconnect dialog was closed another way (its "Exit" answered "Stay").
    void disconnectDialogClosed() { disconnectDialogShown_ = false; }

    // The command texts of a result, in the order they are sent.
    static std::vector<Json> applyCommands(const CalibrationResult& result);

signals:
    void changed();
    void disconnectDialogRequested();

private:
    bool sendCommand(const Json& command);
    void readCurrentDoppler();
    void onDeviceInfoChanged();
    void clearShots();

    EventType eventType_;
    QPointer<ConnectionHandler> link_;
    bool isConnected_;
    Step step_ = Step::preparation;
    bool includeDoppler_ = false;
    std::vector<CalibrationShotPair> pairs_;
    int shotsReceived_ = 0;
    int markingIndex_ = 0;
    std::optional<CalibrationResult> result_;
    double currentDoppler_ = 55.0;
    double zoom_ = 1.0;
    bool disconnectDialogShown_ = false;
    bool initWritten_ = false;
    bool applied_ = false;
    bool nudgeStillOn() const;

    // armed: pressed, not yet long; held: a long press; clickDue: a short press let go, its
    // click still to come.
    enum class NudgePress { none, armed, held, clickDue };
    NudgePress nudgePress_ = NudgePress::none;
    double nudgeDx_ = 0;
    double nudgeDy_ = 0;
    int nudgeIndex_ = -1;  // the shot the press began on
    // Children of the wizard, so that whoever drives its time can find them.
    QTimer longPressTimer_{this};
    QTimer nudgeTimer_{this};
};

}  // namespace korvex
