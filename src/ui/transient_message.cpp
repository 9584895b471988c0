/*
 * Shows short messages in a bar laid over the bottom of a window. The free functions fetch the
 * window's bar through forWindow, which creates it on first use, and call a showMessage overload;
 * these all end in the one taking a TransientStyle, which fills the bar, places it and sets the
 * timer. Timeout and the action button both lead to expire, which hides the bar but keeps it for
 * the next message. An event filter on the window keeps the bar in position and on top.
 */
#include "ui/transient_message.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"

namespace korvex {

namespace {
constexpr int kMargin = 12;
// Serves both as the key by which a window's bar is found and as the selector in showMessage's
// style sheet, so the two must change together.
constexpr const char* kObjectName = "transientMessage";
}  // namespace

TransientMessage::TransientMessage(QWidget* window)
    : QWidget(window),
      window_(window),
      iconLabel_(new QLabel(this)),
      label_(new QLabel(this)),
      action_(new QToolButton(this)) {
    setObjectName(QLatin1String(kObjectName));
    // Without this attribute a plain QWidget subclass does not paint the background its style
    // sheet gives it.
    setAttribute(Qt::WA_StyledBackground, true);
    iconLabel_->setObjectName(QStringLiteral("transientMessageIcon"));
    iconLabel_->setTextFormat(Qt::PlainText);
    iconLabel_->hide();
    label_->setObjectName(QStringLiteral("transientMessageText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    action_->setObjectName(QStringLiteral("transientMessageAction"));
    action_->setAutoRaise(true);
    action_->setCursor(Qt::PointingHandCursor);
    action_->hide();
    connect(action_, &QToolButton::clicked, this, &TransientMessage::expire);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(iconLabel_, 0, Qt::AlignTop);
    layout->addWidget(label_, 1);
    layout->addWidget(action_, 0, Qt::AlignVCenter);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TransientMessage::expire);
    window->installEventFilter(this);
    // A child that was never hidden explicitly would appear together with its window, before there
    // is a message.
    hide();
}

TransientMessage* TransientMessage::forWindow(QWidget* anyWidgetInWindow) {
    if (!anyWidgetInWindow)
        return nullptr;
    QWidget* window = anyWidgetInWindow->window();
    // Looking at direct children is enough, because the constructor makes the bar a child of the
    // window itself; the window also deletes it.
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
    // isHidden tells whether the bar itself was hidden, so a bar shown in a window that is not on
    // screen yet still counts.
    return bar && !bar->isHidden() ? bar : nullptr;
}

void TransientMessage::showMessage(const QString& text, bool error) {
    showMessage(text, QColor::fromRgba(error ? kErrorBackground : kBackground));
    // Must follow the call: the style overload derives error_ from the colour, and the caller's
    // flag then has the last word.
    error_ = error;
}

void TransientMessage::showMessage(const QString& text, QColor background) {
    showMessage(text, TransientStyle{.background = background});
}

void TransientMessage::showMessage(const QString& text, const TransientStyle& style) {
    const QColor background =
        style.background.isValid() ? style.background : QColor::fromRgba(kBackground);
    error_ = background.rgba() == kErrorBackground;
    label_->setText(text);
    icon_ = style.icon;
    if (icon_) {
        // The icon font has to be loaded before it is asked for in the next step.
        AppFonts::ensureLoaded();
        iconLabel_->setFont(AppFonts::icons(22));
        iconLabel_->setText(QString(QChar(icon_)));
    }
    iconLabel_->setVisible(icon_ != 0);
    action_->setText(style.action);
    action_->setVisible(!style.action.isEmpty());
    // White where white reads on the colour; the dark text colour on the light ones (white on the
    // warning's orange was 2.2:1).
    const QString ink = QColor::fromRgba(textOn(background.rgba())).name();
    setStyleSheet(QStringLiteral("#transientMessage { background-color: %1; border-radius: 4px; }"
                                 "#transientMessageText { color: %3; font-size: 14px;%2 }"
                                 "#transientMessageIcon { color: %3; }"
                                 "#transientMessageAction { color: %3; font-weight: bold; "
                                 "border: none; background: transparent; }")
                      .arg(background.name(),
                           style.bold ? QStringLiteral(" font-weight: bold;") : QString(), ink));
    // Placed after the texts, fonts and style sheet are set, since the height is measured from
    // them, and before show, so the bar does not appear at its old position.
    place();
    show();
    raise();
    durationMs_ = std::max(style.durationMs, 0);
    // A new message restarts the countdown. With a duration of zero or less the bar stays until
    // its action is clicked or another message replaces it, and the timer must be stopped, or the
    // previous message's countdown would hide this one.
    if (durationMs_ > 0)
        timer_.start(durationMs_);
    else
        timer_.stop();
}

QToolButton* TransientMessage::actionButton() const {
    // Asks for the button's own hidden flag, so the result depends on whether the last message had
    // an action, not on whether the bar is showing.
    return action_->isHidden() ? nullptr : action_;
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
    // The text wraps, so its height depends on the width. In an 800 by 600 window the bar is 776
    // wide; if it needs 44 in height, its top is at 600 - 44 - 12 = 544. In a window too low for
    // it, the top stops at 0.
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
    // A null widget gives no bar, and the message is dropped silently.
    if (auto* bar = TransientMessage::forWindow(anyWidgetInWindow))
        bar->showMessage(text, error);
}

void showTransientMessage(QWidget* anyWidgetInWindow, const QString& text, QColor background) {
    if (auto* bar = TransientMessage::forWindow(anyWidgetInWindow))
        bar->showMessage(text, background);
}

void showTransientMessage(QWidget* anyWidgetInWindow, const QString& text,
                          const TransientStyle& style) {
    if (auto* bar = TransientMessage::forWindow(anyWidgetInWindow))
        bar->showMessage(text, style);
}

}  // namespace korvex
