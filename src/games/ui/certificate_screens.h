#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/models/player.h"
#include "core/models/series.h"
#include "games/game_dialogs.h"
#include "games/kx_trainer_certificate.h"
#include "review/review_request.h"

class QPushButton;

namespace korvex {

class RoundPhoto;

// One training certificate of any game, drawn from the record alone: the close cross, then the
// white card (type icon, title, event chip, ornament, photo only with a path, motivational box,
// the Streak / Accuracy / Threshold strip, next-stage box only with a text, "Achieved on ...",
// the journey timeline only with journey dates) and the three buttons, in the stage colour.
class KXTrainerCertificateWidget : public QWidget {
    Q_OBJECT
public:
    explicit KXTrainerCertificateWidget(const KXTrainerCertificate& certificate,
                                        QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    RoundPhoto* photo() const { return photo_; }
    QPushButton* shareButton() const { return share_; }
    QPushButton* reviewButton() const { return review_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* closeButton() const { return close_; }

signals:
    void shareRequested();
    void reviewRequested();
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* card_ = nullptr;
    RoundPhoto* photo_ = nullptr;
    QPushButton* share_ = nullptr;
    QPushButton* review_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The review a certificate's match data opens: under the certificate's own game (mode and
// name) and event. None without series.
std::optional<ReviewRequest> certificateReviewRequest(const TrainerCertificateRoute& route);

// `widget` rendered off screen at `pixelRatio`, PNG-encoded (empty when it failed).
QByteArray capturePng(QWidget* widget, qreal pixelRatio);

// The full screen of a training certificate: the whole certificate view is the picture that is
// shared. Share writes the picture to the temporary folder and hands it to the share sheet; the
// file is removed two seconds after a successful share and kept otherwise. Review opens the
// session review when the route carries the match's series.
class KXTrainerCertificateScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRemoveSharedFileMs = 2000;

    KXTrainerCertificateScreen(TrainerCertificateRoute route,
                               std::function<void(const ReviewRequest&)> openReview,
                               QWidget* parent = nullptr);
    ~KXTrainerCertificateScreen() override;

    KXTrainerCertificateWidget* view() const { return view_; }
    bool isSharing() const { return sharing_; }
    void shareCertificate();
    void reviewSession();
    // The shared file waiting for its removal (none when nothing waits), and the timer's handler.
    const std::optional<QString>& pendingRemoval() const { return pendingRemoval_; }
    void onRemovalTimer();

private:
    TrainerCertificateRoute route_;
    std::function<void(const ReviewRequest&)> openReview_;
    KXTrainerCertificateWidget* view_ = nullptr;
    bool sharing_ = false;
    std::optional<QString> pendingRemoval_;
    QTimer removalTimer_;
};

}  // namespace korvex
