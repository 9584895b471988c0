#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

#include "review/review_coach.h"
#include "review/review_request.h"
#include "review/session_stats.h"

// The session review's three PDF reports, built in memory from what the review shows. Each
// builder returns the document's bytes; hand them with the suggested name to PdfSaver::save.
namespace korvex {

// The statistics the reports read, as the review computes them when it opens.
SessionStats reviewStatsOf(const ReviewRequest& request);

// Score and clock chart page.
QByteArray buildPieChartPdf(const ReviewRequest& request);
QByteArray buildPieChartPdf(const ReviewRequest& request, const SessionStats& stats);
QString pieChartPdfFileName(const ReviewRequest& request);

// The single-page report (continued on following pages only when the breakdown does not fit).
QByteArray buildSinglePagePdf(const ReviewRequest& request);
QByteArray buildSinglePagePdf(const ReviewRequest& request, const SessionStats& stats);
QString singlePagePdfFileName(const ReviewRequest& request);

// The multi-page session report.
QByteArray buildSessionReviewPdf(const ReviewRequest& request, const CoachPdfSeam& coach = {});
QByteArray buildSessionReviewPdf(const ReviewRequest& request, const SessionStats& stats,
                                 const CoachPdfSeam& coach = {});
QString sessionReviewPdfFileName(const ReviewRequest& request);

}  // namespace korvex
