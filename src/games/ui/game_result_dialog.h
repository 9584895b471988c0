#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "core/theme/home_screen_theme_colors.h"
#include "games/game_dialogs.h"
#include "ui/modal_overlay.h"

class QLabel;
class QPushButton;

namespace korvex {

class Navigator;

// One game result drawn from its content: the title row in the accent colour, the statement,
// the tinted figure boxes (or the save error in red in their place), the plain lines, the closing
// line in italics and the one full-width button. Texts are plain text: names come from the
// database.
class GameResultPanel : public QWidget {
    Q_OBJECT
public:
    GameResultPanel(const GameDialogContent& content, const HomeScreenThemeColors& colours,
                    QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QPushButton* button() const { return button_; }

signals:
    void buttonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    QLabel* title_ = nullptr;
    QPushButton* button_ = nullptr;
};

// The scoring screen's game results and certificates, on the window of one navigator. A result
// opens as a modal layer over the screen on top when it arrives (the scoring screen); its button
// runs the content's first step, closes the layer and leaves as the content says: the scoring
// screen is closed (only if it is still the top page), or every page above the bottom one is.
class GameDialogsView : public GameDialogs {
public:
    // What opens a certificate: until a certificate screen is given, the fallback port (which
    // may log only) takes them.
    struct CertificateOpeners {
        std::function<void(const TrainerCertificateRoute&)> trainer;
        std::function<void(const MatchCertificateContent&)> match;
    };

    GameDialogsView(Navigator& navigator, GameDialogs* fallback = nullptr);
    ~GameDialogsView() override;

    void showDialog(const GameDialogContent& content) override;
    void openTrainerCertificate(const TrainerCertificateRoute& route) override;
    void openMatchCertificate(const MatchCertificateContent& content) override;

    void setCertificateOpeners(CertificateOpeners openers) { openers_ = std::move(openers); }
    // The result layer on screen (null when none), for tests and the end-to-end run.
    ModalOverlay* openDialog() const { return open_; }
    GameResultPanel* openPanel() const;

private:
    Navigator& navigator_;
    GameDialogs* fallback_;
    CertificateOpeners openers_;
    QPointer<ModalOverlay> open_;
};

}  // namespace korvex
