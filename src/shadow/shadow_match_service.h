#pragma once

#include <QObject>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/models/competition_records.h"
#include "core/models/shot.h"

namespace korvex {

// The short form of a name: "A. Gh" when the first word is longer than the last, else
// "Abc D."; fewer than two words leave the name as it came. Both shadow races use it.
std::string shadowShortName(const std::string& name);

// A Vovivi Rurad race: the shooter's 60-shot qualification against one athlete's recorded shots,
// drawn six series of ten.
inline constexpr int kShadowMatchSeriesShots = 10;
inline constexpr int kShadowMatchSeriesCount = 6;

// A race figure in whole tenths, as the scores and totals are kept (halves away from zero; not a
// finite number: 0). Sums of decimal scores differ from the tenths they stand for in their last
// bits, so a race compares its gaps and judges its Shadow Finals ties on these, never on the sums.
long long raceTenths(double value);

// Whether two race figures are level: closer than a hundredth (a hundredth apart is a lead; the
// tolerance below it only absorbs the noise of summing decimal scores).
bool shadowMatchIsTie(double difference);

struct ShadowMatchSession {
    EventType eventType = EventType::airPistol10m;
    bool operator==(const ShadowMatchSession&) const = default;
};

struct ShadowMatchShotResult {
    double userValue = 0;
    double opponentValue = 0;  // the last revealed opponent shot's value, 0 before the first
    double gap = 0;            // user total - opponent total, signed
    int userShotCount = 0;     // this shot's number, from 1
};

// The outcome of a race. The service fills the race's own figures (up to isIntegerScoring); the
// scoring screen adds the shooter and the shots per series before the pages use it.
struct ShadowMatchResult {
    bool isWin = false;
    bool isTied = false;
    double userTotal = 0;
    // The opponent's first n recorded shots, n the shooter's match shots (at most the
    // recording's length); whole rings in air pistol.
    double opponentTotal = 0;
    CompetitorResult opponent;             // non-finite recorded values read 0
    std::vector<double> userSeriesTotals;  // one per 10 of the shooter's values, the last partial
    // The opponent's series: the sum of the recorded scores of that series (whole rings in air
    // pistol) when the recording holds its 10 shots, else the recorded series total.
    std::vector<double> opponentSeries;
    bool isIntegerScoring = false;  // air pistol: whole rings, no decimals shown
    std::string userName = "YOU";
    std::string userCountry;
    int userInnerTens = 0;
    std::string eventName;  // "10m Air Rifle" / "10m Air Pistol"
    EventType eventType = EventType::airPistol10m;
    // The shooter's match shots per series (a series without match shots has no entry).
    std::optional<std::vector<std::vector<Shot>>> userSeriesShots;
    // The opponent's shots per display series, as many as the verdict counts.
    std::optional<std::vector<std::vector<Shot>>> opponentSeriesShots;

    // 0 decimals with integer scoring, else 1; a value that rounds to zero shows no sign.
    std::string formatScore(double value) const;
    // "575-18x", "612.4-41x".
    std::string userTotalDisplay() const;
    std::string formatSeriesWithX(int innerTens, double value) const;
    int userSeriesInnerTens(std::size_t i) const;
    int opponentSeriesInnerTens(std::size_t i) const;
    // |userTotal - opponentTotal|, never -0.
    double margin() const;
    // The centre pill: "+1.3" for a win, "-3" for a loss (its own sign), "0.0" / "0" for a tie.
    std::string marginDisplay() const;
    std::string userShortName() const;
    std::string opponentShortName() const;

    // The series table: as many rows as the longer of the two series lists; a missing value
    // reads 0.
    std::size_t seriesRowCount() const;
    double userSeriesValue(std::size_t i) const;
    double opponentSeriesValue(std::size_t i) const;
    // "tie", "user" or "opp" for series i (level when closer than a hundredth).
    std::string seriesWinner(std::size_t i) const;
};

// The one Vovivi Rurad race that is running: the shooter's match shots, the opponent's recorded
// shots as the scoring screen reveals them, both totals. It owns no timer and decides nothing
// about when a shot is revealed. Made once by the application's services. Nothing of a race is
// stored.
class ShadowMatchService : public QObject {
    Q_OBJECT
public:
    explicit ShadowMatchService(QObject* parent = nullptr);
    ~ShadowMatchService() override;
    static ShadowMatchService& instance();
    static void setInstance(ShadowMatchService* service);

    // Millimetres from the recorded metres with y turned to point down, the whole score cut
    // from the decimal, stamped now. A value that is not finite counts and draws as 0.
    static Shot convertCompetitionShot(const CompetitionShot& recorded, int shotIndex);

    // Starts a race of `eventType` against `opponent` (the scoring screen's entry: the picker
    // hands the opponent over in MatchConfig::shadowMatchOpponent). False, and the service left
    // inactive holding no race, when the opponent has no recorded shots.
    bool startSession(EventType eventType, const CompetitorResult& opponent);
    // Drops any race held: inactive, no session, no opponent.
    void stop();
    // The same race from its start: the same opponent and event, every count 0. False when no
    // race is held.
    bool restart();
    std::optional<ShadowMatchShotResult> processUserShot(const Shot& shot);
    std::optional<CompetitionShot> getNextOpponentShot();
    std::optional<ShadowMatchResult> completeMatch();

    const std::optional<ShadowMatchSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    const std::optional<CompetitorResult>& opponent() const { return opponent_; }
    int shotsRevealed() const { return shotsRevealed_; }
    double userTotal() const { return userTotal_; }
    double opponentTotal() const { return opponentTotal_; }
    int userShotCount() const { return userShotCount_; }
    const std::vector<double>& userShotValues() const { return userShotValues_; }
    // Air pistol: the shooter's and the opponent's shots count whole rings.
    bool isIntegerScoring() const;
    // What one recorded shot adds to the opponent's total in this race.
    double opponentValueOf(const CompetitionShot& recorded) const;

signals:
    void sessionChanged();
    void isActiveChanged(bool active);
    // Any figure changed (a shot taken or revealed, a start, a reset).
    void changed();

private:
    void clear();

    std::optional<ShadowMatchSession> session_;
    bool isActive_ = false;
    std::optional<CompetitorResult> opponent_;
    int shotsRevealed_ = 0;
    double userTotal_ = 0;
    double opponentTotal_ = 0;
    int userShotCount_ = 0;
    std::vector<double> userShotValues_;
};

}  // namespace korvex
