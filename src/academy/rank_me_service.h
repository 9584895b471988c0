#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/enums.h"

namespace korvex {

// One row of a Revi Va ranking.
struct RankMeEntry {
    std::string name;
    std::string nation;
    double total = 0;              // the total shown (tenths / 10)
    std::int64_t totalTenths = 0;  // what the ranking compares
    int innerTens = 0;
    std::string totalText;
    std::vector<int> series;
    bool isUser = false;
    int rank = 0;
    bool operator==(const RankMeEntry&) const = default;
};

// The outcome of a Revi Va match: the shooter among the tier's athletes.
struct RankMeResult {
    int rank = 0;
    int fieldSize = 0;
    double userTotal = 0;
    int userInnerTens = 0;
    std::string playerName;
    std::string eventName;
    std::string tier;
    bool isAirPistol = false;
    std::vector<RankMeEntry> entries;  // sorted and ranked

    // "575-21x" (air pistol) or "628.4-47x".
    std::string userTotalDisplay() const;
};

// The shooter's total as the qualification results print it: no decimals for air pistol, else
// one, then "-", the inner tens and "x".
std::string qualificationTotalText(double total, int innerTens, bool wholePoints);

// The running Revi Va match: the chosen tier and its athletes, from the start hook to the result
// page. One per process (AppServices).
class RankMeService : public QObject {
    Q_OBJECT
public:
    explicit RankMeService(QObject* parent = nullptr);
    ~RankMeService() override;
    static RankMeService& instance();
    static void setInstance(RankMeService* service);

    bool isActive() const { return isActive_; }
    const std::string& difficultyLevel() const { return difficultyLevel_; }
    const std::string& eventName() const { return eventName_; }
    const std::vector<DifficultyAthlete>& athletes() const { return athletes_; }

    // An empty tier is refused (false; the service keeps what it held). Otherwise keeps a copy.
    bool startSession(const std::vector<DifficultyAthlete>& athletes,
                      const std::string& difficultyLevel, const std::string& eventCode,
                      const std::string& eventName);
    // Ranks the shooter among the athletes: total, then inner tens (in whole tenths).
    RankMeResult calculateRanking(EventType eventType, int userInnerTens,
                                  const std::string& userName, const std::string& userNation,
                                  const std::vector<double>& userSeries, double userTotal) const;
    void clearSession();

signals:
    void activeChanged(bool active);

private:
    void setActive(bool active);

    bool isActive_ = false;
    std::string difficultyLevel_;
    std::string eventName_;
    std::vector<DifficultyAthlete> athletes_;
};

}  // namespace korvex
