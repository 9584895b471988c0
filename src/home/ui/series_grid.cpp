#include "home/ui/series_grid.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/theme/theme_service.h"
#include "home/ui/paint_util.h"
#include "ui/responsive.h"
#include "ui/text_fit.h"

namespace korvex {

using paint_util::color;

namespace {
constexpr Argb kSteelBlue = grid_colors::kSteelBlue;

// The sizes each kind of text starts from, as parts of the geometry's cell font, and the weights.
constexpr double kCellScale = 1.0;
constexpr double kTimedCellScale = 0.85;
constexpr double kTimeScale = 0.55;
constexpr double kEmptyScale = 0.8;
constexpr double kTotalScale = 0.9;

// The boxes the texts are drawn into, from a cell's box (its rect less a pixel each side).
QSizeF cellBox(const GridGeometry& g) {
    return {g.cellWidth - 2, g.cellHeight - 2};
}
QSizeF innerBox(const GridGeometry& g) {
    return {g.cellWidth - 6, g.cellHeight - 6};
}
QSizeF timedValueBox(const GridGeometry& g) {
    return {innerBox(g).width(), innerBox(g).height() * 0.6};
}
QSizeF timeBox(const GridGeometry& g) {
    return {innerBox(g).width(), innerBox(g).height() * 0.4};
}
QSizeF totalBox(const GridGeometry& g) {
    return {g.totalWidth - 4, g.cellHeight - 4};
}

// The gap between the lines of a wrapped row (and of the sighting card).
constexpr double kLineGap = 2;

// Cells to a line of a series' row (a geometry not made by the model: all on one).
int cellsPerLine(const GridGeometry& g, std::size_t cells) {
    return g.perLine > 0 ? g.perLine : std::max(1, static_cast<int>(cells));
}

// The height of a series' row of `cells`: a series shorter than the longest (a 25 m series of
// 5 in a grid of 10 positions) wraps onto fewer lines.
double seriesRowHeight(const GridGeometry& g, std::size_t cells) {
    const int perLine = cellsPerLine(g, cells);
    const int lines = std::max(1, (static_cast<int>(cells) + perLine - 1) / perLine);
    return lines * g.cellHeight + (lines - 1) * kLineGap + 4;
}

// The common size of a kind of text, 0 when no row shows one.
int kindSize(const std::vector<paint_util::FittedText>& texts, double pixelSize, int weight) {
    return texts.empty() ? 0 : paint_util::commonSize(texts, pixelSize, weight);
}

// `common` when the grid gave one, else the kind's own starting size.
double sizeOr(int common, double own) {
    return common > 0 ? common : own;
}
}  // namespace

GridTextSizes gridTextSizes(const std::vector<GridRowContent>& rows, int least) {
    GridTextSizes out;
    if (rows.empty())
        return out;
    const GridGeometry& g = rows.front().geometry;
    std::vector<paint_util::FittedText> labels, cells, timed, times, empties, totals;
    for (const GridRowContent& row : rows) {
        if (!row.row.sightingCard) {
            labels.push_back({row.row.label, QSizeF(g.labelWidth, wholePixels(seriesRowHeight(
                                                                      g, row.cells.size())))});
            if (row.total)
                totals.push_back({*row.total, totalBox(g)});
        }
        for (const GridCell& cell : row.cells) {
            switch (cell.kind) {
                case GridCell::Kind::empty:
                    empties.push_back({cell.text, cellBox(g)});
                    break;
                case GridCell::Kind::plain:
                case GridCell::Kind::revealed:
                    if (cell.time) {
                        timed.push_back({cell.text, timedValueBox(g)});
                        times.push_back({*cell.time, timeBox(g)});
                    } else {
                        cells.push_back({cell.text, innerBox(g)});
                    }
                    break;
                case GridCell::Kind::dot:
                    break;
            }
        }
    }
    auto from = [least](double own) { return std::max<double>(own, least); };
    out.label = kindSize(labels, from(g.labelFont), 600);
    out.cell = kindSize(cells, from(kCellScale * g.cellFont), 600);
    out.timedCell = kindSize(timed, from(kTimedCellScale * g.cellFont), 600);
    out.time = kindSize(times, from(kTimeScale * g.cellFont), 400);
    out.empty = kindSize(empties, from(kEmptyScale * g.cellFont), 600);
    out.total = kindSize(totals, from(kTotalScale * g.cellFont), 700);
    return out;
}

int legibleGridPixelSize(const QFont& font) {
    // Hinting rounds a small face's capitals to whole pixels, up as often as down (DejaVu
    // Sans' at 8 px stand 7 px high hinted, 6 px unhinted): the size must read either way.
    const QFont hinted = paint_util::font(1, 600).resolve(font);
    QFont unhinted = hinted;
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    return std::max(text_fit::legible(hinted).pixelSize(), text_fit::legible(unhinted).pixelSize());
}

GridGeometry layOutLegibly(const SeriesGridModel& model, double availableWidth,
                           const ResponsiveUtils& r, const QFont& font,
                           std::vector<GridRowContent>& rows) {
    const int legible = legibleGridPixelSize(font);
    // The texts the cells' room decides; a series' label keeps its column whatever the cells do.
    auto reads = [legible](const GridTextSizes& s) {
        for (int size : {s.cell, s.timedCell, s.time, s.empty, s.total})
            if (size > 0 && size < legible)
                return false;
        return true;
    };
    // The cells stand high enough for a line of text at the legible size: a value (and the box
    // it is drawn into is the cell less 3 px each side), or a value above its time in the 25 m
    // events (the time takes 4 tenths of the box).
    const QFontMetricsF metrics(paint_util::font(legible, 700).resolve(font));
    const double line = std::ceil(metrics.ascent() + metrics.descent());
    const double minCellHeight = (model.is25mEvent() ? line / 0.4 : line) + 6;
    // The layout is decided for the widest texts the grid can come to show (an inner ten, a
    // two-figure time, a three-figure total), so that it does not change (nor its sizes) as the
    // shots come in.
    const SeriesGridInputs& in = model.inputs();
    const bool decimal = in.useDecimalScoring || in.isKXSpreadMode;
    GridRowContent widest;
    widest.cells.push_back({GridCell::Kind::plain, model.valueText(decimal ? 10.9 : 10.0, true)});
    if (model.is25mEvent())
        widest.cells.push_back(
            {GridCell::Kind::plain, widest.cells.front().text, QStringLiteral("88.8s")});
    if (in.showSeriesTotals)
        widest.total = decimal ? QStringLiteral("109.0") : QStringLiteral("109");
    // The widest row alone decides the layout (no shot's text is wider), so trying the layouts
    // costs the same however many series the grid holds; the sizes are then fitted to every row.
    std::vector<GridRowContent> probe{widest};
    const int positions = model.geometry(availableWidth, r).maxPositions;
    GridGeometry g;
    int tried = 0;
    for (int lines = 1; lines <= positions; ++lines) {
        // As many cells on each line as the lines let (10 on 2 lines: 5 and 5, not 9 and 1).
        const int perLine = (positions + lines - 1) / lines;
        if (perLine == tried)
            continue;
        tried = perLine;
        g = model.geometry(availableWidth, r, perLine, minCellHeight);
        probe.front().geometry = g;
        if (reads(gridTextSizes(probe, legible)))
            break;
    }
    rows.push_back(widest);
    for (GridRowContent& row : rows)
        row.geometry = g;
    const GridTextSizes sizes = gridTextSizes(rows, legible);
    rows.pop_back();
    for (GridRowContent& row : rows)
        row.sizes = sizes;
    return g;
}

SeriesGridRow::SeriesGridRow(QWidget* parent) : QWidget(parent) {}

void SeriesGridRow::setContent(GridRowContent content) {
    if (hasContent_ && content == content_)
        return;
    content_ = std::move(content);
    hasContent_ = true;
    setFixedHeight(preferredHeight());
    update();
}

void SeriesGridRow::resizeEvent(QResizeEvent*) {
    // The sighting card wraps its cells, so its height follows its width.
    if (hasContent_ && content_.row.sightingCard)
        setFixedHeight(preferredHeight());
}

int SeriesGridRow::preferredHeight() const {
    const GridGeometry& g = content_.geometry;
    if (!content_.row.sightingCard)
        return wholePixels(seriesRowHeight(g, content_.cells.size()));
    const double lineWidth = std::max(1.0, width() - g.labelWidth);
    const int perLine = std::max(1, static_cast<int>(lineWidth / (g.cellWidth + kLineGap)));
    const int lines =
        std::max<int>(1, (static_cast<int>(content_.cells.size()) + perLine - 1) / perLine);
    return wholePixels(g.cellHeight * 1.0 + 4 + lines * (g.cellHeight + kLineGap) + 4);
}

QRectF SeriesGridRow::cellRect(int index) const {
    const GridGeometry& g = content_.geometry;
    if (!content_.row.sightingCard) {
        const int perLine = cellsPerLine(g, content_.cells.size());
        return QRectF(g.labelWidth + (index % perLine) * g.cellWidth,
                      2 + (index / perLine) * (g.cellHeight + kLineGap), g.cellWidth, g.cellHeight);
    }
    const double lineWidth = std::max(1.0, width() - g.labelWidth);
    const int perLine = std::max(1, static_cast<int>(lineWidth / (g.cellWidth + kLineGap)));
    const int line = index / perLine;
    const int col = index % perLine;
    return QRectF(g.labelWidth + col * (g.cellWidth + kLineGap),
                  g.cellHeight + 4 + line * (g.cellHeight + kLineGap), g.cellWidth, g.cellHeight);
}

int SeriesGridRow::cellAt(const QPointF& point) const {
    for (int i = 0; i < static_cast<int>(content_.cells.size()); ++i)
        if (cellRect(i).contains(point))
            return i;
    return -1;
}

void SeriesGridRow::mousePressEvent(QMouseEvent* event) {
    click_.press(*event);
}

void SeriesGridRow::mouseReleaseEvent(QMouseEvent* event) {
    // A cell is tapped by a click that comes down and goes up on it.
    const std::optional<QPointF> from = click_.pressPoint();
    const int i = from ? cellAt(*from) : -1;
    if (click_.release(*event, i >= 0 ? cellRect(i) : QRectF()) &&
        content_.cells[static_cast<std::size_t>(i)].tappable)
        emit cellTapped(content_.cells[static_cast<std::size_t>(i)].key);
}

void SeriesGridRow::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GridGeometry& g = content_.geometry;
    const GridTextSizes& sizes = content_.sizes;
    const HomeScreenThemeColors& pal = content_.palette;
    const double radius = 0.25 * responsiveUtilsFor(this).cardRadius();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (content_.row.sightingCard) {
        p.setPen(QPen(color(pal.border), 1.0));
        p.setBrush(color(pal.revealedCellBackground));
        p.drawRoundedRect(frame, radius, radius);
        const QRectF header(frame.left(), frame.top(), frame.width(), g.cellHeight);
        p.fillRect(header, color(kSteelBlue));
        paint_util::drawFitted(
            p, QRectF(header.left(), header.top(), g.labelWidth * 2, header.height()),
            QStringLiteral("Sighting"), g.labelFont, 600, Qt::white);
        const QRectF totalBox(header.right() - g.totalWidth - 4, header.top() + 2, g.totalWidth,
                              header.height() - 4);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(totalBox, 4, 4);
        paint_util::drawFitted(p, totalBox, content_.total.value_or(QString()),
                               kTotalScale * g.cellFont, 700, color(kSteelBlue));
        // The eye symbol: an almond with its pupil.
        const QRectF eye(2, g.cellHeight + 4, g.labelWidth - 4, g.cellHeight);
        const double w = std::min(eye.width(), eye.height()) * 0.8;
        p.setPen(QPen(color(kSteelBlue), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(eye.center(), w / 2, w / 4);
        p.setBrush(color(kSteelBlue));
        p.drawEllipse(eye.center(), w / 8, w / 8);
    } else {
        p.setPen(
            QPen(color(content_.current ? pal.accent : pal.border), content_.current ? 1.0 : 0.5));
        p.setBrush(color(content_.current ? pal.revealedCellBackground : pal.cellBackground));
        p.drawRoundedRect(frame, radius, radius);
        paint_util::drawFitted(p, QRectF(0, 0, g.labelWidth, height()), content_.row.label,
                               sizeOr(sizes.label, g.labelFont), 600, color(pal.textPrimary));
    }

    for (int i = 0; i < static_cast<int>(content_.cells.size()); ++i) {
        const GridCell& cell = content_.cells[static_cast<std::size_t>(i)];
        const QRectF box = cellRect(i).adjusted(1, 1, -1, -1);
        switch (cell.kind) {
            case GridCell::Kind::empty:
                p.setPen(QPen(color(cell.border), cell.borderWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
                paint_util::drawFitted(p, box, cell.text,
                                       sizeOr(sizes.empty, kEmptyScale * g.cellFont), 600,
                                       color(cell.textColor));
                break;
            case GridCell::Kind::dot: {
                const double r = std::min(box.width(), box.height()) * 0.35;
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 51));
                p.drawEllipse(box.center() + QPointF(0, 1), r, r);
                p.setBrush(color(cell.fill));
                if (cell.strongMarks)
                    p.setPen(QPen(Qt::white, 2));
                p.drawEllipse(box.center(), r, r);
                if (cell.strongMarks) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(Qt::white);
                    p.drawEllipse(box.center(), 0.3 * g.cellFont, 0.3 * g.cellFont);
                }
                break;
            }
            case GridCell::Kind::plain:
            case GridCell::Kind::revealed: {
                p.setPen(QPen(color(cell.border), cell.borderWidth));
                p.setBrush(color(cell.fill));
                p.drawRoundedRect(box, cell.cornerRadius, cell.cornerRadius);
                const QRectF inner = box.adjusted(2, 2, -2, -2);
                if (cell.time) {
                    const QRectF top(inner.left(), inner.top(), inner.width(),
                                     inner.height() * 0.6);
                    const QRectF bottom(inner.left(), top.bottom(), inner.width(),
                                        inner.height() * 0.4);
                    paint_util::drawFitted(p, top, cell.text,
                                           sizeOr(sizes.timedCell, kTimedCellScale * g.cellFont),
                                           600, color(cell.textColor));
                    const bool strong = cell.textColor == grid_colors::kWhite;
                    paint_util::drawFitted(
                        p, bottom, *cell.time, sizeOr(sizes.time, kTimeScale * g.cellFont), 400,
                        color(strong ? grid_colors::kWhite70 : pal.textSecondary));
                } else {
                    paint_util::drawFitted(p, inner, cell.text,
                                           sizeOr(sizes.cell, kCellScale * g.cellFont), 600,
                                           color(cell.textColor));
                }
                break;
            }
        }
    }

    if (!content_.row.sightingCard && content_.total) {
        // Level with the middle of a wrapped row's lines.
        const QRectF box(width() - g.totalWidth - 2, (height() - g.cellHeight) / 2, g.totalWidth,
                         g.cellHeight);
        p.setPen(QPen(Qt::white, 0.5));
        p.setBrush(color(content_.current ? grid_colors::kCurrentTotal : grid_colors::kOtherTotal));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
        paint_util::drawFitted(p, box.adjusted(2, 2, -2, -2), *content_.total,
                               sizeOr(sizes.total, kTotalScale * g.cellFont), 700, Qt::white);
    }
}

SeriesGrid::SeriesGrid(QWidget* parent)
    : QWidget(parent),
      scroll_(new QScrollArea(this)),
      list_(new QWidget),
      layout_(new QVBoxLayout(list_)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addStretch(1);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(list_);
    connect(&reveal_, &CellReveal::changed, this, &SeriesGrid::refresh);
    connect(&ThemeService::instance(), &ThemeService::changed, this, &SeriesGrid::refresh);
}

void SeriesGrid::setInputs(SeriesGridInputs inputs) {
    model_ = SeriesGridModel(std::move(inputs));
    refresh();
}

void SeriesGrid::resizeEvent(QResizeEvent*) {
    placeList();
    refresh();
}

void SeriesGrid::keepClearOf(QWidget* floating) {
    if (floating_)
        floating_->removeEventFilter(this);
    floating_ = floating;
    if (floating_)
        floating_->installEventFilter(this);
    placeList();
}

bool SeriesGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == floating_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                placeList();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SeriesGrid::placeList() {
    const int pad = wholePixels(responsiveUtilsFor(this).tinyPadding());
    int foot = pad;
    // Only a widget standing at the grid's foot takes rows' room; one the user dragged higher
    // floats over the rows as a window would.
    if (floating_ && floating_->isVisible() && floating_->parentWidget()) {
        const QRect over(mapFrom(floating_->parentWidget(), floating_->pos()), floating_->size());
        if (over.intersects(rect()) && over.bottom() >= height() - over.height())
            foot = std::max(foot, height() - over.top() + pad);
    }
    const QRect list = rect().adjusted(pad, pad, -pad, -foot);
    if (scroll_->geometry() != list)
        scroll_->setGeometry(list);
}

void SeriesGrid::refresh() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const int pad = wholePixels(r.tinyPadding());
    layout_->setSpacing(pad);
    const auto rows = model_.rows();
    while (rows_.size() < rows.size()) {
        auto* row = new SeriesGridRow(list_);
        layout_->insertWidget(static_cast<int>(rows_.size()), row);
        connect(row, &SeriesGridRow::cellTapped, &reveal_, &CellReveal::tap);
        rows_.push_back(row);
    }
    while (rows_.size() > rows.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    const HomeScreenThemeColors palette = ThemeService::instance().homeScreenColors();
    std::vector<GridRowContent> contents;
    contents.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GridRowContent& content = contents.emplace_back();
        content.row = rows[i];
        content.palette = palette;
        if (rows[i].sightingCard) {
            content.cells = model_.sightingCells(reveal_.revealed(), palette);
            content.total = model_.sightingTotalText();
        } else {
            content.cells = model_.rowCells(rows[i].seriesIndex, reveal_.revealed(), palette);
            content.total = model_.totalText(rows[i].seriesIndex);
            content.current = rows[i].seriesIndex == model_.inputs().currentSeriesIndex;
        }
    }
    layOutLegibly(model_, width(), r, list_->font(), contents);
    int current = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (contents[i].current)
            current = static_cast<int>(i);
        rows_[i]->setContent(std::move(contents[i]));
    }
    if (model_.listKey() != listKey_) {
        listKey_ = model_.listKey();
        scroll_->verticalScrollBar()->setValue(0);
        followed_ = {};
    }
    // The series being shot stays in view: a practice runs past the rows the grid can show, and
    // its newest series would otherwise be shot below them. The grid follows it when it moves on
    // (or rows come, or the view's height changes), and leaves a shooter who scrolled back
    // through earlier series where they are until then.
    const Followed now{current, static_cast<int>(rows.size()), scroll_->height()};
    if (current >= 0 && now != followed_) {
        followed_ = now;
        // Once the scroll area has taken the list's new height (it does on the layout's request,
        // already posted), the row stands where it will be shown.
        QMetaObject::invokeMethod(this, &SeriesGrid::showCurrentRow, Qt::QueuedConnection);
    }
}

void SeriesGrid::showCurrentRow() {
    const int current = followed_.row;
    if (current < 0 || current >= static_cast<int>(rows_.size()))
        return;
    layout_->activate();
    scroll_->ensureWidgetVisible(rows_[static_cast<std::size_t>(current)], 0,
                                 wholePixels(responsiveUtilsFor(this).tinyPadding()));
}

}  // namespace korvex
