#pragma once

#include <QUrl>

namespace korvex {

enum class LaunchMode {
    platformDefault,      // however the system opens this kind of link
    externalApplication,  // in an application outside this program
};

// The operating system's handler for links (web pages, new mails, telephone numbers). Callers go
// through UrlLauncherUtil; tests give a fake.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether the system may be able to open this link at all.
    virtual bool canLaunch(const QUrl& url) const = 0;
    // Opens the link; true when the system took it.
    virtual bool launch(const QUrl& url, LaunchMode mode) = 0;
};

// The desktop's handler through QDesktopServices. A desktop cannot tell beforehand whether a
// scheme has a handler, so canLaunch only rejects links that cannot be opened anywhere (invalid
// or without a scheme) and launch reports the system's answer.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url, LaunchMode mode) override;
};

}  // namespace korvex
