#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "review/review_request.h"

namespace korvex::test {

// Sessions the reports are tried on.
ReviewRequest airRifleMatch60();      // 6 series of 10, decimal scoring, sighting shots kept aside
ReviewRequest pistol25mMatch12();     // 12 series of 5, whole rings
ReviewRequest threePositionsFinal();  // 2 series of 5 then 7 of 2 plus long series (practice-like)
ReviewRequest oneShot();
ReviewRequest equalScores(int shots);  // every shot 10.4
ReviewRequest emptySession();          // no series
ReviewRequest manySeries(int series, int shotsPerSeries = 10);
ReviewRequest hostileNames();

// A PDF written to a temp file and read back with the poppler tools.
struct PdfProbe {
    explicit PdfProbe(const QByteArray& bytes);
    QTemporaryDir dir;
    QString path;
    int pages() const;
    QString pageSize() const;      // pdfinfo's "Page size" line
    QString text(int page) const;  // pdftotext -layout of one page (1-based)
    QString allText() const;
    int imageCount(int page = 0) const;  // pdfimages -list rows (0: all pages)
    // Every word box of pdftotext -bbox: page number and rectangle.
    struct Word {
        int page;
        double xMin, yMin, xMax, yMax;
        QString text;
    };
    std::vector<Word> words() const;
    QString fonts() const;  // pdffonts output
    // One page (1-based) drawn by pdftoppm at 72 dpi, one pixel a point; null when it failed.
    QImage picture(int page) const;
};

QString run(const QString& program, const QStringList& args);

}  // namespace korvex::test
