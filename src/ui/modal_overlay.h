#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace korvex {

// A modal layer over a window: it dims the window, blocks input to it, and holds one panel in
// its centre. A press on the dimmed area outside the panel (or Escape) dismisses it when it is
// dismissible; the owner decides what a dismissal means. The window's own dialogs open this way
// so that "a tap outside closes it" works the same on every platform.
class ModalOverlay : public QWidget {
    Q_OBJECT

public:
    // host: the widget that opens the layer, whose window is covered (null: the overlay is a
    // window of its own). The layer goes with the host: when the host is destroyed while the
    // layer is up (its screen left mid-work), the layer closes, quietly (closeWithHost).
    ModalOverlay(QWidget* host, bool dismissible);
    ~ModalOverlay() override;

    // The space left around a panel on each side.
    static constexpr int kMargin = 8;

    // The panel (owned from now on), centred, as tall as its content up to the window's height
    // less the margins (or `maxSize`, when one was set), and at most `maxSize` wide unless its
    // own minimum width asks for more; never wider than the window less the margins. It is
    // placed again whenever its layout changes (a part of it shown or hidden), and for a panel
    // that scrolls, whenever the layout of what it scrolls changes.
    void setPanel(QWidget* panel);
    QWidget* panel() const { return panel_; }
    void setPanelMaximumSize(QSize size);
    QSize panelMaximumSize() const { return maxPanelSize_; }

    void open();
    // Hides and deletes the overlay later; emits closed once.
    void closeOverlay();
    // Closes it as its host goes: dead to input at once, and without dismissRequested or
    // closed, since whoever would hear them went with the host.
    void closeWithHost();
    bool isDismissible() const { return dismissible_; }

signals:
    // A press outside the panel or Escape on a dismissible overlay.
    void dismissRequested();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Where the panel stands inside the overlay; centred by default.
    virtual QRect panelGeometry() const;
    void placePanel();
    // Places the panel once the current event is done, when whatever moved has settled; the
    // calls made before then come to one.
    void placePanelLater();

private:
    void followHost();

    QPointer<QWidget> window_;
    QWidget* panel_ = nullptr;
    QSize maxPanelSize_{480, QWIDGETSIZE_MAX};
    bool dismissible_;
    bool closed_ = false;
    bool placePending_ = false;
};

// Opens `dialog` as the panel of a modal layer over `host`'s window, as the window's other
// dialogs open: the window dimmed behind it and held inside it, rather than a window of its own
// that nothing dims. The layer takes the dialog over (it goes with the layer) and closes when the
// dialog finishes; a dismissal (a press outside or Escape, when `dismissible`) rejects it. The
// dialog's own maximum size bounds the panel. `host` is the widget that opens the dialog: when it
// goes, the dialog goes unanswered with it (none of its callbacks runs after that).
ModalOverlay* openDialogInLayer(QDialog* dialog, QWidget* host, bool dismissible);

}  // namespace korvex
