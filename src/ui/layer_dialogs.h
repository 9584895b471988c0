#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace korvex {

// The look of the dialogs that open in the window's modal layer: a white card with rounded
// corners and dark texts, whatever the themed page behind the layer hands down.
void styleAsLayerCard(QDialog* dialog);

// A dialog's title as the heading inside its card (the layer has no title bar to show it in):
// bold, plain text, wrapping.
QLabel* layerDialogTitle(const QString& text, QWidget* parent);

// A button of a layer dialog's button row: the dialog's main answer filled in blue, the others
// as text buttons.
QPushButton* layerDialogButton(const QString& text, bool primary, QWidget* parent);

// A message that asks for one of a few answers, as the window's other dialogs are shown.
struct LayerMessage {
    QString title;                 // the heading inside the card (and the window title)
    QString text;                  // plain text, wrapped, never cut
    QStringList buttons{"OK"};     // left to right; the last is the main answer
    bool dismissible = true;       // a press outside or Escape closes it as no answer (-1)
    QString objectName;            // the dialog's, for whoever looks for it
};

// Opens `message` in the modal layer over `host`'s window and returns the open dialog (it goes
// with the layer). `answered` gets the index of the button pressed, or -1 for a dismissal, once;
// never when `host`, the widget that asks, goes first (see openDialogInLayer).
QDialog* showMessageInLayer(QWidget* host, const LayerMessage& message,
                            std::function<void(int)> answered = {});

// `path` with a break opportunity (an invisible zero-width space) after each separator and
// within long runs, so that a wrapping label breaks a long path across lines instead of
// widening its card or being cut. A message holding one is not selectable (see showMessageInLayer).
QString wrappablePath(const QString& path);

}  // namespace korvex
