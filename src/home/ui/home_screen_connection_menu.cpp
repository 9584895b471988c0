// The scoring screen's connection menu: the app bar's badge of the network mode and the quick
// menu that the badge and the status bar open.
#include <QPointer>

#include "device/home/home_connection.h"
#include "device_controls/ui/connection_controls.h"
#include "device_controls/ui/connection_quick_menu.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "ui/navigator.h"

namespace korvex {

using device_controls::ConnectionModeBadge;
using device_controls::ConnectionQuickMenu;

void HomeScreen::installConnectionBadge() {
    auto* badge = new ConnectionModeBadge(connection_->networkMode(), connection_->isConnected());
    appBar_->setConnectionBadge(badge);
    QPointer<HomeScreen> self(this);
    badge->onTap = [self] {
        if (self)
            self->showConnectionQuickMenu();
    };
    // The mode and the connected flag change only through the link's state reports.
    connect(this, &HomeScreen::linkStateChanged, badge, [this, badge] {
        badge->setState(connection_->networkMode(), connection_->isConnected());
    });
}

QWidget* HomeScreen::connectionBadge() const {
    return appBar_ ? appBar_->connectionBadge() : nullptr;
}

void HomeScreen::showConnectionQuickMenu() {
    if (closing_ || !connection_ || connection_->isDisposed() || !isStillShown(this))
        return;
    // Placed by the status bar, whichever of the two was tapped (by the badge when the status
    // bar is not shown).
    QWidget* anchor = toolbar_->findChild<device_controls::ConnectionControls*>();
    if (!anchor || !anchor->isVisible())
        anchor = connectionBadge();
    // The identity as the link holds it now: the menu names the target by it.
    const std::optional<DeviceInfo> info = connection_->link().deviceInfo();
    ConnectionQuickMenu::showFor(anchor, connection_->host(), info, connection_->isConnected(),
                                 connection_->networkMode(), connection_->quickMenuActions(info),
                                 connection_->addressPlan());
}

}  // namespace korvex
