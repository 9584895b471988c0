#pragma once

#include <QPointer>
#include <QWidget>

#include "review/review_actions.h"

namespace korvex {

// The players' session CSV as the review's actions see it: the path, a cancel, or the write's
// failure ("Exception: " and the reason, as the actions show failures).
class CsvExportAdapter : public CsvExporting {
public:
    explicit CsvExportAdapter(QWidget* host = nullptr) : host_(host) {}
    void exportSession(const CsvExportInput& in, OutcomeHandler done) override;

private:
    QPointer<QWidget> host_;
};

}  // namespace korvex
