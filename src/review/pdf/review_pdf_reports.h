#pragma once

#include <QPointer>
#include <QWidget>

#include "review/review_actions.h"

// The real reports and saver for the review's actions.
namespace korvex {

class PdfReviewReports : public ReviewReports {
public:
    ReportDocument multiPage(const ReportInputs& in) override;
    ReportDocument singlePage(const ReportInputs& in) override;
    ReportDocument pieChart(const ReportInputs& in) override;
};

// PdfSaver as the actions see it: the path, a cancel, or the write's failure as the actions
// show failures ("Exception: " and the reason).
class PdfSaverAdapter : public PdfSaving {
public:
    explicit PdfSaverAdapter(QWidget* host = nullptr) : host_(host) {}
    void save(const QByteArray& bytes, const QString& suggestedName, OutcomeHandler done) override;

private:
    QPointer<QWidget> host_;
};

}  // namespace korvex
