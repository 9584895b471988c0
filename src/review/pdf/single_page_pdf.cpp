/*
 * Both functions ignore the request and return an empty value.
 */
#include "review/pdf/session_reports.h"
namespace korvex {
QByteArray buildSinglePagePdf(const ReviewRequest&) { return {}; }
QString singlePagePdfFileName(const ReviewRequest&) { return {}; }
}
