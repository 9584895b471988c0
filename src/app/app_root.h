#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/startup_sequence.h"

class QStackedWidget;
class QLabel;

namespace korvex {

class Navigator;

// What the root needs beyond the start-up sequence: the first screens and the restore action.
struct AppRootServices {
    StartupHooks startup;
    // The screen shown once the guidelines are accepted (the player list, when it exists).
    std::function<QWidget*(Navigator&)> makeMainScreen;
    // The safety guidelines screen; it calls accepted() when the user continues.
    std::function<QWidget*(std::function<void()> accepted)> makeSafetyScreen;
    // Restores the kept backup files; the number of players restored.
    std::function<int(const std::vector<std::string>&)> restoreFromBackupFiles;
    // Asks the user whether to restore, over `parent`'s window, and returns at once; `answered`
    // gets true for "Restore", false for "Skip".
    std::function<void(QWidget* parent, int fileCount, std::function<void(bool)> answered)>
        askRestore;
};

// The top of the program's views: a loading page while the start-up sequence runs, the
// "Database Error" page with Retry when it fails, the application proper when it succeeds.
class AppRoot : public QWidget {
    Q_OBJECT

public:
    enum class Page { loading, failed, ready };

    explicit AppRoot(AppRootServices services, QWidget* parent = nullptr);

    // Runs the start-up sequence (also Retry's action); does nothing once initialised.
    void initializeApp();
    Page page() const { return page_; }
    QString errorText() const { return QString::fromStdString(errorText_); }
    Navigator* navigator() const { return navigator_; }

signals:
    // A screen failed to build; the error boundary takes it from here.
    void viewError(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kUnpaintedStartMs = 500;

    void startOnce();
    void showRestoreDialog();
    void restoreAnswered(bool restore, const std::vector<std::string>& files);
    void buildReadyPage();
    QWidget* makeLoadingPage();
    QWidget* makeFailedPage();
    void applyApplicationTheme(QWidget* page);

    AppRootServices services_;
    QStackedWidget* pages_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QWidget* failedPage_ = nullptr;
    QLabel* failedText_ = nullptr;
    QWidget* readyPage_ = nullptr;
    Navigator* navigator_ = nullptr;
    Page page_ = Page::loading;
    bool initialized_ = false;
    bool started_ = false;
    bool running_ = false;
    std::string errorText_;
    bool safetyAccepted_ = false;
    std::vector<std::string> backupFiles_;
    bool restorePending_ = false;
};

}  // namespace korvex
