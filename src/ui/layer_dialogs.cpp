/*
 * Builds message dialogs and the styled parts other dialogs can share, and shows them as cards in
 * a modal layer. showMessageInLayer names the dialog, styles it, fills it with title, text and
 * buttons, then hands it to openDialogInLayer, which takes ownership and wires dismissal to
 * QDialog::reject. A pressed button leaves its index in a shared integer before the dialog
 * finishes, and the finished handler passes that integer to the caller. wrappablePath prepares
 * text for such a message, and the marks it inserts decide whether the text can be selected.
 */
#include "ui/layer_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ui/modal_overlay.h"

namespace korvex {

namespace {

constexpr int kCardWidth = 440;

// A message dialog whose Escape follows its layer: it closes only a dismissible one.
class MessageDialog : public QDialog {
public:
    MessageDialog(bool dismissible, QWidget* parent) : QDialog(parent), dismissible_(dismissible) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // QDialog's own handler turns Escape into reject(), which would finish a message that must
        // be answered. Other keys go on to it, so Enter still presses the default button.
        if (event->key() == Qt::Key_Escape && !dismissible_) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    bool dismissible_;
};

}  // namespace

void styleAsLayerCard(QDialog* dialog) {
    // The name is written into the style sheet's selectors, so it must be set before this call and
    // stay unchanged after: a later rename would leave the card rules matching nothing.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("layerDialog"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    // The card first: a dialog's own rules that follow keep their say.
    dialog->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }"
                                         " #%1 QLabel { color: #1F2937; background: transparent; }")
                              .arg(dialog->objectName()) +
                          dialog->styleSheet());
}

QLabel* layerDialogTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("layerDialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    return title;
}

QPushButton* layerDialogButton(const QString& text, bool primary, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        primary ? QStringLiteral("QPushButton { background: #1565C0; color: white; border: none;"
                              " border-radius: 4px; padding: 6px 16px; font-weight: 600; }"
                              "QPushButton:pressed { background: #0D47A1; }")
             : QStringLiteral("QPushButton { background: transparent; color: #374151;"
                              " border: none; border-radius: 4px; padding: 6px 14px;"
                              " font-weight: 600; }"
                              "QPushButton:hover, QPushButton:pressed { background: #F3F4F6; }"));
    return button;
}

QDialog* showMessageInLayer(QWidget* host, const LayerMessage& message,
                            std::function<void(int)> answered) {
    auto* dialog = new MessageDialog(message.dismissible, host);
    dialog->setObjectName(message.objectName.isEmpty() ? QStringLiteral("layerMessage")
                                                       : message.objectName);
    dialog->setWindowTitle(message.title);
    // openDialogInLayer reads this maximum as the layer's panel width, so it has to be set before
    // the dialog is handed over.
    dialog->setMaximumWidth(kCardWidth);
    styleAsLayerCard(dialog);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    column->addWidget(layerDialogTitle(message.title, dialog));
    auto* text = new QLabel(message.text, dialog);
    text->setObjectName(QStringLiteral("layerMessageText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // A text with wrappablePath()'s hidden break points stays unselectable: a copied path would
    // carry them and name no file.
    if (!message.text.contains(QChar(char16_t(0x200B))))
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Shared by the button handlers and the finished handler, which outlive this call. It stays -1
    // unless a button is pressed, so Escape or a press outside reports -1.
    auto answer = std::make_shared<int>(-1);
    for (int i = 0; i < static_cast<int>(message.buttons.size()); ++i) {
        const bool isMain = i == static_cast<int>(message.buttons.size()) - 1;
        QPushButton* button = layerDialogButton(message.buttons[i], isMain, dialog);
        button->setObjectName(QStringLiteral("layerMessageButton") + QString::number(i));
        button->setDefault(isMain);
        // The index is stored first because accept() emits finished at once, and that handler
        // reads it.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, answer, i] {
            *answer = i;
            dialog->accept();
        });
        row->addWidget(button);
    }
    column->addLayout(row);
    // The signal's own argument only tells accepted from rejected, so it is ignored. Connected
    // before the layer's closing handler, this runs first, while the layer is still up.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, answered](int) {
        if (answered)
            answered(*answer);
    });
    openDialogInLayer(dialog, host, message.dismissible);
    return dialog;
}

QString wrappablePath(const QString& path) {
    const QChar kBreak(char16_t(0x200B));
    constexpr int kLongestRun = 24;
    QString out;
    out.reserve(path.size() + path.size() / 4);
    int run = 0;
    for (const QChar c : path) {
        out += c;
        ++run;
        const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                               c == QLatin1Char('_') || c == QLatin1Char('-') ||
                               c == QLatin1Char('.');
        // A run of 30 letters gets a break after the 24th and leaves 6 in the next run. When the
        // 24th unit is a high surrogate the break waits for its low half, as splitting the pair
        // would ruin the character. A space restarts the count without a mark, since a label can
        // already wrap there.
        if (separator || (run >= kLongestRun && !c.isHighSurrogate())) {
            out += kBreak;
            run = 0;
        } else if (c.isSpace()) {
            run = 0;
        }
    }
    return out;
}

}  // namespace korvex
