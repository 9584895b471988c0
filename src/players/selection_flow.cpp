/*
 * Leads a tapped player through the PIN, the last-active stamp, the dominant hand, a profile
 * upgrade and the event choice to the match selector, or through the PIN alone to the profile
 * page. Each step starts an injected prompt or wait and returns; its callback goes on only while
 * its run is current and the list is shown. p_ carries the player as the steps change it, and
 * pinVerified_ remembers a PIN given earlier in the run. Both ways share running_, so one cannot
 * start while the other waits.
 */
#include "players/selection_flow.h"

#include <QPointer>
#include <exception>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "players/player_rules.h"

namespace korvex {

using database::debugPrint;

SelectionFlow::SelectionFlow(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
    if (!deps_.updateLastActive) {
        DatabaseHelper* db = deps_.db;
        // The default stamp writes at once and answers inside the call. Without a store only the
        // write is left out; the answer must still come or the flow would wait for the time limit.
        deps_.updateLastActive = [db](const std::string& id, std::function<void()> done) {
            if (db)
                db->updatePlayerLastActive(id);
            done();
        };
    }
    if (!deps_.delay) {
        // Passing this as the context drops the wait when the flow is destroyed first, so the
        // callback never runs on a dead object.
        deps_.delay = [this](int ms, std::function<void()> then) {
            QTimer::singleShot(ms, this, std::move(then));
        };
    }
    lastActiveTimer_.setSingleShot(true);
    lastActiveTimer_.setInterval(kLastActiveLimitMs);
    connect(&lastActiveTimer_, &QTimer::timeout, this, &SelectionFlow::lastActiveTimedOut);
}

bool SelectionFlow::alive(std::uint64_t run) const {
    return running_ && run == run_ && deps_.stillShown();
}

void SelectionFlow::end() {
    running_ = false;
    lastActiveTimer_.stop();
    // Raising the number here too makes a stamp answer that arrives after the end fail its first
    // test in afterPin.
    ++run_;
}

void SelectionFlow::fail(const std::string& prefix, const std::exception& e) {
    debugPrint("\n=== Error in Player Selection ===");
    debugPrint(std::string("Error: ") + e.what());
    const bool shown = deps_.stillShown();
    // The flow is ended before the message is shown, so it is free for the next tap while
    // showError runs.
    end();
    if (shown && deps_.showError)
        deps_.showError(prefix + e.what());
}

// Runs one step, turning anything it throws into the flow's general error.
#define KORVEX_FLOW_STEP(...)                \
    try {                                    \
        __VA_ARGS__;                         \
    } catch (const std::exception& e) {      \
        fail("Error selecting player: ", e); \
    }

void SelectionFlow::select(const Player& player) {
    if (running_ || !deps_.stillShown())
        return;
    running_ = true;
    const std::uint64_t run = ++run_;
    p_ = player;
    // Stays false when no PIN is required, so an upgrade or a merge later in the run still asks
    // for it.
    pinVerified_ = false;
    // The step's try block covers only what runs before select returns. A callback may come later,
    // outside it, which is why each one wraps its own next step. Without a pinRequired function
    // the PIN is asked.
    KORVEX_FLOW_STEP({
        pinRequired_ = deps_.pinRequired ? deps_.pinRequired() : true;
        if (!pinRequired_)
            return afterPin(run);
        deps_.verifyPin(p_, [this, run](bool ok) {
            if (!alive(run))
                return end();
            if (!ok) {
                debugPrint("PIN verification failed - user cancelled or wrong PIN");
                return end();
            }
            pinVerified_ = true;
            KORVEX_FLOW_STEP(afterPin(run));
        });
    });
}

void SelectionFlow::afterPin(std::uint64_t run) {
    // The stamp and the 3000 ms limit race, and lastActiveDone_ lets only the first of them go on.
    // The timer starts before the stamp is asked for, so that an answer given inside the call
    // finds it running and can stop it.
    lastActiveDone_ = false;
    lastActiveTimer_.start();
    deps_.updateLastActive(p_.id, [this, run] {
        if (run != run_ || lastActiveDone_)
            return;
        lastActiveDone_ = true;
        lastActiveTimer_.stop();
        if (!alive(run))
            return end();
        KORVEX_FLOW_STEP(afterLastActive(run));
    });
}

void SelectionFlow::lastActiveTimedOut() {
    if (!running_ || lastActiveDone_)
        return;
    // Set before going on, so that the stamp's late answer is dropped. A slow stamp is logged but
    // does not stop the selection.
    lastActiveDone_ = true;
    debugPrint("Player last active update timed out");
    const std::uint64_t run = run_;
    if (!alive(run))
        return end();
    KORVEX_FLOW_STEP(afterLastActive(run));
}

void SelectionFlow::afterLastActive(std::uint64_t run) {
    // The list can go away during these 100 ms, so the run is tested again afterwards.
    deps_.delay(kSettleDelayMs, [this, run] {
        if (!alive(run))
            return end();
        KORVEX_FLOW_STEP(askHandedness(run));
    });
}

void SelectionFlow::askHandedness(std::uint64_t run) {
    if (deps_.wasHandednessAsked(p_.id))
        return upgradeIfIncomplete(run);
    deps_.askHandedness([this, run](std::optional<bool> rightHanded) {
        if (!alive(run))
            return end();
        // No answer is neither stored nor marked as asked, and the flow goes on with the hand the
        // player already has.
        KORVEX_FLOW_STEP({
            if (rightHanded) {
                bool stored = true;
                // This inner try keeps a failed write away from the step's own catch, which would
                // end the whole flow.
                try {
                    deps_.db->updatePlayerProfile(p_.id, {.isRightHanded = *rightHanded});
                } catch (const std::exception& e) {
                    // The match can go on; the question comes again at the next selection.
                    stored = false;
                    debugPrint(std::string("Error storing the dominant hand: ") + e.what());
                }
                // The copy in hand takes the answer even when the write failed, so the rest of the
                // run uses the chosen hand.
                p_ = p_.copyWith({.isRightHanded = *rightHanded});
                if (stored)
                    deps_.setHandednessAsked(p_.id);
            }
            upgradeIfIncomplete(run);
        });
    });
}

// An incomplete profile has to pass the upgrade before an event is chosen. The upgrade needs a PIN
// given in this run, and a refused one ends the flow.
void SelectionFlow::upgradeIfIncomplete(std::uint64_t run) {
    if (!player_rules::isIncomplete(p_))
        return chooseEvent(run);
    if (pinVerified_)
        return openUpgrade(run);
    deps_.verifyPin(p_, [this, run](bool ok) {
        if (!alive(run))
            return end();
        if (!ok)
            return end();
        pinVerified_ = true;
        KORVEX_FLOW_STEP(openUpgrade(run));
    });
}

void SelectionFlow::openUpgrade(std::uint64_t run) {
    deps_.showUpgradeNotice([this, run] {
        if (!alive(run))
            return end();
        KORVEX_FLOW_STEP(deps_.openUpgrade(p_, [this, run](std::optional<Player> upgraded) {
            if (!alive(run))
                return end();
            if (!upgraded)
                return end();
            // The stored row replaces the page's answer, so the event is chosen from what the
            // store holds. When the store finds no such player, the answer itself is kept.
            KORVEX_FLOW_STEP({
                p_ = *upgraded;
                if (auto stored = deps_.db->getPlayerById(p_.id))
                    p_ = *stored;
                chooseEvent(run);
            });
        }));
    });
}

// Several events open the sheet, a single one is taken without asking, and none goes on with no
// choice.
void SelectionFlow::chooseEvent(std::uint64_t run) {
    if (p_.events.size() > 1) {
        return deps_.openEventSheet(p_, [this, run](std::optional<EventPickerResult> answer) {
            if (!alive(run))
                return end();
            KORVEX_FLOW_STEP({
                if (!answer || !answer->mergeRequested)
                    return finishWithEvent(run, answer ? answer->eventType : std::nullopt);
                // Merging changes the profile kept, so its PIN is asked unless this flow has it.
                auto openMerge = [this, run] {
                    deps_.openMerge(p_, [this, run](std::optional<Player>) {
                        if (!alive(run))
                            return end();
                        KORVEX_FLOW_STEP(finishWithEvent(run, std::nullopt));
                    });
                };
                if (pinVerified_)
                    return openMerge();
                deps_.verifyPin(p_, [this, run, openMerge](bool ok) {
                    // Unlike at the upgrade, a refused PIN does not end the flow here: the merge
                    // is skipped and the match selector opens with the current event.
                    if (!alive(run))
                        return end();
                    if (ok)
                        pinVerified_ = true;
                    KORVEX_FLOW_STEP(ok ? openMerge() : finishWithEvent(run, std::nullopt));
                });
            });
        });
    }
    if (p_.events.size() == 1)
        return finishWithEvent(run, p_.events.front().eventType);
    finishWithEvent(run, std::nullopt);
}

void SelectionFlow::finishWithEvent(std::uint64_t run, std::optional<EventType> chosen) {
    if (!alive(run))
        return end();
    // With several events a missing choice falls back to currentEventType(), so one is active in
    // any case. With no events and no choice the player's active event is left as it is.
    if (p_.events.size() > 1) {
        p_ = p_.copyWith({.activeEventType = chosen.value_or(p_.currentEventType())});
    } else if (chosen) {
        p_ = p_.copyWith({.activeEventType = *chosen});
    }
    if (p_.activeEventType)
        deps_.db->updateEventLastUsed(p_.id, *p_.activeEventType);
    // Copied before the end, because once the flow is free a new selection could overwrite p_
    // while the selector opens.
    const Player chosenPlayer = p_;
    end();
    deps_.openMatchSelector(chosenPlayer);
}

// The PIN is asked here whatever pinRequired says.
void SelectionFlow::edit(const Player& player) {
    if (running_ || !deps_.stillShown())
        return;
    running_ = true;
    const std::uint64_t run = ++run_;
    p_ = player;
    // The nested callbacks hold copies of this handler, since they can run after edit has
    // returned. Its call to end() does no harm when the flow has already ended.
    auto failEdit = [this](const std::exception& e) {
        debugPrint(std::string("Error in _editPlayerProfile: ") + e.what());
        const bool shown = deps_.stillShown();
        end();
        if (shown && deps_.showError)
            deps_.showError(std::string("Error opening player profile: ") + e.what());
    };
    try {
        deps_.verifyPin(p_, [this, run, failEdit](bool ok) {
            if (!alive(run))
                return end();
            if (!ok) {
                debugPrint("PIN verification failed for profile edit");
                return end();
            }
            try {
                deps_.delay(kSettleDelayMs, [this, run, failEdit] {
                    if (!alive(run))
                        return end();
                    const Player chosen = p_;
                    end();
                    try {
                        deps_.openProfile(chosen);
                    } catch (const std::exception& e) {
                        failEdit(e);
                    }
                });
            } catch (const std::exception& e) {
                failEdit(e);
            }
        });
    } catch (const std::exception& e) {
        failEdit(e);
    }
}

#undef KORVEX_FLOW_STEP

}  // namespace korvex
