/*
 * Asks one player's PIN at a time through a chain of callbacks, then hands the result to done. run
 * puts the players, both callbacks and the growing outcome into one shared State; askNext takes
 * the next player and is called again from the answer. verify has to answer once per player,
 * because each answer moves the chain on.
 */
#include "players/batch_export_flow.h"

#include <memory>

namespace korvex {

namespace {

struct State {
    std::vector<Player> players;
    std::size_t next = 0;
    BatchExportPins::Verify verify;
    std::function<void(BatchExportPins::Outcome)> done;
    BatchExportPins::Outcome outcome;
};

void askNext(const std::shared_ptr<State>& state) {
    if (state->next >= state->players.size()) {
        auto done = std::move(state->done);
        done(std::move(state->outcome));
        return;
    }
    const Player player = state->players[state->next++];
    // next has already moved on, so verify may answer at once or later; the captured state keeps
    // the run alive until then.
    state->verify(player, [state, player](BatchExportPins::Answer answer) {
        if (answer == BatchExportPins::Answer::cancelled) {
            // A fresh outcome leaves out the players matched so far, so a cancel exports nobody.
            BatchExportPins::Outcome cancelled;
            cancelled.error = QStringLiteral("Export cancelled");
            auto done = std::move(state->done);
            done(std::move(cancelled));
            return;
        }
        if (answer == BatchExportPins::Answer::matched)
            state->outcome.toExport.push_back(player);
        else
            state->outcome.refused.emplace_back(player.id,
                                                QStringLiteral("Error: PIN not verified"));
        askNext(state);
    });
}

}  // namespace

void BatchExportPins::run(std::vector<Player> players, bool pinRequired, Verify verify,
                          std::function<void(Outcome)> done) {
    if (!pinRequired) {
        Outcome outcome;
        outcome.toExport = std::move(players);
        done(std::move(outcome));
        return;
    }
    auto state = std::make_shared<State>();
    state->players = std::move(players);
    state->verify = std::move(verify);
    state->done = std::move(done);
    askNext(state);
}

}  // namespace korvex
