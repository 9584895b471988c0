#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "core/match_config.h"
#include "core/models/series.h"
#include "core/models/shot.h"
#include "match/match_hooks.h"
#include "shadow/due_reveal.h"
#include "shadow/shadow_match_service.h"

namespace korvex {

class MatchSession;

// Runs a Vovivi Rurad race on the scoring screen: starts it when the match starts, puts the
// opponent's first recorded shot on the target when match firing begins, feeds every match shot
// and reveals the opponent's next shot 2 s after it, and at the end hands the result to the
// screen. The opponent's shots are drawn on the shooter's own series pages, ten a page. One per
// scoring screen, which owns it; it acts only on a race this screen started.
class ShadowMatchHomeHooks : public QObject, public GameHooks {
    Q_OBJECT
public:
    static constexpr int kRevealDelayMs = 2000;

    struct Context {
        MatchConfig config;
        // Not owned; empty takes the program's instance.
        ShadowMatchService* service = nullptr;
        // The screen's match (none before it exists or after it is gone).
        std::function<MatchSession*()> session;
        // Whether the scoring screen is still shown (none: always).
        std::function<bool()> stillShown;
        std::function<void()> redraw;
        // Turns the target view (and the full-screen target when shown) to the first match
        // series' page.
        std::function<void()> showFirstSeriesPage;
        // Replaces the scoring screen by the result page (none: nothing opens).
        std::function<void(const ShadowMatchResult&)> showResult;
    };

    explicit ShadowMatchHomeHooks(Context context, QObject* parent = nullptr);
    ~ShadowMatchHomeHooks() override;

    static bool handles(MatchMode mode) { return mode == MatchMode::shadowMatch; }

    // The screen's parts, once the screen and its match exist.
    void attachScreen(std::function<MatchSession*()> session, std::function<bool()> stillShown,
                      std::function<void()> redraw, std::function<void()> showFirstSeriesPage,
                      std::function<void(const ShadowMatchResult&)> showResult);

    // --- GameHooks ----------------------------------------------------------------------------
    void start(MatchMode mode) override;
    void matchFiringStarted(MatchMode mode) override;
    void matchShot(MatchMode mode, const Shot& shot, bool isVirtualShot,
                   std::function<void()> done) override;
    void complete(MatchMode mode) override;
    void matchReset(MatchMode mode) override;

    // The opponent's revealed shots, one list per series page; none without a race.
    std::optional<std::vector<std::vector<Shot>>> opponentShotsBySeries() const;
    // The race this screen runs, while it runs.
    bool isRacing() const { return started_ && !completed_; }
    bool hasStarted() const { return started_; }
    int shotsRevealed() const { return shotsRevealed_; }
    ShadowMatchService& service() const;

    // The delayed reveal. Its handler reveals only once the delay has passed by the program's
    // clock, so an early timer (or a test calling it early) waits for the rest.
    QTimer& revealTimer() { return reveal_.timer(); }
    bool isRevealPending() const { return reveal_.isPending(); }
    void onRevealTimer();

    // The result the pages show: the race's own figures with the shooter (name, country, inner
    // tens, shots per series) and the event filled in from the match.
    static ShadowMatchResult screenResult(const ShadowMatchResult& race, const MatchConfig& config,
                                          const std::vector<Series>& series,
                                          std::vector<std::vector<Shot>> opponentSeriesShots);

private:
    void revealNext();
    // The opponent's shots per series for the verdict: the first `count` recorded shots, as
    // drawn where they were revealed.
    std::vector<std::vector<Shot>> opponentShotsForResult(int count) const;
    bool stillShown() const;
    void redraw();

    Context context_;
    DueReveal reveal_;
    std::vector<std::vector<Shot>> opponentSeriesShots_;
    int shotsRevealed_ = 0;
    bool started_ = false;
    bool completed_ = false;
};

}  // namespace korvex
