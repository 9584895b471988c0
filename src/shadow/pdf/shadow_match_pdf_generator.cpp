/*
 * Turns a finished match result into a PDF and offers it for saving. shareHeadToHeadPdf wraps
 * build in a callback for PdfSaver, and build makes a canvas, lays a kit over it and runs the page
 * helpers in the order the pages appear. Each page helper opens and closes its own flow from that
 * kit, so the order of the calls is the order of the document. Stored shots decide whether target
 * pages follow the summary.
 */
#include "shadow/pdf/shadow_match_pdf_generator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/clock.h"
#include "core/format.h"
#include "core/logging/app_logger.h"
#include "review/pdf/pdf_saver.h"
#include "shadow/shadow_finals_service.h"

namespace korvex {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Returns a reference to avoid copying shots, so the fallback has to be a static: a local empty
// list would be gone when the caller reads it. Absent lists and an index past the end both give
// that empty list.
const std::vector<Shot>& listAt(const std::optional<std::vector<std::vector<Shot>>>& lists,
                                std::size_t i) {
    static const std::vector<Shot> none;
    return lists && i < lists->size() ? (*lists)[i] : none;
}

// Appends the lists in series order. An absent optional gives an empty vector, which is then drawn
// as a face without shots.
std::vector<Shot> joined(const std::optional<std::vector<std::vector<Shot>>>& lists) {
    std::vector<Shot> all;
    if (lists)
        for (const auto& list : *lists)
            all.insert(all.end(), list.begin(), list.end());
    return all;
}

QString userDisplayName(const ShadowMatchResult& in) {
    return in.userName.empty() ? QStringLiteral("YOU") : q(in.userName);
}

void addSummaryPage(HeadToHeadKit& kit, const ShadowMatchResult& in) {
    pdf::PageFlow flow = kit.pages();
    flow.begin();
    flow.skip(16);
    const HeadToHeadPlayer user{userDisplayName(in), q(in.userCountry), q(in.userTotalDisplay()),
                                in.isWin};
    // The last value marks the winning side. A loss is neither a win nor a tie, so a tied match
    // does not mark the opponent.
    const HeadToHeadPlayer opponent{
        q(in.opponent.name), q(in.opponent.nation + "  Rank #" + std::to_string(in.opponent.rank)),
        q(in.opponent.total), !in.isWin && !in.isTied};
    const HeadToHeadVerdict verdict{
        in.isWin    ? QStringLiteral("WIN")
        : in.isTied ? QStringLiteral("TIE")
                    : QStringLiteral("LOSS"),
        QStringLiteral("Margin: ") + q(in.formatScore(in.margin())) + QStringLiteral(" pts")};
    kit.scoreBlock(flow, user, verdict, opponent);
    flow.skip(20);
    kit.sectionHeading(flow, QStringLiteral("Series Comparison"));
    flow.skip(8);

    const QString userShort = q(in.userShortName());
    const QString opponentShort = q(in.opponentShortName());
    std::vector<std::vector<HeadToHeadCell>> rows;
    // The winner text drives both the marked cell and the last column: "tie" marks neither score
    // and prints "-", "user" prints the user's short name, and what is left goes to the opponent.
    // The printed number is one above the index, so i = 0 is series 1.
    for (std::size_t i = 0; i < in.seriesRowCount(); ++i) {
        const std::string winner = in.seriesWinner(i);
        rows.push_back(
            {{QString::number(i + 1)},
             {q(in.formatSeriesWithX(in.userSeriesInnerTens(i), in.userSeriesValue(i))),
              winner == "user"},
             {q(in.formatSeriesWithX(in.opponentSeriesInnerTens(i), in.opponentSeriesValue(i))),
              winner == "opp"},
             {winner == "tie"    ? QStringLiteral("-")
              : winner == "user" ? userShort
                                 : opponentShort}});
    }
    // The four widths belong to the four columns in order and must change together with the
    // header, rows and total. The winner in the total row comes from the match flags, not from
    // counting series won.
    kit.table(flow, {50, 100, 100, 90},
              {QStringLiteral("Series"), userShort, opponentShort, QStringLiteral("Winner")}, rows,
              {QStringLiteral("Total"), q(in.userTotalDisplay()), q(in.opponent.total),
               in.isTied  ? QStringLiteral("TIE")
               : in.isWin ? userShort
                          : opponentShort});
    flow.end();
}

void addTargetPage(HeadToHeadKit& kit, const ShadowMatchResult& in,
                   std::vector<HeadToHeadKit::SideBySideRow> rows) {
    pdf::PageFlow flow = kit.pages();
    flow.begin();
    flow.skip(8);
    kit.sideBySideHeading(flow, userDisplayName(in),
                          q(in.opponent.name + " (" + in.opponent.nation + ")"));
    flow.skip(6);
    kit.sideBySideRows(flow, rows, 4, 4);
    flow.end();
}

}  // namespace

QString ShadowMatchPdfGenerator::fileName(const std::string& opponentName) {
    return headToHeadFileName(QStringLiteral("ShadowMatch_vs_"), opponentName);
}

HeadToHeadReport ShadowMatchPdfGenerator::build(const ShadowMatchResult& in,
                                                const DateTime& now) {
    pdf::PdfCanvas canvas(QStringLiteral("Vovivi Rurad - Head-to-Head"),
                          pdf::PageOrientation::landscape);
    HeadToHeadKit kit(canvas, {QStringLiteral("Vovivi Rurad  -  Head-to-Head"), q(in.eventName),
                               q(formatDate(now, "dd MMM yyyy"))});
    addSummaryPage(kit, in);

    // Shots on one side are enough for the target pages; the other side then gets empty faces.
    // With neither side's shots the report ends after the summary.
    if (in.userSeriesShots || in.opponentSeriesShots) {
        // Each side's picture holds that side's shots only: a series the shooter never shot is
        // an empty face, never the opponent's shots in the shooter's colours.
        std::vector<HeadToHeadKit::SideBySideRow> rows;
        // Runs to the fixed count, not to the number of stored series, so rows has six entries and
        // the split after the third below stays in range. A count under three would put that split
        // past the end.
        for (std::size_t i = 0; i < static_cast<std::size_t>(kSeriesShown); ++i) {
            const QImage user = renderHeadToHeadTarget(listAt(in.userSeriesShots, i), in.eventType,
                                                       HeadToHeadKit::kSeriesImageSize, false);
            const QImage opponent =
                renderHeadToHeadTarget(listAt(in.opponentSeriesShots, i), in.eventType,
                                       HeadToHeadKit::kSeriesImageSize, true);
            // The caption depends on the totals and the picture on the shots, so a series can show
            // a score above an empty face. A missing total prints "-", which keeps it apart from a
            // real score of zero.
            const QString userCaption = i < in.userSeriesTotals.size()
                                            ? q(in.formatScore(in.userSeriesTotals[i]))
                                            : QStringLiteral("-");
            const QString opponentCaption = i < in.opponentSeries.size()
                                                ? q(in.formatScore(in.opponentSeries[i]))
                                                : QStringLiteral("-");
            rows.push_back({QStringLiteral("Series %1").arg(i + 1),
                            {user, userCaption},
                            {opponent, opponentCaption}});
        }
        // Takes in the lists past the sixth too, unlike the loop above, which stops at
        // kSeriesShown.
        const QImage allUser = renderHeadToHeadTarget(joined(in.userSeriesShots), in.eventType,
                                                      HeadToHeadKit::kAllShotsImageSize, false);
        const QImage allOpponent = renderHeadToHeadTarget(
            joined(in.opponentSeriesShots), in.eventType, HeadToHeadKit::kAllShotsImageSize, true);
        // The ranges are half open: this page gets indexes 0 to 2, the next one 3 to 5.
        addTargetPage(kit, in, {rows.begin(), rows.begin() + 3});
        addTargetPage(kit, in, {rows.begin() + 3, rows.end()});
        addTargetPage(kit, in,
                      {{QStringLiteral("All 60 Shots"),
                        {allUser, q(in.userTotalDisplay())},
                        {allOpponent, q(in.opponent.total)}}});
    }

    HeadToHeadReport report;
    report.pageCount = canvas.pageCount();
    report.bytes = canvas.finish();
    // An empty buffer is treated as a failed write and becomes an exception, so callers have one
    // kind of failure to handle.
    if (report.bytes.isEmpty())
        throw std::runtime_error("the PDF document could not be written");
    report.suggestedName = fileName(in.opponent.name);
    return report;
}

void ShadowMatchPdfGenerator::shareHeadToHeadPdf(const ShadowMatchResult& input, QWidget* host,
                                                 std::function<void(const QString&)> onFailed) {
    // Holds its own copy of onFailed, because the failure may be reported after this function has
    // returned.
    const auto fail = [onFailed](const QString& error) {
        AppLogger::log("Vovivi Rurad PDF export failed: " + error.toStdString(), "ShadowMatch",
                       LogLevel::error);
        // The default onFailed is empty, and calling an empty std::function would throw.
        if (onFailed)
            onFailed(error);
    };
    // The callback owns a copy of the result, so it does not depend on the caller's object staying
    // alive. The time is taken here, when the export is requested, and not when the document gets
    // built.
    PdfSaver::buildAndSave(
        [input, now = Clock::nowLocal()] {
            HeadToHeadReport report = build(input, now);
            return PdfSaver::Built{report.bytes, report.suggestedName};
        },
        fail, host);
}

}  // namespace korvex
