#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/models/player.h"

namespace korvex {

class DatabaseHelper;

// The event sheet's answer: a chosen event, or a request to merge another profile into this one.
struct EventPickerResult {
    std::optional<EventType> eventType;
    bool mergeRequested = false;
};

// The way from a tapped player card into the match selector, and the edit card's way into the
// profile page, as one object over injected prompts and pages. Every wait ends in a callback;
// after each one the flow goes on only while the list is still shown.
class SelectionFlow : public QObject {
    Q_OBJECT

public:
    static constexpr int kLastActiveLimitMs = 3'000;
    static constexpr int kSettleDelayMs = 100;

    template <class T>
    using Reply = std::function<void(std::optional<T>)>;

    struct Deps {
        DatabaseHelper* db = nullptr;
        // The PIN check with its dialog; answers once.
        std::function<void(const Player&, std::function<void(bool)>)> verifyPin;
        // The program-wide requirement, read when a flow starts.
        std::function<bool()> pinRequired;
        std::function<bool(const std::string&)> wasHandednessAsked;
        std::function<void(const std::string&)> setHandednessAsked;
        // Stamps the player's last activity; answers when done. Defaults to the store.
        std::function<void(const std::string&, std::function<void()>)> updateLastActive;
        // Calls back after the given milliseconds.
        std::function<void(int, std::function<void()>)> delay;
        // "Quick question!": true for "Right", false for "Left".
        std::function<void(Reply<bool>)> askHandedness;
        // "Profile Update Required"; answers when closed, however it was closed.
        std::function<void(std::function<void()>)> showUpgradeNotice;
        // The upgrade page; answers the stored player, or nullopt when left.
        std::function<void(const Player&, Reply<Player>)> openUpgrade;
        // The event sheet; nullopt when dismissed.
        std::function<void(const Player&, Reply<EventPickerResult>)> openEventSheet;
        // The merge page for the kept player; its answer is not used here.
        std::function<void(const Player&, Reply<Player>)> openMerge;
        std::function<void(const Player&)> openMatchSelector;
        std::function<void(const Player&)> openProfile;
        std::function<void(const std::string&)> showError;
        std::function<bool()> stillShown;
    };

    explicit SelectionFlow(Deps deps, QObject* parent = nullptr);

    // A tap on a card. Does nothing while a flow runs.
    void select(const Player& player);
    // The card's edit button. Does nothing while a flow runs.
    void edit(const Player& player);
    bool running() const { return running_; }

    // The last-active stamp's time limit; public so tests drive it.
    void lastActiveTimedOut();

private:
    void afterPin(std::uint64_t run);
    void afterLastActive(std::uint64_t run);
    void askHandedness(std::uint64_t run);
    void upgradeIfIncomplete(std::uint64_t run);
    void openUpgrade(std::uint64_t run);
    void chooseEvent(std::uint64_t run);
    void finishWithEvent(std::uint64_t run, std::optional<EventType> chosen);
    bool alive(std::uint64_t run) const;
    void end();
    void fail(const std::string& prefix, const std::exception& e);

    Deps deps_;
    bool running_ = false;
    std::uint64_t run_ = 0;
    Player p_;
    bool pinRequired_ = true;
    bool pinVerified_ = false;
    bool lastActiveDone_ = false;
    QTimer lastActiveTimer_;
};

}  // namespace korvex
