/*
 * Holds the application's widget tree and swaps it for an error page, and back, without ending the
 * process. Boundaries chain through a file-wide pointer: each new one takes over as the current
 * target and its destructor restores the one before. An exception leaving an event handler is
 * caught in the application object's notify(), which sends it to the current boundary when the
 * receiver is a widget and to the log otherwise. The boundary then drops its child and shows the
 * page, and the retry button calls the factory for a fresh child.
 */
#include "app/error_boundary.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "core/logging/app_logger.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"

namespace korvex {

namespace {
AppErrorBoundary* currentBoundary = nullptr;
}

AppErrorBoundary::AppErrorBoundary(ChildFactory makeChild, QWidget* parent)
    : QWidget(parent), makeChild_(std::move(makeChild)), previous_(currentBoundary) {
    // Registered before showChild(), so code that runs while the child is being built already gets
    // this boundary from current(). The layout has to exist by then too, because showChild() adds
    // to it.
    currentBoundary = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showChild();
}

AppErrorBoundary::~AppErrorBoundary() {
    // Put back whatever handled view errors before this boundary existed.
    if (currentBoundary == this) currentBoundary = previous_;
}

AppErrorBoundary* AppErrorBoundary::current() { return currentBoundary; }

// Only the first line counts: "disk full\nat step 3" gives "disk full", while a text that starts
// with a line break gives the fallback even if later lines say more.
QString AppErrorBoundary::summary() const {
    const QString firstLine = error_.section('\n', 0, 0).trimmed();
    return firstLine.isEmpty() ? QStringLiteral("An unknown error occurred") : firstLine;
}

void AppErrorBoundary::showChild() {
    child_ = makeChild_(*this);
    layout()->addWidget(child_);
}

void AppErrorBoundary::reportViewError(const QString& error, const QString& stackTrace) {
    AppLogger::log("Error boundary caught a view error", "APP", LogLevel::error,
                   error.toStdString(),
                   stackTrace.isEmpty() ? std::nullopt : std::optional(stackTrace.toStdString()));
    // Stored before the page is shown, since showErrorPage() fills its label from summary(), which
    // reads this field.
    error_ = error;
    showErrorPage();
}

void AppErrorBoundary::showErrorPage() {
    showingError_ = true;
    // The error may come from an event the child is still handling, so it is hidden now and
    // deleted only once control is back in the event loop. Clearing the pointer lets a second
    // report skip this block and just update the text.
    if (child_) {
        child_->hide();
        child_->deleteLater();
        child_.clear();
    }
    // Built on the first error and then reused, so later errors keep the sizes worked out here.
    if (!errorPage_) {
        errorPage_ = new QWidget(this);
        errorPage_->setObjectName("boundaryErrorPage");
        auto* layout = new QVBoxLayout(errorPage_);
        const ResponsiveUtils sizes = responsiveUtilsFor(this);
        layout->addStretch();
        // The shipped icon face's error mark (loaded before the boundary is built), not the
        // platform's picture.
        auto* icon = new QLabel(QString(QChar(MaterialIcons::kError)), errorPage_);
        icon->setObjectName("boundaryErrorIcon");
        icon->setTextFormat(Qt::PlainText);
        icon->setFont(AppFonts::icons(static_cast<int>(sizes.iconSize() * 2)));
        icon->setStyleSheet("color: #DC2626;");
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        auto* title = new QLabel("Oops! Something went wrong", errorPage_);
        QFont font = title->font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(sizes.titleSize()));
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        summaryLabel_ = new QLabel(errorPage_);
        summaryLabel_->setObjectName("boundarySummary");
        summaryLabel_->setAlignment(Qt::AlignCenter);
        summaryLabel_->setWordWrap(true);
        summaryLabel_->setStyleSheet("color: grey;");
        layout->addWidget(summaryLabel_);
        auto* again = new QPushButton("Try Again", errorPage_);
        again->setObjectName("tryAgainButton");
        connect(again, &QPushButton::clicked, this, &AppErrorBoundary::tryAgain);
        layout->addWidget(again, 0, Qt::AlignCenter);
        layout->addStretch();
        // The local variable named layout hides the member function, so this-> is needed to reach
        // the boundary's own layout.
        this->layout()->addWidget(errorPage_);
    }
    summaryLabel_->setText(summary());
    errorPage_->show();
}

void AppErrorBoundary::tryAgain() {
    showingError_ = false;
    error_.clear();
    if (errorPage_) errorPage_->hide();
    showChild();
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::routeError(QObject* receiver, const QString& error) {
    const bool view = receiver && receiver->isWidgetType();
    if (view && AppErrorBoundary::current()) {
        AppErrorBoundary::current()->reportViewError(error);
        return;
    }
    AppLogger::log("Platform error caught", "APP", LogLevel::fatal, error.toStdString());
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        routeError(receiver, QString::fromUtf8(e.what()));
    } catch (...) {
        routeError(receiver, QStringLiteral("unknown error"));
    }
    return false;
}

}  // namespace korvex
