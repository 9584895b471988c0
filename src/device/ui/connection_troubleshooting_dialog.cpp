/*
 * Builds a dialog that lists numbered remedies for a target that connects but stays silent. The
 * constructor makes the outer layout and then runs build() once, which stacks a title row, the
 * body texts, one row per entry of stepTexts() and the dismiss button. Sizes come from a single
 * ResponsiveUtils taken at construction, so resizing the window later does not rescale an open
 * dialog. showFor() constructs the dialog and opens it in one call.
 */
#include "device/ui/connection_troubleshooting_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/ui/dialog_metrics.h"
#include "ui/app_fonts.h"
#include "ui/layer_dialogs.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/responsive.h"

namespace korvex {

namespace {

// A font size in a Qt style sheet needs its unit, so a size of 14 comes out as "14px".
QString pixels(double size) { return QString::number(wholePixels(size)) + "px"; }

}  // namespace

ConnectionTroubleshootingDialog::ConnectionTroubleshootingDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName("connectionTroubleshootingDialog");
    setWindowTitle(kTitle);
    layout_ = new QVBoxLayout(this);
    build();
}

ConnectionTroubleshootingDialog* ConnectionTroubleshootingDialog::showFor(QWidget* parent) {
    auto* dialog = new ConnectionTroubleshootingDialog(parent);
    // In the window's layer: a press on the dimmed window around it closes it.
    openDialogInLayer(dialog, parent, true);
    return dialog;
}

// The order here is the numbering on screen: build() counts from the list position, so an inserted
// entry renumbers those after it.
QStringList ConnectionTroubleshootingDialog::stepTexts() {
    return {"Restart the target system", "Disable and re-enable WiFi on your device",
            "Ensure you are connected to the correct target WiFi",
            "Restart this app and try connecting again"};
}

// The row comes back without a parent; the caller has to put it in a layout, as build() does, to
// give it an owner.
QWidget* ConnectionTroubleshootingDialog::buildTroubleshootingStep(int number, const QString& text,
                                                                   const ResponsiveUtils& metrics) {
    auto* row = new QWidget;
    row->setObjectName("troubleshootingStep");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wholePixels(metrics.smallPadding()));

    // One whole number serves width, height and radius: 24 gives a 24 by 24 badge with a 12px
    // radius, which draws as a full circle.
    const int circle = wholePixels(metrics.smallIconSize());
    auto* badge = new QLabel(QString::number(number));
    badge->setObjectName("stepNumber");
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(circle, circle);
    badge->setStyleSheet(QStringLiteral("background:#37474F; color:white; border-radius:%1px;"
                                        "font-weight:700; font-size:%2;")
                             .arg(circle / 2)
                             .arg(pixels(metrics.captionSize())));
    // Top alignment keeps the number beside the first line when the text wraps.
    layout->addWidget(badge, 0, Qt::AlignTop);

    auto* label = new QLabel(text);
    label->setObjectName("stepText");
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size:%1;").arg(pixels(metrics.bodySize())));
    layout->addWidget(label, 1);
    return row;
}

void ConnectionTroubleshootingDialog::build() {
    const ResponsiveUtils metrics = device_ui::metricsFor(this);
    const int gap = wholePixels(metrics.smallPadding());
    layout_->setContentsMargins(wholePixels(metrics.mediumPadding()),
                                wholePixels(metrics.mediumPadding()),
                                wholePixels(metrics.mediumPadding()),
                                wholePixels(metrics.mediumPadding()));
    layout_->setSpacing(gap);
    // The white card of the window's layer, with dark texts whatever the page behind.
    styleAsLayerCard(this);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(gap);
    // The shipped icon face's warning sign, in an amber that reads on the white card.
    auto* icon = new QLabel(QString(QChar(MaterialIcons::kWarning)));
    icon->setObjectName("warningIcon");
    icon->setTextFormat(Qt::PlainText);
    // The sign is a character of the icon face, so the label needs that font to draw it.
    icon->setFont(AppFonts::icons(wholePixels(metrics.iconSize())));
    icon->setStyleSheet(QStringLiteral("color: #B45309; background: transparent;"));
    titleRow->addWidget(icon);
    title_ = new QLabel(kTitle);
    title_->setObjectName("title");
    title_->setStyleSheet(
        QStringLiteral("font-weight:700; font-size:%1;").arg(pixels(metrics.subtitleSize())));
    titleRow->addWidget(title_, 1);
    layout_->addLayout(titleRow);

    // Hands the label back so that callers can name or restyle it once it is in the layout.
    const auto body = [&](const QString& text) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-size:%1;").arg(pixels(metrics.bodySize())));
        layout_->addWidget(label);
        return label;
    };
    body("The target appears to be connected but is not responding properly. This may cause "
         "missed shots or other issues.");
    body("Please try the following steps:")->setObjectName("stepsIntro");
    const QStringList steps = stepTexts();
    for (int i = 0; i < steps.size(); ++i)
        layout_->addWidget(buildTroubleshootingStep(i + 1, steps[i], metrics));
    auto* note = body(
        "Note: If the connection icon is green but not blinking when shots are fired, the target "
        "might not be sending data correctly.");
    note->setObjectName("note");
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    // Setting a sheet replaces the one from body(), so the note drops bodySize() for
    // smallTextSize().
    note->setStyleSheet(QStringLiteral("font-style:italic; font-size:%1;")
                            .arg(pixels(metrics.smallTextSize())));

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    dismiss_ = layerDialogButton("Dismiss", true, nullptr);
    dismiss_->setObjectName("dismissButton");
    connect(dismiss_, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(dismiss_);
    // Joining the dialog's layout makes the dialog the button's parent, and so its owner.
    layout_->addLayout(actions);

    setMaximumWidth(wholePixels(metrics.responsiveWidth(0.9, 560, 320)));
}

void ConnectionTroubleshootingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at each showing; dismiss_ is set by then because the constructor has finished build().
    // With the focus here, Space closes the dialog at once.
    dismiss_->setFocus();
}

}  // namespace korvex
