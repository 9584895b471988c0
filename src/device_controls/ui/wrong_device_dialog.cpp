/*
 * Tells the user that the connected target doesn't suit the chosen event, shows what it supports,
 * and reports one answer through a callback. The constructor takes its texts and choices from
 * wrongDeviceContent and lays them out from top to bottom. Its buttons end in finish(), which
 * takes the callback out of done_, closes the overlay and then calls it. A full done_ means that
 * no answer has been given yet, so the destructor uses it to report "no choice" exactly when no
 * button has answered.
 */
#include "device_controls/ui/wrong_device_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/theme/readable_colour.h"
#include "device_controls/connection_menus.h"
#include "device_controls/ui/panel_kit.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex::device_controls {

namespace {
const QColor kDarkGrey = QColor::fromRgba(0xFF374151);
const QColor kOrange = QColor::fromRgba(0xFFFF9800);
// A minimum, not the final height: a larger font raises it below.
constexpr int kChipHeight = 30;
constexpr int kChipIconSize = 16;
}  // namespace

WrongDeviceDialog::WrongDeviceDialog(const DeviceInfo& info, EventType event, Done done)
    : done_(std::move(done)) {
    setObjectName(QStringLiteral("wrongDeviceDialog"));
    setStyleSheet(QStringLiteral("#wrongDeviceDialog { background: white; border-radius: 12px; }"));
    // The message may be empty and the suggestion absent; both cases are handled further down, by
    // hiding the label and by leaving out the "Use" button.
    const WrongDeviceContent content = wrongDeviceContent(info, event);
    // The model's colour tints its chip; the chip's text and the warning glyph are a shade of
    // their colour dark enough to read on that tint.
    const QColor modelColor = QColor::fromRgba(targetModelColor(content.model));

    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    // darker(170) divides the colour's brightness by 1.7, so the orange drops from 255 to 150 and
    // stands out from its own 15% tint.
    auto* warning =
        plainLabel(QString(QChar(MaterialIcons::kWarning)), this,
                   QStringLiteral("color: %1; background: %2; border-radius: 18px;")
                       .arg(css(kOrange.darker(170)), tint(kOrange, 0.15)));
    warning->setFont(AppFonts::icons(22));
    // A disc: the radius half the side.
    warning->setFixedSize(36, 36);
    warning->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(warning);
    titleRow->addWidget(plainLabel(QStringLiteral("Incompatible Target"), this,
                                   QStringLiteral("font-weight: bold; font-size: 18px;")),
                        1);
    column->addLayout(titleRow);

    // The target card: the board in the model's colour, then the name over the model's chip
    // and the firmware version.
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("targetCard"));
    card->setStyleSheet(QStringLiteral("#targetCard { background: #F3F4F6; border-radius: 8px; }"));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(12, 10, 12, 10);
    cardRow->setSpacing(12);
    // The glyph's colour is worked out against the card's ground, so the 0xF3, 0xF4, 0xF6 here
    // must stay the same as the #F3F4F6 in the card's style sheet.
    auto* board = plainLabel(QString(QChar(MaterialIcons::kDeveloperBoard)), card,
                             QStringLiteral("color: %1; background: transparent;")
                                 .arg(css(QColor::fromRgba(readableOn(
                                     modelColor.rgba(), qRgb(0xF3, 0xF4, 0xF6), kReadableLarge)))));
    board->setObjectName(QStringLiteral("targetIcon"));
    board->setFont(AppFonts::icons(32));
    board->setAlignment(Qt::AlignCenter);
    cardRow->addWidget(board);
    auto* cardText = new QVBoxLayout;
    cardText->setSpacing(4);
    auto* name = plainLabel(content.targetName, card,
                            QStringLiteral("font-weight: bold; background: transparent;"));
    name->setObjectName(QStringLiteral("targetName"));
    cardText->addWidget(name);
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(plainLabel(
        content.modelName, card,
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
            .arg(css(modelColor.darker(170)), tint(modelColor, 0.12))));
    // A deeper grey than the page's secondary texts: the card's own grey ground is darker.
    auto* version = plainLabel(content.version, card,
                               QStringLiteral("color: #4B5563; background: transparent;"));
    version->setObjectName(QStringLiteral("targetVersion"));
    chipRow->addWidget(version);
    // Takes up the spare width, so the chip and the version stay together at the left.
    chipRow->addStretch();
    cardText->addLayout(chipRow);
    cardRow->addLayout(cardText, 1);
    column->addWidget(card);

    auto* message = plainLabel(content.message, this);
    message->setObjectName(QStringLiteral("incompatibilityMessage"));
    message->setWordWrap(true);
    // Hidden when there is no text, so that no blank gap is left above the list of events.
    message->setVisible(!content.message.isEmpty());
    column->addWidget(message);
    column->addWidget(plainLabel(QStringLiteral("This target supports:"), this));

    auto* chips = new QGridLayout;
    int i = 0;
    for (EventType supported : content.supported) {
        // An empty optional equals no value, so without a suggestion no chip is marked.
        const bool suggested = content.suggestion == supported;
        auto* chip = new QPushButton(wrongDeviceEventLabel(supported), this);
        chip->setProperty("suggested", suggested);
        // A pill: the corners' radius at most half the chip's height (a larger one is drawn
        // square), the height fixed so that the radius holds.
        const int height = std::max(kChipHeight, chip->fontMetrics().height() + 12);
        chip->setFixedHeight(height);
        // One less than half the height, to stay under the limit. A 16 px font needs 16 + 12 = 28,
        // so the minimum of 30 applies and the radius is 14; a 24 px font gives a height of 36 and
        // a radius of 17.
        const int radius = height / 2 - 1;
        // The two colours are filled in by one call and the radius by the next. %2 occurs twice,
        // so the border and the text of the suggested chip share one colour.
        chip->setStyleSheet(
            suggested
                ? QStringLiteral("QPushButton { background: %1; border: 1.5px solid %2; color: %2;"
                                 " font-weight: 600; border-radius: %3px; padding: 0 10px; }")
                      .arg(tint(kDarkGrey, 0.1), css(kDarkGrey))
                      .arg(radius)
                : QStringLiteral("QPushButton { background: #EEEEEE; color: #616161; border: none;"
                                 " border-radius: %1px; padding: 0 10px; }")
                      .arg(radius));
        if (suggested) {
            // The "recommended" mark after the label: a button draws its icon first, so the
            // suggested chip lays its content out from the right.
            chip->setIcon(AppFonts::glyphIcon(MaterialIcons::kRecommend, kChipIconSize, kDarkGrey));
            chip->setIconSize(QSize(kChipIconSize, kChipIconSize));
            chip->setLayoutDirection(Qt::RightToLeft);
        }
        // A chip reports only that the event is to be changed; which chip was clicked is not part
        // of the answer.
        connect(chip, &QPushButton::clicked, this,
                [this] { finish(WrongDeviceAction::changeEvent); });
        // Two chips to a row, filled from the left: the third one has i = 2 and lands in row 1,
        // column 0.
        chips->addWidget(chip, i / 2, i % 2);
        chips_.append(chip);
        ++i;
    }
    column->addLayout(chips);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    disconnect_ = textButton(QStringLiteral("Disconnect"), QColor(0x75, 0x75, 0x75), this);
    connect(disconnect_, &QPushButton::clicked, this,
            [this] { finish(WrongDeviceAction::disconnect); });
    actions->addWidget(disconnect_);
    // The suggestion is read only inside this test. Without one, the row holds Disconnect alone.
    if (content.suggestion) {
        use_ = filledButton(QStringLiteral("Use ") + wrongDeviceEventLabel(*content.suggestion),
                            kDarkGrey, Qt::white, this);
        connect(use_, &QPushButton::clicked, this,
                [this] { finish(WrongDeviceAction::changeEvent); });
        actions->addWidget(use_);
    }
    column->addLayout(actions);
}

WrongDeviceDialog::~WrongDeviceDialog() {
    // Closed by other means than its buttons (its window went away): no choice.
    if (done_) {
        // Moved out and cleared before the call, so that done_ is already empty if the callback
        // leads back to this object.
        Done done = std::move(done_);
        done_ = nullptr;
        done(std::nullopt);
    }
}

WrongDeviceDialog* WrongDeviceDialog::showFor(QWidget* host, const DeviceInfo& info,
                                              EventType event, Done done) {
    // done must hold a callback: finish() returns at once without one, and the buttons would do
    // nothing. overlay_ can only be set afterwards, since openModal needs the finished dialog.
    auto* dialog = new WrongDeviceDialog(info, event, std::move(done));
    dialog->overlay_ = openModal(host, dialog, false, {460, 640});
    return dialog;
}

void WrongDeviceDialog::finish(std::optional<WrongDeviceAction> action) {
    // The first answer wins. A second click that arrives while the overlay is closing finds done_
    // empty and is dropped.
    if (!done_)
        return;
    // The callback moves to a local, so it outlives the dialog should closing destroy it, and the
    // destructor then has nothing left to report.
    Done done = std::move(done_);
    done_ = nullptr;
    if (overlay_)
        overlay_->closeOverlay();
    // Comes last and touches only locals, so the callback may open another dialog or tear down the
    // host without this function using a member afterwards.
    done(action);
}

}  // namespace korvex::device_controls
