/*
 * Takes the application from a loading page to either an error page with a retry or the navigator
 * with its first screen. The first show arms the start, which the first paint or a fallback timer
 * then triggers through startOnce(). initializeApp() runs the startup sequence and switches the
 * page stack by its outcome. The flags started_, running_ and initialized_ keep these several
 * triggers from running the sequence twice. A pending restore is offered after the ready page is
 * up.
 */
#include "app/app_root.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui_metrics/responsive_utils.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/readable_placeholders.h"
#include "ui/responsive.h"

namespace korvex {

namespace {

QLabel* centredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AppRoot::AppRoot(AppRootServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // Needs the application object, so the root can only be built after it.
    installReadablePlaceholders(QCoreApplication::instance());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);
    loadingPage_ = makeLoadingPage();
    failedPage_ = makeFailedPage();
    pages_->addWidget(loadingPage_);
    pages_->addWidget(failedPage_);
    pages_->setCurrentWidget(loadingPage_);
}

QWidget* AppRoot::makeLoadingPage() {
    // Created without a parent; the page stack takes ownership when the page is added to it.
    auto* page = new QWidget;
    page->setObjectName("loadingPage");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* spinner = new QProgressBar(page);
    spinner->setRange(0, 0);  // busy indicator
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    auto* title = centredLabel("Initializing Korvex...", page);
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    layout->addWidget(title);
    auto* hint = centredLabel("This may take a moment for database upgrades", page);
    hint->setStyleSheet("color: grey;");
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    layout->addWidget(hint);
    layout->addStretch();
    return page;
}

QWidget* AppRoot::makeFailedPage() {
    auto* page = new QWidget;
    page->setObjectName("failedPage");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    // The shipped icon face's error mark (loaded before the root is built), not the platform's
    // picture.
    auto* icon = new QLabel(QString(QChar(MaterialIcons::kError)), page);
    icon->setObjectName("failedIcon");
    icon->setTextFormat(Qt::PlainText);
    // The size comes from a fixed 1280 by 800 reference, so the mark does not follow the real
    // window.
    icon->setFont(AppFonts::icons(static_cast<int>(ResponsiveUtils(1280, 800).iconSize() * 2)));
    icon->setStyleSheet("color: #DC2626;");
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = centredLabel("Database Error", page);
    title->setStyleSheet("color: red; font-weight: bold;");
    layout->addWidget(title);
    failedText_ = centredLabel({}, page);
    failedText_->setObjectName("errorText");
    // The cause may quote the file (table names of another program): never read as markup.
    failedText_->setTextFormat(Qt::PlainText);
    failedText_->setStyleSheet("color: red;");
    failedText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(failedText_);
    auto* retry = new QPushButton("Retry", page);
    retry->setObjectName("retryButton");
    // Calls initializeApp() directly: after a failure started_ is already true, and startOnce()
    // would return without doing anything.
    connect(retry, &QPushButton::clicked, this, [this] { initializeApp(); });
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

// Showing the root again before the start may arm a further timer; startOnce() lets only the first
// one through.
void AppRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    // The sequence starts once the loading page has been painted, so a long database upgrade
    // runs behind a visible page; a window that is never painted still starts after a moment.
    loadingPage_->installEventFilter(this);
    QTimer::singleShot(kUnpaintedStartMs, this, [this] { startOnce(); });
}

// The filter sees the paint event before the page handles it, so the start is put off to the next
// turn of the event loop, when that paint is done. Several paints may queue several starts, and
// startOnce() drops the extras.
bool AppRoot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == loadingPage_ && event->type() == QEvent::Paint && !started_)
        QTimer::singleShot(0, this, [this] { startOnce(); });
    return QWidget::eventFilter(watched, event);
}

void AppRoot::startOnce() {
    if (started_) return;
    initializeApp();
}

// running_ turns away a second call made while the sequence is still going, and initialized_ any
// call after a success. A failure leaves initialized_ false, which is what makes a retry possible.
void AppRoot::initializeApp() {
    if (initialized_ || running_) return;
    started_ = true;
    loadingPage_->removeEventFilter(this);
    running_ = true;
    // Works on a copy, so the rootAlive check is set for this run and the stored hooks stay as
    // they were given.
    StartupHooks hooks = services_.startup;
    QPointer<AppRoot> self(this);
    hooks.rootAlive = [self] { return !self.isNull(); };
    const StartupOutcome outcome = runStartupSequence(hooks);
    running_ = false;
    if (outcome.state == StartupOutcome::State::abandoned) return;
    if (outcome.state == StartupOutcome::State::failed) {
        errorText_ = outcome.errorText;
        failedText_->setText(QString::fromStdString(errorText_));
        page_ = Page::failed;
        pages_->setCurrentWidget(failedPage_);
        return;
    }
    initialized_ = true;
    errorText_.clear();
    safetyAccepted_ = outcome.safetyAccepted;
    backupFiles_ = outcome.backupFiles;
    restorePending_ = outcome.restorePending;
    buildReadyPage();
    page_ = Page::ready;
    // Deferred so that this call returns and the ready page is in place before the question
    // appears.
    if (restorePending_) QTimer::singleShot(0, this, [this] { showRestoreDialog(); });
}

// Sized by the root, because the ready page has no parent yet when buildReadyPage() calls this.
void AppRoot::applyApplicationTheme(QWidget* page) {
    // The application proper is dark: grey 900 behind everything, light text.
    applyAppTheme(page, static_cast<int>(responsiveUtilsFor(this).bodySize()));
}

void AppRoot::buildReadyPage() {
    readyPage_ = new QWidget;
    readyPage_->setObjectName("readyPage");
    applyApplicationTheme(readyPage_);
    auto* layout = new QVBoxLayout(readyPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator(readyPage_);
    layout->addWidget(navigator_);
    // Connected before the first push, so a failure to build the very first screen is reported
    // too.
    connect(navigator_, &Navigator::buildFailed, this, &AppRoot::viewError);
    pages_->addWidget(readyPage_);
    pages_->setCurrentWidget(readyPage_);

    if (safetyAccepted_) {
        navigator_->push([this] { return services_.makeMainScreen(*navigator_); });
        return;
    }
    // Acceptance comes at some later time, when the navigator may be gone; the guarded pointer
    // then turns it into a no-op.
    QPointer<Navigator> nav(navigator_);
    navigator_->push([this, nav] {
        return services_.makeSafetyScreen([this, nav] {
            // Accepting replaces the guidelines for good; there is no way back to them.
            if (nav) nav->replaceTop([this, nav] { return services_.makeMainScreen(*nav); });
        });
    });
}

// The file list is moved out of the member before asking, so a second call finds it empty and does
// not ask again. The list is dropped even when there is no askRestore service.
void AppRoot::showRestoreDialog() {
    if (!navigator_ || backupFiles_.empty()) return;
    const std::vector<std::string> files = backupFiles_;
    backupFiles_.clear();
    restorePending_ = false;
    if (!services_.askRestore) return;
    QPointer<AppRoot> self(this);
    // The answer may arrive after the root is deleted, hence the guard; the files are captured by
    // value because the member has just been cleared.
    services_.askRestore(this, static_cast<int>(files.size()), [self, files](bool restore) {
        if (self) self->restoreAnswered(restore, files);
    });
}

// Declining, or having no restore service, changes nothing. Otherwise the count is logged even if
// it is 0; without a log hook only that message is lost.
void AppRoot::restoreAnswered(bool restore, const std::vector<std::string>& files) {
    if (!restore || !services_.restoreFromBackupFiles) return;
    const int restored = services_.restoreFromBackupFiles(files);
    if (services_.startup.log)
        services_.startup.log("Auto-restore completed: " + std::to_string(restored) +
                                  " player(s) restored",
                              LogLevel::info, std::nullopt);
    QPointer<Navigator> nav(navigator_);
    if (nav) nav->replaceTop([this, nav] { return services_.makeMainScreen(*nav); });
}

}  // namespace korvex
