/*
 * Builds the password prompt as a panel inside a modal overlay and wires its two buttons. The
 * panel is put together first and given to openModal; the width keeper and the button connections
 * then hang on the overlay that comes back, so they end with it. The entry travels one way, from
 * the field to the gate, and no result is read back here.
 */
#include "calibration/ui/console_access_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration/console_gate.h"
#include "calibration/ui/calibration_ui_kit.h"
#include "device_controls/ui/panel_kit.h"
#include "ui/modal_overlay.h"

namespace korvex {

namespace {

constexpr double kFieldShare = 0.7;  // of the window's width
constexpr int kMaxHeight = 640;

// Keeps the password field at its share of the window's width, the dialog as wide as the field
// and its margins, while the window is resized under the open dialog.
class FieldWidthKeeper : public QObject {
public:
    FieldWidthKeeper(QWidget* window, QLineEdit* field, ModalOverlay* overlay)
        : QObject(overlay), window_(window), field_(field), overlay_(overlay) {
        // The filter only sees later resizes, so fit() also runs once now to set the opening
        // width.
        window_->installEventFilter(this);
        fit();
    }

    void fit() {
        if (!window_ || !field_ || !overlay_)
            return;
        // The fraction is cut off: a window 1001 px wide gives a field of 700, and with side
        // margins of 24 the panel may be 748 wide. The field's parent must already have a layout,
        // since its margins are read next.
        const int width = static_cast<int>(window_->width() * kFieldShare);
        field_->setFixedWidth(width);
        const QMargins m = field_->parentWidget()->layout()->contentsMargins();
        overlay_->setPanelMaximumSize(QSize(width + m.left() + m.right(), kMaxHeight));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
    QPointer<QLineEdit> field_;
    QPointer<ModalOverlay> overlay_;
};

}  // namespace

ModalOverlay* showCommandConsolePasswordDialog(QWidget* host, ConsoleGate& gate) {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(
        device_controls::plainLabel(QStringLiteral("Command Console Access"), panel,
                                    QStringLiteral("font-weight: bold; font-size: 18px;")));
    auto* field = new QLineEdit(panel);
    field->setObjectName(QStringLiteral("consolePassword"));
    field->setPlaceholderText(QStringLiteral("Password"));
    field->setEchoMode(QLineEdit::Password);
    field->setFocusPolicy(Qt::ClickFocus);  // not focused when the dialog opens
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = device_controls::textButton(QStringLiteral("Cancel"),
                                               QColor::fromRgba(calibration_ui::kGreyText), panel);
    auto* access = device_controls::filledButton(
        QStringLiteral("Access"), QColor::fromRgba(calibration_ui::kGrey), Qt::white, panel);
    // setStyleSheet replaces the whole sheet, so the bold rule is appended to the button's own.
    access->setStyleSheet(access->styleSheet() +
                          QStringLiteral(" QPushButton { font-weight: bold; }"));
    row->addWidget(cancel);
    row->addWidget(access);
    layout->addLayout(row);
    ModalOverlay* overlay = device_controls::openModal(host, panel, true,
                                                       QSize(host->window()->width(), kMaxHeight));
    new FieldWidthKeeper(host->window(), field, overlay);
    QPointer<ModalOverlay> guard(overlay);
    QPointer<ConsoleGate> gateGuard(&gate);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [guard] {
        if (guard)
            guard->closeOverlay();
    });
    QObject::connect(access, &QPushButton::clicked, overlay, [guard, gateGuard, field] {
        // The entry is copied out before the field is cleared and the dialog closed. An empty
        // entry is passed on like any other; if the gate has been destroyed meanwhile, the entry
        // is dropped.
        const std::string entry = field->text().toStdString();
        field->clear();
        if (guard)
            guard->closeOverlay();
        if (gateGuard)
            gateGuard->submitPassword(entry);
    });
    return overlay;
}

}  // namespace korvex
