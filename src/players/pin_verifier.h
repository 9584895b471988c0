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

// The one PIN check of the player screens: asks for the PIN in a dialog, compares it as typed
// with the stored one and answers true only for a match. It never fails outward: every failure
// ends in false, after its message. The entered text goes nowhere but the store's comparison.
class PinVerifier : public QObject {
    Q_OBJECT

public:
    static constexpr int kAnswerLimitMs =
        120'000;                                 // the user's answer; then it counts as cancelled
    static constexpr int kCheckLimitMs = 5'000;  // the store's comparison

    struct CheckResult {
        bool matched = false;
        std::optional<std::string> error;  // the check failed
    };
    using Answer = std::function<void(std::optional<std::string>)>;

    struct Deps {
        // Shows the dialog "Enter PIN for <name>"; answers the entered text, or nullopt for
        // "Cancel". Answers at most once.
        std::function<void(const Player&, Answer)> openPrompt;
        // Closes the open dialog without an answer (the answer limit passed).
        std::function<void()> closePrompt;
        // Compares the entry with the stored PIN; answers once. Defaults to the store's check.
        std::function<void(const std::string& playerId, const std::string& entered,
                           std::function<void(CheckResult)>)>
            check;
        // A red transient message.
        std::function<void(const std::string&)> showError;
        // Whether the screen that asked is still shown.
        std::function<bool()> stillShown;
    };

    // `db` backs the default check when deps.check is empty.
    PinVerifier(Deps deps, DatabaseHelper* db, QObject* parent = nullptr);
    // An attempt still running ends with its dialog closed and no answer: the screen that asked
    // is going away with the verifier. A late answer of the dialog or of the check is ignored.
    ~PinVerifier() override;

    // Starts one attempt; `done` gets the result once. A second call while one runs answers false.
    void verify(const Player& player, std::function<void(bool)> done);
    bool running() const { return static_cast<bool>(done_); }
    // Whether the last attempt ended without an answer ("Cancel" or the answer limit), as
    // against a wrong PIN or a failed check.
    bool lastCancelled() const { return cancelled_; }

    // Timer handlers, public so tests drive them.
    void answerTimedOut();
    void checkTimedOut();

private:
    void onAnswer(std::uint64_t attempt, std::optional<std::string> text);
    void onChecked(std::uint64_t attempt, CheckResult result);
    void finish(bool result);

    Deps deps_;
    QTimer answerTimer_;
    QTimer checkTimer_;
    std::function<void(bool)> done_;
    std::string playerId_;
    std::uint64_t attempt_ = 0;
    bool checking_ = false;
    bool cancelled_ = false;
};

}  // namespace korvex
