#pragma once

#include <QDate>
#include <functional>
#include <optional>

#include "platform/dialog_opener.h"

class QWidget;

namespace korvex {

// A range of calendar days, both ends included.
struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange&) const = default;
};

// The platform's date-range picker: first and last selectable day and the preselected range
// (none: nothing preselected). Answers the confirmed range, or nullopt when dismissed; answers
// at most once.
class DateRangePicker {
public:
    virtual ~DateRangePicker() = default;
    virtual void pickRange(QWidget* host, QDate first, QDate last,
                           std::optional<DateRange> initial,
                           std::function<void(std::optional<DateRange>)> done) = 0;
};

// The Qt form: a dialog with a calendar for each end, limited to first..last, in the dashboard's
// colours (dark grey selection with white on it, a white surface with dark grey text), OK and
// Cancel. The end cannot be set before the start: each calendar keeps the other within reach.
class QtDateRangePicker : public DateRangePicker {
public:
    // `open` puts the dialog before the user (see DialogOpener).
    explicit QtDateRangePicker(DialogOpener open = {}) : open_(std::move(open)) {}
    void pickRange(QWidget* host, QDate first, QDate last, std::optional<DateRange> initial,
                   std::function<void(std::optional<DateRange>)> done) override;

private:
    DialogOpener open_;
};

}  // namespace korvex
