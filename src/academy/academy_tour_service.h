#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "academy/academy_tour.h"
#include "core/models/player.h"

namespace korvex {

class DatabaseHelper;

// The tour's figures and the per-player record of the tour. The figures are counted from the
// data files once per run, off the user-interface thread, and kept (the fallback figures too,
// after a failure). The record is saved into the player's stored row: only its tour entry in the
// training preferences changes, so a stale copy of the player never overwrites anything else.
class AcademyTourService : public QObject {
    Q_OBJECT
public:
    explicit AcademyTourService(DatabaseHelper* database = nullptr, QObject* parent = nullptr);
    ~AcademyTourService() override;

    // The program's instance (the one registered; a process-wide one without a database
    // otherwise).
    static AcademyTourService& instance();
    static void setInstance(AcademyTourService* service);

    // The kept figures, computing them first when there are none; `done` runs on this object's
    // thread (at once when they are kept; not at all once this object is gone). Never fails: a
    // file that cannot be read gives the fallback figures.
    void fetchLiveStats(std::function<void(const AcademyStats&)> done);
    const std::optional<AcademyStats>& stats() const { return stats_; }
    // The counting itself, on the calling thread: the figures, or the fallback after writing
    // "AcademyTourService.fetchLiveStats failed: <error>".
    static AcademyStats loadStats();

    // Records that the player opened the explanation of mode `key`; returns the player to use
    // from then on. Already recorded: the same player, nothing written.
    Player markModeSeen(const Player& player, const std::string& key);
    // Records that the player does not want the tour shown by itself again.
    Player markDismissed(const Player& player);

    // Keeps the given figures (tests, or a caller that counted them), or forgets them.
    void useStats(std::optional<AcademyStats> stats) { stats_ = std::move(stats); }

    // Whether the data is sample data, asked when counted figures are kept: their `isSample`
    // is this mark, the one the Academy hub's cards read, not the counting's own. So a tour over
    // the fallback figures (one file failed) still says "sample" where the hub does. Unset: the
    // program's competition data (CompetitionDataService::instance().isSampleData()).
    void setSampleMark(std::function<bool()> mark) { sampleMark_ = std::move(mark); }

private:
    Player save(const Player& player, const AcademyTourPreferences& tour,
                const std::function<AcademyTourPreferences(AcademyTourPreferences)>& change,
                const char* operation);

    bool isSampleData() const;

    DatabaseHelper* database_;
    std::function<bool()> sampleMark_;
    std::optional<AcademyStats> stats_;
    bool loading_ = false;
    std::vector<std::function<void(const AcademyStats&)>> waiting_;
};

}  // namespace korvex
