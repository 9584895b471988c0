#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "academy/competition_pages.h"
#include "core/match_config.h"
#include "core/models/series.h"
#include "match/match_hooks.h"

namespace korvex {

class ChampionshipSimService;
class CompetitionDataService;
class KXFinalsService;
class RankMeService;

// The competitions' part of the scoring screen's game hooks (Revi Va, Championship Sim, KX
// Finals): the start hooks, KX Finals' step per match shot, the standings at each break and the
// completion with its result page. One per scoring screen, which owns it; it acts only on a
// competition this screen started, and completes it once.
class AcademyMatchHooks : public QObject, public GameHooks {
    Q_OBJECT
public:
    struct Context {
        MatchConfig config;
        // Not owned; empty takes the program's instances.
        CompetitionDataService* data = nullptr;
        RankMeService* rankMe = nullptr;
        ChampionshipSimService* championship = nullptr;
        KXFinalsService* kxFinals = nullptr;
        // The pages over the screen (none: LoggingCompetitionPages).
        std::unique_ptr<CompetitionPages> pages;
        // The match's series (none before the match exists).
        std::function<const std::vector<Series>*()> series;
        // Whether the scoring screen is still shown (none: always).
        std::function<bool()> stillShown;
        // Leaves the scoring screen by its own path (save, then pop).
        std::function<void()> leaveMatchScreen;
        std::function<void()> redraw;
    };

    explicit AcademyMatchHooks(Context context, QObject* parent = nullptr);
    ~AcademyMatchHooks() override;

    // Whether the hooks serve this mode.
    static bool handles(MatchMode mode);

    // The screen's parts, once the screen and its match exist (the start hooks need none of
    // them).
    void attachScreen(std::function<const std::vector<Series>*()> series,
                      std::function<bool()> stillShown, std::function<void()> leaveMatchScreen,
                      std::function<void()> redraw);
    // The pages that draw the results and standings (the previous ones are dropped).
    void setPages(std::unique_ptr<CompetitionPages> pages);

    // --- GameHooks ----------------------------------------------------------------------------
    void start(MatchMode mode) override;
    void matchShot(MatchMode mode, const Shot& shot, bool isVirtualShot,
                   std::function<void()> done) override;
    void complete(MatchMode mode) override;
    void showKXFinalsStandings() override;

    // State (tests).
    int kxFinalsBreakCount() const { return kxBreakCount_; }
    bool kxFinalsStarted() const { return kxStarted_; }
    bool kxFinalsCompleted() const { return kxCompleted_; }
    CompetitionPages& pages() { return *context_.pages; }

private:
    struct Totals {
        std::int64_t tenths = 0;
        int innerTens = 0;
        std::vector<double> series;  // totals above 0
    };
    Totals qualificationTotals(bool wholePoints) const;
    double kxUserTotal() const;
    bool stillShown() const;
    void afterResultPage(std::function<void()> clear);

    void initializeRankMe();
    void initializeChampionshipSim();
    void initializeKXFinals();
    void completeRankMe();
    void completeChampionshipSim();
    void completeKXFinals();

    CompetitionDataService& data() const;
    RankMeService& rankMe() const;
    ChampionshipSimService& championship() const;
    KXFinalsService& kxFinals() const;

    Context context_;
    bool rankMeStarted_ = false;
    bool championshipStarted_ = false;
    bool kxStarted_ = false;
    bool kxCompleted_ = false;
    bool resultOpened_ = false;
    int kxBreakCount_ = 0;
};

}  // namespace korvex
