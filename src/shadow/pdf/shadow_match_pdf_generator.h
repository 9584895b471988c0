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
#include "shadow/shadow_match_service.h"

class QWidget;

namespace korvex {

// The head-to-head report of a finished Vovivi Rurad race: a summary page with the series
// table, two pages of the two sides' series targets side by side (three a page), and a page of
// all shots of each side. Stateless; every function reads its inputs only.
class ShadowMatchPdfGenerator {
public:
    static constexpr int kSeriesShown = 6;

    // The document dated `now`. Throws std::exception when it cannot be built.
    static HeadToHeadReport build(const ShadowMatchResult& result, const DateTime& now);
    // Builds the report and offers it to the save dialog; nothing waits for it. A failure
    // (building or writing) is logged at error level under "ShadowMatch" as "Vovivi Rurad PDF
    // export failed: " and the reason, and handed to onFailed; a cancel and a success say
    // nothing.
    static void shareHeadToHeadPdf(const ShadowMatchResult& result, QWidget* host = nullptr,
                                   std::function<void(const QString& error)> onFailed = {});
    // "ShadowMatch_vs_<name>.pdf".
    static QString fileName(const std::string& opponentName);
};

}  // namespace korvex
