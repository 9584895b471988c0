#pragma once

#include <functional>

#include "academy/championship_sim_service.h"
#include "academy/kx_finals_service.h"
#include "academy/kx_finals_standings.h"
#include "academy/rank_me_service.h"

namespace korvex {

// The pages the competitions open over the scoring screen. Each call hands over its own copy of
// what it shows and reports through `closed` (once) when the page or dialog has closed, however
// it closed. One per scoring screen.
class CompetitionPages {
public:
    using Closed = std::function<void()>;
    virtual ~CompetitionPages() = default;
    virtual void openRankMeResult(const RankMeResult& result, Closed closed) = 0;
    virtual void openChampionshipResult(const ChampSimResult& result, Closed closed) = 0;
    virtual void openKXFinalsResult(const KXFinalsResult& result, Closed closed) = 0;
    // The standings at a break; the dialog's own timer closes it after autoContinueSeconds.
    virtual void showKXFinalsStandings(const KXFinalsBreakStandings& standings, Closed closed) = 0;
};

// Until the pages are drawn: writes what a page would show to the log and reports it closed at
// once.
class LoggingCompetitionPages : public CompetitionPages {
public:
    void openRankMeResult(const RankMeResult& result, Closed closed) override;
    void openChampionshipResult(const ChampSimResult& result, Closed closed) override;
    void openKXFinalsResult(const KXFinalsResult& result, Closed closed) override;
    void showKXFinalsStandings(const KXFinalsBreakStandings& standings, Closed closed) override;
};

}  // namespace korvex
