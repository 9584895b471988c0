/*
 * Shows sessions as list rows painted by a delegate, so a row costs no widget. The model shares
 * the session vector and caps how many rows it reports. The delegate fetches a row's session from
 * the model and paints it with the static geometry helpers. The view owns the model, turns a click
 * into sessionTapped and, when fitted, derives its fixed height from the same rowHeight() the
 * delegate reports, so the two must stay in step.
 */
#include "analysis/ui/session_list.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "analysis/dashboard_content.h"
#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"

namespace korvex {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// pixelSize() is -1 for a font set in points; the fallback of 16 then equals the 14 assumed in
// smallFont() plus the same 2.
QFont dateFont(const QFont& base) {
    QFont f = AppFonts::display(base.pixelSize() > 0 ? base.pixelSize() + 2 : 16);
    f.setBold(true);
    return f;
}

// Two pixels under the base but never below 10: a base of 14 gives 12, a base of 11 gives 10
// instead of 9.
QFont smallFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(std::max(10, (base.pixelSize() > 0 ? base.pixelSize() : 14) - 2));
    return f;
}

QFont badgeFont(const QFont& base) {
    QFont f = smallFont(base);
    f.setWeight(QFont::DemiBold);
    return f;
}

constexpr int kPad = 12;

}  // namespace

// rows_ reads sessions_, not the moved-from parameter, which relies on sessions_ being declared
// first in the class. The pointer must not be null. With 3 sessions and a limit of 5, rows_ is 3.
SessionListModel::SessionListModel(std::shared_ptr<const std::vector<SessionDataPoint>> newest,
                                   int limit, bool useDecimal, QObject* parent)
    : QAbstractListModel(parent),
      sessions_(std::move(newest)),
      rows_(std::min(limit, static_cast<int>(sessions_->size()))),
      useDecimal_(useDecimal) {}

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

// Gives the row as plain text for display and accessibility; the tile paints from session() and
// does not use this string. Rows at or past the cap yield an empty value, while session() itself
// checks no bounds.
QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const SessionDataPoint& s = session(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return q(s.formattedDate() + "  " + std::string(label(s.matchMode)) + "  " +
                 s.statusDisplay() + "  " + sessionScoreDisplay(s, useDecimal_));
    return {};
}

// The two text lines plus 20 pixels of air. It depends on the font alone, which is what lets the
// view treat all rows as equally high.
int SessionListTile::rowHeight(const QFont& font) {
    return QFontMetrics(dateFont(font)).height() + QFontMetrics(smallFont(font)).height() + 20;
}

QSize SessionListTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {200, rowHeight(option.font)};
}

// The width is 12% of the window, held between 60 and 100: a 700 pixel window gives 84, a 400
// pixel one stays at 60. The height leaves out the last pixel line, where the divider goes.
QRect SessionListTile::scoreRect(const QRect& row, double windowWidth) {
    const int chevron = 24;
    const int width = static_cast<int>(std::clamp(windowWidth * 0.12, 60.0, 100.0));
    return {row.right() - kPad - chevron - width, row.top(), width, row.height() - 1};
}

// Only the size and the vertical position are final here. The left edge is the row's own, and
// paint() then moves the badge beside the score, so a caller who wants the painted place must do
// the same shift.
QRect SessionListTile::badgeRect(const QRect& row, const SessionDataPoint& s, const QFont& font) {
    const QFontMetrics m(badgeFont(font));
    const int w = m.horizontalAdvance(q(s.statusDisplay())) + 16;
    const int h = m.height() + 8;
    // The badge sits left of the score column; the window width only moves the score box.
    return {row.left(), row.top() + (row.height() - h) / 2, w, h};
}

// Works inwards from both ends: the dot fixes the left edge of the text, the score and badge fix
// the right one, and the date and mode get what remains.
void SessionListTile::paint(QPainter* p, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // An index from another kind of model, such as a proxy, fails the cast and its row is left
    // unpainted.
    const auto* model = qobject_cast<const SessionListModel*>(index.model());
    if (!model)
        return;
    const SessionDataPoint& s = model->session(index.row());
    const QRect row = option.rect;
    const ResponsiveUtils r = responsiveUtilsFor(option.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        p->fillRect(row, QColor(0xFFF9FAFB));
    const QColor tone = QColor::fromRgba(categoryColor(s.category));

    // Status dot.
    const double dot = std::max(6.0, r.smallIconSize() / 2);
    int x = row.left() + kPad;
    p->setPen(Qt::NoPen);
    p->setBrush(tone);
    p->drawEllipse(QRectF(x, row.center().y() - dot / 2, dot, dot));
    x += static_cast<int>(dot) + kPad;

    // Score box, chevron and badge from the right.
    const QRect score = scoreRect(row, r.width());
    QFont sf = dateFont(option.font);
    p->setFont(sf);
    p->setPen(QColor::fromRgba(kDashboardDark));
    p->drawText(score, Qt::AlignRight | Qt::AlignVCenter,
                q(sessionScoreDisplay(s, model->useDecimal())));
    p->setFont(AppFonts::icons(20));
    p->setPen(QColor::fromRgba(kDashboardGrey));  // the pale grey is too faint on white
    p->drawText(QRect(row.right() - kPad - 20, row.top(), 24, row.height()), Qt::AlignCenter,
                QString(QChar(MaterialIcons::kChevronRight)));

    QRect badge = badgeRect(row, s, option.font);
    badge.moveRight(score.left() - 10);
    QColor fill = tone;
    // About 10% of full opacity for the fill and 31% for the edge, so both are tints of the
    // category colour used for the dot.
    fill.setAlpha(26);
    QColor edge = tone;
    edge.setAlpha(80);
    p->setPen(QPen(edge, 1));
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p->setFont(badgeFont(option.font));
    // The badge's word in its tone, darkened until it reads on the tinted badge (the status
    // green and steel blue themselves fall short on it).
    p->setPen(QColor::fromRgba(readableOn(tone.rgba(), drawnOver(fill.rgba(), 0xFFFFFFFF))));
    p->drawText(badge, Qt::AlignCenter, q(s.statusDisplay()));

    // Date and mode, cut to the room left.
    const int textRight = badge.left() - 8;
    const QFont df = dateFont(option.font);
    const QFont mf = smallFont(option.font);
    const QFontMetrics dm(df), mm(mf);
    // Centres the two lines as one block. In a row of rowHeight() the spare 20 pixels split into
    // 10 above and 10 below.
    const int top = row.top() + (row.height() - dm.height() - mm.height()) / 2;
    p->setFont(df);
    p->setPen(QColor::fromRgba(kDashboardDark));
    // On a narrow row the badge can reach past x; the clamp to 0 keeps the text width from turning
    // negative.
    p->drawText(QRect(x, top, std::max(0, textRight - x), dm.height()), Qt::AlignLeft,
                dm.elidedText(q(s.formattedDate()), Qt::ElideRight, std::max(0, textRight - x)));
    p->setFont(mf);
    p->setPen(QColor::fromRgba(kDashboardGrey));
    p->drawText(QRect(x, top + dm.height(), std::max(0, textRight - x), mm.height()),
                Qt::AlignLeft,
                mm.elidedText(q(std::string(label(s.matchMode))), Qt::ElideRight,
                              std::max(0, textRight - x)));

    // The divider is the row's last line of pixels: filled, not stroked (an antialiased stroke
    // costs more than the rest of the row and only blurs it over two lines).
    p->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), QColor(0xFFE5E7EB));
    p->restore();
}

SessionListView::SessionListView(SessionListModel* model, bool fitContents, QWidget* parent)
    : QListView(parent), model_(model), fit_(fitContents) {
    setObjectName(fitContents ? "sessionList" : "allSessionsList");
    // The view becomes the model's owner and deletes it, so one model should serve one view.
    model_->setParent(this);
    setModel(model_);
    setItemDelegate(new SessionListTile(this));
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (fit_) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The signal carries a reference into the shared vector, not a copy; a receiver that keeps the
    // session for later must copy it.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit sessionTapped(model_->session(index.row()));
    });
    fit();
}

// Five rows of 60 pixels give 302; an empty list still keeps the extra 2.
void SessionListView::fit() {
    if (!fit_)
        return;
    setFixedHeight(model_->rowCount() * SessionListTile::rowHeight(font()) + 2);
}

// Fitting again picks up a changed font. Setting the same fixed height causes no further resize,
// so this does not loop.
void SessionListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    fit();
}

}  // namespace korvex
