#pragma once

#include "platform/url_launcher.h"

#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

namespace korvex::test {

// Records every link it is asked to open; refuses or fails on request.
class FakeUrlLauncher : public UrlLauncher {
public:
    bool canLaunchResult = true;
    bool launchResult = true;
    std::vector<std::pair<QUrl, LaunchMode>> launched;

    bool canLaunch(const QUrl&) const override { return canLaunchResult; }
    bool launch(const QUrl& url, LaunchMode mode) override {
        launched.emplace_back(url, mode);
        return launchResult;
    }
    QString lastLink() const {
        return launched.empty() ? QString() : launched.back().first.toString(QUrl::FullyEncoded);
    }
};

}  // namespace korvex::test
