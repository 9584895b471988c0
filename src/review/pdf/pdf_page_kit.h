#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPdfWriter;

// The page kit of the PDF reports: an A4 document drawn with QPainter at 72 dpi (one unit is one
// point), text in the reports' embedded faces, and a flow that carries content which does not
// fit its page onto a following page of the same layout, so nothing is drawn past the margins
// and nothing is dropped.
namespace korvex::pdf {

// A4 as Qt writes it, in points.
inline constexpr double kA4Width = 595.0;
inline constexpr double kA4Height = 842.0;

struct TextStyle {
    double size = 10;
    bool bold = false;
    QColor colour = Qt::black;
    double letterSpacing = 0;  // points between letters
};

QColor rgb(unsigned value);  // 0xRRGGBB, opaque

enum class PageOrientation { portrait, landscape };

class PdfCanvas {
public:
    // Every page of one document has the same orientation (landscape: A4 turned, 842 x 595).
    explicit PdfCanvas(const QString& title,
                       PageOrientation orientation = PageOrientation::portrait);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    QPainter& painter() { return painter_; }
    PageOrientation orientation() const { return orientation_; }
    QRectF pageRect() const {
        return orientation_ == PageOrientation::landscape ? QRectF(0, 0, kA4Height, kA4Width)
                                                          : QRectF(0, 0, kA4Width, kA4Height);
    }
    QRectF contentRect(double margin) const {
        return pageRect().adjusted(margin, margin, -margin, -margin);
    }
    // A fresh page: the first page of the document when nothing was begun yet, else a new one.
    void beginPage();
    int pageCount() const { return pages_; }
    // Ends the document and returns its bytes; the canvas is spent afterwards.
    QByteArray finish();

    static QFont font(const TextStyle& style);
    double textWidth(const QString& text, const TextStyle& style) const;
    double lineHeight(const TextStyle& style) const;

    // One line in box, elided at the right end when it is too wide; vertically centred.
    void text(const QRectF& box, const QString& text, const TextStyle& style,
              Qt::Alignment align = Qt::AlignLeft);
    // Words wrapped into lines of at most `width` (a word too long for a line is elided).
    QStringList wrap(const QString& text, const TextStyle& style, double width) const;
    void box(const QRectF& rect, const QColor& fill, const QColor& outline = Qt::transparent,
             double outlineWidth = 0, double radius = 0);
    void line(const QPointF& from, const QPointF& to, const QColor& colour, double width);
    void disc(const QPointF& centre, double radius, const QColor& fill,
              const QColor& outline = Qt::transparent, double outlineWidth = 0);
    // The image scaled to fit inside box, centred.
    void image(const QRectF& box, const QImage& image);

private:
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    PageOrientation orientation_;
    int pages_ = 0;
};

// A vertical run of content between a page's top part (a header) and its foot (a footer). A
// block that does not fit below what is already on the page starts a following page, which
// gets the same top part and foot.
class PageFlow {
public:
    // startPage draws the page's top part and returns the y where its body starts; endPage
    // draws its foot. footHeight is kept free above the content area's bottom.
    PageFlow(PdfCanvas& canvas, QRectF content, double footHeight,
             std::function<double(PdfCanvas&, const QRectF&)> startPage,
             std::function<void(PdfCanvas&, const QRectF&)> endPage);

    // Starts the first page of this layout (a new page when the document already has content).
    void begin();
    // Ends the current page (draws its foot).
    void end();

    double y() const { return y_; }
    double bodyTop() const { return bodyTop_; }
    double bottom() const { return content_.bottom() - footHeight_; }
    double remaining() const { return bottom() - y_; }
    const QRectF& content() const { return content_; }
    bool atTop() const { return y_ <= bodyTop_ + 0.01; }

    // Makes room for a block of height h: a following page when it does not fit here (unless
    // the page is still empty, where it is taken as it is).
    void ensure(double h);
    // ensure(h), then returns the block's top and moves below it.
    double take(double h);
    void skip(double h);  // space; never starts a page
    void moveTo(double y) { y_ = y; }
    void breakPage();

private:
    PdfCanvas& canvas_;
    QRectF content_;
    double footHeight_;
    std::function<double(PdfCanvas&, const QRectF&)> startPage_;
    std::function<void(PdfCanvas&, const QRectF&)> endPage_;
    double y_ = 0;
    double bodyTop_ = 0;
    bool open_ = false;
    bool first_ = true;
};

}  // namespace korvex::pdf
