/*
 * Runs one PIN attempt at a time: verify() opens the prompt, onAnswer() hands the text to the
 * check, and onChecked() turns the outcome into a message and a result. Apart from destruction, an
 * attempt that has started ends in finish(), which delivers the result. done_ doubles as the
 * running mark, checking_ tells which of the two time limits applies, and attempt_ lets late
 * callbacks be recognised and dropped.
 */
#include "players/pin_verifier.h"

#include <QPointer>
#include <exception>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"

namespace korvex {

PinVerifier::PinVerifier(Deps deps, DatabaseHelper* db, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
    // The default check answers before it returns. A null db counts as no match, while a thrown
    // error travels as text in CheckResult.
    if (!deps_.check) {
        deps_.check = [db](const std::string& id, const std::string& entered,
                           std::function<void(CheckResult)> done) {
            try {
                done({db && db->verifyPlayerPin(id, entered), std::nullopt});
            } catch (const std::exception& e) {
                done({false, std::string(e.what())});
            }
        };
    }
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(kAnswerLimitMs);
    checkTimer_.setSingleShot(true);
    checkTimer_.setInterval(kCheckLimitMs);
    connect(&answerTimer_, &QTimer::timeout, this, &PinVerifier::answerTimedOut);
    connect(&checkTimer_, &QTimer::timeout, this, &PinVerifier::checkTimedOut);
}

PinVerifier::~PinVerifier() {
    if (!running())
        return;
    // The dialog lives in the window's modal layer, beyond its screen: it must not outlast us.
    ++attempt_;
    done_ = nullptr;
    if (deps_.closePrompt) {
        // An exception leaving a destructor would end the program, so it is logged instead.
        try {
            deps_.closePrompt();
        } catch (const std::exception& e) {
            AppLogger::error("Closing the PIN dialog failed", std::string(e.what()));
        }
    }
}

void PinVerifier::verify(const Player& player, std::function<void(bool)> done) {
    // An attempt without stillShown is refused here, so the later steps call it without testing
    // it.
    if (running() || !deps_.stillShown || !deps_.stillShown()) {
        if (done)
            done(false);
        return;
    }
    done_ = std::move(done);
    playerId_ = player.id;
    checking_ = false;
    cancelled_ = false;
    // The callbacks carry this number. If attempt 1 times out, attempt_ becomes 2 and the next
    // attempt is 3, so a late answer for 1 matches nothing.
    const std::uint64_t attempt = ++attempt_;
    // Started before the prompt opens, because a prompt may answer within the call and onAnswer()
    // must find the timer to stop.
    answerTimer_.start();
    // The dialog and the check may answer after this verifier is gone (its screen closed).
    QPointer<PinVerifier> self(this);
    try {
        deps_.openPrompt(player, [self, attempt](std::optional<std::string> text) {
            if (self)
                self->onAnswer(attempt, std::move(text));
        });
    } catch (const std::exception& e) {
        answerTimer_.stop();
        if (deps_.showError)
            deps_.showError(std::string("PIN verification failed: ") + e.what());
        finish(false);
    }
}

void PinVerifier::answerTimedOut() {
    if (!running() || checking_)
        return;
    // Nobody answered in time: the dialog goes and the attempt counts as cancelled.
    ++attempt_;
    cancelled_ = true;
    if (deps_.closePrompt)
        deps_.closePrompt();
    finish(false);
}

void PinVerifier::onAnswer(std::uint64_t attempt, std::optional<std::string> text) {
    if (attempt != attempt_ || !running() || checking_)
        return;
    answerTimer_.stop();
    if (!deps_.stillShown())
        return finish(false);
    if (!text || text->empty()) {
        cancelled_ = true;
        return finish(false);
    }
    // Set before the check starts, since its answer may arrive within the call and finish() then
    // resets the flag.
    checking_ = true;
    checkTimer_.start();
    QPointer<PinVerifier> self(this);
    deps_.check(playerId_, *text, [self, attempt](CheckResult r) {
        if (self)
            self->onChecked(attempt, std::move(r));
    });
}

void PinVerifier::checkTimedOut() {
    if (!running() || !checking_)
        return;
    // Makes a comparison that answers after the limit stale, so onChecked() ignores it.
    ++attempt_;
    if (deps_.stillShown() && deps_.showError)
        deps_.showError("PIN verification error: PIN verification timeout");
    finish(false);
}

void PinVerifier::onChecked(std::uint64_t attempt, CheckResult result) {
    if (attempt != attempt_ || !running())
        return;
    checkTimer_.stop();
    const bool shown = deps_.stillShown();
    if (result.error) {
        if (shown && deps_.showError)
            deps_.showError("PIN verification error: " + *result.error);
        return finish(false);
    }
    if (!result.matched && shown && deps_.showError)
        deps_.showError("Incorrect PIN. Please try again.");
    finish(result.matched);
}

void PinVerifier::finish(bool result) {
    answerTimer_.stop();
    checkTimer_.stop();
    checking_ = false;
    // done_ is emptied before the call, so running() is already false and the callback may start
    // the next attempt.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(result);
}

}  // namespace korvex
