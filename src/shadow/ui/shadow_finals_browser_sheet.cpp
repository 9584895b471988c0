/*
 * Lists gold medalists under a search field and two sort chips, and hands the enclosing sheet the
 * number of the entry chosen for a race. A single ShadowFinalsBrowser holds the query, the sort
 * mode and the selection; the list model keeps a copy of its rows, and the delegate paints them
 * and turns clicks into tapRow or tapStar. A new query, sort mode or favourite has to be followed
 * by refresh(), which renews that copy and brings the other widgets into line. Selecting a tile
 * leaves the rows as they are, so it needs just a repaint.
 */
#include "shadow/ui/shadow_finals_browser_sheet.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "academy/competition_data_service.h"
#include "core/format.h"
#include "shadow/ui/shadow_finals_widgets.h"
#include "ui/app_fonts.h"
#include "ui/click_gesture.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"

namespace korvex {

using namespace shadow_widgets;
using Row = ShadowFinalsBrowser::Row;

namespace {
constexpr int kHeaderHeight = 34;
// Holds the 8 pixel top inset and the two text lines of 22 and 18, with 12 left below them.
constexpr int kTileHeight = 60;
// Shared by painting and hit testing, so the area that reacts stays the area that shows the star.
constexpr int kStarBox = 40;
}  // namespace

// The rows of the browser as a list model: the list view asks only for the rows it shows.
class BrowserListModel : public QAbstractListModel {
public:
    explicit BrowserListModel(const ShadowFinalsBrowser& browser, QObject* parent)
        : QAbstractListModel(parent), browser_(browser) {
        rows_ = browser_.rows();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    // The delegate does not read this text; it paints from rowAt() and the browser. Other roles
    // get an empty value, which leaves the view on its defaults.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.isValid() && index.row() < rowCount()) {
            const Row& r = rows_[static_cast<std::size_t>(index.row())];
            return r.kind == Row::Kind::tile ? qs(browser_.entry(r.entry).name)
                                             : qs(browser_.headerText(r));
        }
        return {};
    }
    void reload() {
        // The reset calls must enclose the swap: rows can appear, vanish or change height, and the
        // view has to drop what it knew about the old ones.
        beginResetModel();
        rows_ = browser_.rows();
        endResetModel();
    }
    // Null for a number outside the list. The pointer goes into rows_, so it is good only until
    // the next reload().
    const Row* rowAt(int row) const {
        return row >= 0 && row < rowCount() ? &rows_[static_cast<std::size_t>(row)] : nullptr;
    }
    const ShadowFinalsBrowser& browser() const { return browser_; }

private:
    // Held by reference, not copied: the browser has to outlive any use of the model, and its
    // changes reach rows_ only through reload().
    const ShadowFinalsBrowser& browser_;
    std::vector<Row> rows_;
};

namespace {

// Paints headers and tiles itself and recognises clicks on them. The tile's star is a painted
// area, not a widget, so painting and editorEvent work out the same rectangle from the row's
// rectangle.
class BrowserDelegate : public QStyledItemDelegate {
public:
    BrowserDelegate(BrowserListModel* model, ShadowFinalsBrowserSheet* sheet)
        : QStyledItemDelegate(sheet), model_(model), sheet_(sheet) {}

    // Tiles and headers differ in height, so the kind of the row decides; a row the model does not
    // have is measured as a header.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Row* r = model_->rowAt(index.row());
        return QSize(option.rect.width(),
                     r && r->kind == Row::Kind::tile ? kTileHeight : kHeaderHeight);
    }

    // A tile's first line is laid out from the right: the star has a fixed width, the total and
    // the nation take what their text measures, and the name gets the rest, shortened with an
    // ellipsis if need be. In a row 400 wide starting at 0, the star begins at 348; a total box of
    // 50 then begins at 292, a nation box of 30 at 254, and the name has 208 pixels from 38.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Row* r = model_->rowAt(index.row());
        if (!r)
            return;
        const ShadowFinalsBrowser& b = model_->browser();
        const QRect box = option.rect.adjusted(12, 0, -12, 0);
        // The view uses the same painter for its other rows, so the state is saved here and has to
        // be restored on both ways out, the header's early return included.
        p->save();
        QFont f = option.font;
        if (r->kind != Row::Kind::tile) {
            f.setPixelSize(13);
            f.setBold(true);
            p->setFont(f);
            p->setPen(r->kind == Row::Kind::favoritesHeader ? amber() : white(0.6));
            p->drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                        qs(b.headerText(*r)));
            p->restore();
            return;
        }
        const FinalsEntry& e = b.entry(r->entry);
        // Matched by entry, not by row number, so the highlight follows the athlete when sorting
        // or filtering moves the tile.
        const bool chosen = b.selected() && *b.selected() == r->entry;
        if (chosen) {
            QColor tint = gold();
            tint.setAlpha(30);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(tint);
            p->drawRoundedRect(QRectF(option.rect.adjusted(4, 2, -4, -2)), 8, 8);
        }
        const int top = option.rect.top() + 8;
        const int line = 22;
        // First line: trophy, name, nation, total, star.
        p->setFont(AppFonts::icons(16));
        p->setPen(gold());
        p->drawText(QRect(box.left(), top, 20, line), Qt::AlignCenter,
                    QString(QChar(kTrophyGlyph)));
        // The 1 makes up for QRect::right() being the last pixel inside: a box from 12 to 387
        // gives a star from 348 to 387, exactly 40 wide.
        const QRect star(box.right() - kStarBox + 1, option.rect.top(), kStarBox, kTileHeight);
        p->setFont(AppFonts::icons(22));
        p->setPen(r->favorite ? amber() : white(0.35));
        p->drawText(
            star, Qt::AlignCenter,
            QString(QChar(r->favorite ? MaterialIcons::kStar : MaterialIcons::kStarBorder)));
        QFont display = AppFonts::display(20);
        p->setFont(display);
        const QString total = qs(format::fixed(e.totalNumeric, 1));
        // Measured with the font it is drawn in; the nation and the name are placed from this
        // width.
        const int totalWidth = QFontMetrics(display).horizontalAdvance(total) + 4;
        const QRect totalBox(star.left() - totalWidth - 6, top, totalWidth, line);
        p->setPen(chosen ? gold() : lightGreen());
        p->drawText(totalBox, Qt::AlignRight | Qt::AlignVCenter, total);
        f.setPixelSize(13);
        f.setBold(false);
        const QFontMetrics nationMetrics(f);
        const QString nation = qs(e.nation);
        const int nationWidth = nationMetrics.horizontalAdvance(nation) + 2;
        const QRect nationBox(totalBox.left() - nationWidth - 8, top, nationWidth, line);
        p->setFont(f);
        p->setPen(white(0.6));
        p->drawText(nationBox, Qt::AlignLeft | Qt::AlignVCenter, nation);
        QFont bold = f;
        bold.setPixelSize(15);
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(Qt::white);
        // At least 1 wide, because in a narrow list the boxes to the right could leave a negative
        // width.
        const QRect nameBox(box.left() + 26, top,
                            std::max(1, nationBox.left() - 8 - (box.left() + 26)), line);
        p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(qs(e.name), Qt::ElideRight, nameBox.width()));
        // Second line: where and when.
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(white(0.5));
        // This line has no total or nation beside it, so it runs on to 6 pixels before the star:
        // the 32 is the 26 indent plus that gap.
        const QRect second(box.left() + 26, top + line, std::max(1, star.left() - box.left() - 32),
                           line - 4);
        const QString where = qs(CompetitionDataService::translateName(e.competition)) +
                              QStringLiteral("  \u00b7  ") + qs(e.city) +
                              QStringLiteral("  \u00b7  ") + qs(e.date);
        p->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(where, Qt::ElideRight, second.width()));
        p->restore();
    }

    // The view passes its mouse events here before it considers editing, so taps arrive although
    // edit triggers are off. A press is only remembered; the release decides whether it was a tap
    // and on which part.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Qt sends a double click in place of the second press of a quick pair. Without counting
        // it as a press, the second of two fast taps would have no start and be lost.
        const bool press = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonDblClick;
        // Lets through mouse button events alone, which is what makes the cast below valid.
        if (!press && event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect box = option.rect.adjusted(12, 0, -12, 0);
        const QRect star(box.right() - kStarBox + 1, option.rect.top(), kStarBox,
                         option.rect.height());
        const bool onStar = star.contains(mouse->position().toPoint());
        if (press) {
            pressed_ = {index.row(), onStar};
            click_.pressAt(mouse->button(), mouse->position());
            return false;
        }
        // A click taps the part (the star, or the rest of the tile) it came down and went up on.
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Taking the press also clears it, so one press can serve at most one release. The cleared
        // row of -1 equals no valid row.
        const Pressed from = std::exchange(pressed_, Pressed{});
        if (!click_.releaseAt(mouse->button(), mouse->position(), option.rect) ||
            from.row != index.row() || from.onStar != onStar)
            return false;
        if (onStar)
            sheet_->tapStar(index.row());
        else
            sheet_->tapRow(index.row());
        // Tells the view the event is used up; the other paths return false and leave it to the
        // view's own handling.
        return true;
    }

private:
    BrowserListModel* model_;
    ShadowFinalsBrowserSheet* sheet_;
    // Where the last press came down; row -1 means no press is waiting for its release.
    struct Pressed {
        int row = -1;
        bool onStar = false;
    };
    Pressed pressed_;
    ClickGesture click_;
};

}  // namespace

// Builds the widgets from top to bottom and connects them. The favourites come as a pointer
// because the set stays with the caller and changes while the sheet is open; onToggleFavorite may
// be empty, and then the stars do nothing.
ShadowFinalsBrowserSheet::ShadowFinalsBrowserSheet(std::vector<FinalsEntry> goldMedalists,
                                                   const QString& tierLabel,
                                                   const std::set<std::string>* favoriteNames,
                                                   ToggleFavorite onToggleFavorite, QWidget* parent)
    : QWidget(parent),
      browser_(std::move(goldMedalists), favoriteNames),
      toggle_(std::move(onToggleFavorite)) {
    setObjectName(QStringLiteral("shadowFinalsBrowser"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#shadowFinalsBrowser { background: %1; }").arg(css(card())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->addWidget(glyph(kTrophyGlyph, gold(), 22, this));
    auto* title = label(QStringLiteral("Select Gold Medalist"), Qt::white, 18, true, false, this);
    title->setObjectName(QStringLiteral("browserTitle"));
    heading->addWidget(title);
    heading->addStretch(1);
    count_ = label({}, white(0.6), 14, false, false, this);
    count_->setObjectName(QStringLiteral("browserCount"));
    heading->addWidget(count_);
    column->addLayout(heading);
    auto* tier = label(tierLabel, white(0.5), 12, true, false, this);
    tier->setObjectName(QStringLiteral("browserTier"));
    column->addWidget(tier);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("browserSearch"));
    search_->setPlaceholderText(QStringLiteral("Search name, country, year, venue..."));
    search_->addAction(AppFonts::glyphIcon(MaterialIcons::kSearch, 18, white(0.6)),
                       QLineEdit::LeadingPosition);
    search_->setMinimumHeight(38);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: 1px "
                                          "solid %2; border-radius: 8px; padding: 4px 8px; "
                                          "font-size: 14px; }")
                               .arg(css(background()), css(white(0.15))));
    searchRow->addWidget(search_, 1);
    clear_ = new QPushButton(this);
    clear_->setObjectName(QStringLiteral("browserClear"));
    clear_->setToolTip(QStringLiteral("Clear"));
    AppFonts::setGlyph(clear_, MaterialIcons::kClose, 20);
    clear_->setFixedSize(38, 38);
    clear_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; "
                                         "border: none; }")
                              .arg(css(white(0.7))));
    searchRow->addWidget(clear_);
    column->addLayout(searchRow);
    // Clearing the field emits textChanged, so the button needs no filtering of its own: the
    // connection below does it.
    connect(clear_, &QPushButton::clicked, search_, &QLineEdit::clear);
    // Runs on each edit of the text, so the list narrows while the user types.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        browser_.setQuery(text.toStdString());
        refresh();
    });

    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(label(QStringLiteral("Sort:"), white(0.6), 13, false, false, this));
    byScore_ = chip(QStringLiteral("Highest Score"), this);
    byScore_->setObjectName(QStringLiteral("sortScore"));
    byDate_ = chip(QStringLiteral("Most Recent"), this);
    byDate_->setObjectName(QStringLiteral("sortRecent"));
    sortRow->addWidget(byScore_);
    sortRow->addWidget(byDate_);
    sortRow->addStretch(1);
    column->addLayout(sortRow);
    connect(byScore_, &QPushButton::clicked, this,
            [this] { setSortMode(ShadowFinalsBrowser::Sort::score); });
    connect(byDate_, &QPushButton::clicked, this,
            [this] { setSortMode(ShadowFinalsBrowser::Sort::recent); });

    listStack_ = new QStackedLayout;
    // The view takes ownership of neither its model nor its delegate, so both are given this sheet
    // as parent and go with it. The model reads browser_ in its constructor, which is ready by
    // then as a member.
    model_ = new BrowserListModel(browser_, this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("browserList"));
    list_->setModel(model_);
    list_->setItemDelegate(new BrowserDelegate(model_, this));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection lives in browser_ and the delegate paints it; a selection kept by the view
    // would be a second one that could disagree.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMouseTracking(true);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }") +
                         scrollBarStyle());
    // Lets the sheet's own background show behind the rows.
    list_->viewport()->setAutoFillBackground(false);
    // The order of adding sets the page numbers refresh() relies on: 0 is the list, 1 the message
    // for no match.
    listStack_->addWidget(list_);
    auto* none = new QWidget(this);
    auto* noneColumn = new QVBoxLayout(none);
    noneColumn->addStretch(1);
    noneColumn->addWidget(glyph(kSearchOffGlyph, white(0.4), 48, none));
    auto* noneText = label(QStringLiteral("No gold medalists match your search"), white(0.5), 14,
                           false, true, none);
    noneText->setObjectName(QStringLiteral("browserNoMatch"));
    noneText->setAlignment(Qt::AlignCenter);
    noneColumn->addWidget(noneText);
    noneColumn->addStretch(1);
    listStack_->addWidget(none);
    // The stretch gives the list the spare height, so the search above and the button below keep
    // theirs.
    column->addLayout(listStack_, 1);

    race_ = new QPushButton(this);
    race_->setObjectName(QStringLiteral("raceButton"));
    race_->setMinimumHeight(46);
    race_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; "
                                        "font-weight: bold; font-size: 15px; border-radius: 10px; "
                                        "padding: 0 12px; }")
                             .arg(css(gold())));
    column->addWidget(race_);
    // Sends the selected entry's number as the sheet's result. Without a selection, or when no
    // draggable sheet holds this widget, a click does nothing.
    connect(race_, &QPushButton::clicked, this, [this] {
        if (!browser_.selected())
            return;
        if (auto* sheet = DraggableSheet::containing(this))
            sheet->finish(static_cast<int>(*browser_.selected()));
    });
    // Has to come last: it touches the model, the chips, the stack and the button, which must all
    // exist by now. It also sets their first state, such as the hidden clear button.
    refresh();
}

// The way to show the browser: the race button reports through the sheet found around it, so the
// content has to sit in one for a choice to get out.
DraggableSheet* ShadowFinalsBrowserSheet::open(QWidget* host, ShadowFinalsBrowserSheet* content) {
    DraggableSheet* sheet = DraggableSheet::open(host, content, SheetExtent{0.85, 0.5, 0.95});
    darkenSheet(sheet);
    sheet->attachList(content->list());
    return sheet;
}

// Taps on headers and on rows outside the list are ignored. Selecting changes nothing in the
// model's rows, which is why refresh() is not called here.
void ShadowFinalsBrowserSheet::tapRow(int row) {
    const Row* r = model_->rowAt(row);
    if (!r || r->kind != Row::Kind::tile)
        return;
    browser_.select(r->entry);
    // Only the highlight and the button change: the list keeps its rows and its scroll.
    list_->viewport()->update();
    // The button is hidden until there is a selection, so the first tap has to bring it up; later
    // taps just change its label.
    race_->setVisible(true);
    race_->setText(qs(browser_.raceLabel()));
}

// Changes the favourite without touching the selection. The callback gets the state wanted, the
// opposite of the present one: a starred entry is sent with false. It has to run before refresh(),
// which rebuilds the rows from the changed set and leaves r dangling.
void ShadowFinalsBrowserSheet::tapStar(int row) {
    const Row* r = model_->rowAt(row);
    if (!r || r->kind != Row::Kind::tile || !toggle_)
        return;
    // The picker stores the change and then holds it in the set this browser reads.
    toggle_(browser_.entry(r->entry).name, !browser_.isFavorite(r->entry));
    refresh();
}

// Both chips come through here, so their highlight is restyled from the mode the browser holds and
// not from which one was clicked.
void ShadowFinalsBrowserSheet::setSortMode(ShadowFinalsBrowser::Sort mode) {
    browser_.setSortMode(mode);
    refresh();
}

// Brings the whole sheet into line with browser_, and is safe to repeat because it sets each
// widget from current state and keeps none of its own.
void ShadowFinalsBrowserSheet::refresh() {
    model_->reload();
    count_->setText(qs(browser_.countText()));
    clear_->setVisible(!search_->text().isEmpty());
    styleChip(byScore_, browser_.sortMode() == ShadowFinalsBrowser::Sort::score, gold());
    styleChip(byDate_, browser_.sortMode() == ShadowFinalsBrowser::Sort::recent, gold());
    // Decided by the filtered entries, so a query that matches nobody swaps the list for the
    // message.
    listStack_->setCurrentIndex(browser_.filtered().empty() ? 1 : 0);
    // Follows the selection, not the list: as long as the browser holds one, the button stays,
    // whichever page is showing.
    race_->setVisible(browser_.selected().has_value());
    race_->setText(qs(browser_.raceLabel()));
}

}  // namespace korvex
