#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/match_config.h"
#include "core/models/shot.h"
#include "match/match_hooks.h"
#include "shadow/due_reveal.h"
#include "shadow/shadow_finals_service.h"

namespace korvex {

class DatabaseHelper;
class MatchSession;

// Runs a Shadow Finals race on the scoring screen: starts it when the match starts, feeds every
// match shot, reveals the opponent's recorded shots (at each "Start" of the final and one second
// after each of the first four shots of a 5-shot series), and at the end stores the race and
// hands its result to the screen. One per scoring screen, which owns it; it acts only on a race
// this screen started.
class ShadowFinalsHomeHooks : public QObject, public GameHooks {
    Q_OBJECT
public:
    static constexpr int kRevealDelayMs = 1000;

    struct Context {
        MatchConfig config;
        // Not owned; empty takes the program's instances.
        ShadowFinalsService* service = nullptr;
        DatabaseHelper* database = nullptr;
        // The screen's match (none before it exists or after it is gone).
        std::function<MatchSession*()> session;
        // Whether the scoring screen is still shown (none: always).
        std::function<bool()> stillShown;
        std::function<void()> redraw;
        // Replaces the scoring screen by the result page; the player id is given when known
        // (it offers the history). None: nothing opens.
        std::function<void(const ShadowFinalsResult&, const std::optional<std::string>& playerId)>
            showResult;
    };

    explicit ShadowFinalsHomeHooks(Context context, QObject* parent = nullptr);
    ~ShadowFinalsHomeHooks() override;

    static bool handles(MatchMode mode) { return mode == MatchMode::shadowFinals; }

    // The screen's parts, once the screen and its match exist.
    void attachScreen(
        std::function<MatchSession*()> session, std::function<bool()> stillShown,
        std::function<void()> redraw,
        std::function<void(const ShadowFinalsResult&, const std::optional<std::string>&)>
            showResult);

    // --- GameHooks ----------------------------------------------------------------------------
    void start(MatchMode mode) override;
    void matchShot(MatchMode mode, const Shot& shot, bool isVirtualShot,
                   std::function<void()> done) override;
    void revealNextShadowFinalsShot() override;
    void complete(MatchMode mode) override;
    void matchReset(MatchMode mode) override;
    // While the race runs: its record (shadowFinalsRaceRecord), so that a start after a crash
    // between the match's end and the race's can still store the race's result.
    std::optional<Json> matchEndRecord(MatchMode mode) const override;

    // The opponent's revealed shots, one list per target page (series); none without a race.
    std::optional<std::vector<std::vector<Shot>>> opponentShotsBySeries() const;
    // The race this screen runs, while it runs (none before it starts, after it ends or when it
    // never started).
    bool isRacing() const { return started_ && !completed_; }
    bool hasStarted() const { return started_; }
    ShadowFinalsService& service() const;

    // The delayed reveal (tests fire it by its handler). Its handler reveals only once the delay
    // has passed by the program's clock, so an early timer (or a test calling it early) waits
    // for the rest.
    QTimer& revealTimer() { return reveal_.timer(); }
    bool isRevealPending() const { return reveal_.isPending(); }
    void onRevealTimer();

private:
    void revealNext();
    bool stillShown() const;
    void redraw();

    Context context_;
    DueReveal reveal_;
    std::vector<std::vector<Shot>> opponentSeriesShots_;
    bool started_ = false;
    bool completed_ = false;
};

}  // namespace korvex
