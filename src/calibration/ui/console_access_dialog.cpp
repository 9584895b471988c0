#include "calibration/ui/console_access_dialog.h"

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
    field->setMinimumWidth(static_cast<int>(host->window()->width() * 0.7));
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = device_controls::textButton(QStringLiteral("Cancel"),
                                               QColor::fromRgba(calibration_ui::kGreyText), panel);
    auto* access = device_controls::filledButton(
        QStringLiteral("Access"), QColor::fromRgba(calibration_ui::kGrey), Qt::white, panel);
    access->setStyleSheet(access->styleSheet() +
                          QStringLiteral(" QPushButton { font-weight: bold; }"));
    row->addWidget(cancel);
    row->addWidget(access);
    layout->addLayout(row);
    ModalOverlay* overlay = device_controls::openModal(
        host, panel, true, QSize(host->window()->width() * 0.8 + 40, 640));
    QPointer<ModalOverlay> guard(overlay);
    QPointer<ConsoleGate> gateGuard(&gate);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [guard] {
        if (guard)
            guard->closeOverlay();
    });
    QObject::connect(access, &QPushButton::clicked, overlay, [guard, gateGuard, field] {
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
