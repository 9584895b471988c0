/*
 * Shows a modal list of devices and hands one answer to a callback: the device whose row was
 * pressed, or none. The static open() builds an overlay and a dialog inside it, and then gives the
 * dialog its overlay and callback, because the constructor only lays out the rows. Row presses go
 * through choose(), while Cancel and the overlay's dismiss signal go through cancel(); both end in
 * finish(). The callback lives in done_ and is moved out before it is called, so whichever of
 * finish() and the destructor comes first gives the answer and the other finds nothing left to
 * call.
 */
#include "discovery/ui/device_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "ui/modal_overlay.h"
#include "discovery/ui/mode_style.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

namespace {

// Builds a style sheet colour with the alpha as a fraction of two decimals: red 59, green 130,
// blue 246 at 0.1 gives "rgba(59,130,246,0.10)".
QString rgba(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha, 0, 'f', 2);
}

}  // namespace

DevicePickerDialog::RowText DevicePickerDialog::rowText(const DiscoveredDevice& device,
                                                        const AddressPlan& plan) {
    RowText text;
    // A device without a mode gets the direct mode's blue here, not the grey that color() falls
    // back to by default, while its subtitle still reads "Unknown".
    text.colour = mode_style::color(device.networkMode, mode_style::kDirect);
    text.title = QString::fromStdString(device.displayName(plan));
    text.subtitle = mode_style::labelOr(device.networkMode, QStringLiteral("Unknown")) +
                    QStringLiteral(" \u00B7 ") + QString::fromStdString(device.address);
    return text;
}

DevicePickerDialog* DevicePickerDialog::open(QWidget* host, std::vector<DiscoveredDevice> devices,
                                             Done done, const AddressPlan& plan) {
    auto* overlay = new ModalOverlay(host, true);
    auto* dialog = new DevicePickerDialog(std::move(devices), plan);
    dialog->overlay_ = overlay;
    dialog->done_ = std::move(done);
    overlay->setPanel(dialog);
    overlay->setPanelMaximumSize(QSize(420, 520));
    // The dialog is the context object of the connection, so Qt drops the connection when the
    // dialog is destroyed and the captured raw pointer is not used after that.
    connect(overlay, &ModalOverlay::dismissRequested, dialog, [dialog] { dialog->cancel(); });
    overlay->open();
    return dialog;
}

DevicePickerDialog::DevicePickerDialog(std::vector<DiscoveredDevice> devices,
                                       const AddressPlan& plan)
    : devices_(std::move(devices)) {
    setObjectName(QStringLiteral("devicePicker"));
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("#devicePicker { background:#1F2937; border-radius:12px; }"
                       "QLabel { color:#F9FAFB; }"));
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Select Target"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold; font-size:16px;"));
    root->addWidget(title);
    root->addWidget(new QLabel(QStringLiteral("Which target do you want to connect to?"), this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    // Rows are tied to devices by index. That holds because devices_ is filled before this loop
    // and not changed afterwards, so row i keeps meaning devices_[i].
    for (int i = 0; i < static_cast<int>(devices_.size()); ++i) {
        const RowText text = rowText(devices_[i], plan);
        auto* row = new QPushButton(list);
        row->setObjectName(QStringLiteral("pickerRow"));
        row->setStyleSheet(QStringLiteral("QPushButton { background:%1; border:1px solid %2;"
                                          " border-radius:8px; text-align:left; padding:8px; }")
                               .arg(rgba(text.colour, 0.10), rgba(text.colour, 0.40)));
        auto* layout = new QHBoxLayout(row);
        auto* symbol = mode_style::glyphLabel(devices_[i].networkMode, 20, text.colour, row);
        symbol->setObjectName(QStringLiteral("pickerSymbol"));
        auto* lines = new QVBoxLayout;
        auto* name = new QLabel(text.title, row);
        name->setObjectName(QStringLiteral("pickerTitle"));
        name->setStyleSheet(QStringLiteral("font-weight:bold;"));
        auto* sub = new QLabel(text.subtitle, row);
        sub->setObjectName(QStringLiteral("pickerSubtitle"));
        sub->setStyleSheet(QStringLiteral("color:#9CA3AF; font-size:11px;"));
        lines->addWidget(name);
        lines->addWidget(sub);
        layout->addWidget(symbol);
        layout->addLayout(lines, 1);
        // The icon face's forward arrow (a sheet's size would bring the text face with it).
        auto* arrow = new QLabel(QString(QChar(MaterialIcons::kChevronRight)), row);
        arrow->setObjectName(QStringLiteral("pickerArrow"));
        arrow->setTextFormat(Qt::PlainText);
        arrow->setFont(AppFonts::icons(20));
        layout->addWidget(arrow);
        // A push button takes its size hint from its own text and icon, both empty here, and not
        // from a layout placed inside it. Without a minimum height the two text lines would be
        // squeezed.
        row->setMinimumHeight(56);
        connect(row, &QPushButton::clicked, this, [this, i] { choose(i); });
        rows->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading its
    // rows.
    rows->addStretch();
    scroll->setWidget(list);
    root->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("pickerCancel"));
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
}

DevicePickerDialog::~DevicePickerDialog() {
    // Torn down with its window before anyone chose: that is a dismissal.
    if (Done done = std::exchange(done_, nullptr))
        done(std::nullopt);
}

// An index outside the list is ignored and the dialog stays open without an answer: with three
// devices, -1 and 3 do nothing while 0 to 2 finish.
void DevicePickerDialog::choose(int index) {
    if (index < 0 || index >= static_cast<int>(devices_.size()))
        return;
    finish(devices_[index]);
}

void DevicePickerDialog::cancel() {
    finish(std::nullopt);
}

// Takes the callback out first, so that closing the overlay, or a second call, cannot answer
// again. The callback runs last and from a local variable, so it no longer depends on the dialog's
// members. The result does not either: choose() passes a temporary optional holding a copy of the
// device, which lives until this call returns.
void DevicePickerDialog::finish(const std::optional<DiscoveredDevice>& result) {
    Done done = std::exchange(done_, nullptr);
    if (overlay_)
        overlay_->closeOverlay();
    if (done)
        done(result);
}

}  // namespace korvex
