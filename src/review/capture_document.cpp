/*
 * Turns a run of pictures into a PDF held in memory, and puts finished bytes on disk. The two
 * steps share no state: captureToPdf hands back bytes, and a caller passes them on with a folder
 * and a name to writeCaptureFile. Failure shows as empty bytes from the first and as a failed
 * outcome from the second.
 */
#include "review/capture_document.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "core/safe_file_name.h"

namespace korvex {

namespace {

QPageLayout layoutFor(const QImage& image) {
    const auto orientation =
        image.height() >= image.width() ? QPageLayout::Portrait : QPageLayout::Landscape;
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

}  // namespace

QByteArray captureToPdf(const std::vector<QImage>& pages) {
    if (pages.empty())
        return {};
    for (const QImage& image : pages)
        if (image.isNull())
            return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is declared after the writer, so leaving this block ends the painter first;
        // only then is the document in `bytes` complete.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(layoutFor(pages.front()));
        QPainter painter(&writer);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QImage& image = pages[i];
            if (i > 0) {
                // A new layout applies from the next newPage() on, so it has to be set first.
                writer.setPageLayout(layoutFor(image));
                writer.newPage();
            }
            const QRectF page =
                QRectF(QPointF(0, 0), writer.pageLayout().paintRect(QPageLayout::Point).size());
            // A 1600 x 900 picture on the 842 x 595 page scales by 842/1600 to about 842 x 474,
            // which leaves about 61 points above and below.
            QSizeF fitted = QSizeF(image.size()).scaled(page.size(), Qt::KeepAspectRatio);
            const QRectF target(page.center() - QPointF(fitted.width() / 2, fitted.height() / 2),
                                fitted);
            painter.drawImage(target, image);
        }
    }
    return bytes;
}

ActionOutcome writeCaptureFile(const QString& folder, const QString& name,
                               const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    if (name.isEmpty() || !isDirectlyInside(folder, path))
        return ActionOutcome::failed(QStringLiteral("Capture name leaves the temporary folder: ") +
                                     name);
    const QString error = writeFileAtomically(path, bytes);
    if (!error.isEmpty())
        return ActionOutcome::failed(error);
    return ActionOutcome::done(path);
}

}  // namespace korvex
