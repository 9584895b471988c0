/*
 * Builds the panel that reports a refused target and opens it over the host's window. showFor
 * either returns the panel already open there or makes a new one, puts it in a ModalOverlay and
 * stores that overlay in the panel, which is how closeDialog later reaches it. The constructor
 * fills the panel from top to bottom, and the contact list decides both the wording and the rows.
 * The window's width at opening picks the compact or the full look; it is not looked at again.
 */
#include "home/ui/unauthorized_hardware_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "home/contact_panel.h"
#include "home/ui/contact_info_dialog.h"
#include "home/ui/paint_util.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/responsive.h"

namespace korvex {

namespace {
constexpr QRgb kRefusedRed = 0xFFDC2626;
}  // namespace

UnauthorizedHardwareDialog* UnauthorizedHardwareDialog::showFor(QWidget* host,
                                                                UrlLauncher& launcher) {
    // Without a host there is no window to cover, so the caller gets null and must allow for it.
    if (!host)
        return nullptr;
    // The search below covers the whole window and not just host, so two hosts in one window share
    // a dialog. One whose overlay is gone or hidden does not count as open.
    QWidget* window = host->window();
    // A refused target that is dialled again is refused again: one dialog says it.
    for (auto* open : window->findChildren<UnauthorizedHardwareDialog*>())
        if (open->overlay_ && open->overlay_->isVisible())
            return open;
    // The panel has no parent at this point, so the window's width is passed in.
    auto* dialog = new UnauthorizedHardwareDialog(launcher, window->width());
    auto* overlay = new ModalOverlay(host, false);
    dialog->setAutoFillBackground(true);
    overlay->setPanel(dialog);
    overlay->setPanelMaximumSize({460, 720});
    // A QPointer, so it turns null by itself once the overlay is deleted; showFor and closeDialog
    // both test it.
    dialog->overlay_ = overlay;
    overlay->open();
    return dialog;
}

UnauthorizedHardwareDialog::UnauthorizedHardwareDialog(UrlLauncher& launcher, double windowWidth) {
    setObjectName(QStringLiteral("unauthorizedHardwareDialog"));
    const bool compact = isCompactContactPanel(windowWidth);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    // White in either theme, as the contact dialog is: its rows carry dark colours of their own.
    setStyleSheet(QStringLiteral("#unauthorizedHardwareDialog { background: white; }"));
    // The style sheet above matches the panel's own object name only; the palette carries the
    // light colours to child labels that set none themselves.
    QPalette light = palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, QColor(0x37, 0x41, 0x51));
    setPalette(light);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(wholePixels(0.75 * r.smallPadding()));
    auto* heading = new QHBoxLayout;
    auto* shield = new QLabel(QString(QChar(MaterialIcons::kGppBad)), this);
    shield->setFont(AppFonts::icons(wholePixels(r.iconSize())));
    shield->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(kRefusedRed).name()));
    heading->addWidget(shield);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("unauthorizedTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setText(QString::fromLatin1(kTitle));
    // The compact title is a tenth smaller: a subtitle size of 20 becomes 18.
    title->setFont(paint_util::font(compact ? r.subtitleSize() * 0.9 : r.subtitleSize(), 700));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(kRefusedRed).name()));
    heading->addWidget(title, 1);
    column->addLayout(heading);

    column->addWidget(makeInfoRow(
        MaterialIcons::kMemory,
        QStringLiteral("This target did not pass the hardware check and has been disconnected."),
        compact, r, this));
    // Read once, so the sentence, the rows and the placeholder all follow from the same list.
    const std::vector<ContactEntry> entries = contactEntries();
    // With no contact set there is no one to point to: the line says only what holds.
    column->addWidget(makeInfoRow(
        MaterialIcons::kInfo,
        entries.empty()
            ? QStringLiteral("Only genuine Korvex targets work with this app.")
            : QStringLiteral(
                  "Only genuine Korvex targets work with this app. For help, contact support:"),
        compact, r, this));
    for (const ContactEntry& entry : entries) {
        QAbstractButton* row = makeContactRow(launcher, entry, compact, r, this);
        column->addWidget(row);
        // Kept in the order of the entries for contactRows(). The layout makes each row a child of
        // the dialog, so these pointers own nothing; with no contacts the list stays empty.
        rows_.push_back(row);
    }
    if (entries.empty())
        column->addWidget(makeNoContactRow(compact, r, this));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("unauthorizedOkButton"));
    ok_->setFixedHeight(wholePixels(r.buttonHeight()));
    ok_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #374151; color: white; font-weight: bold; border: none; "
        "border-radius: 6px; }"));
    connect(ok_, &QPushButton::clicked, this, &UnauthorizedHardwareDialog::closeDialog);
    column->addWidget(ok_);
}

void UnauthorizedHardwareDialog::closeDialog() {
    // The overlay may already be gone, in which case there is nothing left to close.
    if (overlay_)
        overlay_->closeOverlay();
}

}  // namespace korvex
