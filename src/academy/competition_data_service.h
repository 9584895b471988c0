#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "academy/competition_data.h"

namespace korvex {

// The process-wide holder of the competition data files: the simulated championships with their
// qualification fields, the recorded finals and the difficulty tiers, loaded once by initialize
// and read by the synchronous queries. Shadow-opponent files are read again on each request.
// Failures are logged under "CompetitionData" and leave that part empty; nothing is thrown to
// callers.
class CompetitionDataService : public QObject {
    Q_OBJECT
public:
    // Draws an index below n (getFinalists' random picks).
    using RandomIndex = std::function<std::size_t(std::size_t n)>;

    explicit CompetitionDataService(QObject* parent = nullptr);
    ~CompetitionDataService() override;

    // The program's instance (the one AppServices registered; a process-wide one otherwise).
    static CompetitionDataService& instance();
    static void setInstance(CompetitionDataService* service);

    // Loads the championship, finals and difficulty files once. The reading and decoding run off
    // the user-interface thread; the tables are installed on this object's thread, then `done`
    // runs there. Already loaded: `done` runs at once. A call while a load runs joins that load.
    void initialize(std::function<void()> done = {});
    // The same load read and installed on the calling thread (tools and the fuzz target, where
    // a worker adds nothing to the read). Does nothing when loaded or while a load runs.
    void initializeHere();
    bool isLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }

    // --- Tables (owned here; readers must not keep references across a load) ---------------
    const std::vector<SimCompetition>& simCompetitions() const { return simCompetitions_; }
    const std::map<std::string, std::vector<SimEntry>>& simEntriesByCode() const {
        return simEntriesByCode_;
    }
    const std::map<std::string, std::vector<FinalsEntry>>& finalsEntriesByCode() const {
        return finalsEntriesByCode_;
    }
    // Codes in the order of the files.
    const std::vector<std::string>& difficultyCodes() const { return difficultyCodes_; }

    // --- Lookups ------------------------------------------------------------------------------
    std::vector<DifficultyLevel> getDifficultyLevels(const std::string& code) const;
    int getAthleteCount(const std::string& code, const std::string& level) const;
    // The stored list (empty for an unknown code or level).
    const std::vector<DifficultyAthlete>& getDifficultyAthletes(const std::string& code,
                                                                const std::string& level) const;
    // Reads the code's and level's shadow file now (level as one of the five names, exact case);
    // empty for a code or level outside the table or a file that fails.
    std::vector<CompetitorResult> loadShadowOpponents(const std::string& code,
                                                      const std::string& level) const;
    // The same read off the user-interface thread; `done` runs on this object's thread (not when
    // this object is gone).
    void loadShadowOpponentsAsync(const std::string& code, const std::string& level,
                                  std::function<void(std::vector<CompetitorResult>)> done);
    // The shadow file's path under the assets folder, or none outside the table.
    static std::optional<std::string> shadowFilePath(const std::string& code,
                                                     const std::string& level);

    // The English name of the two national-meet competitions stored in Japanese; else `name`.
    static std::string translateName(const std::string& name);

    // Whether the championship file's "metadata" marks the data as synthetic sample data
    // ("sample": true). Read once, when first asked (from the loaded file when loaded).
    bool isSampleData();

    // --- Queries over the loaded tables --------------------------------------------------------
    static FinalsCompetitionTier classifyCompetition(const std::string& name);
    std::map<FinalsCompetitionTier, std::vector<FinalsCompetitionInfo>> getFinalsCompetitionsByTier(
        const std::string& code) const;
    // Up to seven finalists of the first final whose "<competition>_<city>_<date>" key (or
    // translated name) contains `competitionName`, else of a random final; best rank first,
    // never two with the same name and nation.
    std::vector<FinalsEntry> getFinalists(const std::string& competitionName,
                                          const std::string& code) const;
    // The finalists of the final listed under this shown name, city and date (the picker's
    // tile); empty when there is no such final of at least seven entries.
    std::vector<FinalsEntry> getFinalistsOf(const std::string& name, const std::string& city,
                                            const std::string& date, const std::string& code) const;
    std::vector<FinalsEntry> loadShadowFinalsGoldMedalists(const std::string& code,
                                                           FinalsCompetitionTier tier) const;
    std::map<FinalsCompetitionTier, int> getShadowFinalsGoldMedalistCounts(
        const std::string& code) const;
    std::vector<SimCompetition> getSimCompetitionsForEvent(const std::string& code) const;
    std::optional<SimCompetition> getSimCompetition(const std::string& id) const;
    int getSimFieldSize(const std::string& id, const std::string& code) const;
    std::vector<CompetitorResult> getSimQualificationField(const std::string& id,
                                                           const std::string& code) const;

    // Replaces the random source of getFinalists (tests); empty restores the unseeded one.
    void setRandomIndex(RandomIndex random);

    // Asset paths (under the assets folder).
    static constexpr const char* kChampionshipPath = "competitions/10m_championship_sim.json";
    static constexpr const char* kDifficultyPath = "competitions/difficulty_levels.json";
    static std::string finalsPath(const std::string& code);

signals:
    void loadingChanged(bool loading);
    void loadedChanged();

public:
    struct LoadResult;

private:
    // Reads and decodes the three files (any thread).
    static std::shared_ptr<LoadResult> readFiles();
    void install(const std::shared_ptr<LoadResult>& result);
    std::size_t randomIndex(std::size_t n) const;

    std::vector<SimCompetition> simCompetitions_;
    std::map<std::string, std::vector<SimEntry>> simEntriesByCode_;
    std::map<std::string, std::vector<FinalsEntry>> finalsEntriesByCode_;
    std::map<std::string, std::vector<DifficultyLevel>> difficultyLevelsByCode_;
    std::map<std::string, std::map<std::string, std::vector<DifficultyAthlete>>>
        difficultyAthletesByCode_;
    std::vector<std::string> difficultyCodes_;
    std::optional<bool> sampleData_;
    bool loaded_ = false;
    bool loading_ = false;
    std::vector<std::function<void()>> waiting_;
    RandomIndex random_;
};

}  // namespace korvex
