/*
 * Draws a panel of shot details: a framed card with column captions on top, a scrolling list with
 * one row per shot, and statistics lines at the foot. The list is a child widget that holds no
 * shots itself and reads the panel's model each time it paints. New shots replace the model, then
 * the child widgets are laid out again, then both panel and list repaint. Layout and painting work
 * out the same heights separately from shared metrics, so a change to one has to be matched in the
 * other.
 */
#include "home/ui/shot_details_column.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include "core/theme/theme_service.h"
#include "home/ui/paint_util.h"
#include "ui/responsive.h"

namespace korvex {

namespace {

// Looked up at each paint rather than stored, so a theme change needs only a repaint.
const HomeScreenThemeColors& homePalette() {
    return ThemeService::instance().homeScreenColors();
}

// Pixel sizes, kept fractional here; relayout() rounds them where a widget needs whole pixels. `s`
// is the factor that turns the model's column widths into pixels.
struct Metrics {
    double s, pad, caption, small, icon, headerHeight, rowHeight, statHeight;
};

Metrics metricsFor(const QWidget* w, bool large) {
    const ResponsiveUtils r = responsiveUtilsFor(w);
    Metrics m{};
    m.s = r.scaleFactor();
    m.pad = large ? r.tinyPadding() : r.tinyPadding() / 2;
    m.caption = r.captionSize();
    m.small = r.smallTextSize();
    m.icon = r.smallIconSize();
    m.headerHeight = m.caption * 1.4 + 2 * (large ? r.tinyPadding() : 0.4 * r.tinyPadding());
    // The taller of a text line and the arrow icon decides the row. With a caption of 10, an icon
    // of 16 and a tiny padding of 4, a large row is 16 + 4 = 20 pixels and a small one 16 + 2 =
    // 18.
    m.rowHeight = std::max(m.caption * 1.4, m.icon) + 2 * (large ? 0.5 : 0.25) * r.tinyPadding();
    m.statHeight = m.small * 1.4 + 2 * (large ? 0.25 : 0.1) * r.tinyPadding();
    return m;
}

// Left edges of the columns spread over the width.
std::vector<QRectF> columnBoxes(const ShotDetailsModel& model, double x, double width, double s,
                                double top, double height) {
    const auto cols = model.columns();
    double fixed = 0;
    for (const auto& c : cols)
        fixed += c.width * s;
    // The space left over is shared between the columns, so the last one ends at the right edge:
    // three columns of 40 in a width of 180 leave 60, a gap of 30, and start at 0, 70 and 140.
    // Where the columns don't fit the gap is 0 and they run past the width. A single column has no
    // gap to divide by.
    const double gap = cols.size() > 1 ? std::max(0.0, (width - fixed) / (cols.size() - 1)) : 0;
    std::vector<QRectF> out;
    for (const auto& c : cols) {
        out.emplace_back(x, top, c.width * s, height);
        x += c.width * s + gap;
    }
    return out;
}

}  // namespace

// The scrolling list of shot rows.
class ShotRowsWidget : public QWidget {
public:
    // Starts without a parent; the scroll area takes ownership in setWidget(). The column pointer
    // is only borrowed.
    explicit ShotRowsWidget(ShotDetailsColumn* column) : QWidget(nullptr), column_(column) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ShotDetailsModel& model = column_->model_;
        // Measured from the column, not from this widget, to match the row height that relayout()
        // used to size the list.
        const Metrics m = metricsFor(column_, column_->large());
        const auto& pal = homePalette();
        const auto cols = model.columns();
        const int shots = static_cast<int>(model.shots().size());
        // Each column's texts, worked out once for the sizes and the drawing.
        std::vector<std::vector<ShotCellText>> cells(cols.size());
        for (std::size_t c = 0; c < cols.size(); ++c) {
            // Directions are drawn as arrows, so their text list stays empty and the sizing loop
            // below passes over them.
            if (cols[c].kind == ShotColumnKind::direction)
                continue;
            cells[c].reserve(static_cast<std::size_t>(shots));
            for (int i = 0; i < shots; ++i)
                cells[c].push_back(model.cell(i, cols[c].kind));
        }
        // Each column's numbers at one size: the one its widest needs.
        std::vector<double> sizes(cols.size(), m.caption);
        // Only the box sizes matter here, and they are the same in each row, so the first row's
        // boxes serve for all.
        const auto columnBoxesOfRow = columnBoxes(model, 0, width(), m.s, 0, m.rowHeight);
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (cells[c].empty())
                continue;
            std::vector<paint_util::FittedText> texts;
            texts.reserve(cells[c].size());
            for (const ShotCellText& cell : cells[c])
                texts.push_back({cell.text, columnBoxesOfRow[c].size(), cell.weight});
            sizes[c] = paint_util::commonSize(texts, m.caption, 400);
        }
        for (int i = 0; i < shots; ++i) {
            const QRectF row(0, i * m.rowHeight, width(), m.rowHeight);
            p.fillRect(row, paint_util::color(i % 2 == 0 ? pal.cellBackground
                                                         : pal.revealedCellBackground));
            p.setPen(QPen(paint_util::color(pal.border), 1));
            p.drawLine(row.bottomLeft(), row.bottomRight());
            const auto boxes = columnBoxes(model, 0, width(), m.s, row.top(), row.height());
            for (std::size_t c = 0; c < cols.size(); ++c) {
                if (cols[c].kind == ShotColumnKind::direction) {
                    p.save();
                    p.translate(boxes[c].center());
                    // The arrow is drawn pointing right; positive degrees turn it clockwise, so 90
                    // points down.
                    p.rotate(model.arrowDegrees(i));
                    const double a = m.icon * 0.4;
                    QPainterPath arrow;
                    // The tip is at `a`, the head's base at 0 and the tail at -a. An icon size of
                    // 20 gives a = 8: an arrow 16 long with a head 12.8 wide.
                    arrow.moveTo(a, 0);
                    arrow.lineTo(0, -a * 0.8);
                    arrow.lineTo(0, -a * 0.3);
                    arrow.lineTo(-a, -a * 0.3);
                    arrow.lineTo(-a, a * 0.3);
                    arrow.lineTo(0, a * 0.3);
                    arrow.lineTo(0, a * 0.8);
                    arrow.closeSubpath();
                    p.fillPath(arrow, QColor(0x6B, 0x72, 0x80, 204));
                    p.restore();
                    continue;
                }
                const ShotCellText& cell = cells[c][static_cast<std::size_t>(i)];
                // A colour set on the cell itself wins over its secondary flag.
                const Argb colour = cell.color       ? *cell.color
                                    : cell.secondary ? pal.textSecondary
                                                     : pal.textPrimary;
                paint_util::drawFitted(p, boxes[c], cell.text, sizes[c], cell.weight,
                                       paint_util::color(colour));
            }
        }
    }

private:
    ShotDetailsColumn* column_;
};

ShotDetailsColumn::ShotDetailsColumn(QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), rows_(new ShotRowsWidget(this)) {
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(rows_);
    // relayout() sets the list's size itself; a resizable widget would be fitted to the viewport
    // instead.
    scroll_->setWidgetResizable(false);
    // Lets the panel's background show where no rows cover the viewport.
    scroll_->viewport()->setAutoFillBackground(false);
    connect(&ThemeService::instance(), &ThemeService::changed, this, [this] {
        update();
        rows_->update();
    });
}

bool ShotDetailsColumn::large() const {
    return !responsiveUtilsFor(this).isPhone();
}

// The model's panel width is unscaled, so it is multiplied here. The focus column is recognised
// only as the last column, and the model must have at least one column for back() to be valid.
int ShotDetailsColumn::fullWidth() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    return wholePixels(r.scaleFactor() *
                       ShotDetailsModel::panelWidth(
                           !r.isPhone(), model_.columns().back().kind == ShotColumnKind::focus));
}

void ShotDetailsColumn::setShots(std::vector<Shot> shots, bool isKXSpreadMode, bool showFocus) {
    model_ = ShotDetailsModel(std::move(shots), isKXSpreadMode, showFocus);
    // The number of shots sets the list's height and the number of statistics the room left for
    // it, so the layout must follow the model.
    relayout();
    update();
    rows_->update();
}

void ShotDetailsColumn::resizeEvent(QResizeEvent*) {
    relayout();
}

void ShotDetailsColumn::relayout() {
    const Metrics m = metricsFor(this, large());
    const int statsHeight = wholePixels(m.statHeight * model_.statistics(large()).size() + m.pad);
    const int top = wholePixels(m.pad + m.headerHeight);
    // The list gets what the header and statistics leave. With height 300, pad 4, header 22 and
    // five statistics of 16, top is 26 and statsHeight 84, so the list is 300 - 26 - 84 - 1 - 4 =
    // 185 high and ends at 211, just where paintEvent() draws the lower rule.
    const int listHeight = std::max(0, height() - top - statsHeight - 1 - wholePixels(m.pad));
    const int inner = std::max(0, width() - 2 * wholePixels(m.pad));
    scroll_->setGeometry(wholePixels(m.pad), top, inner, listHeight);
    rows_->resize(inner, wholePixels(m.rowHeight * model_.shots().size()));
}

void ShotDetailsColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& pal = homePalette();
    const bool big = large();
    const Metrics m = metricsFor(this, big);
    const double radius = 0.5 * responsiveUtilsFor(this).cardRadius();
    p.setPen(QPen(paint_util::color(pal.border), 1));
    p.setBrush(paint_util::color(pal.panelBackground));
    // The half pixel inset keeps the one pixel outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const double x = m.pad;
    const double w = width() - 2 * m.pad;
    const auto cols = model_.columns();
    // The same spreading as in the rows, over the width within the pads, puts each caption above
    // its cells.
    const auto boxes = columnBoxes(model_, x, w, m.s, m.pad, m.headerHeight);
    std::vector<paint_util::FittedText> headers;
    for (std::size_t c = 0; c < cols.size(); ++c)
        headers.push_back({cols[c].header, boxes[c].size()});
    const double headerSize = paint_util::commonSize(headers, m.caption, 600);
    for (std::size_t c = 0; c < cols.size(); ++c)
        paint_util::drawFitted(p, boxes[c], cols[c].header, headerSize, 600,
                               paint_util::color(pal.textPrimary));
    p.setPen(QPen(paint_util::color(pal.border), 1));
    p.drawLine(QPointF(x, m.pad + m.headerHeight), QPointF(x + w, m.pad + m.headerHeight));

    const auto stats = model_.statistics(big);
    // The labels at one size and the values at one size, as the two columns they read as.
    const QSizeF half(w * 0.5, m.statHeight);
    std::vector<paint_util::FittedText> labels, values;
    for (const StatLine& line : stats) {
        labels.push_back({line.label, half});
        values.push_back({line.value, half});
    }
    const double labelSize = paint_util::commonSize(labels, m.small, 500);
    const double valueSize = paint_util::commonSize(values, m.small, 600);
    // Counted up from the bottom edge, so the last line ends one pad above it whatever the number
    // of statistics.
    double y = height() - m.pad - m.statHeight * stats.size();
    p.drawLine(QPointF(x, y - m.pad - 1), QPointF(x + w, y - m.pad - 1));
    for (const StatLine& line : stats) {
        const QRectF box(x, y, w, m.statHeight);
        paint_util::drawFitted(p, QRectF(box.left(), box.top(), box.width() * 0.5, box.height()),
                               line.label, labelSize, 500, paint_util::color(pal.textPrimary),
                               Qt::AlignLeft | Qt::AlignVCenter);
        paint_util::drawFitted(
            p, QRectF(box.center().x(), box.top(), box.width() * 0.5, box.height()), line.value,
            valueSize, 600, paint_util::color(pal.textPrimary), Qt::AlignRight | Qt::AlignVCenter);
        y += m.statHeight;
    }
}

}  // namespace korvex
