/*
 * Shows the console log's shots as a grid of painted cards. The model keeps no copy of the shots:
 * it reads them from the log by row, and refresh() has to follow a change in the log for the view
 * to notice it. The delegate fetches the whole shot through the model and paints it from top to
 * bottom. The view works out one card size on each resize and gives it to both the delegate and
 * the grid; with no shots it paints a notice instead.
 */
#include "calibration/ui/console_shot_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

using console_view::ParsedShot;

// The log is held by reference and must outlive the model.
ConsoleShotModel::ConsoleShotModel(const console_view::ConsoleLog& log, QObject* parent)
    : QAbstractListModel(parent), log_(log) {}

int ConsoleShotModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(log_.shots().size());
}

// Row 0 is the last shot held: with 5 shots, row 0 reads index 4 and row 4 reads index 0. The row
// must lie within rowCount(), as nothing is checked here.
const ParsedShot& ConsoleShotModel::shotAt(int row) const {
    return log_.shots()[log_.shots().size() - 1 - static_cast<std::size_t>(row)];
}

QVariant ConsoleShotModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(shotAt(index.row()).shotNumText());
    return {};
}

// A full reset, because a new shot takes row 0 and shifts all the others, and an existing card may
// have changed as well.
void ConsoleShotModel::refresh() {
    beginResetModel();
    endResetModel();
}

void ShotCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The index must come straight from a ConsoleShotModel; behind a proxy model the cast gives
    // null and the card stays blank.
    const auto* model = qobject_cast<const ConsoleShotModel*>(index.model());
    if (!model)
        return;
    const ParsedShot& s = model->shotAt(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(4, 4, -4, -4);
    const QColor border = s.miss ? QColor(0xEF, 0x44, 0x44) : QColor(0x10, 0xB9, 0x81);
    const QColor fill = s.miss ? QColor(0xFE, 0xE2, 0xE2) : QColor(0xEC, 0xFD, 0xF5);
    const QColor ink = s.miss ? QColor(0x99, 0x1B, 0x1B) : QColor(0x37, 0x41, 0x51);
    p->setPen(QPen(border, 1.5));
    p->setBrush(fill);
    p->drawRoundedRect(card, 8, 8);

    QFont mono = AppFonts::mono(12);
    QFont bold = mono;
    bold.setBold(true);
    const double pad = 8;
    // y is the running top edge of the next line. The badge lambda captures it by reference, so
    // badges land wherever y stands when they are drawn.
    double y = card.top() + pad;
    auto badge = [&](double x, const QString& text, QColor bg) {
        p->setFont(bold);
        const double w = p->fontMetrics().horizontalAdvance(text) + 10;
        const QRectF r(x, y, w, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(bg);
        p->drawRoundedRect(r, 4, 4);
        // White on the dark number badge; the amber score badge takes the dark text colour
        // (white was 2.2:1 on it).
        p->setPen(QColor::fromRgba(textOn(bg.rgba())));
        p->drawText(r, Qt::AlignCenter, text);
        return w;
    };
    double x = card.left() + pad;
    // A badge returns its width so the next one can follow: text 30 px wide makes a badge of 40,
    // and the score starts 44 px further right.
    x += badge(x, QString::fromStdString(s.shotNumText()), ink) + 4;
    if (s.score)
        badge(x, QString::fromStdString(format::fixed(*s.score, 1)), QColor(0xF5, 0x9E, 0x0B));
    p->setFont(mono);
    p->setPen(QColor(0x6B, 0x72, 0x80));
    p->drawText(QRectF(card.left(), y, card.width() - pad, 18), Qt::AlignRight | Qt::AlignVCenter,
                QString::fromStdString(s.cornerText()));
    y += 26;
    if (s.miss) {
        QFont big = bold;
        big.setPixelSize(24);
        p->setFont(big);
        p->setPen(QColor(0x99, 0x1B, 0x1B));
        p->drawText(QRectF(card.left(), y, card.width(), 32), Qt::AlignCenter,
                    QStringLiteral("MISS"));
        y += 34;
    } else {
        p->setFont(bold);
        p->setPen(ink);
        const QString xy = QStringLiteral("x: %1   y: %2")
                               .arg(QString::fromStdString(format::fixed(s.x, 2)),
                                    QString::fromStdString(format::fixed(s.y, 2)));
        p->drawText(QRectF(card.left(), y, card.width(), 18), Qt::AlignCenter, xy);
        y += 20;
        // Without a distance y stays put, so the parts below move up by 20 px.
        if (s.distance) {
            p->setFont(mono);
            p->drawText(
                QRectF(card.left(), y, card.width(), 18), Qt::AlignCenter,
                QStringLiteral("dist: ") + QString::fromStdString(format::fixed(*s.distance, 2)));
            y += 20;
        }
    }
    p->setFont(mono);
    p->setPen(QColor(0x6B, 0x72, 0x80));
    // Two equal columns between the pads: a cell 220 px wide holds a card of 212, which leaves 98
    // for each.
    const double half = (card.width() - 2 * pad) / 2;
    // A missing key leaves its place empty without moving the others; a text too long for its
    // column ends in an ellipsis.
    auto field = [&](double fx, const char* key) {
        if (!s.raw.contains(key))
            return;
        const QString text = QString::fromLatin1(key) + QStringLiteral(": ") +
                             QString::fromStdString(console_view::valueText(s.raw[key]));
        p->drawText(QRectF(fx, y, half, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(half)));
    };
    if (s.raw.contains("N")) {
        p->drawLine(QPointF(card.left() + pad, y), QPointF(card.right() - pad, y));
        y += 4;
        field(card.left() + pad, "N");
        field(card.left() + pad + half, "E");
        y += 16;
        field(card.left() + pad, "S");
        field(card.left() + pad + half, "W");
        y += 18;
    }
    QStringList extras;
    for (const auto& [k, v] : console_view::extraFields(s.raw))
        extras << QString::fromStdString(k) + QStringLiteral(": ") + QString::fromStdString(v);
    // The extras get whatever height is left, as the card does not grow. In the lowest cell, 150
    // px, the card is 142 high; a hit with a distance and the block above has used 112, leaving
    // 30.
    if (!extras.isEmpty())
        p->drawText(QRectF(card.left() + pad, y, card.width() - 2 * pad, card.bottom() - y),
                    Qt::TextWordWrap, extras.join(QStringLiteral("  ")));
    p->restore();
}

QSize ShotCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return size_;
}

// setItemDelegate and setModel take no ownership: the delegate belongs to the view as its child,
// while the model's lifetime is the caller's concern.
ConsoleShotView::ConsoleShotView(ConsoleShotModel* model, QWidget* parent)
    : QListView(parent), delegate_(new ShotCardDelegate(this)) {
    setModel(model);
    setItemDelegate(delegate_);
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    // Icon mode lets items be dragged about by default; Static pins the cards to the grid.
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSpacing(0);
}

// The shorter side is tested first, so a wide but low window of 1280 x 500 still gets 2 columns.
// 800 x 700 gets 3 and 1000 x 700 gets 5.
int ConsoleShotView::columnsFor(QSize window) {
    if (std::min(window.width(), window.height()) < 600)
        return 2;
    return window.width() > 900 ? 5 : 3;
}

void ConsoleShotView::updateCardSize() {
    const QSize window = this->window() ? this->window()->size() : size();
    const int columns = columnsFor(window);
    // Height follows the window, width the viewport. A window 900 px high gives 198, one of 600 is
    // raised to 150 and one of 1000 held at 210. A viewport of 902 px in 3 columns gives 300 each;
    // the 2 px spared keep a full row from filling the viewport to its edge and wrapping early.
    const int height = std::clamp(static_cast<int>(window.height() * 0.22), 150, 210);
    const int width = std::max(80, (viewport()->width() - 2) / columns);
    // Both sizes must stay equal: the grid places the cells and the delegate reports the size of
    // the card in them.
    delegate_->setCardSize({width, height});
    setGridSize({width, height});
}

void ConsoleShotView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateCardSize();
}

void ConsoleShotView::paintEvent(QPaintEvent* event) {
    if (model() && model()->rowCount() == 0) {
        QPainter p(viewport());
        // The console's grey where it reads on the view's base, a lighter shade of it on the
        // dark theme's.
        p.setPen(QColor::fromRgba(
            readableOn(0xFF6B7280, viewport()->palette().color(QPalette::Base).rgba())));
        const QRect r = viewport()->rect();
        // A large target: the icon face's.
        p.setFont(AppFonts::icons(48));
        // Each text is centred in a shifted rectangle and moves by half the shift: the icon sits
        // 40 px above the middle, the title 20 below it and the hint 45 below.
        p.drawText(r.adjusted(0, 0, 0, -80), Qt::AlignCenter,
                   QString(QChar(MaterialIcons::kTrackChanges)));
        QFont f = font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.drawText(r.adjusted(0, 40, 0, 0), Qt::AlignCenter,
                   QStringLiteral("No shots received yet"));
        f.setBold(false);
        f.setPixelSize(13);
        p.setFont(f);
        p.drawText(r.adjusted(0, 90, 0, 0), Qt::AlignCenter,
                   QStringLiteral("Shot data will appear here as cards"));
        return;
    }
    QListView::paintEvent(event);
}

}  // namespace korvex
