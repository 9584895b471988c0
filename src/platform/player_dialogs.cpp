/*
 * Shows date and image dialogs that report the user's choice through a callback, quits the
 * application, and resolves the documents folder. Each picker builds a dialog under the host,
 * connects its finished signal and then opens it; a shared flag lets only the first finished
 * signal reach the callback. The documents folder comes from a process-wide override unless that
 * is empty.
 */
#include "platform/player_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace korvex {

namespace {
// Built on first use, so it is ready whichever of its two users is called first.
QString& documentsOverride() {
    static QString folder;
    return folder;
}
}  // namespace

void QtDatePicker::pickDate(QWidget* host, QDate first, QDate last, QDate initial,
                            std::function<void(std::optional<QDate>)> done) {
    auto* dialog = new QDialog(host);
    dialog->setObjectName(QStringLiteral("dateOfBirthDialog"));
    dialog->setWindowTitle(QStringLiteral("Date of Birth"));
    dialog->setStyleSheet(calendarCardStyle(dialog->objectName()));
    QVBoxLayout* layout = calendarCardColumn(dialog, QStringLiteral("dateOfBirthTitle"));
    auto* calendar = new QCalendarWidget(dialog);
    // Days only, as the date-range calendars show them: week numbers beside the days read as
    // days of another month.
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    limitCalendar(calendar, first, last);
    calendar->setSelectedDate(initial);
    readableWeekends(calendar);
    calendarArrows(calendar);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto answered = std::make_shared<bool>(false);
    // The calendar is read when the dialog finishes, so the answer is the day selected at that
    // moment, not the last one clicked before some earlier signal.
    QObject::connect(dialog, &QDialog::finished, dialog, [calendar, done, answered](int result) {
        if (*answered)
            return;
        *answered = true;
        done(result == QDialog::Accepted ? std::optional<QDate>(calendar->selectedDate())
                                         : std::nullopt);
    });
    openDialogWith(open_, dialog, host);
}

void QtImageFilePicker::pickImage(QWidget* host, std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(host, QString(), QString(), QString::fromLatin1(kFilter));
    // The dialog frees itself once closed; the finished handler still finds it alive because Qt
    // defers that deletion.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done, answered](int result) {
        if (*answered)
            return;
        *answered = true;
        // Accepted without a file counts as nothing chosen. ExistingFile mode allows a single
        // file, so the first entry is the whole answer.
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            return done(std::nullopt);
        done(files.front());
    });
    dialog->open();
}

void QtAppExit::exitApplication() {
    // Queued, so quit() runs from the event loop after the calling handler has returned, not in
    // the middle of it.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

QString documentsFolder() {
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setDocumentsFolderOverride(const QString& folder) {
    documentsOverride() = folder;
}

}  // namespace korvex
