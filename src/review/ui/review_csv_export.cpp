/*
 * Carries a review over to the players' CSV export. The content is generated first and then handed
 * to the save step, whose callback is turned into a single ActionOutcome for the caller.
 */
#include "review/ui/review_csv_export.h"

#include "players/csv_export.h"

namespace korvex {

void CsvExportAdapter::exportSession(const CsvExportInput& in, OutcomeHandler done) {
    const ReviewRequest& r = in.request;
    CsvSessionInfo info;
    info.series = r.series;
    info.startTime = r.startTime;
    info.prepTimeIncluded = r.includedPrepTime;
    info.sightingTimeIncluded = r.includedSightingTime;
    info.matchDuration = in.matchDuration;
    info.matchType = r.matchType;
    info.playerCategory = in.category;
    info.playerName = in.playerName;
    info.prepDuration = r.prepDuration;
    info.requiredShots = r.totalShots;
    info.sightingDuration = r.sightingDuration;
    const std::string content = CsvExport::generateCsvContent(info);
    std::optional<std::string> name;
    if (r.player)
        name = r.player->name;
    CsvExport::saveCsvToFile(
        host_, content, r.startTime, r.matchType, in.eventLabel, name,
        [done = std::move(done)](std::optional<QString> path, QString error) {
            // A path counts as success. A cancel arrives as an error text and is told apart by
            // this exact wording alone, so the literal has to match what the save step sends.
            if (path)
                done(ActionOutcome::done(*path));
            else if (error == QLatin1String("Export cancelled"))
                done(ActionOutcome::cancelled());
            else
                done(ActionOutcome::failed(QStringLiteral("Exception: ") + error));
        });
}

}  // namespace korvex
