#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/shot.h"
#include "shadow/pdf/head_to_head_kit.h"

class QWidget;

namespace korvex {

// Everything the Vovivi Rurad head-to-head report draws, as the finished race gives it. The
// verdict's figures are the race's own: the opponent's side counts only its first n recorded
// shots, n = the shooter's match shots.
struct ShadowMatchPdfInput {
    bool isWin = false;
    bool isTied = false;
    double userTotal = 0;
    double opponentTotal = 0;       // the opponent's shots that count in the race
    bool isIntegerScoring = false;  // 10 m air pistol: whole rings, shown without decimals
    std::string userName;           // empty: "YOU"
    std::string userCountry;
    int userInnerTens = 0;
    std::string eventName;  // "10m Air Rifle" or "10m Air Pistol"
    EventType eventType = EventType::airPistol10m;
    std::string opponentName;
    std::string opponentNation;
    int opponentRank = 0;
    std::string opponentRecordedTotal;  // the recorded total as the data file prints it
    // One entry per series of 10 of the shooter's values (a last partial series too).
    std::vector<double> userSeriesTotals;
    // The opponent's value of each recorded series: the sum of its recorded scores of that
    // series (whole rings in air pistol) when the recording holds its 10 shots, else the value
    // the file records.
    std::vector<double> opponentSeriesValues;
    // The shots per series: the shooter's match shots, the opponent's counted shots per display
    // series. Both absent: the report is its summary page alone.
    std::optional<std::vector<std::vector<Shot>>> userSeriesShots;
    std::optional<std::vector<std::vector<Shot>>> opponentSeriesShots;

    // 0 decimals with whole-ring scoring, else 1; a value that is not finite reads as 0.
    std::string formatScore(double value) const;
    // "575-18x", "612.4-41x".
    std::string userTotalDisplay() const;
    // |userTotal - opponentTotal|, never -0.
    double margin() const;
    std::string userShortName() const;
    std::string opponentShortName() const;
    // Inner tens among entry i of the shot lists; 0 when there is no such entry.
    int userSeriesInnerTens(std::size_t i) const;
    int opponentSeriesInnerTens(std::size_t i) const;
};

// The head-to-head report of a finished Vovivi Rurad race: a summary page with the series
// table, two pages of the two sides' series targets side by side (three a page), and a page of
// all shots of each side. Stateless; every function reads its inputs only.
class ShadowMatchPdfGenerator {
public:
    static constexpr int kSeriesShown = 6;

    // The document dated `now`. Throws std::exception when it cannot be built.
    static HeadToHeadReport build(const ShadowMatchPdfInput& input, const DateTime& now);
    // Builds the report and offers it to the save dialog; nothing waits for it. A failure
    // (building or writing) is logged at error level under "ShadowMatch" as "Vovivi Rurad PDF
    // export failed: " and the reason, and handed to onFailed; a cancel and a success say
    // nothing.
    static void shareHeadToHeadPdf(const ShadowMatchPdfInput& input, QWidget* host = nullptr,
                                   std::function<void(const QString& error)> onFailed = {});
    // "ShadowMatch_vs_<name>.pdf".
    static QString fileName(const std::string& opponentName);
};

}  // namespace korvex
