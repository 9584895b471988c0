#pragma once

#include <QString>
#include <functional>
#include <string>

#include "core/date_time.h"
#include "shadow/pdf/head_to_head_kit.h"
#include "shadow/shadow_finals_service.h"

class QWidget;

namespace korvex {

// The head-to-head report of a finished Shadow Finals race: a summary page with the stage table,
// three pages of the two sides' stage targets side by side, and a page of all 24 shots of each.
// Stateless; every function reads its inputs only.
class ShadowFinalsPdfGenerator {
public:
    // The document dated `now`. Throws std::exception when it cannot be built.
    static HeadToHeadReport build(const ShadowFinalsResult& result, const DateTime& now);
    // Builds the report and offers it to the save dialog. A failure (building or writing) is
    // logged at error level under "HomeScreen" as "Shadow Finals PDF export failed: " and the
    // reason, and handed to onFailed; a cancel and a success say nothing.
    static void shareHeadToHeadPdf(const ShadowFinalsResult& result, QWidget* host = nullptr,
                                   std::function<void(const QString& error)> onFailed = {});
    // "ShadowFinals_vs_<name>.pdf".
    static QString fileName(const std::string& opponentName);

    // A stage of the report's table is tied within 0.05 (the race's own rounding), whatever
    // decides it on the result page: "tie", "user" or "opp".
    static std::string tableStageWinner(double userScore, double opponentScore);
};

}  // namespace korvex
