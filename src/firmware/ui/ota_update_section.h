#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "firmware/ota_update_view.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace korvex {

class BusySpinner;
class FirmwareLink;
class OtaService;
class OtaConfirmDialog;

// The firmware update section of the System Controls sheet: the target's version, whether the
// shipped image is newer and fits, the update's confirmation, progress, success and failure.
// It holds nothing of its own: it redraws from the link's identity and the service's manifest
// and status whenever one of them changes. Closing it does not stop an update.
class OtaUpdateSection : public QWidget {
    Q_OBJECT
public:
    // How long the "cancelled or failed" message stays.
    static constexpr int kTransientMessageMs = 4'000;

    // link may be null (no link); connected is whether a link was up when the sheet was built.
    // Reads the manifest again.
    OtaUpdateSection(FirmwareLink* link, bool connected, OtaService& service,
                     QWidget* parent = nullptr);

    const OtaUpdateView& view() const { return view_; }
    // The open confirmation, if any.
    OtaConfirmDialog* confirmDialog() const { return confirm_; }
    // The busy wheel of the progress view.
    BusySpinner* spinner() const { return spinner_; }

    // Timer handler (its timer calls it; tests call it directly).
    void onTransientMessageElapsed();

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildIdlePage();
    void buildProgressPage();
    void buildCompletePage();
    void buildErrorPage();
    void applySizes();
    void startUpdate();
    void performUpdate();
    void showTransientMessage();

    QPointer<FirmwareLink> link_;
    bool connected_;
    OtaService& service_;
    OtaUpdateView view_;
    QPointer<OtaConfirmDialog> confirm_;
    QTimer transientTimer_;

    QLabel* heading_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* transient_ = nullptr;

    QWidget* idlePage_ = nullptr;
    QLabel* currentVersion_ = nullptr;
    QLabel* legacyNote_ = nullptr;
    QLabel* updateAvailable_ = nullptr;
    QLabel* releaseNotes_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QLabel* incompatible_ = nullptr;
    QLabel* noManifest_ = nullptr;
    QWidget* upToDate_ = nullptr;
    QLabel* connectPrompt_ = nullptr;

    QWidget* progressPage_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QLabel* phaseLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressText_ = nullptr;
    QLabel* chunkText_ = nullptr;
    QLabel* elapsed_ = nullptr;

    QWidget* completePage_ = nullptr;
    QLabel* completeVersion_ = nullptr;
    QPushButton* completeDismiss_ = nullptr;

    QWidget* errorPage_ = nullptr;
    QLabel* errorMessage_ = nullptr;
    QPushButton* errorDismiss_ = nullptr;
    QPushButton* retryButton_ = nullptr;
};

}  // namespace korvex
