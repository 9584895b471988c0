#pragma once

#include <optional>
#include <vector>

#include "platform/date_range_picker.h"

namespace korvex {

// A range picker that answers at once with `answer` (none: dismissed) and remembers each request.
class FakeDateRangePicker : public DateRangePicker {
public:
    struct Request {
        QDate first;
        QDate last;
        std::optional<DateRange> initial;
    };
    std::optional<DateRange> answer;
    std::vector<Request> requests;

    void pickRange(QWidget*, QDate first, QDate last, std::optional<DateRange> initial,
                   std::function<void(std::optional<DateRange>)> done) override {
        requests.push_back({first, last, initial});
        done(answer);
    }
};

}  // namespace korvex
