#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>

#include "ui/modal_overlay.h"

namespace korvex {

class HomeGameHooks;
class CatchMeService;

// Darir Ed's two layers over the scoring screen's window: while the virtual head start is
// played ("Setting up challenge...", "Shot n of count", "Please wait  -  do not fire"), then
// "Challenge Set!" with the virtual total against the target and START, which hands the match
// back to the shooter. They follow the hooks' flags on every change; nothing closes them
// otherwise. Lives as a child of the hooks.
class CatchMeOverlays : public QObject {
    Q_OBJECT
public:
    CatchMeOverlays(HomeGameHooks& hooks, CatchMeService* service, QWidget* host);
    ~CatchMeOverlays() override;

    ModalOverlay* playbackOverlay() const { return playback_; }
    ModalOverlay* challengeOverlay() const { return challenge_; }
    QLabel* playbackShotLabel() const { return shotLabel_; }
    // Shows or hides the layers as the hooks' flags say (the hooks' changed() calls it).
    void follow();

private:
    void openPlayback();
    void openChallenge();

    HomeGameHooks& hooks_;
    QPointer<CatchMeService> service_;
    QPointer<QWidget> host_;
    QPointer<ModalOverlay> playback_;
    QPointer<ModalOverlay> challenge_;
    QPointer<QLabel> shotLabel_;
};

}  // namespace korvex
