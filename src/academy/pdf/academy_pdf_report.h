#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

// What the Academy's result PDFs share: the finished document, the way it reaches the save
// dialog, and how text and file names taken from the data files are made harmless.
namespace korvex {

// A finished report: the document and the name the save dialog suggests.
struct AcademyPdfReport {
    QByteArray bytes;
    QString suggestedName;
    int pageCount = 0;
};

// Told the reason when a report could not be built or written (a cancel is not a failure).
using AcademyPdfFailed = std::function<void(const QString& error)>;

// Runs build on a worker (see PdfSaver::buildAndSave: it owns what it reads) and offers its
// document to the save dialog. A failure to build (any exception) or to write is logged at error
// level under `tag` as "<what> PDF export failed: <reason>" and handed to onFailed; a cancel and
// a success say nothing. Nothing of the caller is used once this returns, so the caller may be
// gone when the build ends or the dialog answers.
void shareAcademyPdf(std::function<AcademyPdfReport()> build, std::string_view what,
                     std::string_view tag, QWidget* host, AcademyPdfFailed onFailed);

// Text from a data file as one line of a report: line breaks, tabs and other control characters
// become blanks (a name can never add a line or move a column).
QString reportLine(const std::string& text);

// One part of a file name built from data: blanks become "_" when asked, then the one
// safe-file-name rule (no separators, no "..", never empty).
QString fileNamePart(const std::string& text, bool blanksToUnderscores);

}  // namespace korvex
