#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace korvex {

// How long a transient message stays on screen.
inline constexpr int kTransientMessageMs = 4000;

// A short message in a bar along the bottom of a window: white text on dark grey, or on red for
// an error. The text is plain text, never markup (it often carries a name from the target or the
// user). One window shows at most one: a new message replaces the one shown.
class TransientMessage : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kBackground = 0xFF374151;
    static constexpr QRgb kErrorBackground = 0xFFF44336;

    // The message bar of `anyWidgetInWindow`'s window, created on first use.
    static TransientMessage* forWindow(QWidget* anyWidgetInWindow);
    // The bar currently shown in that window, or null.
    static TransientMessage* shownIn(QWidget* anyWidgetInWindow);

    void showMessage(const QString& text, bool error);
    QString text() const;
    bool isError() const { return error_; }

    // The end of the display time: hides the bar (tests call it instead of waiting).
    void expire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TransientMessage(QWidget* window);
    void place();

    QPointer<QWidget> window_;
    QLabel* label_;
    QTimer timer_;
    bool error_ = false;
};

// Shows `text` in the message bar of the window that holds `anyWidgetInWindow`, for
// kTransientMessageMs. Does nothing without a widget.
void showTransientMessage(QWidget* anyWidgetInWindow, const QString& text, bool error = false);

}  // namespace korvex
