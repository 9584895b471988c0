/*
 * Builds the drop-down through which the user joins, leaves or sets up a target link, and shows it
 * in a layer over the window. showFor works out the place, creates the menu and opens the layer;
 * the constructor loads the saved devices and draws the first content. The state lives in a few
 * members (the opening data, the online addresses, the saved lists, the WiFi form's text and
 * flags), and rebuild throws away the rows and makes them again from that state. Code that changes
 * the state must therefore call rebuild, or loadSavedDevices, which ends in it. Choices that leave
 * the menu go through afterClose, which closes the panel before it runs the home screen's
 * callback.
 */
#include "device_controls/ui/connection_dropdown_menu.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "device/ip_mask.h"
#include "device_controls/ui/panel_kit.h"
#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "discovery/ui/mode_style.h"
#include "discovery/ui/saved_device_card.h"
#include "ui/bottom_sheet.h"
#include "ui/material_icons.h"
#include "ui/transient_message.h"

namespace korvex::device_controls {

namespace {
// fromRgba reads the number as 0xAARRGGBB and keeps the alpha, so the leading FF makes these
// colours opaque. The QColor constructor that takes the same kind of number ignores its alpha
// byte.
const QColor kPanel = QColor::fromRgba(0xFF2D3748);
const QColor kGreen = QColor::fromRgba(0xFF10B981);
const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
const QColor kRed = QColor::fromRgba(0xFFEF4444);
// The bright green of a live link (the badge's light).
const QColor kGreenAccent = QColor::fromRgba(0xFF00E676);
const QColor kCyan = QColor(0x22, 0xD3, 0xEE);
// Ends in a semicolon so that callers can append further declarations, as in kWhite +
// "font-weight: 600;".
const QString kWhite = QStringLiteral("color: white;");
// The rows' arrows: white, a little dimmer than the rows' titles.
const QColor kDimWhite(255, 255, 255, 190);

// The drop-down stands at a given place instead of the centre.
class AnchoredOverlay : public ModalOverlay {
public:
    // topRight is the panel's top right corner in the window's coordinates; showFor works it out
    // before the layer exists.
    AnchoredOverlay(QWidget* host, QPoint topRight)
        : ModalOverlay(host, true), topRight_(topRight) {}

protected:
    // The panel takes 30% of the layer's width and 50% of its height, within 280 to 400 and 350 to
    // 550, and hangs to the left of its corner. In a layer of 1200 x 900 with the corner at (1192,
    // 60) it is 360 x 450 with its left edge at 832.
    QRect panelGeometry() const override {
        const QWidget* p = panel();
        const int w = std::clamp(int(width() * 0.30), 280, 400);
        const int h = std::clamp(int(height() * 0.50), 350, 550);
        // A corner too near the left edge would put the panel outside the layer: with x = 200 and
        // w = 280 the left edge would be -80, so it stops at 0 and the panel reaches past its
        // corner to 280.
        const int left = std::max(0, topRight_.x() - w);
        Q_UNUSED(p);
        // The minimum sizes above can exceed a small layer, so the width is cut to the layer's and
        // the height to what is left below the corner: with 400 of height and y = 100, the 350
        // becomes 300.
        return QRect(left, topRight_.y(), std::min(w, width()),
                     std::min(h, height() - topRight_.y()));
    }
    void paintEvent(QPaintEvent*) override {}  // a transparent barrier

private:
    QPoint topRight_;
};
}  // namespace

// The repository and the scan service are kept as references, so both must outlive the menu. The
// order of the body matters: body_ has to exist before loadSavedDevices runs, because that call
// ends in rebuild, which fills it.
ConnectionDropdownMenu::ConnectionDropdownMenu(Opening opening, DropdownActions actions,
                                               SavedDeviceRepository& repository,
                                               NetworkScanService& scan, QWidget* parent)
    : QFrame(parent),
      opening_(std::move(opening)),
      actions_(std::move(actions)),
      repository_(repository),
      scan_(scan) {
    setObjectName(QStringLiteral("connectionDropdown"));
    // The object name in the selector keeps the border and the rounded corners on this frame
    // alone. Without it the rule would pass down to the child widgets and give them a border too.
    setStyleSheet(
        QStringLiteral(
            "#connectionDropdown { background: %1; border: 1px solid rgba(255,255,255,0.1);"
            " border-radius: 12px; }")
            .arg(css(kPanel)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A sheet without a selector also reaches the widgets inside, so the scroll area's viewport
    // and content let the panel's own colour show through.
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* content = new QWidget(scroll);
    // The layout is set on the content before setWidget, as QScrollArea requires; rows added to it
    // later then resize the scrolled content by themselves.
    body_ = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(&scan_, &NetworkScanService::devicesChanged, this,
            &ConnectionDropdownMenu::loadOnlineDevices);
    // The online addresses first, so that the first load already filters against them.
    for (const auto& d : scan_.devices())
        online_.insert(d.address);
    loadSavedDevices();
}

// Returns null when an anchor is given but is not visible, so callers must test the result. That
// check comes before anything is created, which leaves nothing to take down. Without an anchor the
// panel stands 8 pixels in from the window's top right corner.
ConnectionDropdownMenu* ConnectionDropdownMenu::showFor(QWidget* host, QWidget* anchor,
                                                        Opening opening, DropdownActions actions,
                                                        SavedDeviceRepository& repository,
                                                        NetworkScanService& scan) {
    QWidget* window = host->window();
    QPoint topRight(window->width() - 8, 8);
    if (anchor) {
        if (!anchor->isVisible())
            return nullptr;  // not laid out: nothing is shown
        // The anchor's bottom right corner in the window's coordinates, with a gap of 4 below it.
        // An anchor of 120 x 40 at (1000, 10) has its corner at (1120, 50), so the panel's top
        // right corner is (1120, 54).
        const QPoint corner = anchor->mapTo(window, QPoint(anchor->width(), anchor->height()));
        topRight = QPoint(corner.x(), corner.y() + 4);
    }
    auto* menu =
        new ConnectionDropdownMenu(std::move(opening), std::move(actions), repository, scan);
    auto* overlay = new AnchoredOverlay(host, topRight);
    menu->setAutoFillBackground(true);
    overlay->setPanel(menu);
    // A dismissal of the layer takes the same way out as a choice in the menu, so closed() is
    // emitted for it as well.
    connect(overlay, &ModalOverlay::dismissRequested, menu, &ConnectionDropdownMenu::closePanel);
    // Set only here, after construction; a menu created without showFor has no layer, which is why
    // closePanel tests for one.
    menu->overlay_ = overlay;
    overlay->open();
    return menu;
}

// Emits closed() whether or not there was a layer to close, so a listener hears of the end in both
// cases.
void ConnectionDropdownMenu::closePanel() {
    if (overlay_)
        overlay_->closeOverlay();
    emit closed();
}

// The action is taken by value: the copy belongs to this call and does not depend on the menu's
// members once the panel is closed. Closing comes first, so whatever the action opens does not
// stand under this layer. An empty action just closes the menu.
void ConnectionDropdownMenu::afterClose(std::function<void()> action) {
    closePanel();
    if (action)
        action();
}

// Reads the saved devices again and redraws. Duplicates are cleaned up before the three queries so
// that they do not turn up in the lists. lists_ is assigned last, so if the cleanup or a query
// throws, the menu keeps the lists it had and is still redrawn.
void ConnectionDropdownMenu::loadSavedDevices() {
    try {
        repository_.cleanupDuplicates();
        const auto favorites = repository_.getFavoriteDevices();
        const auto recent = repository_.getRecentDevices();
        const auto all = repository_.getAllDevices();
        // The lists are worked out against online_ as it stands at this moment, together with the
        // link's state and address, so online_ has to be filled before this call.
        lists_ = dropdownLists(favorites, recent, all, online_, opening_.isConnected,
                               opening_.currentAddress);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Error loading saved devices:" << e.what();
    }
    loading_ = false;
    rebuild();
}

void ConnectionDropdownMenu::loadOnlineDevices() {
    // Emptied first, so that an address gone from the scan does not stay behind and mark its card
    // as live.
    online_.clear();
    for (const auto& d : scan_.devices())
        online_.insert(d.address);
    rebuild();
}

// Searches the widget tree rather than a list of its own. Cards replaced by a rebuild stay in the
// tree until the event loop deletes them, so right after a rebuild the old ones can be among the
// results.
QList<SavedDeviceCard*> ConnectionDropdownMenu::cards() const {
    return findChildren<SavedDeviceCard*>();
}

// Redraws every row from the members. Text typed into the WiFi form is first saved in ssidText_
// and passwordText_, because the fields go away with the old rows; buildWifiSection puts it back
// into the new fields. This is also how the text outlasts folding the form up and opening it
// again.
void ConnectionDropdownMenu::rebuild() {
    if (ssid_)
        ssidText_ = ssid_->text();
    if (wifiPassword_)
        passwordText_ = wifiPassword_->text();
    // The old fields are about to be deleted, and new ones are made only if the form is open. With
    // null here, sendWifiConfig and the next rebuild see that there is no field and use the saved
    // text.
    ssid_ = nullptr;
    wifiPassword_ = nullptr;
    // rebuild is often called from a click on one of these very rows (the WiFi header, the send
    // button, a card's star). deleteLater keeps the sender alive until its handler has returned; a
    // plain delete would destroy it in mid-signal. The layout items send no signals and go at
    // once, and the stretch at the end has no widget to delete.
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    body_->addWidget(buildHeader());
    body_->addWidget(opening_.isConnected ? buildCurrentConnection() : buildDirectAp());
    body_->addWidget(buildWifiSection());
    body_->addWidget(buildSavedSection());
    auto* scanEntry = textButton(QStringLiteral("Scan Network"), Qt::white);
    scanEntry->setObjectName(QStringLiteral("scanNetwork"));
    // Appended to the sheet the button already has, since setStyleSheet replaces the whole text
    // and would lose the look textButton gave it.
    scanEntry->setStyleSheet(scanEntry->styleSheet() +
                             QStringLiteral(" QPushButton { text-align: left; }"));
    scanEntry->setIcon(AppFonts::glyphIcon(MaterialIcons::kRadar, 20, Qt::white));
    scanEntry->setIconSize(QSize(20, 20));
    setTrailingGlyph(scanEntry, MaterialIcons::kChevronRight, kDimWhite, kDimWhite);
    connect(scanEntry, &QPushButton::clicked, this, [this] { afterClose(actions_.scan); });
    body_->addWidget(scanEntry);
    // Takes up the spare height, so that a short menu keeps its rows together at the top.
    body_->addStretch();
}

QWidget* ConnectionDropdownMenu::buildHeader() {
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("dropdownHeader"));
    // Without device information the mode counts as direct. That value colours the header only
    // while connected; without a link the tone is red whatever the mode.
    const NetworkMode mode =
        opening_.deviceInfo ? opening_.deviceInfo->networkMode(opening_.plan) : NetworkMode::direct;
    const QColor tone = opening_.isConnected ? mode_style::color(mode) : kRed;
    header->setStyleSheet(
        QStringLiteral("#dropdownHeader { background: %1; }").arg(tint(tone, 0.2)));
    auto* row = new QHBoxLayout(header);
    // The status light: a painted disc with a glow of its colour, bright green on a live link,
    // red without one.
    const QColor light = opening_.isConnected ? kGreenAccent : kRed;
    auto* dot = new QLabel(header);
    dot->setObjectName(QStringLiteral("connectionDot"));
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 5px;").arg(css(light)));
    auto* glow = new QGraphicsDropShadowEffect(dot);
    glow->setColor(light);
    glow->setBlurRadius(10);
    glow->setOffset(0, 0);
    dot->setGraphicsEffect(glow);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    auto* state = plainLabel(
        opening_.isConnected ? QStringLiteral("Connected") : QStringLiteral("Not Connected"),
        header, kWhite + QStringLiteral("font-weight: 600;"));
    state->setObjectName(QStringLiteral("connectionState"));
    column->addWidget(state);
    // The second line needs both a link and device information. A device without a name is shown
    // as "Unknown" here, while buildCurrentConnection falls back to the lane's name instead.
    if (opening_.isConnected && opening_.deviceInfo) {
        const std::string name = opening_.deviceInfo->name.value_or("Unknown");
        auto* second = plainLabel(
            QString::fromStdString(name) + QStringLiteral(" - ") + mode_style::labelOr(mode, {}),
            header, kWhite);
        second->setObjectName(QStringLiteral("headerTarget"));
        column->addWidget(second);
    }
    row->addLayout(column, 1);
    if (opening_.isConnected) {
        auto* disconnect =
            textButton(QStringLiteral("Disconnect"), QColor(0xFC, 0xA5, 0xA5), header);
        disconnect->setObjectName(QStringLiteral("disconnectButton"));
        connect(disconnect, &QPushButton::clicked, this,
                [this] { afterClose(actions_.disconnect); });
        row->addWidget(disconnect);
    }
    return header;
}

// The row in second place while a link is up; buildDirectAp stands there otherwise. The lane's
// name comes from the current address and the plan, so the row has a title even when the device
// has no name or no information at all.
QWidget* ConnectionDropdownMenu::buildCurrentConnection() {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("currentConnection"));
    box->setStyleSheet(QStringLiteral("#currentConnection { background: %1; border-radius: 8px; }")
                           .arg(tint(kGreen, 0.15)));
    const NetworkMode mode =
        opening_.deviceInfo ? opening_.deviceInfo->networkMode(opening_.plan) : NetworkMode::direct;
    auto* row = new QHBoxLayout(box);
    auto* icon = glyphLabel(modeGlyph(mode), 24, kGreenAccent, box);
    icon->setObjectName(QStringLiteral("currentModeIcon"));
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    const std::string lane = panelLaneName(opening_.currentAddress, opening_.plan);
    const std::string title =
        opening_.deviceInfo && opening_.deviceInfo->name ? *opening_.deviceInfo->name : lane;
    auto* titleLabel = plainLabel(QString::fromStdString(title), box,
                                  kWhite + QStringLiteral("font-weight: bold;"));
    titleLabel->setObjectName(QStringLiteral("currentTitle"));
    column->addWidget(titleLabel);
    auto* subtitle = plainLabel(
        mode_style::labelOr(mode, {}) + QStringLiteral(" - ") + QString::fromStdString(lane), box,
        QStringLiteral("color: rgba(255,255,255,0.7);"));
    subtitle->setObjectName(QStringLiteral("currentSubtitle"));
    column->addWidget(subtitle);
    row->addLayout(column, 1);
    row->addWidget(plainLabel(
        mode_style::labelOr(mode, {}), box,
        // The mode's colour kept, darkened as far as its white text needs to read.
        QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 2px 6px;")
            .arg(css(readableShade(mode_style::color(mode), Qt::white)))));
    return box;
}

QWidget* ConnectionDropdownMenu::buildDirectAp() {
    auto* entry = new QPushButton;
    entry->setObjectName(QStringLiteral("directAp"));
    entry->setStyleSheet(
        QStringLiteral("QPushButton { color: white; text-align: left; padding: 8px;"
                       " background: transparent; border: none; }"));
    // The access point's address is shown as it is: it is the same on every target.
    entry->setText(QStringLiteral("Direct Connect (AP)\n") +
                   QString::fromStdString(opening_.plan.targetAccessPointAddress));
    setTrailingGlyph(entry, MaterialIcons::kChevronRight, kDimWhite, kDimWhite);
    entry->setIcon(AppFonts::glyphIcon(MaterialIcons::kWifiTethering, 20,
                                       readableShade(mode_style::kDirect, kPanel)));
    entry->setIconSize(QSize(20, 20));
    connect(entry, &QPushButton::clicked, this, [this] {
        // The address and the callback are copied into the inner action, which therefore uses
        // nothing of the menu after it has closed. The callback may be empty and is tested just
        // before the call.
        const std::string ap = opening_.plan.targetAccessPointAddress;
        auto connectTo = actions_.connectTo;
        afterClose([connectTo, ap] {
            if (connectTo)
                connectTo(ap, kDefaultTargetPort);
        });
    });
    return entry;
}

// The header row is always built, but the form below it only while the section is both enabled and
// expanded. wifiExpanded_ on its own does not open it: if WiFi setup is not enabled, the flag is
// ignored and the row is greyed out.
QWidget* ConnectionDropdownMenu::buildWifiSection() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("wifiSection"));
    auto* column = new QVBoxLayout(section);
    const bool enabled = isWifiEnabled();
    auto* header = new QPushButton(section);
    header->setObjectName(QStringLiteral("wifiHeader"));
    // "&&" in a button's text: a lone "&" is a shortcut mark, and would vanish.
    header->setText(QStringLiteral("Configure WiFi (STA)\n") +
                    (enabled ? QStringLiteral("Set router SSID && password")
                             : QStringLiteral("Connect to device first")));
    header->setEnabled(enabled);
    // Dimmed with the row's text while the form cannot open.
    QIcon searchIcon;
    // Both states get their own pixmap. With only the normal one, Qt would derive the disabled
    // look itself and it would not match the dimmed text.
    searchIcon.addPixmap(AppFonts::glyphIcon(MaterialIcons::kWifiFind, 20, kGreen).pixmap(40),
                         QIcon::Normal);
    searchIcon.addPixmap(
        AppFonts::glyphIcon(MaterialIcons::kWifiFind, 20, QColor(255, 255, 255, 102)).pixmap(40),
        QIcon::Disabled);
    header->setIcon(searchIcon);
    header->setIconSize(QSize(20, 20));
    header->setStyleSheet(
        QStringLiteral("QPushButton { color: white; text-align: left; background: transparent;"
                       " border: none; padding: 6px; }"
                       "QPushButton:disabled { color: rgba(255,255,255,0.4); }"));
    // Up while the form is open, down while it is closed, at the row's right end.
    setTrailingGlyph(header,
                     wifiExpanded_ ? MaterialIcons::kExpandLess : MaterialIcons::kExpandMore,
                     kDimWhite, QColor(255, 255, 255, 102));
    connect(header, &QPushButton::clicked, this, [this] { setWifiExpanded(!wifiExpanded_); });
    column->addWidget(header);
    if (wifiExpanded_ && enabled) {
        auto* box = new QFrame(section);
        box->setObjectName(QStringLiteral("wifiForm"));
        // The fields' own text colour: they took the palette's black, which neither the typed
        // text nor its placeholder read in on the dark green.
        box->setStyleSheet(
            QStringLiteral(
                "#wifiForm { background: %1; border: 1px solid %2; border-radius: 8px; }"
                "#wifiForm QLineEdit { color: white; background: rgba(0,0,0,0.25); border: 1px "
                "solid rgba(255,255,255,0.3); border-radius: 6px; padding: 4px 6px; }")
                .arg(tint(kGreen, 0.1), css(kGreen)));
        auto* form = new QVBoxLayout(box);
        form->addWidget(plainLabel(QStringLiteral("Router SSID"), box, kWhite));
        // Starts with the text saved by the last rebuild, so a redraw while the user is typing,
        // such as one set off by the scan, does not empty the field.
        ssid_ = new QLineEdit(ssidText_, box);
        ssid_->setObjectName(QStringLiteral("ssidField"));
        ssid_->setPlaceholderText(QStringLiteral("Enter WiFi network name"));
        ssid_->addAction(AppFonts::glyphIcon(MaterialIcons::kRouter, 18, QColor(255, 255, 255, 190)),
                         QLineEdit::LeadingPosition);
        form->addWidget(ssid_);
        form->addWidget(plainLabel(QStringLiteral("Password"), box, kWhite));
        wifiPassword_ = new QLineEdit(passwordText_, box);
        wifiPassword_->setObjectName(QStringLiteral("wifiPasswordField"));
        wifiPassword_->setEchoMode(QLineEdit::Password);
        wifiPassword_->setPlaceholderText(QStringLiteral("Enter WiFi password"));
        wifiPassword_->addAction(
            AppFonts::glyphIcon(MaterialIcons::kLock, 18, QColor(255, 255, 255, 190)),
            QLineEdit::LeadingPosition);
        form->addWidget(wifiPassword_);
        // The info mark from the shipped icon face: the circled letter is in no shipped font.
        auto* note = new QHBoxLayout;
        const QString noteColour = QStringLiteral("color: rgba(255,255,255,0.7);");
        auto* info = plainLabel(QString(QChar(MaterialIcons::kInfo)), box, noteColour);
        info->setFont(AppFonts::icons(16));
        note->addWidget(info);
        note->addWidget(
            plainLabel(QStringLiteral("Device will reboot and connect to this network"), box,
                       noteColour),
            1);
        form->addLayout(note);
        auto* send =
            filledButton(sending_ ? QStringLiteral("Sending...") : QStringLiteral("Send && Reboot"),
                         kGreen, Qt::white, box);
        send->setObjectName(QStringLiteral("wifiSendButton"));
        if (!sending_)
            setFilledButtonGlyph(send, MaterialIcons::kSend, kGreen, Qt::white);
        // Disabled while a send is under way; sendWifiConfig clears sending_ before its next
        // rebuild, which brings the button back.
        send->setEnabled(!sending_);
        connect(send, &QPushButton::clicked, this, &ConnectionDropdownMenu::sendWifiConfig);
        form->addWidget(send);
        column->addWidget(box);
    }
    auto* line = new QFrame(section);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    return section;
}

// Does nothing while WiFi setup is not enabled, also when called directly and not through the
// header, whose button is disabled then.
void ConnectionDropdownMenu::setWifiExpanded(bool expanded) {
    if (!isWifiEnabled())
        return;
    wifiExpanded_ = expanded;
    rebuild();
}

// Turns the form into a command, hands it to the home screen's callback and closes the panel if
// the callback reports it as written. Each early return leaves the panel open: a send already
// running, no command from the input, or no callback set.
void ConnectionDropdownMenu::sendWifiConfig() {
    // Guards against a second send started while the callback below is still running.
    if (sending_)
        return;
    // The texts are read before the rebuild further down, which replaces the fields. If the form
    // is not built, the saved text is used.
    const QString ssid = ssid_ ? ssid_->text() : ssidText_;
    const QString password = wifiPassword_ ? wifiPassword_->text() : passwordText_;
    const auto command = wifiStationCommand(ssid, password);
    if (!command) {
        showTransientMessage(this, QStringLiteral("Please enter SSID"),
                             QColor::fromRgba(TransientMessage::kWarningBackground));
        return;
    }
    if (!actions_.sendWifiConfig)
        return;
    sending_ = true;
    rebuild();
    const bool written = actions_.sendWifiConfig(*command);
    // Cleared as soon as the callback returns and before either outcome is handled, so the rebuild
    // after a failure draws an enabled button again.
    sending_ = false;
    if (!written) {
        // The panel stays open with what was typed.
        showTransientMessage(
            this, QStringLiteral("Error sending WiFi config: Not connected to target"), true);
        rebuild();
        return;
    }
    // Shown on the window and not on this menu, because the panel closes right after and the
    // message has to outlast it.
    showTransientMessage(
        window(),
        QStringLiteral("WiFi config sent! Device will reboot and connect to \"%1\"")
            .arg(ssid.trimmed()),
        QColor::fromRgba(TransientMessage::kSuccessBackground));
    closePanel();
}

QWidget* ConnectionDropdownMenu::buildSavedSection() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("savedSection"));
    auto* column = new QVBoxLayout(section);
    if (loading_) {
        column->addWidget(plainLabel(QStringLiteral("…"), section, kWhite));
        return section;
    }
    if (lists_.empty()) {
        auto* empty =
            plainLabel(QStringLiteral("No live devices found\nScan network to discover devices"),
                       section, QStringLiteral("color: rgba(255,255,255,0.6);"));
        empty->setObjectName(QStringLiteral("noLiveDevices"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        return section;
    }
    // Adds one group, a heading and a card for each device. An empty list adds nothing, not even
    // the heading. The lambda is only called within this method, so capturing by reference is
    // sound; the handlers stored in the cards outlive the call and capture by value instead.
    auto group = [&](char16_t glyph, const char* title, QColor color,
                     const std::vector<SavedDevice>& devices) {
        if (devices.empty())
            return;
        // The group's icon before its title, both in the group's colour.
        auto* headerRow = new QHBoxLayout;
        headerRow->setSpacing(6);
        auto* mark = glyphLabel(glyph, 16, color, section);
        mark->setObjectName(QStringLiteral("groupIcon"));
        headerRow->addWidget(mark);
        auto* heading =
            plainLabel(QString::fromLatin1(title), section,
                       QStringLiteral("color: %1; font-weight: 500; font-size: 12px;")
                           .arg(tint(color, color.alphaF())));
        heading->setObjectName(QStringLiteral("groupHeader"));
        headerRow->addWidget(heading, 1);
        column->addLayout(headerRow);
        for (const SavedDevice& device : devices) {
            const bool current =
                opening_.isConnected && device.ipAddress == opening_.currentAddress;
            // The connected target counts as live even if the scan has not listed its address,
            // since the link itself shows that it is there.
            const bool live = online_.count(device.ipAddress) > 0 || current;
            auto* card = new SavedDeviceCard(device, current, live, true, opening_.plan, section);
            // Holds its own copy of the device, because a reload replaces lists_ and a reference
            // into it would dangle.
            card->onTap = [this, device] {
                auto connectTo = actions_.connectTo;
                afterClose([connectTo, device] {
                    if (connectTo)
                        connectTo(device.ipAddress, device.port);
                });
            };
            card->onFavoriteToggle = [this, device] {
                try {
                    repository_.toggleFavorite(device.id);
                    // Reloads so that the card moves to its new group. If the toggle throws, this
                    // is skipped and the lists stay as they were.
                    loadSavedDevices();
                } catch (const std::exception& e) {
                    qDebug().noquote() << "Error toggling favorite:" << e.what();
                }
            };
            card->onLongPress = [this, device] { showDeviceOptions(device); };
            column->addWidget(card);
        }
    };
    group(MaterialIcons::kStar, "Favorites", kAmber, lists_.favorites);
    group(MaterialIcons::kHistory, "Recent", QColor(255, 255, 255, 180), lists_.recent);
    group(MaterialIcons::kRadar, "Discovered", kCyan, lists_.discovered);
    return section;
}

// Opens a sheet with the two entries for one saved device and returns it. The entries are
// connected after the sheet is open because their handlers need its pointer to close it. The
// handlers hold copies of the device, as the lists may be reloaded while the sheet is up.
BottomSheet* ConnectionDropdownMenu::showDeviceOptions(const SavedDevice& device) {
    auto* sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("deviceOptions"));
    sheet->setStyleSheet(
        QStringLiteral("#deviceOptions { background: %1; border-top-left-radius: 16px;"
                       " border-top-right-radius: 16px; }")
            .arg(css(kPanel)));
    auto* column = new QVBoxLayout(sheet);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(plainLabel(QString::fromStdString(device.name), sheet,
                                 kWhite + QStringLiteral("font-weight: bold;")));
    titles->addWidget(plainLabel(QString::fromStdString(IpMask::mask(device.ipAddress)), sheet,
                                 QStringLiteral("color: rgba(255,255,255,0.6);")));
    header->addLayout(titles, 1);
    if (device.isDefault) {
        auto* badge = plainLabel(
            QStringLiteral("DEFAULT"), sheet,
            QStringLiteral("color: %1; border: 1px solid %1; border-radius: 4px; padding: 2px 6px;")
                .arg(css(kAmber)));
        badge->setObjectName(QStringLiteral("defaultBadge"));
        header->addWidget(badge);
    }
    column->addLayout(header);
    // The entries' icons are the icon face's: a filled amber star on a default, an outlined
    // white one otherwise, and a red bin.
    auto* toggle = textButton(
        device.isDefault
            ? QStringLiteral("Remove as Default\nRemove from auto-connect list")
            : QStringLiteral("Set as Default\nAdd to auto-connect list (multiple allowed)"),
        device.isDefault ? kAmber : QColor(Qt::white), sheet);
    toggle->setObjectName(QStringLiteral("defaultEntry"));
    toggle->setIcon(AppFonts::glyphIcon(
        device.isDefault ? MaterialIcons::kStar : MaterialIcons::kStarBorder, 20,
        device.isDefault ? kAmber : QColor(Qt::white)));
    toggle->setIconSize(QSize(20, 20));
    column->addWidget(toggle);
    auto* remove =
        textButton(QStringLiteral("Delete Device\nRemove from saved devices"), kRed, sheet);
    remove->setObjectName(QStringLiteral("deleteEntry"));
    remove->setIcon(AppFonts::glyphIcon(MaterialIcons::kDelete, 20, kRed));
    remove->setIconSize(QSize(20, 20));
    column->addWidget(remove);
    BottomSheet* opened = BottomSheet::open(this, sheet);
    connect(toggle, &QPushButton::clicked, this, [this, opened, device] {
        // The sheet closes before the change is made, so the message and the reloaded list are not
        // covered by it.
        opened->closeSheet();
        toggleDefault(device);
    });
    // Deleting takes two steps: this entry only swaps the sheet for a question, and the device is
    // removed when the "Delete" button there is pressed. "Cancel" closes the question and leaves
    // the repository untouched.
    connect(remove, &QPushButton::clicked, this, [this, opened, device] {
        opened->closeSheet();
        auto* ask = new QFrame;
        ask->setObjectName(QStringLiteral("deleteDialog"));
        auto* col = new QVBoxLayout(ask);
        col->addWidget(plainLabel(QStringLiteral("Delete Device?"), ask,
                                  QStringLiteral("font-weight: bold;")));
        col->addWidget(plainLabel(QStringLiteral("Remove %1 from saved devices?")
                                      .arg(QString::fromStdString(device.name)),
                                  ask));
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* cancel = textButton(QStringLiteral("Cancel"), Qt::gray, ask);
        auto* confirm = textButton(QStringLiteral("Delete"), kRed, ask);
        confirm->setObjectName(QStringLiteral("confirmButton"));
        row->addWidget(cancel);
        row->addWidget(confirm);
        col->addLayout(row);
        ModalOverlay* overlay = openModal(this, ask, true);
        connect(cancel, &QPushButton::clicked, overlay, &ModalOverlay::closeOverlay);
        connect(confirm, &QPushButton::clicked, this, [this, overlay, device] {
            overlay->closeOverlay();
            deleteDevice(device, true);
        });
    });
    return opened;
}

void ConnectionDropdownMenu::toggleDefault(const SavedDevice& device) {
    const QString name = QString::fromStdString(device.name);
    // A flip that failed is not reported as done.
    const std::optional<bool> now = repository_.toggleDefaultDeviceChecked(device.id);
    if (!now) {
        showTransientMessage(this, QStringLiteral("Failed to update default for %1").arg(name),
                             true);
        return;
    }
    // device is the copy taken before the flip, so a set flag here means that the device has just
    // left the defaults. The reload afterwards gives the cards the new state.
    if (device.isDefault)
        showTransientMessage(this, QStringLiteral("%1 removed from defaults").arg(name),
                             QColor::fromRgba(TransientMessage::kWarningBackground));
    else
        showTransientMessage(this, QStringLiteral("%1 added to defaults").arg(name),
                             QColor::fromRgba(TransientMessage::kSuccessBackground));
    loadSavedDevices();
}

// Without the confirmation nothing is touched. With it the device is removed by its id and the
// lists are read again, so its card disappears at once.
void ConnectionDropdownMenu::deleteDevice(const SavedDevice& device, bool confirmed) {
    if (!confirmed)
        return;
    repository_.deleteDevice(device.id);
    loadSavedDevices();
}

}  // namespace korvex::device_controls
