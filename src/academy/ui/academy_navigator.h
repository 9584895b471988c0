#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>

#include "core/models/player.h"

class QWidget;

namespace korvex {

class Navigator;

// Turns an Academy mode key into that mode's start screen for a shooter and opens it on top of
// the caller. The screens are registered by key by whoever builds them, so a mode's screen can
// arrive without this class knowing it; a mode whose screen is not registered opens a plain page
// naming the mode, with Back.
class AcademyNavigator {
public:
    using ScreenBuilder = std::function<QWidget*(const Player&)>;

    explicit AcademyNavigator(Navigator& navigator) : navigator_(navigator) {}

    // Registers (or replaces) the start screen of `key`; a key outside the eight modes is ignored.
    void registerScreen(const std::string& key, ScreenBuilder builder);
    bool hasScreen(const std::string& key) const { return builders_.count(key) > 0; }

    // Opens the start screen of `key` for `player` on top of the current screen; `closed` runs
    // when that screen leaves the stack. A key outside the eight modes opens nothing and answers
    // false (the tour's intro and closing slides have no mode), and so does every mode for a
    // shooter whose current event the Academy does not offer: the hub's cards, the tour's and
    // the "What is this?" slides' launches all come here, and none may start a game or a
    // competition built for 10 m air events in another event.
    bool open(const std::string& key, const Player& player, std::function<void()> closed = {});

    Navigator& navigator() { return navigator_; }

private:
    QWidget* placeholderPage(const std::string& key, const Player& player);

    Navigator& navigator_;
    std::map<std::string, ScreenBuilder> builders_;
};

}  // namespace korvex
