#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "core/models/competition_records.h"

namespace korvex {

// The outcome of a Championship Sim match: the shooter in the recorded qualification field.
struct ChampSimResult {
    int fieldSize = 1;  // the field plus the shooter
    double userTotal = 0;
    int userInnerTens = 0;
    std::string competitionName;
    std::string competitionCity;
    std::string eventCode;
    std::vector<CompetitorResult> field;  // its own copy, best total first
    double finalsGap = 0;                 // the shooter's total minus the field's eighth
    double percentBeaten = 100;
    // The shooter's place in the table (total, then inner tens; equal on both share it).
    int place = 1;
    bool madeFinals = true;  // place 8 or better
    bool isAirPistol = false;
    std::string playerName;
    std::string playerCountry;
    std::vector<double> userSeries;

    std::string userTotalDisplay() const;
};

// The running Championship Sim match: the competition's field from the start hook to the result
// page. One per process (AppServices).
class ChampionshipSimService : public QObject {
    Q_OBJECT
public:
    explicit ChampionshipSimService(QObject* parent = nullptr);
    ~ChampionshipSimService() override;
    static ChampionshipSimService& instance();
    static void setInstance(ChampionshipSimService* service);

    bool hasSession() const { return hasSession_; }
    bool isActive() const { return isActive_; }
    const std::vector<CompetitorResult>& qualificationField() const { return field_; }
    const std::string& competitionName() const { return competitionName_; }
    const std::string& city() const { return city_; }
    const std::string& eventCode() const { return eventCode_; }

    // An empty field is refused (false, nothing kept); else the field is kept best total first.
    bool startSession(const std::string& city, const std::string& competitionName,
                      const std::string& eventCode, const std::vector<CompetitorResult>& field);
    ChampSimResult calculateFinalRanking(int userInnerTens, bool isAirPistol,
                                         const std::string& userName,
                                         const std::string& userCountry,
                                         const std::vector<double>& userSeries,
                                         double userTotal) const;
    void clearSession();

signals:
    void activeChanged(bool active);
    void sessionChanged(bool hasSession);

private:
    bool hasSession_ = false;
    bool isActive_ = false;
    std::vector<CompetitorResult> field_;
    std::string competitionName_;
    std::string city_;
    std::string eventCode_;
};

}  // namespace korvex
