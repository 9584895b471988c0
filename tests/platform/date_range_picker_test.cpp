/*
 * Drives the Qt date range dialog through its two calendars and checks the limits, the
 * preselection and the answer. The fixture's open() starts a pick, finds the dialog among the
 * host's children and keeps the calendars, the start first and the end second, so it has to run
 * before a test touches them. The test then sets dates and accepts or rejects, and the callback
 * leaves its result in the fixture.
 */
#include "platform/date_range_picker.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QWidget>

namespace korvex {
namespace {

// The Qt dialog, driven through its calendars and its OK and Cancel.
class RangeDialog : public ::testing::Test {
protected:
    QDialog* open(std::optional<DateRange> initial) {
        // The call returns while the dialog is still open, which lets the test go on to work the
        // calendars.
        picker.pickRange(&host, QDate(2020, 1, 1), QDate(2024, 5, 1), initial,
                         [this](std::optional<DateRange> r) {
                             ++answers;
                             answer = r;
                         });
        auto* dialog = host.findChild<QDialog*>();
        EXPECT_NE(dialog, nullptr);
        // The title shows inside the card, for a layer that has no title bar.
        auto* title = dialog->findChild<QLabel*>("dateRangeTitle");
        EXPECT_TRUE(title && title->text() == "Select Date Range");
        calendars = dialog->findChildren<QCalendarWidget*>();
        EXPECT_EQ(calendars.size(), 2);
        return dialog;
    }
    QWidget host;
    QtDateRangePicker picker;
    QList<QCalendarWidget*> calendars;
    // The count tells a cancel, which answers once with no range, from a callback that never ran:
    // both leave the answer empty.
    int answers = 0;
    std::optional<DateRange> answer;
};

TEST_F(RangeDialog, OffersTheLimitsAndPreselectsTheRange) {
    QDialog* dialog = open(DateRange{QDate(2024, 3, 1), QDate(2024, 3, 15)});
    for (auto* c : calendars) {
        EXPECT_EQ(c->minimumDate(), QDate(2020, 1, 1));
        EXPECT_EQ(c->maximumDate(), QDate(2024, 5, 1));
    }
    EXPECT_EQ(calendars[0]->selectedDate(), QDate(2024, 3, 1));
    EXPECT_EQ(calendars[1]->selectedDate(), QDate(2024, 3, 15));
    calendars[1]->setSelectedDate(QDate(2024, 4, 2));
    dialog->accept();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, (DateRange{QDate(2024, 3, 1), QDate(2024, 4, 2)}));
}

TEST_F(RangeDialog, EndNeverBeforeStartAndCancelAnswersNothing) {
    QDialog* dialog = open(std::nullopt);
    EXPECT_EQ(calendars[0]->selectedDate(), QDate(2024, 5, 1)) << "without a range: today";
    calendars[1]->setSelectedDate(QDate(2023, 1, 10));
    EXPECT_EQ(calendars[0]->selectedDate(), QDate(2023, 1, 10)) << "the start follows back";
    calendars[0]->setSelectedDate(QDate(2023, 2, 1));
    EXPECT_EQ(calendars[1]->selectedDate(), QDate(2023, 2, 1)) << "the end follows on";
    dialog->reject();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer.has_value());
}

}  // namespace
}  // namespace korvex
