#pragma once

#include <QWidget>

namespace korvex {

class Navigator;
class UrlLauncher;

// The application's page after the safety guidelines until the player screens exist: the title
// bar with its help action and nothing else.
class AppHomePage : public QWidget {
    Q_OBJECT

public:
    AppHomePage(Navigator& navigator, UrlLauncher& launcher, QWidget* parent = nullptr);

    // Opens the help screen above this page.
    void openHelp();

private:
    Navigator& navigator_;
    UrlLauncher& launcher_;
};

}  // namespace korvex
