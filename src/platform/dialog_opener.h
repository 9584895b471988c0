#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QWidget;

namespace korvex {

// How a dialog of the platform layer is put before the user. The program opens them in its
// window's dimming layer (openDialogInLayer); without an opener a dialog opens as a window of its
// own over `host`.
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
inline QString calendarCardStyle(const QString& name) {
    return QStringLiteral(
               "QDialog#%1 { background: white; color: #374151; border-radius: 12px; }"
               "#%1 QCalendarWidget QAbstractItemView { background: white; color: #374151;"
               " selection-background-color: #374151; selection-color: white; }"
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

}  // namespace korvex
