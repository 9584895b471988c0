/*
 * Draws a pill that shows the network mode and the link's state, and a menu panel for switching
 * the mode or starting a connection action. The pill reports a tap through onTap and opens nothing
 * itself; showFor builds the menu, places it by an anchor widget and opens it in an overlay. The
 * menu is filled once, in its constructor, from the values passed in, and it has no method to
 * refresh them. A click on a mode chip or action button goes through run, which closes the overlay
 * before it calls the caller's callback.
 */
#include "device_controls/ui/connection_quick_menu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/readable_colour.h"
#include "core/ui_metrics/responsive_utils.h"
#include "device/ip_mask.h"
#include "device_controls/connection_menus.h"
#include "device_controls/ui/panel_kit.h"
#include "discovery/ui/mode_style.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"

namespace korvex::device_controls {

namespace {
// The order here is the left-to-right order of the mode chips, and a mode left out gets no chip,
// so modeChip returns null for it.
const NetworkMode kModes[] = {NetworkMode::direct, NetworkMode::range, NetworkMode::lan};
const QColor kGreenAccent = QColor::fromRgba(0xFF00E676);
// Serves both as the panel's fill and as the ground on which ink colours are worked out. It must
// stay opaque, since name() drops the alpha when the colour goes into a style sheet.
constexpr QRgb kMenuBackground = 0xFF1F2937;

// `color` at `alpha` over whatever lies behind, as an ARGB value.
QRgb tintArgb(const QColor& color, double alpha) {
    // Only the alpha changes: 0.2 gives an alpha byte of 51 and leaves red, green and blue as they
    // were. The result is not blended yet; callers pass it to drawnOver with the ground.
    QColor c = color;
    c.setAlphaF(alpha);
    return c.rgba();
}

char16_t actionGlyph(QuickAction action) {
    switch (action) {
        case QuickAction::connect:
            return MaterialIcons::kPower;
        case QuickAction::disconnect:
            return MaterialIcons::kLinkOff;
        case QuickAction::scan:
            return MaterialIcons::kRadar;
        case QuickAction::saved:
            return MaterialIcons::kDevices;
        case QuickAction::wifiSetup:
            return MaterialIcons::kWifi;
    }
    // Reached only by a value outside the listed cases. With no default label in the switch, a
    // compiler that checks enum switches can point out an action that was added without a glyph.
    return MaterialIcons::kDevices;
}

// Places the panel at a given point instead of where the base class would put it, and keeps it
// inside the right edge.
class PlacedOverlay : public ModalOverlay {
public:
    PlacedOverlay(QWidget* host, QPoint topLeft) : ModalOverlay(host, true), topLeft_(topLeft) {}

protected:
    QRect panelGeometry() const override {
        // Wide enough for the three mode chips' labels beside their icons at the smallest window.
        const int w = std::clamp(int(width() * 0.22), 280, 340);
        // The height follows the content, so a menu without the current connection block or with
        // one row of buttons comes out shorter.
        const int h = panel()->sizeHint().height();
        // The left edge follows the anchor until the panel would cross the right edge. At a width
        // of 1000, 22% is 220, raised to 280, so x stops at 720 and an anchor at 800 opens the
        // panel at 720. The inner max keeps x from going negative when the overlay is narrower
        // than the panel.
        return QRect(std::min(topLeft_.x(), std::max(0, width() - w)), topLeft_.y(), w, h);
    }
    // Left empty so that the overlay draws nothing of its own around the panel; the panel is a
    // child widget and still paints itself.
    void paintEvent(QPaintEvent*) override {}

private:
    QPoint topLeft_;
};
}  // namespace

ConnectionModeBadge::ConnectionModeBadge(NetworkMode mode, bool isConnected, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("connectionModeBadge"));
    // Makes Qt paint the style sheet's background and border for this subclass.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 3, 8, 3);
    row->setSpacing(5);
    // The status light is a painted disc: no face is asked for a bullet character.
    light_ = new QLabel(this);
    light_->setObjectName(QStringLiteral("badgeLight"));
    light_->setFixedSize(8, 8);
    icon_ = plainLabel({}, this, QStringLiteral("color: white; background: transparent;"));
    icon_->setFont(AppFonts::icons(16));
    label_ = plainLabel({}, this,
                        QStringLiteral("color: white; background: transparent; font-weight: 600;"));
    QFont labelFont = AppFonts::display(15);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label_->setFont(labelFont);
    auto* chevron = plainLabel(QString(QChar(MaterialIcons::kArrowDropDown)), this);
    chevron->setFont(AppFonts::icons(16));
    chevron_ = chevron;
    row->addWidget(light_);
    row->addWidget(icon_);
    row->addWidget(label_);
    row->addWidget(chevron);
    // Must come last: setState writes to the light, the icon, the label and the chevron, so all
    // four have to exist. It also replaces the colours given to the labels above.
    setState(mode, isConnected);
}

// Sets every part that depends on the mode or the link, so it can be called again at any time
// after construction. The mode picks the text, glyph and pill colour, while the link picks the
// light's colour and whether the pill is filled.
void ConnectionModeBadge::setState(NetworkMode mode, bool isConnected) {
    label_->setText(mode_style::labelOr(mode, {}));
    icon_->setText(QString(QChar(modeGlyph(mode))));
    // White on the clear pill over the dark app bar; white too on a filled pill, whose fill is
    // the shade of the mode's colour that white reads on as small text (as the quick menu's
    // tag): the LAN purple and the direct blue are too light for it, and dark ink on them falls
    // short as well.
    const QColor modeColour = mode_style::color(mode);
    const QColor fill = readableShade(modeColour, Qt::white);
    const QString ink = QStringLiteral("white");
    const QString inkRule = QStringLiteral("color: %1; background: transparent;").arg(ink);
    icon_->setStyleSheet(inkRule);
    label_->setStyleSheet(inkRule + QStringLiteral(" font-weight: 600;"));
    chevron_->setStyleSheet(inkRule);
    const QColor light = isConnected ? kGreenAccent : mode_style::kError;
    light_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(css(light)));
    // Not connected, the pill is clear on the dark app bar: its border carries the mode's colour.
    setStyleSheet(
        QStringLiteral(
            "#connectionModeBadge { background: %1; border: 1px solid %2; border-radius: 13px; }")
            .arg(isConnected ? css(fill) : QStringLiteral("transparent"),
                 css(isConnected ? fill : modeColour)));
}

void ConnectionModeBadge::mousePressEvent(QMouseEvent* event) {
    // The badge takes the press: the release that makes the tap comes back to it.
    event->accept();
    click_.press(*event);
}

void ConnectionModeBadge::mouseReleaseEvent(QMouseEvent* event) {
    // The release is tested first, so click_ sees it even when no handler is set. onTap may be
    // empty and is then skipped.
    if (click_.release(*event, rect()) && onTap)
        onTap();
    QFrame::mouseReleaseEvent(event);
}

// Builds the whole panel from top to bottom: the current connection when there is one, the mode
// chips, a divider, then the action buttons. The callbacks have been moved into actions_ by the
// time the body runs, so the body must read actions_ and not the emptied parameter.
ConnectionQuickMenu::ConnectionQuickMenu(const std::string& currentIp,
                                         std::optional<DeviceInfo> info, bool isConnected,
                                         NetworkMode currentMode, QuickMenuActions actions,
                                         AddressPlan plan, QWidget* parent)
    : QFrame(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("connectionQuickMenu"));
    setStyleSheet(QStringLiteral("#connectionQuickMenu { background: %1; border-radius: 12px; }")
                      .arg(QColor::fromRgba(kMenuBackground).name()));
    auto* column = new QVBoxLayout(this);
    if (isConnected) {
        // Connected without device information, the link is shown as direct. This detected mode
        // drives the tile and the tag, and can differ from currentMode, which is the selected one.
        const NetworkMode detected = info ? info->networkMode(plan) : NetworkMode::direct;
        current_ = new QWidget(this);
        current_->setObjectName(QStringLiteral("currentConnection"));
        auto* row = new QHBoxLayout(current_);
        // The detected mode's tile: its icon on a tint of its colour, with the live link's
        // green light at the lower right corner.
        const QColor modeColour = mode_style::color(detected);
        constexpr int kTile = 40;
        constexpr int kLight = 10;
        // The ink is chosen against the tint as it looks once laid over the menu's ground, not
        // against the bare mode colour. The 0.2 here must match the 0.2 in the tile's style sheet,
        // or the contrast is worked out for a colour that is not on screen.
        const QColor tileInk = QColor::fromRgba(
            readableOn(modeColour.rgba(), drawnOver(tintArgb(modeColour, 0.2), kMenuBackground)));
        // The icon keeps clear of the light's corner.
        auto* tile = glyphLabel(modeGlyph(detected), 18, tileInk, current_);
        tile->setObjectName(QStringLiteral("modeTile"));
        tile->setFixedSize(kTile, kTile);
        tile->setStyleSheet(
            QStringLiteral("#modeTile { color: %1; background: %2; border-radius: 8px; }")
                .arg(css(tileInk), tint(modeColour, 0.2)));
        auto* light = new QLabel(tile);
        light->setObjectName(QStringLiteral("modeTileLight"));
        // The light is a child of the tile and takes no part in a layout: it covers 30 to 40 on
        // both axes of the 40px tile. Its 2px border in the menu's colour cuts a ring around the
        // green, and the radius of 5, half its side, makes it round.
        light->setGeometry(kTile - kLight, kTile - kLight, kLight, kLight);
        light->setStyleSheet(
            QStringLiteral("background: %1; border: 2px solid %2; border-radius: %3px;")
                .arg(css(kGreenAccent), QColor::fromRgba(kMenuBackground).name())
                .arg(kLight / 2));
        row->addWidget(tile);
        auto* titles = new QVBoxLayout;
        auto* title =
            plainLabel(QString::fromStdString(currentConnectionTitle(info, currentIp, plan)),
                       current_, QStringLiteral("color: white; font-weight: bold;"));
        title->setObjectName(QStringLiteral("currentTitle"));
        titles->addWidget(title);
        // The mode's tag, white on its colour (shaded as far as white needs to read), then the
        // address through the mask.
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* tag = plainLabel(
            mode_style::labelOr(detected, {}), current_,
            QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 1px 5px;"
                           " font-size: 11px; font-weight: 600;")
                .arg(css(readableShade(modeColour, Qt::white))));
        tag->setObjectName(QStringLiteral("modeTag"));
        line->addWidget(tag);
        auto* subtitle = plainLabel(QString::fromStdString(IpMask::mask(currentIp)), current_,
                                    QStringLiteral("color: rgba(255,255,255,0.7);"));
        subtitle->setObjectName(QStringLiteral("currentSubtitle"));
        // The stretch gives the spare width to the address, so the tag stays as wide as its text.
        line->addWidget(subtitle, 1);
        titles->addLayout(line);
        row->addLayout(titles, 1);
        // The chip needs a reported model; device information without one leaves it out.
        if (info && info->model) {
            const ModelChip chip = modelChip(info->targetModel());
            const QColor chipColour = QColor::fromRgba(chip.color);
            // The model's colour, shaded where it would not read on its own tint.
            const QColor ink = QColor::fromRgba(
                readableOn(chip.color, drawnOver(tintArgb(chipColour, 0.15), kMenuBackground)));
            auto* label = plainLabel(
                chip.text, current_,
                QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 6px;")
                    .arg(css(ink), tint(chipColour, 0.15)));
            label->setObjectName(QStringLiteral("modelChip"));
            row->addWidget(label);
        }
        column->addWidget(current_);
    }
    column->addWidget(plainLabel(QStringLiteral("NETWORK MODE"), this,
                                 QStringLiteral("color: rgba(255,255,255,0.6); font-size: 11px;")));
    auto* chips = new QHBoxLayout;
    for (NetworkMode mode : kModes) {
        // Selected and detected are separate flags: either one highlights the chip, and only
        // detected adds the bullet on a second line.
        const ModeChipState state = modeChipState(mode, currentMode, isConnected, info, plan);
        const QColor color = mode_style::color(mode);
        const QColor chipInk = QColor::fromRgba(
            readableOn(color.rgba(), drawnOver(tintArgb(color, 0.2), kMenuBackground)));
        auto* chip = new QPushButton(
            mode_style::labelOr(mode, {}) + (state.detected ? QStringLiteral("\n•") : QString()),
            this);
        chip->setObjectName(QStringLiteral("modeChip"));
        // The plain icon's alpha of 190 out of 255 is about 0.75, the same as the plain chip's
        // text.
        chip->setIcon(AppFonts::glyphIcon(
            modeGlyph(mode), 16,
            state.selected || state.detected ? chipInk : QColor(255, 255, 255, 190)));
        // modeChip finds a chip by this number, as the text may carry the extra bullet line.
        chip->setProperty("mode", int(mode));
        chip->setProperty("highlighted", state.selected || state.detected);
        chip->setProperty("detected", state.detected);
        chip->setStyleSheet(
            state.selected || state.detected
                ? QStringLiteral("QPushButton { background: %1; border: 1.5px solid %2; color: %3; "
                                 "border-radius: 8px; padding: 6px; }")
                      .arg(tint(color, 0.2), css(color), css(chipInk))
                : QStringLiteral(
                      "QPushButton { background: rgba(255,255,255,0.05); border: 1px solid "
                      "rgba(255,255,255,0.1);"
                      " color: rgba(255,255,255,0.75); border-radius: 8px; padding: 6px; }"));
        connect(chip, &QPushButton::clicked, this, [this, mode] {
            // The callback is copied out of actions_ first, so the call made after the menu has
            // closed does not read the menu's fields. The test inside is needed because the
            // wrapping lambda is never empty, so run's own check cannot notice a missing callback.
            auto changed = actions_.modeChanged;
            run([changed, mode] {
                if (changed)
                    changed(mode);
            });
        });
        chips->addWidget(chip);
    }
    column->addLayout(chips);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    // Only connect and wifiSetup are reported as present or absent. If another action's callback
    // is empty, its button can still be shown, and a click on it just closes the menu.
    const QuickButtons buttons = quickMenuButtons(currentMode, isConnected, bool(actions_.connect),
                                                  bool(actions_.wifiSetup));
    // Returns a copy of the callback, possibly an empty one, which run accepts.
    auto actionFor = [this](QuickAction action) -> std::function<void()> {
        switch (action) {
            case QuickAction::connect:
                return actions_.connect;
            case QuickAction::disconnect:
                return actions_.disconnect;
            case QuickAction::scan:
                return actions_.scan;
            case QuickAction::saved:
                return actions_.openSavedDevices;
            case QuickAction::wifiSetup:
                return actions_.wifiSetup;
        }
        return {};
    };
    for (const auto* row : {&buttons.firstRow, &buttons.secondRow}) {
        // An empty row adds no layout, so it leaves no extra gap in the column.
        if (row->empty())
            continue;
        auto* layout = new QHBoxLayout;
        for (const QuickButton& b : *row) {
            const QColor color = QColor::fromRgba(b.color);
            // A tile: the icon above its label, both in the action's colour, shaded where the
            // colour alone would not read on its tint over the menu's dark ground.
            const QColor ink = QColor::fromRgba(
                readableOn(color.rgba(), drawnOver(tintArgb(color, 0.12), kMenuBackground)));
            // A tool button can put its text under the icon, which a push button has no style for.
            auto* button = new QToolButton(this);
            button->setText(b.label);
            button->setObjectName(QStringLiteral("quickAction"));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            // Tool buttons have a fixed size policy by default; expanding lets the row's buttons
            // share its full width.
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            button->setIconSize(QSize(20, 20));
            button->setIcon(AppFonts::glyphIcon(actionGlyph(b.action), 20, ink));
            button->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; "
                               "border-radius: 8px; padding: 6px 2px; }")
                    .arg(css(ink), tint(color, 0.12), css(color)));
            std::function<void()> action = actionFor(b.action);
            // The lambda holds its own copy of the callback, and run receives another by value.
            connect(button, &QPushButton::clicked, this, [this, action] { run(action); });
            layout->addWidget(button);
        }
        column->addLayout(layout);
    }
}

// Returns null without building anything when the anchor is missing or hidden, so callers must
// check the result. Positions are taken in the coordinates of the anchor's window, whose size also
// sets the padding passed to quickMenuTop.
ConnectionQuickMenu* ConnectionQuickMenu::showFor(QWidget* anchor, const std::string& currentIp,
                                                  std::optional<DeviceInfo> info, bool isConnected,
                                                  NetworkMode currentMode, QuickMenuActions actions,
                                                  AddressPlan plan) {
    if (!anchor || !anchor->isVisible())
        return nullptr;
    QWidget* window = anchor->window();
    const QPoint topLeft = anchor->mapTo(window, QPoint(0, 0));
    const ResponsiveUtils metrics(window->width(), window->height());
    const int top = quickMenuTop(topLeft.y(), anchor->height(), int(metrics.tinyPadding()));
    auto* menu = new ConnectionQuickMenu(currentIp, std::move(info), isConnected, currentMode,
                                         std::move(actions), std::move(plan));
    // Only the wish for the left edge is passed on; the overlay shifts it when the panel would not
    // fit. The menu is created without a parent and handed over through setPanel.
    auto* overlay = new PlacedOverlay(anchor, QPoint(topLeft.x(), top));
    menu->setAutoFillBackground(true);
    overlay->setPanel(menu);
    connect(overlay, &ModalOverlay::dismissRequested, overlay, &ModalOverlay::closeOverlay);
    // Set before the overlay opens, so a click can already close it through closeMenu.
    menu->overlay_ = overlay;
    overlay->open();
    return menu;
}

// Matches the exact label, case included, and returns the first hit or null. The shared object
// name keeps the mode chips out of the search.
QAbstractButton* ConnectionQuickMenu::actionButton(const QString& label) const {
    for (QAbstractButton* b : findChildren<QAbstractButton*>(QStringLiteral("quickAction")))
        if (b->text() == label)
            return b;
    return nullptr;
}

QPushButton* ConnectionQuickMenu::modeChip(NetworkMode mode) const {
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("modeChip")))
        if (b->property("mode").toInt() == int(mode))
            return b;
    return nullptr;
}

// Does nothing when no overlay is set, in which case run still goes on to call its action.
void ConnectionQuickMenu::closeMenu() {
    if (overlay_)
        overlay_->closeOverlay();
}

// The action is taken by value, so it stays alive through the call whatever closing does to the
// menu. Nothing after closeMenu may touch the menu's members.
void ConnectionQuickMenu::run(std::function<void()> action) {
    // The menu goes first, so that a dialog the action opens stands over the home screen.
    closeMenu();
    if (action)
        action();
}

}  // namespace korvex::device_controls
