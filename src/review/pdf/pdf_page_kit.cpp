/*
 * Draws PDF pages into a byte array and keeps track of how far down a page its content has come.
 * PdfCanvas owns the chain from painter to writer to buffer to bytes: pages are begun, drawn on,
 * and closed by finish(), which hands the bytes back. PageFlow sits on top of a canvas and holds
 * only a vertical position; it calls the canvas for new pages and its two callbacks for the top
 * part and foot. The drawing calls need a begun page, while the measuring calls work from the
 * writer alone.
 */
#include "review/pdf/pdf_page_kit.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>

#include "core/jobs/background_job.h"
#include "review/pdf/report_fonts.h"

namespace korvex::pdf {

QColor rgb(unsigned value) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | value));
}

PdfCanvas::PdfCanvas(const QString& title, PageOrientation orientation)
    : buffer_(&bytes_), orientation_(orientation) {
    // Runs before any font is made, since font() takes its faces from ReportFonts for measuring as
    // well as for drawing.
    ReportFonts::ensureLoaded();
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(72);
    writer_->setTitle(title);
    writer_->setCreator(QStringLiteral("Korvex"));
    writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                       orientation == PageOrientation::landscape
                                           ? QPageLayout::Landscape
                                           : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

PdfCanvas::~PdfCanvas() {
    // Covers a canvas dropped before finish(): the painter must end while the writer and buffer it
    // draws into still exist.
    if (painter_.isActive())
        painter_.end();
}

void PdfCanvas::beginPage() {
    // A build on a worker stops at the next page once its job is cancelled.
    JobControl::checkpoint();
    // Starting the painter already opens the document's first page, so newPage() is called only
    // from the second page on; calling it here too would leave a blank page in front. The render
    // hints are set once and hold for later pages.
    if (pages_ == 0) {
        painter_.begin(writer_.get());
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    } else {
        writer_->newPage();
    }
    ++pages_;
}

QByteArray PdfCanvas::finish() {
    JobControl::checkpoint();
    // A document nobody drew on still gets one blank page, so there is an active painter to end.
    if (pages_ == 0)
        beginPage();
    // Ending the painter writes the closing part of the PDF, so it must come before the buffer is
    // closed and the bytes are read.
    painter_.end();
    buffer_.close();
    return bytes_;
}

QFont PdfCanvas::font(const TextStyle& style) {
    QFont font = style.bold ? ReportFonts::bold(style.size) : ReportFonts::regular(style.size);
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

double PdfCanvas::textWidth(const QString& text, const TextStyle& style) const {
    // Measured against the writer, not the screen, so that widths agree with what is drawn at 72
    // dpi.
    return QFontMetricsF(font(style), writer_.get()).horizontalAdvance(text);
}

double PdfCanvas::lineHeight(const TextStyle& style) const {
    return QFontMetricsF(font(style), writer_.get()).height();
}

void PdfCanvas::text(const QRectF& box, const QString& text, const TextStyle& style,
                     Qt::Alignment align) {
    const QFont f = font(style);
    const QFontMetricsF metrics(f, writer_.get());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
    painter_.save();
    painter_.setFont(f);
    painter_.setPen(style.colour);
    // Only the horizontal part of `align` is used; a vertical flag passed by a caller has no
    // effect.
    painter_.drawText(box, static_cast<int>((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                      shown);
    painter_.restore();
}

QStringList PdfCanvas::wrap(const QString& text, const TextStyle& style, double width) const {
    const QFontMetricsF metrics(font(style), writer_.get());
    QStringList lines;
    QString current;
    // Greedy filling, splitting at spaces only; runs of spaces collapse and empty text gives no
    // lines. With width 50, a space of 3 and words of 30, 30, 80 and 20, the lines are the first
    // word, the second, the third elided, then the fourth.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(candidate) <= width || current.isEmpty()) {
            current = candidate;
        } else {
            lines << current;
            current = word;
        }
        // Reached only by a single word wider than the line, because a longer candidate was
        // already refused above.
        if (metrics.horizontalAdvance(current) > width) {
            lines << metrics.elidedText(current, Qt::ElideRight, width);
            current.clear();
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

void PdfCanvas::box(const QRectF& rect, const QColor& fill, const QColor& outline,
                    double outlineWidth, double radius) {
    painter_.save();
    painter_.setBrush(fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fill));
    painter_.setPen(outline.alpha() == 0 || outlineWidth <= 0 ? QPen(Qt::NoPen)
                                                              : QPen(outline, outlineWidth));
    // The outline is drawn inside the rectangle so that nothing reaches past it.
    const double inset = outline.alpha() == 0 ? 0 : outlineWidth / 2;
    // A pen straddles its path: with an outline of 2 the path moves in by 1, and the stroke ends
    // exactly on the rectangle's edge.
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    if (radius > 0)
        painter_.drawRoundedRect(r, radius, radius);
    else
        painter_.drawRect(r);
    painter_.restore();
}

void PdfCanvas::line(const QPointF& from, const QPointF& to, const QColor& colour, double width) {
    painter_.save();
    painter_.setPen(QPen(colour, width));
    painter_.drawLine(from, to);
    painter_.restore();
}

void PdfCanvas::disc(const QPointF& centre, double radius, const QColor& fill,
                     const QColor& outline, double outlineWidth) {
    painter_.save();
    painter_.setBrush(fill);
    // Unlike in box(), the outline is centred on the circle: radius 99 with an outline of 2
    // reaches 100.
    painter_.setPen(outline.alpha() == 0 || outlineWidth <= 0 ? QPen(Qt::NoPen)
                                                              : QPen(outline, outlineWidth));
    painter_.drawEllipse(centre, radius, radius);
    painter_.restore();
}

void PdfCanvas::image(const QRectF& box, const QImage& image) {
    if (image.isNull() || box.isEmpty())
        return;
    QSizeF size = image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter_.drawImage(target, image);
}

PageFlow::PageFlow(PdfCanvas& canvas, QRectF content, double footHeight,
                   std::function<double(PdfCanvas&, const QRectF&)> startPage,
                   std::function<void(PdfCanvas&, const QRectF&)> endPage)
    : canvas_(canvas),
      content_(content),
      footHeight_(footHeight),
      startPage_(std::move(startPage)),
      endPage_(std::move(endPage)) {}

void PageFlow::begin() {
    // Does not draw the foot of a page still open; breakPage() calls end() first for that.
    canvas_.beginPage();
    bodyTop_ = startPage_ ? startPage_(canvas_, content_) : content_.top();
    y_ = bodyTop_;
    open_ = true;
}

void PageFlow::end() {
    // A second end() does nothing, so a foot is drawn once per page.
    if (!open_)
        return;
    if (endPage_)
        endPage_(canvas_, content_);
    open_ = false;
}

void PageFlow::breakPage() {
    end();
    begin();
}

void PageFlow::ensure(double h) {
    if (!open_)
        begin();
    // The 0.01 absorbs rounding: with bottom() at 802 and y_ at 790, a block of 12 stays and one
    // of 13 moves on. Without the atTop() test, a block taller than the body would leave an empty
    // page behind it.
    if (y_ + h > bottom() + 0.01 && !atTop())
        breakPage();
}

double PageFlow::take(double h) {
    ensure(h);
    // Read after ensure(), which may have moved y_ to the top of a new page.
    const double top = y_;
    y_ += h;
    return top;
}

void PageFlow::skip(double h) {
    y_ = std::min(y_ + h, bottom());
}

}  // namespace korvex::pdf
