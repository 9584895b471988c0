#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QToolButton;

namespace korvex {

// How long a transient message stays on screen.
inline constexpr int kTransientMessageMs = 4000;

// How a message looks and how long it stays.
struct TransientStyle {
    QColor background;                     // none: dark grey
    int durationMs = kTransientMessageMs;  // 0 or less: until the user dismisses it
    QString action;                        // a button that dismisses the message; none when empty
    char16_t icon = 0;                     // a Material Icons glyph before the text; 0: none
    bool bold = false;
};

// A short message in a bar along the bottom of a window: white text on dark grey, or on red for
// an error. The text is plain text, never markup (it often carries a name from the target or the
// user). One window shows at most one: a new message replaces the one shown.
class TransientMessage : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kBackground = 0xFF374151;
    static constexpr QRgb kErrorBackground = 0xFFF44336;
    static constexpr QRgb kWarningBackground = 0xFFFF9800;
    static constexpr QRgb kSuccessBackground = 0xFF4CAF50;

    // The message bar of `anyWidgetInWindow`'s window, created on first use.
    static TransientMessage* forWindow(QWidget* anyWidgetInWindow);
    // The bar currently shown in that window, or null.
    static TransientMessage* shownIn(QWidget* anyWidgetInWindow);

    void showMessage(const QString& text, bool error);
    // A message on another background (orange warnings, green confirmations).
    void showMessage(const QString& text, QColor background);
    void showMessage(const QString& text, const TransientStyle& style);
    QString text() const;
    bool isError() const { return error_; }
    // The display time of the message shown (0: until dismissed), its action button (none
    // without an action) and its icon glyph (0: none).
    int durationMs() const { return durationMs_; }
    QToolButton* actionButton() const;
    char16_t icon() const { return icon_; }

    // The end of the display time: hides the bar (tests call it instead of waiting).
    void expire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TransientMessage(QWidget* window);
    void place();

    QPointer<QWidget> window_;
    QLabel* iconLabel_;
    QLabel* label_;
    QToolButton* action_;
    QTimer timer_;
    bool error_ = false;
    int durationMs_ = kTransientMessageMs;
    char16_t icon_ = 0;
};

// Shows `text` in the message bar of the window that holds `anyWidgetInWindow`, for
// kTransientMessageMs. Does nothing without a widget.
void showTransientMessage(QWidget* anyWidgetInWindow, const QString& text, bool error = false);
void showTransientMessage(QWidget* anyWidgetInWindow, const QString& text, QColor background);
void showTransientMessage(QWidget* anyWidgetInWindow, const QString& text,
                          const TransientStyle& style);

}  // namespace korvex
