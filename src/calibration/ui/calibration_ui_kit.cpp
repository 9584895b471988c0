/*
 * Helpers shared by the calibration pages for notices, questions and leaving a page. askQuestion()
 * builds its panel, gives it to a modal overlay and returns at once, so the answer arrives later
 * through the callbacks. leavePage() looks for a navigator above the page and disposes of the page
 * itself when there is none.
 */
#include "calibration/ui/calibration_ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "device_controls/ui/panel_kit.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"

namespace korvex::calibration_ui {

void showNotice(QWidget* anyWidgetInWindow, const WizardNotice& notice) {
    const QString text = QString::fromStdString(notice.text);
    switch (notice.kind) {
        case WizardNotice::Kind::error:
            showTransientMessage(anyWidgetInWindow, text, true);
            break;
        case WizardNotice::Kind::success:
            showTransientMessage(anyWidgetInWindow, text, QColor::fromRgba(kGreen));
            break;
        case WizardNotice::Kind::plain:
            showTransientMessage(anyWidgetInWindow, text, false);
            break;
    }
}

ModalOverlay* askQuestion(QWidget* host, const QString& title, const QString& text,
                          const QString& cancel, const QString& confirm, QColor confirmColour,
                          std::function<void()> onConfirm, std::function<void()> onCancel,
                          bool dismissible) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("question"));
    auto* layout = new QVBoxLayout(panel);
    auto* heading = device_controls::plainLabel(
        title, panel, QStringLiteral("font-weight: bold; font-size: 18px;"));
    heading->setObjectName(QStringLiteral("questionTitle"));
    layout->addWidget(heading);
    auto* body = device_controls::plainLabel(text, panel);
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("questionText"));
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* no = device_controls::textButton(cancel, QColor::fromRgba(kGreyText), panel);
    auto* yes = device_controls::filledButton(confirm, confirmColour, Qt::white, panel);
    no->setObjectName(cancel);
    yes->setObjectName(confirm);
    row->addWidget(no);
    row->addWidget(yes);
    layout->addLayout(row);
    ModalOverlay* overlay = device_controls::openModal(host, panel, dismissible);
    QPointer<ModalOverlay> guard(overlay);
    // The overlay is the connection's context, so the connection ends with it. The overlay is
    // closed before the callback runs, which lets the callback open another question or leave the
    // page. onCancel is tied to this button alone and may be empty.
    QObject::connect(no, &QPushButton::clicked, overlay, [guard, onCancel] {
        if (guard)
            guard->closeOverlay();
        if (onCancel)
            onCancel();
    });
    QObject::connect(yes, &QPushButton::clicked, overlay, [guard, onConfirm] {
        if (guard)
            guard->closeOverlay();
        if (onConfirm)
            onConfirm();
    });
    return overlay;
}

void leavePage(QWidget* page) {
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w)) {
            // A page that is not on top is left where it is, since pop() would take away a
            // different page. The search ends at the nearest navigator either way.
            if (nav->top() == page)
                nav->pop();
            return;
        }
    }
    // With no navigator the page goes by itself. It is hidden at once but deleted later, because
    // the call may come from a slot of one of its own buttons.
    markLeaving(page);
    page->hide();
    page->deleteLater();
}

QPushButton* findButton(QWidget* root, const QString& text) {
    // Searches the whole window rather than below root, as a question lies over the window and
    // need not be a child of root. Hidden buttons are passed over, and null means no match.
    for (auto* b : root->window()->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

}  // namespace korvex::calibration_ui
