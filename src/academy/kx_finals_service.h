#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/models/competition_records.h"

namespace korvex {

// The athlete out in one elimination round.
struct KXFinalsEliminationResult {
    std::string name;
    int place = 0;  // 8 in the first round down to 3 in the sixth
    bool isUser = false;
    bool operator==(const KXFinalsEliminationResult&) const = default;
};

// One row of the standings.
struct KXFinalsStanding {
    std::string name;
    std::string nation;
    double total = 0;
    int position = 0;
    bool isUser = false;
    bool isEliminated = false;
    std::optional<int> eliminationRound{};  // 1 = first out
    std::vector<double> shotValues;
    bool operator==(const KXFinalsStanding&) const = default;
};

// A finished KX Finals match.
struct KXFinalsResult {
    std::vector<KXFinalsStanding> standings;  // final place order; position = place
    int placement = 8;
    double userTotal = 0;
    std::string userName;
    EventType eventType = EventType::airPistol10m;
    std::string competitionName;
    std::string competitionCity;

    // "GOLD", "SILVER", "BRONZE", else "<n>th Place".
    std::string medalText() const;
    std::string eventName() const;
};

// "1st", "2nd", "3rd", "4th", "11th", ...
std::string ordinal(int n);

// The KX Finals competition: the shooter as the eighth finalist of a recorded final. Totals are
// kept in whole tenths, so a shooter level with an opponent is level, not an ulp below.
class KXFinalsService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kUserKey = "\u2605 YOU";

    explicit KXFinalsService(QObject* parent = nullptr);
    ~KXFinalsService() override;
    static KXFinalsService& instance();
    static void setInstance(KXFinalsService* service);

    bool hasSession() const { return hasSession_; }
    bool isActive() const { return isActive_; }
    const std::vector<FinalsEntry>& opponents() const { return opponents_; }
    const std::map<std::string, int>& shotsRevealed() const { return shotsRevealed_; }
    // Running totals in tenths, keys in insertion order (the shooter first).
    const std::vector<std::pair<std::string, std::int64_t>>& runningTotals() const {
        return runningTotals_;
    }
    double runningTotal(const std::string& key) const;
    const std::vector<std::string>& eliminated() const { return eliminated_; }
    const std::vector<std::string>& eliminationSchedule() const { return eliminationSchedule_; }
    const std::string& userName() const { return userName_; }
    const std::string& userCountry() const { return userCountry_; }
    const std::vector<double>& userShots() const { return userShots_; }

    static std::string opponentKey(const FinalsEntry& entry);

    // Needs seven opponents (keeps the first seven) with distinct keys.
    bool startSession(const std::vector<FinalsEntry>& opponents, const std::string& userName,
                      const std::string& userCountry);
    std::map<std::string, std::vector<CompetitionShot>> advanceOpponentShots(int count);
    void addUserShot(double decimalScore);
    void setUserTotalScore(double total);
    std::optional<KXFinalsEliminationResult> checkElimination(int round);
    void completeFullCompetition();
    // Live standings: all eight by running total (the shooter ahead on equal totals).
    std::vector<KXFinalsStanding> getLeaderboard() const;
    // The final order: survivors by total, then those out, last out first; position = place.
    std::vector<KXFinalsStanding> getFinalStandings() const;
    int userPlacement() const;
    bool userWon() const;
    void clearSession();

signals:
    void activeChanged(bool active);

private:
    std::int64_t totalOf(const std::string& key) const;
    std::int64_t& totalRef(const std::string& key);
    bool isOut(const std::string& key) const;
    KXFinalsStanding standingFor(const std::string& key, std::int64_t tenths, int position) const;
    const FinalsEntry* opponentFor(const std::string& key) const;

    bool hasSession_ = false;
    bool isActive_ = false;
    std::vector<FinalsEntry> opponents_;
    std::map<std::string, int> shotsRevealed_;
    std::vector<std::pair<std::string, std::int64_t>> runningTotals_;
    std::vector<std::string> eliminated_;
    std::vector<std::string> eliminationSchedule_;
    std::string userName_ = "Athlete";
    std::string userCountry_;
    std::vector<double> userShots_;
};

}  // namespace korvex
