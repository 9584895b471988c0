#include "ui/modal_overlay.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace korvex {

ModalOverlay::ModalOverlay(QWidget* host, bool dismissible)
    : QWidget(host ? host->window() : nullptr),
      window_(host ? host->window() : nullptr),
      dismissible_(dismissible) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    if (window_) {
        window_->installEventFilter(this);
    } else {
        resize(800, 600);
    }
    followHost();
    // The layer hangs off the window, so it would outlive the widget that opened it (a screen
    // left or replaced while it is up) and stay over whatever comes next, answering to nothing.
    // It goes with that widget instead.
    if (host && host != window_)
        connect(host, &QObject::destroyed, this, &ModalOverlay::closeWithHost);
}

void ModalOverlay::closeWithHost() {
    // Dead to input at once and quiet (no dismissal, no closed: what would hear them went with
    // the host); deleted once the current event is done, as the host may be going from inside
    // one of the panel's own handlers.
    blockSignals(true);
    setEnabled(false);
    closeOverlay();
}

ModalOverlay::~ModalOverlay() {
    if (window_)
        window_->removeEventFilter(this);
}

void ModalOverlay::setPanel(QWidget* panel) {
    panel_ = panel;
    panel_->setParent(this);
    // A panel sized once, when it opens, keeps that size while its content grows (a section
    // opened) and cuts it off or leaves it scrolling in a strip. A change of layout is what
    // changes the size it asks for: the panel's own, or that of the page a scrolling panel
    // holds (its layout reports to the scroll area's viewport, not to the panel).
    panel_->installEventFilter(this);
    if (auto* area = qobject_cast<QScrollArea*>(panel_); area && area->widget())
        area->widget()->installEventFilter(this);
    placePanel();
}

void ModalOverlay::setPanelMaximumSize(QSize size) {
    maxPanelSize_ = size;
    placePanel();
}

void ModalOverlay::open() {
    followHost();
    show();
    raise();
    if (panel_)
        panel_->show();
    setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::closeOverlay() {
    if (closed_)
        return;
    closed_ = true;
    hide();
    emit closed();
    deleteLater();
}

void ModalOverlay::followHost() {
    if (window_)
        setGeometry(window_->rect());
    placePanel();
}

void ModalOverlay::placePanel() {
    if (panel_)
        panel_->setGeometry(panelGeometry());
}

void ModalOverlay::placePanelLater() {
    if (placePending_)
        return;
    placePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            placePending_ = false;
            placePanel();
        },
        Qt::QueuedConnection);
}

QRect ModalOverlay::panelGeometry() const {
    // At least as wide as the panel's own minimum (two calendars side by side need more than the
    // layer's usual width, or they cut their day names), within what the window leaves.
    const int least = std::min(std::max(panel_->minimumWidth(), panel_->minimumSizeHint().width()),
                               panel_->maximumWidth());
    const int w = std::min(std::max(maxPanelSize_.width(), least), width() - 2 * kMargin);
    // The panel as tall as its content at the width it gets, up to the window less its
    // margins; a panel that scrolls scrolls only what is left.
    const int wanted =
        panel_->hasHeightForWidth() ? panel_->heightForWidth(w) : panel_->sizeHint().height();
    const int h = std::min({maxPanelSize_.height(), std::max(wanted, panel_->minimumHeight()),
                            height() - 2 * kMargin});
    return QRect((width() - w) / 2, (height() - h) / 2, std::max(w, 0), std::max(h, 0));
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (panel_ && panel_->geometry().contains(event->position().toPoint()))
        return;
    if (dismissible_)
        emit dismissRequested();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && dismissible_) {
        emit dismissRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize)
        followHost();
    else if (event->type() == QEvent::LayoutRequest && panel_ && watched->isWidgetType() &&
             (watched == panel_ || panel_->isAncestorOf(static_cast<QWidget*>(watched))))
        placePanelLater();  // the layout settles on this very event: measure it afterwards
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePanel();
}

ModalOverlay* openDialogInLayer(QDialog* dialog, QWidget* host, bool dismissible) {
    auto* overlay = new ModalOverlay(host, dismissible);
    // The layer owns it now: a dialog that deleted itself on closing would go twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowFlags(Qt::Widget);
    const QSize most = dialog->maximumSize();
    overlay->setPanelMaximumSize(
        QSize(most.width() < QWIDGETSIZE_MAX ? most.width() : overlay->panelMaximumSize().width(),
              most.height()));
    overlay->setPanel(dialog);
    QObject::connect(dialog, &QDialog::finished, overlay, &ModalOverlay::closeOverlay);
    QObject::connect(overlay, &ModalOverlay::dismissRequested, dialog, &QDialog::reject);
    // The layer goes with the widget that opened it (see ModalOverlay); the dialog goes
    // unanswered with it: its answer would reach what went with that widget.
    if (host) {
        QPointer<QDialog> held(dialog);
        QObject::connect(host, &QObject::destroyed, overlay, [overlay, held] {
            if (held) {
                held->blockSignals(true);
                held->setEnabled(false);
            }
            overlay->closeWithHost();
        });
    }
    overlay->open();
    dialog->setFocus(Qt::OtherFocusReason);
    return overlay;
}

}  // namespace korvex
