#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "core/theme/readable_colour.h"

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

// The grey of the calendar days that are not the shown month's pickable days: a lighter grey
// than the days' dark grey, still readable at 4.5:1 on the card's white.
inline const QColor kCalendarAsideDay(0x6B, 0x72, 0x80);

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
               "#%1 QCalendarWidget QAbstractItemView:disabled { color: %2; }"
               "#%1 QCalendarWidget QWidget#qt_calendar_navigationbar { background: #374151; }"
               "#%1 QCalendarWidget QToolButton { color: white; background: transparent; }"
               "#%1 QCalendarWidget QSpinBox { color: white; background: #374151; }"
               "#%1 QLabel { color: #374151; background: transparent; }"
               "#%1 QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }"
               "#%1 QDialogButtonBox QPushButton { background: transparent; color: #374151;"
               " border: 1px solid #9CA3AF; border-radius: 4px; padding: 6px 16px;"
               " font-weight: 600; }"
               "#%1 QDialogButtonBox QPushButton:default { background: #374151; color: white;"
               " border-color: #374151; }")
        .arg(name, kCalendarAsideDay.name());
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

// The calendar's month arrows as the program's other arrows: the shipped icon face's chevrons in
// white on the dark navigation bar, not the style's own coloured arrows; faded where the month
// cannot go further (the limit's month). The face is asked for by its family: the program loads
// it at start-up, and this layer sits below the program's own font helpers.
inline void calendarArrows(QCalendarWidget* calendar) {
    const auto chevron = [](char16_t glyph) {
        constexpr int kSide = 20;
        const auto drawn = [glyph](const QColor& colour) {
            QPixmap pixmap(kSide, kSide);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            QFont face;
            face.setFamilies({QStringLiteral("Material Icons")});
            face.setPixelSize(kSide);
            p.setFont(face);
            p.setPen(colour);
            p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(glyph)));
            p.end();
            return pixmap;
        };
        QIcon icon(drawn(Qt::white));
        icon.addPixmap(drawn(QColor::fromRgba(disabledGlyph(0xFFFFFFFFu))), QIcon::Disabled);
        return icon;
    };
    const std::pair<const char*, char16_t> arrows[] = {{"qt_calendar_prevmonth", 0xe5cb},
                                                       {"qt_calendar_nextmonth", 0xe5cc}};
    for (const auto& [name, glyph] : arrows)
        if (auto* button = calendar->findChild<QToolButton*>(QLatin1String(name))) {
            button->setIcon(chevron(glyph));
            button->setIconSize(QSize(20, 20));
        }
}

// Limits `calendar` to first..last and draws the days outside in the grey of the other months'
// days. Qt leaves them in the colour of the days that can be picked (a Sunday after the last day
// still in the weekend red), though a tap on them does nothing. Only the months of `first` and
// `last` can show such days: a page never goes beyond the limits, and a page shows at most 42 days.
inline void limitCalendar(QCalendarWidget* calendar, QDate first, QDate last) {
    calendar->setDateRange(first, last);
    QTextCharFormat aside;
    aside.setForeground(kCalendarAsideDay);
    constexpr int kDaysAPageShows = 42;
    for (int i = 1; i <= kDaysAPageShows; ++i) {
        calendar->setDateTextFormat(first.addDays(-i), aside);
        calendar->setDateTextFormat(last.addDays(i), aside);
    }
}

}  // namespace korvex
