/*
 * Turns a finished race result into a PDF of landscape pages and hands it to the saver. build
 * works on a copy whose figures are all finite, draws the summary page with its score block and
 * stage table, renders the target pictures, and then lays them out on three pages of stages and
 * one with all shots. The pages share one canvas through the kit, so the order of the calls is the
 * order of the pages. shareHeadToHeadPdf wraps build for PdfSaver and logs a failure before
 * passing it on.
 */
#include "shadow/pdf/shadow_finals_pdf_generator.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "academy/competition_data_service.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/logging/app_logger.h"
#include "review/pdf/pdf_saver.h"
#include "shadow/shadow_match_service.h"

namespace korvex {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString oneDecimal(double value) {
    return q(format::fixed(headToHeadFinite(value), 1));
}

// The result as the report draws it: every figure a finite number.
ShadowFinalsResult finiteResult(ShadowFinalsResult r) {
    // Each figure is cleaned by itself: a total that is NaN becomes 0, while a finite margin stays
    // as given and is not worked out again from the totals.
    r.userTotal = headToHeadFinite(r.userTotal);
    r.opponentTotal = headToHeadFinite(r.opponentTotal);
    r.margin = headToHeadFinite(r.margin);
    for (StageResult& s : r.stages) {
        s.userScore = headToHeadFinite(s.userScore);
        s.opponentScore = headToHeadFinite(s.opponentScore);
    }
    return r;
}

// Looks a stage up by its stageIndex, not by its place in the list, so r.stages may be unordered
// or incomplete. A stage that is absent comes back with its planned shot count and 0 for both
// scores, so its row on a target page reads 0.0 on each side. The index must lie within
// kShadowFinalsStageShotCounts.
StageResult stageAt(const ShadowFinalsResult& r, int index) {
    for (const StageResult& s : r.stages)
        if (s.stageIndex == index)
            return s;
    return StageResult{index, kShadowFinalsStageShotCounts[static_cast<std::size_t>(index)], 0, 0};
}

QString stageTitle(const StageResult& s) {
    QString title = q(s.label());
    // stageIndex counts from 0, so 7 is the stage the page titles call S8 and 8 is S9.
    if (s.stageIndex == 7)
        title += QStringLiteral("  Bronze");
    else if (s.stageIndex == 8)
        title += QStringLiteral("  Gold");
    return title;
}

const std::vector<Shot>& listAt(const std::vector<std::vector<Shot>>& lists, std::size_t i) {
    // Static, because the function returns a reference and a local empty list would be gone by the
    // time the caller reads it.
    static const std::vector<Shot> none;
    return i < lists.size() ? lists[i] : none;
}

QString userDisplayName(const ShadowFinalsResult& r) {
    return r.userName.empty() ? QStringLiteral("YOU") : q(r.userName);
}

void addSummaryPage(HeadToHeadKit& kit, const ShadowFinalsResult& r) {
    pdf::PageFlow flow = kit.pages();
    flow.begin();
    flow.skip(16);
    const HeadToHeadPlayer user{userDisplayName(r), q(r.userCountry), oneDecimal(r.userTotal),
                                r.isWin};
    // The opponent wins only when the user neither won nor tied, so a tie does not tint the
    // opponent's box.
    const HeadToHeadPlayer opponent{q(r.opponent.name), q(r.opponent.nation),
                                    oneDecimal(r.opponentTotal), !r.isWin && !r.isTied};
    const HeadToHeadVerdict verdict{
        r.isTied  ? QStringLiteral("TIE")
        : r.isWin ? QStringLiteral("WIN")
                  : QStringLiteral("LOSS"),
        QStringLiteral("Margin: ") + q(r.marginDisplay()) + QStringLiteral(" pts")};
    kit.scoreBlock(
        flow, user, verdict, opponent,
        {{q(CompetitionDataService::translateName(r.opponent.competition)), true},
         {q(r.opponent.city + ", " + r.opponent.country + "  -  " + r.opponent.date), false}});
    flow.skip(20);
    kit.sectionHeading(flow, QStringLiteral("Stage Comparison"));
    flow.skip(8);

    const QString userShort = q(r.userShortName());
    const QString opponentShort = q(r.opponentShortName());
    std::vector<std::vector<HeadToHeadCell>> rows;
    // The table lists just the stages the result holds; an absent one gets no row here, though the
    // target pages still show it.
    for (const StageResult& s : r.stages) {
        const std::string winner =
            ShadowFinalsPdfGenerator::tableStageWinner(s.userScore, s.opponentScore);
        // The winner's score is the bold one. A tie leaves both regular and puts a dash in the
        // last column.
        rows.push_back({{stageTitle(s)},
                        {oneDecimal(s.userScore), winner == "user"},
                        {oneDecimal(s.opponentScore), winner == "opp"},
                        {winner == "tie"    ? QStringLiteral("-")
                         : winner == "user" ? userShort
                                            : opponentShort}});
    }
    // The four widths go with the four cells of each row and add up to 370.
    kit.table(flow, {80, 100, 100, 90},
              {QStringLiteral("Stage"), userShort, opponentShort, QStringLiteral("Winner")}, rows,
              {QStringLiteral("Total"), oneDecimal(r.userTotal), oneDecimal(r.opponentTotal),
               r.isTied  ? QStringLiteral("TIE")
               : r.isWin ? userShort
                         : opponentShort});
    flow.end();
}

// One stage's two pictures, found in stageImages at the stage's index.
struct StageImages {
    QImage user;
    QImage opponent;
};

void addTargetPage(HeadToHeadKit& kit, const ShadowFinalsResult& r, const QString& title,
                   std::vector<HeadToHeadKit::SideBySideRow> rows) {
    pdf::PageFlow flow = kit.pages();
    flow.begin();
    flow.skip(6);
    kit.pageTitle(flow, title);
    flow.skip(4);
    kit.sideBySideHeading(flow, userDisplayName(r),
                          q(r.opponent.name + " (" + r.opponent.nation + ")"));
    flow.skip(6);
    // The rows divide the height left below the heading, so a page with four stages shows smaller
    // pictures than a page with two.
    kit.sideBySideRows(flow, rows, 4, 4);
    flow.end();
}

}  // namespace

std::string ShadowFinalsPdfGenerator::tableStageWinner(double userScore, double opponentScore) {
    // Both scores are made finite before the subtraction, because infinity minus infinity would be
    // NaN; here that case gives 0 and a tie. A positive difference goes to the user, a negative
    // one to the opponent.
    const long long d = raceTenths(headToHeadFinite(userScore) - headToHeadFinite(opponentScore));
    if (d == 0)
        return "tie";
    return d > 0 ? "user" : "opp";
}

QString ShadowFinalsPdfGenerator::fileName(const std::string& opponentName) {
    return headToHeadFileName(QStringLiteral("ShadowFinals_vs_"), opponentName);
}

HeadToHeadReport ShadowFinalsPdfGenerator::build(const ShadowFinalsResult& input,
                                                 const DateTime& now) {
    // Everything below reads this cleaned copy; the caller's result is left as it was.
    const ShadowFinalsResult r = finiteResult(input);
    pdf::PdfCanvas canvas(QStringLiteral("Shadow Finals - Head-to-Head"),
                          pdf::PageOrientation::landscape);
    HeadToHeadKit kit(canvas, {QStringLiteral("Shadow Finals  -  Head-to-Head"), q(r.eventLabel),
                               q(formatDate(now, "dd MMM yyyy"))});
    addSummaryPage(kit, r);

    // Every picture is drawn before the pages that show them, one after another.
    std::vector<StageImages> stageImages;
    // Adds an entry for every stage, even one without shots, so that stageRows can index
    // stageImages by stage number.
    for (int s = 0; s < kShadowFinalsStageCount; ++s) {
        const auto i = static_cast<std::size_t>(s);
        StageImages images;
        images.user = renderHeadToHeadTarget(listAt(r.userStageShots, i), r.eventType,
                                             HeadToHeadKit::kSeriesImageSize, false);
        images.opponent = renderHeadToHeadTarget(listAt(r.opponentStageShots, i), r.eventType,
                                                 HeadToHeadKit::kSeriesImageSize, true);
        stageImages.push_back(std::move(images));
    }
    std::vector<Shot> allUser;
    std::vector<Shot> allOpponent;
    // Joined in stage order, so the shot numbers run on: after a first stage of 5 shots, the next
    // stage starts at 6.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kShadowFinalsStageCount); ++i) {
        const auto& u = listAt(r.userStageShots, i);
        const auto& o = listAt(r.opponentStageShots, i);
        allUser.insert(allUser.end(), u.begin(), u.end());
        allOpponent.insert(allOpponent.end(), o.begin(), o.end());
    }
    const QImage allUserImage =
        renderHeadToHeadTarget(allUser, r.eventType, HeadToHeadKit::kAllShotsImageSize, false);
    const QImage allOpponentImage =
        renderHeadToHeadTarget(allOpponent, r.eventType, HeadToHeadKit::kAllShotsImageSize, true);

    // Both ends are included: stageRows(2, 5) gives four rows, S3 to S6.
    const auto stageRows = [&](int from, int to) {
        std::vector<HeadToHeadKit::SideBySideRow> rows;
        for (int s = from; s <= to; ++s) {
            const StageResult stage = stageAt(r, s);
            const StageImages& images = stageImages[static_cast<std::size_t>(s)];
            rows.push_back({stageTitle(stage),
                            {images.user, oneDecimal(stage.userScore)},
                            {images.opponent, oneDecimal(stage.opponentScore)}});
        }
        return rows;
    };
    addTargetPage(kit, r, QStringLiteral("FIRST STAGE"), stageRows(0, 1));
    addTargetPage(kit, r, QStringLiteral("ELIMINATION  -  S3..S6"), stageRows(2, 5));
    addTargetPage(kit, r, QStringLiteral("ELIMINATION  -  S7..S9  (S8=BRONZE, S9=GOLD)"),
                  stageRows(6, 8));
    // A single row, so its two pictures get all the height the page has left; they are rendered
    // larger for that reason.
    addTargetPage(kit, r, QStringLiteral("All 24 Shots"),
                  {{QStringLiteral("All 24 Shots"),
                    {allUserImage, q(r.userTotalDisplay())},
                    {allOpponentImage, q(r.opponentTotalDisplay())}}});

    HeadToHeadReport report;
    report.pageCount = canvas.pageCount();
    report.bytes = canvas.finish();
    // An empty document counts as a failure and is thrown, so a returned report always has bytes.
    if (report.bytes.isEmpty())
        throw std::runtime_error("the PDF document could not be written");
    report.suggestedName = fileName(r.opponent.name);
    return report;
}

void ShadowFinalsPdfGenerator::shareHeadToHeadPdf(const ShadowFinalsResult& result, QWidget* host,
                                                  std::function<void(const QString&)> onFailed) {
    // Holds its own copy of onFailed, so it can still be called after this function has returned.
    // The error is logged even when no callback was given.
    const auto fail = [onFailed](const QString& error) {
        AppLogger::log("Shadow Finals PDF export failed: " + error.toStdString(), "HomeScreen",
                       LogLevel::error);
        if (onFailed)
            onFailed(error);
    };
    // The builder refers to result without copying it, so result has to stay alive until the
    // builder has run. The report's date is read from the clock at that moment.
    PdfSaver::buildAndSave(
        [&result] {
            HeadToHeadReport report = build(result, Clock::nowLocal());
            return PdfSaver::Built{report.bytes, report.suggestedName};
        },
        fail, host);
}

}  // namespace korvex
