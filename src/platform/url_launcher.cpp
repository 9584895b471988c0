#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace korvex {

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const {
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url, LaunchMode /*mode*/) {
    // Desktop systems open every link in its own application; both modes are the same here.
    return QDesktopServices::openUrl(url);
}

}  // namespace korvex
