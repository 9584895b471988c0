/*
 * Paints the checklist rows, comparison table, shot overlay and colour legend of a session
 * comparison. The checklist model keeps a reference to the comparison and reads it at each
 * request, so the delegate shows its present state and the comparison must outlive the model. The
 * table, overlay and legend instead keep what their setters were given and paint from that. The
 * table fixes its size and the legend places its entries when their inputs change, which lets
 * their painting skip columns or lines outside the dirty area.
 */
#include "analysis/ui/session_comparison_parts.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"

namespace korvex::comparison_ui {

namespace {

constexpr QRgb kText = 0xFF374151;
constexpr QRgb kGrey = 0xFF6B7280;
constexpr QRgb kRule = 0xFFE5E7EB;
constexpr QRgb kHeaderTint = 0xFFF3F4F6;

QFont pixelFont(double size, int weight = QFont::Normal, bool italic = false) {
    QFont f;
    f.setPixelSize(wholePixels(size));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    return f;
}

}  // namespace

// ---- Checklist ------------------------------------------------------------------------------

ChecklistModel::ChecklistModel(const SessionComparison& comparison) : comparison_(comparison) {}

int ChecklistModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row and has no children, so it must report 0.
    return parent.isValid() ? 0 : static_cast<int>(comparison_.eligible().size());
}

QVariant ChecklistModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the comparison's present size, since an index made before the
    // inputs shrank may point past the end.
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= comparison_.eligible().size())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return comparison_.rowLabel(row);
        case kSelectedRole:
            return comparison_.isSelected(row);
        case kEnabledRole:
            return comparison_.isEnabled(row);
        case kShotsRole:
            return SessionComparison::shotsText(comparison_.eligible()[row]);
        default:
            return {};
    }
}

// The rows live in the comparison, so nothing is copied between the two calls. The reset alone
// makes the view drop its old indexes and ask for the new row count; call it after the comparison
// has its new inputs.
void ChecklistModel::reload() {
    beginResetModel();
    endResetModel();
}

void ChecklistModel::selectionChanged() {
    // An empty list has no first or last index to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1),
                         {kSelectedRole, kEnabledRole, Qt::DisplayRole});
}

void ChecklistDelegate::setSizes(double bodySize, double captionSize, double padding) {
    bodySize_ = bodySize;
    captionSize_ = captionSize;
    padding_ = padding;
}

int ChecklistDelegate::rowHeight() const {
    // Twice the body size but at least 32 px: a body size of 14 gives 28, so the row is 32. The
    // owner multiplies this by the row count to size the list, so sizeHint must keep returning the
    // same height.
    return std::max(32, wholePixels(bodySize_ * 2));
}

QSize ChecklistDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {200, rowHeight()};
}

QRect ChecklistDelegate::checkRect(const QRect& row) const {
    const int side = std::max(14, wholePixels(bodySize_ * 1.2));
    // QRect's centre rounds down, hence the + 1: in a 32 px row starting at 0 the centre is 15, so
    // a 16 px box starts at 15 - 8 + 1 = 8 and leaves 8 px above and below.
    return {row.left() + wholePixels(padding_), row.center().y() - side / 2 + 1, side, side};
}

void ChecklistDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool selected = index.data(ChecklistModel::kSelectedRole).toBool();
    const bool enabled = index.data(ChecklistModel::kEnabledRole).toBool();
    // A disabled row gets no hover tint, so it does not look clickable.
    if (option.state & QStyle::State_MouseOver && enabled)
        p->fillRect(row, QColor::fromRgba(0xFFF9FAFB));

    // The check box.
    const QRect box = checkRect(row);
    QColor boxColour = QColor::fromRgba(kText);
    if (!enabled)
        boxColour.setAlpha(100);
    // The outline is pulled in by 1 px because the 2 px pen is centred on the path; its outer half
    // then still lies inside the box.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 2, 2);
    if (selected) {
        p->fillPath(shape, boxColour);
        p->setFont(AppFonts::icons(box.height() - 2));
        p->setPen(Qt::white);
        p->drawText(box, Qt::AlignCenter, QString(QChar(MaterialIcons::kCheck)));
    } else {
        p->setPen(QPen(enabled ? QColor::fromRgba(kGrey) : boxColour, 2));
        p->drawPath(shape);
    }
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(QColor::fromRgba(0xFF9CA3AF), 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1 px pen on pixel centres, which keeps the antialiased
        // focus line sharp and inside the row.
        p->drawRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // The label and, for an unfinished session, its shots.
    const int gap = wholePixels(padding_);
    const int left = box.right() + gap;
    int right = row.right() - gap;
    const QString shots = index.data(ChecklistModel::kShotsRole).toString();
    // The shots are placed first, against the right edge. Their measured width moves `right`
    // inwards, so the label after them is elided before it can run into them.
    if (!shots.isEmpty()) {
        const QFont small = pixelFont(captionSize_ * 0.85);
        const int w = QFontMetrics(small).horizontalAdvance(shots);
        p->setFont(small);
        p->setPen(QColor::fromRgba(kGrey));
        const QRect at(right - w, row.top(), w, row.height());
        p->drawText(at, Qt::AlignVCenter | Qt::AlignRight, shots);
        right = at.left() - gap;
    }
    const QFont font = pixelFont(bodySize_, selected ? QFont::DemiBold : QFont::Normal);
    QColor colour = QColor::fromRgba(enabled ? kText : kGrey);
    if (!enabled)
        colour.setAlpha(100);
    p->setFont(font);
    p->setPen(colour);
    // In a very narrow row the shots can leave less than nothing for the label; the width is then
    // held at 0.
    const QRect textBox(left, row.top(), std::max(0, right - left), row.height());
    p->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                              Qt::ElideRight, textBox.width()));
    p->restore();
}

void ChecklistView::keyPressEvent(QKeyEvent* event) {
    // Space is handled here and not passed on, so the base class does not act on it as well.
    // Without a current row it falls through like other keys.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        emit toggleRequested(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// ---- Table ----------------------------------------------------------------------------------

TableCanvas::TableCanvas(QWidget* parent) : QWidget(parent) {
    // Promises Qt that painting covers the whole dirty area, so Qt does not erase it first.
    // paintEvent must therefore keep filling that area before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TableCanvas::setColumns(std::vector<Column> columns) {
    columns_ = std::move(columns);
    updateSize();
    // Asked for explicitly: new columns in the same number leave the size unchanged, and then no
    // resize would cause a repaint.
    update();
}

void TableCanvas::setMetrics(const ComparisonTableGeometry& geometry, double padding,
                             double fontSize) {
    geometry_ = geometry;
    padding_ = padding;
    fontSize_ = fontSize;
    updateSize();
    update();
}

int TableCanvas::rowHeight() const {
    return std::max(24, wholePixels(fontSize_ * 2.2));
}

void TableCanvas::updateSize() {
    // Padding lies on both outer sides: labels of 100, three columns of 80 and a padding of 4 give
    // 100 + 240 + 8 = 348. The sum is rounded up so the last column is not cut, and kept at 1 px
    // or more.
    const double width =
        geometry_.labelWidth + geometry_.columnWidth * columns_.size() + 2 * padding_;
    setFixedSize(std::max(1, static_cast<int>(std::ceil(width))), rowHeight() * kRows);
}

QRect TableCanvas::cellRect(int row, int column) const {
    // Column 0 holds the labels and sessions start at 1, so a column equal to columnCount() is
    // still valid: it is the last session. Anything outside gives an empty rectangle.
    if (row < 0 || row >= kRows || column < 0 || column > columnCount())
        return {};
    const double left =
        column == 0 ? padding_
                    : padding_ + geometry_.labelWidth + (column - 1) * geometry_.columnWidth;
    const double width = column == 0 ? geometry_.labelWidth : geometry_.columnWidth;
    const int h = rowHeight();
    // Both edges are rounded and the width is their difference, so neighbouring cells meet without
    // gap or overlap. With sessions starting at 100 and columns 80.5 wide, the first cell covers
    // 100 up to 181 (81 px) and the second starts at 181 (80 px).
    return QRect(static_cast<int>(std::lround(left)), row * h,
                 static_cast<int>(std::lround(left + width)) - static_cast<int>(std::lround(left)),
                 h);
}

void TableCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, Qt::white);
    const int h = rowHeight();
    p.fillRect(QRect(dirty.left(), 0, dirty.width(), h), QColor::fromRgba(kHeaderTint));
    p.setPen(QPen(QColor::fromRgba(kRule), 1));
    for (int r = 1; r < kRows; ++r)
        p.drawLine(dirty.left(), r * h, dirty.right(), r * h);

    const QFont headerFont = pixelFont(fontSize_, QFont::Bold);
    const QFont labelFont = pixelFont(fontSize_);
    const QFont valueFont = pixelFont(fontSize_, QFont::DemiBold);
    const QFontMetrics headerMetrics(headerFont), labelMetrics(labelFont), valueMetrics(valueFont);
    const int inset = 4;

    // Draws one line of text in a cell, 4 px in from each side and elided to what remains, so long
    // texts do not reach the neighbouring column.
    const auto draw = [&](const QRect& cell, const QString& text, const QFont& font,
                          const QFontMetrics& metrics, QRgb colour, Qt::Alignment align) {
        const QRect box = cell.adjusted(inset, 0, -inset, 0);
        p.setFont(font);
        p.setPen(QColor::fromRgba(colour));
        p.drawText(box, align | Qt::AlignVCenter,
                   metrics.elidedText(text, Qt::ElideRight, std::max(0, box.width())));
    };

    // Labels.
    if (cellRect(0, 0).intersects(dirty) || cellRect(kRows - 1, 0).intersects(dirty)) {
        draw(cellRect(0, 0), QStringLiteral("Metric"), headerFont, headerMetrics, kText,
             Qt::AlignLeft);
        for (int r = 1; r < kRows; ++r)
            draw(cellRect(r, 0), SessionComparison::metricLabel(kComparisonMetrics[r - 1]),
                 labelFont, labelMetrics, kGrey, Qt::AlignLeft);
    }
    // Only the session columns in the dirty area.
    if (columns_.empty() || !(geometry_.columnWidth > 0))
        return;
    // Turns the dirty area's edges into session indexes. With an origin of 100 and columns of 80,
    // a dirty area from 250 to 420 gives floor(150 / 80) = 1 to floor(320 / 80) = 4, cut to the
    // last session. An area wholly left of the origin gives a last index below 0, so the loop does
    // not run. The check above keeps the division away from a zero width.
    const double origin = padding_ + geometry_.labelWidth;
    const auto firstColumn = static_cast<long long>(
        std::max(0.0, std::floor((dirty.left() - origin) / geometry_.columnWidth)));
    const auto lastColumn = std::min(
        static_cast<long long>(columns_.size()) - 1,
        static_cast<long long>(std::floor((dirty.right() - origin) / geometry_.columnWidth)));
    for (long long c = firstColumn; c <= lastColumn; ++c) {
        const Column& column = columns_[static_cast<std::size_t>(c)];
        // Shifted by one because cellRect counts the label column as 0.
        const int at = static_cast<int>(c) + 1;
        draw(cellRect(0, at), column.header, headerFont, headerMetrics, kText, Qt::AlignHCenter);
        // Row 0 is the header, so row r shows figure r - 1.
        for (int r = 1; r < kRows; ++r)
            draw(cellRect(r, at), column.texts[r - 1], valueFont, valueMetrics,
                 column.colours[r - 1], Qt::AlignHCenter);
    }
}

// ---- Overlay --------------------------------------------------------------------------------

OverlayCanvas::OverlayCanvas(QWidget* parent) : QWidget(parent) {
    // Builds the face for the default event, so the canvas can paint before its owner sets one.
    setEvent(event_);
}

void OverlayCanvas::setEvent(EventType event) {
    event_ = event;
    face_ = TargetPainterFactory::createPainter(event, {}, 1.0);
    // The cache was filled while painting the former face and must not be reused for the new one.
    cache_.clear();
    if (overlay_) {
        // The groups stay; only the face and the shot size change.
        update();
    }
}

void OverlayCanvas::setGroups(std::vector<SessionShotGroup> groups) {
    // The shot painter is built anew with the event in force at this moment, so a new event has to
    // be set before its groups.
    overlay_.emplace(std::move(groups), event_, 1.0);
    update();
}

void OverlayCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size(width(), height());
    if (!(size.width() >= 1 && size.height() >= 1))
        return;
    // The face goes first so the shots lie on top of it. Save and restore keep its pen, brush and
    // transform from leaking into the shots.
    if (face_) {
        p.save();
        face_->paint(p, size, &cache_);
        p.restore();
    }
    if (overlay_)
        overlay_->paint(p, size);
}

// ---- Legend ---------------------------------------------------------------------------------

OverlayLegend::OverlayLegend(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The legend's height depends on where its lines break. This flag, together with the
    // overridden hasHeightForWidth, makes layouts ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void OverlayLegend::setEntries(const std::vector<SessionShotGroup>& groups) {
    entries_.clear();
    entries_.reserve(groups.size());
    for (const auto& g : groups)
        entries_.push_back({g.color, g.label, 0});
    // Fills in the text widths left at 0 above and places the entries, so that entries_ and rects_
    // match index by index again.
    measure();
}

void OverlayLegend::setFontSize(double pixelSize) {
    // The owner sets the size at each resize. Returning early avoids measuring the texts and
    // asking for another layout when nothing changed.
    if (pixelSize == fontSize_)
        return;
    fontSize_ = pixelSize;
    measure();
}

void OverlayLegend::measure() {
    const QFontMetrics metrics(pixelFont(fontSize_));
    for (auto& e : entries_)
        e.textWidth = metrics.horizontalAdvance(e.text) + 2;  // rounding must not elide it
    // The text widths must be known before the entries are placed, and updateGeometry then tells
    // the parent layout that the needed height may differ.
    layoutFor(width(), &rects_);
    updateGeometry();
    update();
}

// Places entries left to right and starts a new line when the next one does not fit. At font size
// 10 a line is 16 px, the dot 8 and the gap 10. Two entries with 40 px texts take 8 + 4 + 40 = 52
// each; at width 100 the second would end at 62 + 52 = 114, so it moves to y = 16 and the height
// is 32. A null `rects` just measures.
int OverlayLegend::layoutFor(int width, std::vector<QRect>* rects) const {
    const int lineH = std::max(16, wholePixels(fontSize_ * 1.6));
    const int dot = std::max(8, wholePixels(fontSize_ * 0.8));
    const int gap = wholePixels(fontSize_);
    if (rects) {
        rects->clear();
        rects->reserve(entries_.size());
    }
    if (entries_.empty())
        return 0;
    const int room = std::max(1, width);
    int x = 0;
    int y = 0;
    for (const auto& e : entries_) {
        const int w = std::min(room, dot + 4 + e.textWidth);
        // An entry at the start of a line never wraps. One wider than the legend was cut to its
        // width above, so it fills a line of its own and no empty line appears.
        if (x > 0 && x + w > room) {
            x = 0;
            y += lineH;
        }
        if (rects)
            rects->emplace_back(x, y, w, lineH);
        x += w + gap;
    }
    return y + lineH;
}

int OverlayLegend::heightForWidth(int width) const {
    return layoutFor(width, nullptr);
}

QSize OverlayLegend::sizeHint() const {
    // Before the legend has a width, 400 px stands in so that a height can be worked out.
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

void OverlayLegend::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFor(width(), &rects_);
}

void OverlayLegend::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = pixelFont(fontSize_);
    const QFontMetrics metrics(font);
    p.setFont(font);
    const int dot = std::max(8, wholePixels(fontSize_ * 0.8));
    const QRect dirty = event->rect();
    // Entries run down the lines in order: skip to the first line in the dirty area.
    const auto first = std::lower_bound(rects_.begin(), rects_.end(), dirty.top(),
                                        [](const QRect& r, int top) { return r.bottom() < top; });
    for (auto it = first; it != rects_.end() && it->top() <= dirty.bottom(); ++it) {
        const auto& e = entries_[static_cast<std::size_t>(it - rects_.begin())];
        const QRect r = *it;
        p.setPen(Qt::NoPen);
        p.setBrush(e.colour);
        p.drawEllipse(QRectF(r.left(), r.center().y() - dot / 2.0 + 0.5, dot, dot));
        p.setPen(QColor::fromRgba(kText));
        // The text takes what the dot and its 4 px gap leave of the entry, which can be 0 in a
        // very narrow legend.
        const QRect text(r.left() + dot + 4, r.top(), std::max(0, r.width() - dot - 4), r.height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(e.text, Qt::ElideRight, text.width()));
    }
}

// ---- Flow layout ----------------------------------------------------------------------------

}  // namespace korvex::comparison_ui
