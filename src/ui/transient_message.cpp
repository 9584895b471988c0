#include "ui/transient_message.h"

#include <QEvent>
#include <QHBoxLayout>

namespace korvex {

namespace {
constexpr int kMargin = 12;
constexpr const char* kObjectName = "transientMessage";
}  // namespace

TransientMessage::TransientMessage(QWidget* window)
    : QWidget(window), window_(window), label_(new QLabel(this)) {
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_StyledBackground, true);
    label_->setObjectName(QStringLiteral("transientMessageText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TransientMessage::expire);
    window->installEventFilter(this);
    hide();
}

TransientMessage* TransientMessage::forWindow(QWidget* anyWidgetInWindow) {
    if (!anyWidgetInWindow)
        return nullptr;
    QWidget* window = anyWidgetInWindow->window();
    if (auto* existing = window->findChild<TransientMessage*>(QLatin1String(kObjectName),
                                                              Qt::FindDirectChildrenOnly))
        return existing;
    return new TransientMessage(window);
}

TransientMessage* TransientMessage::shownIn(QWidget* anyWidgetInWindow) {
    if (!anyWidgetInWindow)
        return nullptr;
    auto* bar = anyWidgetInWindow->window()->findChild<TransientMessage*>(
        QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    return bar && !bar->isHidden() ? bar : nullptr;
}

void TransientMessage::showMessage(const QString& text, bool error) {
    error_ = error;
    label_->setText(text);
    setStyleSheet(QStringLiteral("#transientMessage { background-color: %1; border-radius: 4px; }"
                                 "#transientMessageText { color: white; font-size: 14px; }")
                      .arg(QColor::fromRgba(error ? kErrorBackground : kBackground).name()));
    place();
    show();
    raise();
    timer_.start(kTransientMessageMs);
}

QString TransientMessage::text() const {
    return label_->text();
}

void TransientMessage::expire() {
    timer_.stop();
    hide();
}

void TransientMessage::place() {
    if (!window_)
        return;
    const int w = std::max(window_->width() - 2 * kMargin, 0);
    const int h = std::max(sizeHint().height(), heightForWidth(w));
    setGeometry(kMargin, std::max(window_->height() - h - kMargin, 0), w, h);
}

bool TransientMessage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    // Something else raised over the window (a sheet, a dialog layer) must not hide the bar.
    if (watched == window_ && event->type() == QEvent::ChildAdded && isVisible())
        QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}

void showTransientMessage(QWidget* anyWidgetInWindow, const QString& text, bool error) {
    if (auto* bar = TransientMessage::forWindow(anyWidgetInWindow))
        bar->showMessage(text, error);
}

}  // namespace korvex
