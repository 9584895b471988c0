/*
 * Builds a dialog with two calendars next to each other and passes the chosen range to a callback.
 * pickRange sets limits and preset first, then connects the calendars so that each can pull the
 * other along, and opens the dialog last. The answer comes from the dialog's finished signal,
 * whichever button or key ended it. The dialog is the parent of the widgets the handlers read.
 */
#include "platform/date_range_picker.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace korvex {

namespace {

QCalendarWidget* calendarIn(QDialog* dialog, QVBoxLayout* column, const QString& caption) {
    auto* label = new QLabel(caption, dialog);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    column->addWidget(label);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    readableWeekends(calendar);
    calendarArrows(calendar);
    column->addWidget(calendar);
    return calendar;
}

}  // namespace

void QtDateRangePicker::pickRange(QWidget* host, QDate first, QDate last,
                                  std::optional<DateRange> initial,
                                  std::function<void(std::optional<DateRange>)> done) {
    auto* dialog = new QDialog(host);
    dialog->setObjectName(QStringLiteral("dateRangeDialog"));
    dialog->setWindowTitle(QStringLiteral("Select Date Range"));
    dialog->setStyleSheet(calendarCardStyle(dialog->objectName()));
    QVBoxLayout* layout = calendarCardColumn(dialog, QStringLiteral("dateRangeTitle"));
    auto* row = new QHBoxLayout;
    auto* startColumn = new QVBoxLayout;
    auto* endColumn = new QVBoxLayout;
    QCalendarWidget* start = calendarIn(dialog, startColumn, QStringLiteral("Start date"));
    QCalendarWidget* end = calendarIn(dialog, endColumn, QStringLiteral("End date"));
    row->addLayout(startColumn);
    row->addLayout(endColumn);
    layout->addLayout(row);
    // The limits come before the preset: a calendar fits a selected date to the range it has at
    // that moment.
    limitCalendar(start, first, last);
    limitCalendar(end, first, last);
    // Without a preset both calendars begin on `last`, so OK pressed at once answers the one-day
    // range last..last.
    const DateRange preset = initial.value_or(DateRange{last, last});
    start->setSelectedDate(preset.start);
    end->setSelectedDate(preset.end);
    // The end never lies before the start.
    QObject::connect(start, &QCalendarWidget::selectionChanged, end, [start, end] {
        // With 10 to 12 May chosen, a start of 15 May moves the end to 15 May. That fires the
        // end's handler, which finds the dates equal and stops, so the two never chase each other.
        if (end->selectedDate() < start->selectedDate())
            end->setSelectedDate(start->selectedDate());
    });
    QObject::connect(end, &QCalendarWidget::selectionChanged, start, [start, end] {
        if (end->selectedDate() < start->selectedDate())
            start->setSelectedDate(end->selectedDate());
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Shared, because the handler holds its captures as constants and must still record that it
    // has answered.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [start, end, done, answered](int result) {
        if (*answered)
            return;
        *answered = true;
        if (result != QDialog::Accepted)
            return done(std::nullopt);
        done(DateRange{start->selectedDate(), end->selectedDate()});
    });
    // Opened last, so that an opener that ends the dialog at once still finds the finished handler
    // connected.
    openDialogWith(open_, dialog, host);
}

}  // namespace korvex
