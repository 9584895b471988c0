#pragma once

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "core/date_time.h"
#include "pdf_fixtures.h"

namespace korvex::test {

// The report date every test builds with: "15 Mar 2026" in the footers.
inline DateTime reportDay() {
    return DateTime::local(2026, 3, 15, 9, 30);
}

// The pictures of one page as pdfimages decodes them (PNG), in the order they are drawn.
inline std::vector<QImage> pageImages(const PdfProbe& pdf, int page) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("img"));
    run(QStringLiteral("pdfimages"),
        {QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), pdf.path, prefix});
    QStringList files =
        QDir(dir.path()).entryList({QStringLiteral("img-*.png")}, QDir::Files, QDir::Name);
    std::vector<QImage> images;
    for (const QString& file : files)
        images.push_back(QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32));
    return images;
}

// Pixels within `tolerance` of colour in every channel.
inline int pixelsNear(const QImage& image, QRgb colour, int tolerance = 24) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++count;
        }
    }
    return count;
}

// The opponent's shot blue and the shooter's newest-shot green.
inline constexpr QRgb kBlue = 0xFF42A5F5;
inline constexpr QRgb kGreen = 0xFF8BC34A;

// The largest difference of one channel between two pictures of one size; 255 when the sizes
// differ.
inline int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            most = std::max({most, std::abs(qRed(p[col]) - qRed(q[col])),
                             std::abs(qGreen(p[col]) - qGreen(q[col])),
                             std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return most;
}

// The line of a page's layout text that holds every one of `parts` in order, separated by
// white space; empty when none does.
inline QString lineWith(const QString& pageText, const QStringList& parts) {
    QStringList escaped;
    for (const QString& part : parts)
        escaped << QRegularExpression::escape(part);
    const QRegularExpression re(QStringLiteral("(^|\\s)") + escaped.join(QStringLiteral("\\s+")) +
                                QStringLiteral("(\\s|$)"));
    for (const QString& line : pageText.split(QLatin1Char('\n')))
        if (re.match(line).hasMatch())
            return line;
    return {};
}

}  // namespace korvex::test
