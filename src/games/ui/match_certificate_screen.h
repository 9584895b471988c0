#pragma once

#include <QWidget>
#include <functional>

#include "games/game_dialogs.h"

class QPushButton;

namespace korvex {

// The match certificate offered after an ordinary match ("CERTIFICATE OF ACHIEVEMENT"). Save
// asks where to keep the picture and writes it there; Share writes it to the temporary folder
// and hands it to the share sheet. Both buttons are off while either runs.
class CertificateScreen : public QWidget {
    Q_OBJECT
public:
    CertificateScreen(MatchCertificateContent content, std::function<void()> onBack,
                      QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* shareButton() const { return share_; }
    bool isProcessing() const { return processing_; }
    // "korvex_certificate_20250301.png" for the day of `now`.
    static QString fileName(const DateTime& now);

    void captureCertificate();
    void shareCertificate();

private:
    void setProcessing(bool on);
    void tintButtonIcons();

    MatchCertificateContent content_;
    QWidget* card_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* share_ = nullptr;
    bool processing_ = false;
};

}  // namespace korvex
