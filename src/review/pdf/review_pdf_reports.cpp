/*
 * Joins the review's report and save interfaces to the PDF code. Each report method pairs the
 * built document with a suggested file name from the same request, and the adapter turns the
 * saver's result into an ActionOutcome.
 */
#include "review/pdf/review_pdf_reports.h"

#include "review/pdf/pdf_saver.h"
#include "review/pdf/session_reports.h"

namespace korvex {

ReportDocument PdfReviewReports::multiPage(const ReportInputs& in) {
    return {buildSessionReviewPdf(in.request, in.stats, in.coach),
            sessionReviewPdfFileName(in.request)};
}

ReportDocument PdfReviewReports::singlePage(const ReportInputs& in) {
    return {buildSinglePagePdf(in.request, in.stats), singlePagePdfFileName(in.request)};
}

ReportDocument PdfReviewReports::pieChart(const ReportInputs& in) {
    return {buildPieChartPdf(in.request, in.stats), pieChartPdfFileName(in.request)};
}

void PdfSaverAdapter::save(const QByteArray& bytes, const QString& suggestedName,
                           OutcomeHandler done) {
    // The handler moves into the callback, which calls it with one outcome. Failure is tested
    // first; a result with neither error nor path counts as cancelled.
    PdfSaver::save(
        bytes, suggestedName,
        [done = std::move(done)](PdfSaveResult result) {
            if (result.failed())
                done(ActionOutcome::failed(QStringLiteral("Exception: ") + result.error));
            else if (result.path)
                done(ActionOutcome::done(*result.path));
            else
                done(ActionOutcome::cancelled());
        },
        host_.data());
}

}  // namespace korvex
