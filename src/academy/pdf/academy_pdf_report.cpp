/*
 * Carries a report from its builder to the save dialog through PdfSaver, with one handler that
 * logs a failure before passing it on, and cleans text taken from data.
 */
#include "academy/pdf/academy_pdf_report.h"

#include <exception>
#include <stdexcept>

#include "core/logging/app_logger.h"
#include "core/safe_file_name.h"
#include "review/pdf/pdf_saver.h"

namespace korvex {

void shareAcademyPdf(std::function<AcademyPdfReport()> build, std::string_view what,
                     std::string_view tag, QWidget* host, AcademyPdfFailed onFailed) {
    // Both views are copied into strings because the handler can run after this function has
    // returned, when the viewed text may be gone.
    const auto fail = [prefix = std::string(what) + " PDF export failed: ", tag = std::string(tag),
                       onFailed = std::move(onFailed)](const QString& error) {
        AppLogger::log(prefix + error.toStdString(), tag, LogLevel::error);
        if (onFailed)
            onFailed(error);
    };
    PdfSaver::buildAndSave(
        [build = std::move(build)] {
            AcademyPdfReport report = build();
            return PdfSaver::Built{report.bytes, report.suggestedName};
        },
        fail, host);
}

QString reportLine(const std::string& text) {
    QString line = QString::fromStdString(text);
    // Qt does not class U+2028 and U+2029 as control characters, so they are tested by name.
    // Replacement is one for one: "\r\n" becomes two blanks.
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

QString fileNamePart(const std::string& text, bool blanksToUnderscores) {
    QString part = QString::fromStdString(text);
    if (blanksToUnderscores)
        part.replace(QLatin1Char(' '), QLatin1Char('_'));
    return safeFileNamePart(part);
}

}  // namespace korvex
