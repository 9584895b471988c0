#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <functional>

class QWidget;

namespace korvex {

// How a dialog of the platform layer is put before the user. The program opens them in its
// window's dimming layer (openDialogInLayer); without an opener a dialog opens as a window of its
// own over `host`. Either way `host` is the widget that asks: when it goes, the dialog goes
// unanswered (its `done` never runs), as the answer would reach what went with it.
using DialogOpener = std::function<void(QDialog* dialog, QWidget* host)>;

inline void openDialogWith(const DialogOpener& opener, QDialog* dialog, QWidget* host) {
    if (opener) {
        opener(dialog, host);
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The calendar dialogs' card: a white surface with dark grey text and a dark grey selection with
// white on it, whatever the page behind the dialog hands down. `name` is the dialog's object name.
// The days of the months before and after the shown one are drawn in the view's disabled text
// colour: a lighter grey sets them apart from the month's days (a rule without a state would
// colour them as the month's), still readable on the white.
inline QString calendarCardStyle(const QString& name) {
    return QStringLiteral(
               "QDialog#%1 { background: white; color: #374151; border-radius: 12px; }"
               "#%1 QCalendarWidget QAbstractItemView { background: white; color: #374151;"
               " selection-background-color: #374151; selection-color: white; }"
               "#%1 QCalendarWidget QAbstractItemView:disabled { color: #6B7280; }"
               "#%1 QCalendarWidget QWidget#qt_calendar_navigationbar { background: #374151; }"
               "#%1 QCalendarWidget QToolButton { color: white; background: transparent; }"
               "#%1 QCalendarWidget QSpinBox { color: white; background: #374151; }"
               "#%1 QLabel { color: #374151; background: transparent; }"
               "#%1 QDialogButtonBox QPushButton { background: transparent; color: #374151;"
               " border: 1px solid #9CA3AF; border-radius: 4px; padding: 6px 16px;"
               " font-weight: 600; }"
               "#%1 QDialogButtonBox QPushButton:default { background: #374151; color: white;"
               " border-color: #374151; }")
        .arg(name);
}

// The calendar card's column with its title on top, the dialog's window title in bold: a dialog in
// the window's layer has no title bar. `titleName` is the title label's object name.
inline QVBoxLayout* calendarCardColumn(QDialog* dialog, const QString& titleName) {
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 12);
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    title->setObjectName(titleName);
    title->setTextFormat(Qt::PlainText);
    QFont heading = title->font();
    heading.setBold(true);
    heading.setPixelSize(18);
    title->setFont(heading);
    layout->addWidget(title);
    return layout;
}

// Weekend days in a red that reads on the white card (Qt's own pure red does not quite), and the
// row of day names on the card's white rather than Qt's light default grey.
inline void readableWeekends(QCalendarWidget* calendar) {
    QTextCharFormat header = calendar->headerTextFormat();
    header.setBackground(Qt::white);
    calendar->setHeaderTextFormat(header);
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        QTextCharFormat format = calendar->weekdayTextFormat(day);
        format.setForeground(QColor(0xB7, 0x1C, 0x1C));
        format.setBackground(Qt::white);
        calendar->setWeekdayTextFormat(day, format);
    }
}

}  // namespace korvex
