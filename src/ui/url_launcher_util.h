#pragma once

#include "platform/url_launcher.h"

#include <QString>
#include <QUrl>

#include <stdexcept>

namespace korvex {

// A link that the system cannot open. what() is the message for the user ("Could not launch
// email client", "Could not launch <link>").
class UrlLaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's one way to open outside links: a new mail to support, and any web, telephone or
// other link in an outside application.
class UrlLauncherUtil {
public:
    explicit UrlLauncherUtil(UrlLauncher& launcher) : launcher_(launcher) {}

    // The new mail to `address` with the subject "Korvex Support Request" and an empty body.
    static QUrl supportEmailUrl(const QString& address);

    // Opens a new mail to the support address this station's settings give
    // (readSupportContacts); returns the system's answer, throws UrlLaunchError("Could not
    // launch email client") when the system cannot open mail links or no address is set.
    bool launchEmail();
    bool launchSupportEmail() { return launchEmail(); }

    // Opens the link in an outside application; returns the system's answer, throws
    // UrlLaunchError("Could not launch " + link) when it cannot be opened.
    bool launchExternalUrl(const QString& link);

    static QString emailFailureMessage();
    static QString linkFailureMessage(const QString& link);

private:
    UrlLauncher& launcher_;
};

}  // namespace korvex
