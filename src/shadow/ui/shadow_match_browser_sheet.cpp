/*
 * Shows a searchable, filterable list of opponents in a draggable sheet and hands the chosen one
 * back to the caller. One browser object holds the query, region, selection and row order; the
 * list model and the delegate read it, and the sheet changes it. A tap travels from the delegate
 * as a signal to the sheet, which updates the browser and then either resets the model or just
 * repaints. The rest of the sheet (count, chips, empty page, confirm button) is derived from the
 * browser again after each change. Confirming emits the opponent, which closes the sheet and
 * reaches the caller's callback.
 */
#include "shadow/ui/shadow_match_browser_sheet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "shadow/shadow_match_picker.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"

namespace korvex {

using namespace shadow_match_look;
using Kind = ShadowMatchBrowser::Row::Kind;

namespace {

constexpr int kSelectionFadeMs = 200;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Without the explicit format QLabel guesses, and text that looks like markup would be rendered as
// such.
QLabel* plain(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Labels draw with WindowText and entry widgets with Text, so both roles are set.
void setColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// The tile's parts, from its row rectangle.
struct TileGeometry {
    QRect position, nation, texts, total, star;
};

// Lays the tile out from both ends: rank and nation from the left, star and total from the right,
// and the name gets what remains. With a row 400 px wide at x 0, body 16, icon 24 and a total 50
// px wide, the rank starts at 12, the nation at 52 and the texts at 100; the star starts at 363,
// the total at 303, and the texts are 193 px wide.
TileGeometry tileGeometry(const QRect& r, const Sizes& s, const QFont& totalFont,
                          const QString& total) {
    TileGeometry g;
    const int pad = 12;
    const int box = static_cast<int>(s.body * 2.5);
    const int star = s.icon;
    int x = r.left() + pad;
    g.position = QRect(x, r.top(), box, r.height());
    x += box;
    g.nation = QRect(x, r.top(), box, r.height());
    x += box + 8;
    g.star = QRect(r.right() - pad - star, r.center().y() - star / 2, star, star);
    // A recorded total is short; a broken file's long text is cut rather than taking the row.
    const int totalWidth =
        std::min(QFontMetrics(totalFont).horizontalAdvance(total) + 4, std::max(60, r.width() / 4));
    // The cap is a quarter of the row but at least 60 px: 100 px in a 400 px row, 60 px in a 200
    // px row.
    g.total = QRect(g.star.left() - 10 - totalWidth, r.top(), totalWidth, r.height());
    // In a very narrow row the right-hand parts can pass x; the width then stops at 0 instead of
    // going negative.
    g.texts = QRect(x, r.top(), std::max(0, g.total.left() - 10 - x), r.height());
    return g;
}

}  // namespace

// --- Model ------------------------------------------------------------------------------------

ShadowMatchBrowserModel::ShadowMatchBrowserModel(ShadowMatchBrowser& browser, QObject* parent)
    : QAbstractListModel(parent), browser_(browser) {}

// The count is read live from the browser, so a change to its rows has to be followed by reset().
// A valid parent gives 0 because a list has no child rows.
int ShadowMatchBrowserModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : browser_.itemCount();
}

QVariant ShadowMatchBrowserModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= browser_.itemCount())
        return {};
    // The row is built from the browser on each request; the model keeps no copy that could go
    // stale.
    const auto row = browser_.row(index.row());
    switch (role) {
        case kKindRole:
            return static_cast<int>(row.kind);
        // This is the opponent's index as browser_.opponent() takes it, not the list row: headings
        // take up rows too, so the two numbers differ.
        case kSortedRole:
            return static_cast<qulonglong>(row.sorted);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            if (row.kind == Kind::opponent) {
                const auto& o = browser_.opponent(row.sorted);
                return qs(o.name);
            }
            return qs(browser_.rowText(row));
        default:
            return {};
    }
}

// The rows live in the browser, so there is nothing to rebuild between the two calls; they make
// attached views drop what they cached and ask again.
void ShadowMatchBrowserModel::reset() {
    beginResetModel();
    endResetModel();
}

// --- Delegate ---------------------------------------------------------------------------------

ShadowMatchBrowserDelegate::ShadowMatchBrowserDelegate(const ShadowMatchBrowser& browser,
                                                       QObject* parent)
    : QStyledItemDelegate(parent), browser_(browser) {}

// Heights follow the font metrics, so they change with the sizes given to the delegate; the view
// has to lay out again after such a change.
QSize ShadowMatchBrowserDelegate::sizeHint(const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    const auto kind = static_cast<Kind>(index.data(ShadowMatchBrowserModel::kKindRole).toInt());
    const int width = option.rect.width();
    switch (kind) {
        case Kind::favouritesHeading:
        case Kind::othersHeading:
            return {width, QFontMetrics(textFont(sizes_.caption, true)).height() + 18};
        case Kind::showMore:
            return {width, QFontMetrics(textFont(sizes_.small, true)).height() + 24};
        case Kind::opponent:
            break;
    }
    // Room is kept for both text lines even when an opponent has no source line, so opponent rows
    // share one height. Lines of 17 and 12 px with a 24 px icon give 29 + 16 = 45 px.
    const int lines = QFontMetrics(textFont(sizes_.small)).height() +
                      QFontMetrics(textFont(static_cast<int>(sizes_.caption * 0.9))).height();
    return {width, std::max(lines, sizes_.icon) + 16};
}

// The total can be left empty here because the star is placed from the row's right edge before the
// total is measured. Painting and hit testing thus agree on the star's place.
QRect ShadowMatchBrowserDelegate::starRect(const QRect& row) const {
    return tileGeometry(row, sizes_, textFont(sizes_.small, true), {}).star;
}

void ShadowMatchBrowserDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const auto kind = static_cast<Kind>(index.data(ShadowMatchBrowserModel::kKindRole).toInt());
    const QRect r = option.rect;
    // Each case leaves the switch with break, so the restore at the end is reached; a return in
    // between would leak pen, font and render hints into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    switch (kind) {
        case Kind::favouritesHeading:
        case Kind::othersHeading: {
            QFont f = textFont(sizes_.caption, true);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            p->setFont(f);
            p->setPen(white(0.54));
            // The 8 px taken off the top against 2 px off the bottom set the heading low, closer
            // to the rows it introduces.
            const QRect text = r.adjusted(12, 8, -12, -2);
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight,
                                                   text.width()));
            break;
        }
        case Kind::showMore: {
            const QFont f = textFont(sizes_.small, true);
            p->setFont(f);
            p->setPen(kBlue);
            p->drawText(r, Qt::AlignCenter,
                        QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight,
                                                   r.width() - 24));
            break;
        }
        case Kind::opponent:
            paintTile(p, r,
                      static_cast<std::size_t>(
                          index.data(ShadowMatchBrowserModel::kSortedRole).toULongLong()));
            break;
    }
    p->restore();
}

// Paints one opponent from the browser's current state: the highlight first, then the texts and
// the star on top of it.
void ShadowMatchBrowserDelegate::paintTile(QPainter* p, const QRect& r, std::size_t sorted) const {
    const CompetitorResult& o = browser_.opponent(sorted);
    // The two highlights cross-fade: at progress 0.25 the new row has alpha 7 and the previous one
    // 22, and at 1.0 the new row stands at 30 with the old one bare. If the same row is tapped
    // again, the first branch wins and it fades in anew.
    const bool selected = browser_.selection() && *browser_.selection() == sorted;
    if (selected)
        p->fillRect(r, withAlpha(kBlue, static_cast<int>(30 * progress_)));
    else if (previous_ && *previous_ == sorted && progress_ < 1.0)
        p->fillRect(r, withAlpha(kBlue, static_cast<int>(30 * (1.0 - progress_))));
    const QFont totalFont = textFont(sizes_.small, true);
    const QString total = qs(o.total);
    // Measured with the same bold font that draws the total below, or the column would not fit its
    // text.
    const TileGeometry g = tileGeometry(r, sizes_, totalFont, total);

    const QFont small = textFont(sizes_.small);
    p->setFont(small);
    // The rank and the source line are the tile's quiet texts, but texts all the same: at 38 %
    // white they stood at 3.6:1 on the sheet.
    p->setPen(white(0.6));
    p->drawText(g.position, Qt::AlignLeft | Qt::AlignVCenter,
                QString::number(browser_.position(sorted)));
    const QFont nationFont = textFont(sizes_.small, true);
    p->setFont(nationFont);
    p->setPen(white(0.54));
    p->drawText(g.nation, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nationFont).elidedText(qs(o.nation), Qt::ElideRight, g.nation.width()));

    const QString source = qs(o.sourceLabel());
    const QFont sourceFont = textFont(static_cast<int>(sizes_.caption * 0.9));
    const int nameHeight = QFontMetrics(small).height();
    // An empty source counts as height 0, which centres the name alone. In a 45 px row, a 17 px
    // name with a 12 px source starts 8 px down; without a source it starts 14 px down.
    const int sourceHeight = source.isEmpty() ? 0 : QFontMetrics(sourceFont).height();
    const int top = g.texts.top() + (g.texts.height() - nameHeight - sourceHeight) / 2;
    p->setFont(small);
    p->setPen(Qt::white);
    p->drawText(QRect(g.texts.left(), top, g.texts.width(), nameHeight),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(qs(o.name), Qt::ElideRight, g.texts.width()));
    if (!source.isEmpty()) {
        p->setFont(sourceFont);
        p->setPen(white(0.6));
        p->drawText(QRect(g.texts.left(), top + nameHeight, g.texts.width(), sourceHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(sourceFont).elidedText(source, Qt::ElideRight, g.texts.width()));
    }
    p->setFont(totalFont);
    p->setPen(selected ? kBlue : kLightGreen);
    p->drawText(g.total, Qt::AlignRight | Qt::AlignVCenter,
                QFontMetrics(totalFont).elidedText(total, Qt::ElideRight, g.total.width()));

    const bool favourite = browser_.isFavourite(sorted);
    // The glyph is drawn at three quarters of its box, 18 px in a 24 px box, so the area that
    // takes the tap is larger than the star seen.
    p->setFont(AppFonts::icons(g.star.height() * 0.75));
    p->setPen(favourite ? kAmber : white(0.38));
    p->drawText(g.star, Qt::AlignCenter,
                QString(QChar(favourite ? MaterialIcons::kStar : MaterialIcons::kStarBorder)));
}

// Turns a press and a release on the same row into one click signal. The press is only noted and
// reported as unhandled, so the view still gets to process it.
bool ShadowMatchBrowserDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                             const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress) {
        pressedRow_ = index.row();
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    // The noted row is cleared before the checks, so a release that is rejected cannot pair up
    // with a later one.
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    // A release on another row, or with a button other than the left, does nothing; a press that
    // slides off its row is thereby cancelled.
    if (me->button() != Qt::LeftButton || pressed != index.row())
        return false;
    const auto kind = static_cast<Kind>(index.data(ShadowMatchBrowserModel::kKindRole).toInt());
    const auto sorted =
        static_cast<std::size_t>(index.data(ShadowMatchBrowserModel::kSortedRole).toULongLong());
    switch (kind) {
        case Kind::opponent:
            // The star lies inside the tile, so it is tested first. The mouse position and
            // option.rect are both in viewport coordinates.
            if (starRect(option.rect).contains(me->position().toPoint()))
                emit starClicked(sorted);
            else
                emit tileClicked(sorted);
            return true;
        case Kind::showMore:
            emit showMoreClicked();
            return true;
        default:
            return false;
    }
}

// --- Sheet ------------------------------------------------------------------------------------

OpponentBrowserSheet::OpponentBrowserSheet(
    std::shared_ptr<const std::vector<CompetitorResult>> opponents,
    std::shared_ptr<const std::set<std::string>> favoriteNames, ToggleFavorite onToggleFavorite,
    QWidget* parent)
    : QWidget(parent),
      browser_(std::move(opponents), std::move(favoriteNames)),
      onToggleFavorite_(std::move(onToggleFavorite)) {
    // The object name limits the background rule to this widget, and WA_StyledBackground is what
    // makes a QWidget subclass paint a style sheet background.
    setObjectName("opponentBrowserSheet");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#opponentBrowserSheet { background: %1; }").arg(css(kPanel)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    title_ = plain(QStringLiteral("Select Opponent"), this);
    title_->setObjectName("browserTitle");
    setColour(title_, Qt::white);
    titleRow->addWidget(title_, 1);
    count_ = plain({}, this);
    count_->setObjectName("browserCount");
    setColour(count_, white(0.54));
    titleRow->addWidget(count_);
    column->addLayout(titleRow);

    search_ = new QLineEdit(this);
    search_->setObjectName("browserSearch");
    search_->setPlaceholderText(QStringLiteral("Search by name or country..."));
    search_->addAction(AppFonts::glyphIcon(MaterialIcons::kSearch, 20, white(0.54)),
                       QLineEdit::LeadingPosition);
    clearAction_ = search_->addAction(AppFonts::glyphIcon(kClear, 20, white(0.54)),
                                      QLineEdit::TrailingPosition);
    clearAction_->setObjectName("clearSearch");
    clearAction_->setToolTip(QStringLiteral("Clear"));
    clearAction_->setVisible(false);
    {
        QPalette p = search_->palette();
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::PlaceholderText, white(0.38));
        p.setColor(QPalette::Base, kField);
        search_->setPalette(p);
    }
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: none; "
                                          "border-radius: 8px; padding: 6px; }")
                               .arg(css(kField)));
    // Clearing changes the text, so the list is filtered again through the textChanged connection
    // below.
    connect(clearAction_, &QAction::triggered, search_, [this] { search_->clear(); });
    // Every change of the field's value (text or cursor) filters again.
    connect(search_, &QLineEdit::textChanged, this, [this] { filtersChanged(); });
    connect(search_, &QLineEdit::cursorPositionChanged, this, [this] { filtersChanged(); });
    column->addWidget(search_);

    auto* chipScroll = chipScroll_ = new QScrollArea(this);
    chipScroll->setObjectName("regionChips");
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { "
                                             "background: transparent; }"));
    chipRow_ = new QWidget(chipScroll);
    auto* chipLayout = new QHBoxLayout(chipRow_);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(8);
    for (const char* region : opponent_regions::kChips) {
        auto* chip = new QPushButton(QString::fromLatin1(region), chipRow_);
        chip->setObjectName(QStringLiteral("chip%1").arg(QString::fromLatin1(region)));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Connected to clicked, not toggled: updateChrome() calls setChecked() on the chips, and
        // toggled would lead back into pressChip().
        connect(chip, &QPushButton::clicked, this, [this, chip] { pressChip(chip); });
        chipLayout->addWidget(chip);
        // The label doubles as the region key: chip(), pressChip() and updateChrome() compare it
        // with the browser's region, so a translated or shortened label would no longer match.
        chips_.push_back(chip);
    }
    chipLayout->addStretch(1);
    chipScroll->setWidget(chipRow_);
    column->addWidget(chipScroll);

    auto* listHost = new QWidget(this);
    listStack_ = new QStackedLayout(listHost);
    list_ = new QListView(listHost);
    list_->setObjectName("opponentList");
    list_->setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off because the browser holds the selection and the delegate paints
    // it.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    list_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; } "
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 4px; "
        "min-height: 24px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    model_ = new ShadowMatchBrowserModel(browser_, list_);
    delegate_ = new ShadowMatchBrowserDelegate(browser_, list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    // The signals carry the opponent's index, not a list row, so the slots can pass it straight to
    // the browser.
    connect(delegate_, &ShadowMatchBrowserDelegate::tileClicked, this,
            [this](std::size_t sorted) { selectRow(sorted); });
    connect(delegate_, &ShadowMatchBrowserDelegate::starClicked, this,
            [this](std::size_t sorted) { toggleFavourite(sorted); });
    connect(delegate_, &ShadowMatchBrowserDelegate::showMoreClicked, this,
            [this] { showMore(); });
    // Added first, so the list is page 0 and the empty message page 1; updateChrome() switches
    // between them by these numbers.
    listStack_->addWidget(list_);

    auto* empty = new QWidget(listHost);
    empty->setObjectName("noMatches");
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyIcon_ = plain(QString(QChar(kSearchOff)), empty);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    setColour(emptyIcon_, white(0.4));
    emptyColumn->addWidget(emptyIcon_);
    emptyText_ = plain(QStringLiteral("No opponents match your search"), empty);
    emptyText_->setObjectName("noMatchesText");
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    setColour(emptyText_, white(0.54));
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    listStack_->addWidget(empty);
    column->addWidget(listHost, 1);

    confirm_ = new QPushButton(this);
    confirm_->setObjectName("confirmButton");
    confirm_->setCursor(Qt::PointingHandCursor);
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                           "none; border-radius: 8px; padding: 10px; }")
                                .arg(css(kBlue)));
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    column->addWidget(confirm_);

    selectionFade_ = new QVariantAnimation(this);
    selectionFade_->setObjectName("selectionFade");
    selectionFade_->setDuration(kSelectionFadeMs);
    // The end points are doubles so that the animation yields values in between; whole numbers
    // would jump from 0 to 1.
    selectionFade_->setStartValue(0.0);
    selectionFade_->setEndValue(1.0);

    // The sizes come first: rowsChanged() ends in updateChrome(), which reads sizes_ and the chip
    // heights set here.
    applySizes();
    rowsChanged(false);
}

OpponentBrowserSheet::~OpponentBrowserSheet() = default;

// Opens the browser in a sheet over the host and returns that sheet. The callback gets the chosen
// opponent, or nullopt when the sheet finishes without one; it may be empty if the caller does not
// need the answer.
DraggableSheet* OpponentBrowserSheet::open(
    QWidget* host, std::shared_ptr<const std::vector<CompetitorResult>> opponents,
    std::shared_ptr<const std::set<std::string>> favoriteNames, ToggleFavorite onToggleFavorite,
    std::function<void(std::optional<CompetitorResult>)> done) {
    auto* content = new OpponentBrowserSheet(std::move(opponents), std::move(favoriteNames),
                                             std::move(onToggleFavorite));
    DraggableSheet* sheet =
        DraggableSheet::open(host, content, SheetExtent{.initial = 0.85, .minimum = 0.5, .maximum = 0.95});
    // The sheet's panel takes the browser's dark ground, under the grab handle too.
    if (QWidget* panel = content->parentWidget()) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, kPanel);
        panel->setPalette(p);
    }
    sheet->attachList(content->list());
    // The guard turns null when the sheet is destroyed, so a late choice does not call into a dead
    // object.
    QPointer<DraggableSheet> guard(sheet);
    connect(content, &OpponentBrowserSheet::chosen, sheet, [guard](const CompetitorResult& o) {
        if (guard)
            guard->finish(QVariant::fromValue(o));
    });
    connect(sheet, &DraggableSheet::finished, sheet, [done](const QVariant& value) {
        if (!done)
            return;
        // finish() carries the choice as a QVariant; a value that does not hold an opponent counts
        // as no choice.
        if (value.isValid() && value.canConvert<CompetitorResult>())
            done(value.value<CompetitorResult>());
        else
            done(std::nullopt);
    });
    return sheet;
}

// Finds a chip by its exact label, case included; an unknown region gives nullptr.
QPushButton* OpponentBrowserSheet::chip(const QString& region) const {
    for (QPushButton* c : chips_)
        if (c->text() == region)
            return c;
    return nullptr;
}

void OpponentBrowserSheet::pressChip(QPushButton* chip) {
    const std::string region = chip->text().toStdString();
    // Pressing the selected chip deselects it: the filter goes back to "All".
    browser_.setChip(region, browser_.region() != region);
    // The click has already toggled the button by itself; the refresh sets the checks again from
    // the browser's region, so the chips cannot drift from the filter in use.
    rowsChanged(false);
}

void OpponentBrowserSheet::filtersChanged() {
    // A keystroke changes the text and the cursor, and the field reports each: one value
    // change filters once.
    if (search_->text() == appliedText_ && search_->cursorPosition() == appliedCursor_)
        return;
    // Stored before filtering, so the second signal of the same keystroke finds nothing new.
    // Typing "a" into an empty field stores "a" and cursor 1 on the first signal, and the second
    // returns early.
    appliedText_ = search_->text();
    appliedCursor_ = search_->cursorPosition();
    clearAction_->setVisible(!search_->text().isEmpty());
    browser_.setQuery(search_->text().toStdString());
    rowsChanged(false);
}

void OpponentBrowserSheet::selectRow(std::size_t sorted) {
    // Has to be read before select() replaces it; the fade needs the old row to dim it.
    const std::optional<std::size_t> previous = browser_.selection();
    browser_.select(sorted);
    // The faint background moves to the tapped row in 200 ms.
    selectionFade_->stop();
    // Progress goes to 0 at once, so a repaint before the first animation step does not show the
    // new row at full strength.
    delegate_->setSelectionFade(previous, 0.0);
    // Drops the connection made by the last tap. Its lambda holds an older previous row, and with
    // both connected each step would set two different rows in turn.
    selectionFade_->disconnect(this);
    connect(selectionFade_, &QVariantAnimation::valueChanged, this,
            [this, previous](const QVariant& value) {
                delegate_->setSelectionFade(previous, value.toDouble());
                list_->viewport()->update();
            });
    selectionFade_->start();
    // The rows stay the same, so a repaint is enough; a model reset would make the view lay out
    // again for nothing.
    list_->viewport()->update();
    updateChrome();
}

// Asks the caller to change the favourite; this sheet holds the set as const and does not write
// it. Without a callback, or with an index past the end, nothing happens.
void OpponentBrowserSheet::toggleFavourite(std::size_t sorted) {
    if (!onToggleFavorite_ || sorted >= browser_.opponentCount())
        return;
    // A copy, not a reference, so the name stays valid whatever the callback does.
    const std::string name = browser_.opponent(sorted).name;
    const bool makeFavorite = !browser_.isFavourite(sorted);
    // The callback may close and destroy this sheet; the check after it keeps the code from
    // touching members that are gone.
    QPointer<OpponentBrowserSheet> self(this);
    onToggleFavorite_(name, makeFavorite);
    // Whatever was stored (a failed write changes nothing), the star and the groups follow the
    // picker's set.
    if (!self)
        return;
    browser_.favouritesChanged();
    // A star can move the opponent between the groups, so the rows are reset, with the scroll
    // position kept under the user's finger.
    rowsChanged(true);
}

void OpponentBrowserSheet::showMore() {
    browser_.showMore();
    rowsChanged(true);
}

// Does nothing without a selection. The opponent leaves through chosen, which open() connects to
// closing the sheet.
void OpponentBrowserSheet::confirm() {
    if (auto o = browser_.selectedOpponent())
        emit chosen(*o);
}

// The common step after a change to the browser's rows: it resets the model, then refreshes what
// surrounds the list. Changes that extend or regroup the list ask to keep the scroll position; a
// new filter does not.
void OpponentBrowserSheet::rowsChanged(bool keepScroll) {
    // Read before the reset, since the view may move its scroll bar while it lays out again. The
    // bar clamps the restored value to its range.
    const int scroll = list_->verticalScrollBar()->value();
    model_->reset();
    if (keepScroll)
        list_->verticalScrollBar()->setValue(scroll);
    updateChrome();
}

// Derives everything around the list from the browser's current state, so it can be called again
// at no risk of adding up changes.
void OpponentBrowserSheet::updateChrome() {
    count_->setText(qs(browser_.countText()));
    listStack_->setCurrentIndex(browser_.filteredCount() == 0 ? 1 : 0);
    const QString region = qs(browser_.region());
    for (QPushButton* c : chips_) {
        const bool on = c->text() == region;
        c->setChecked(on);
        c->setIcon(on ? AppFonts::glyphIcon(MaterialIcons::kCheck, sizes_.small, Qt::white)
                      : QIcon());
        c->setIconSize(QSize(sizes_.small, sizes_.small));
        // Half the chip's height rounds its ends: a 32 px chip gets a 16 px radius. The height
        // must therefore be set before this runs.
        c->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                           "border-radius: %3px; padding: 0 12px; }")
                .arg(css(on ? blueUnderWhite() : kGrey), css(on ? QColor(Qt::white) : white(0.87)))
                .arg(c->height() / 2));
    }
    const auto selected = browser_.selectedOpponent();
    confirm_->setVisible(selected.has_value());
    if (selected) {
        const QString text = qs(shadow_match_picker::confirmText(*selected));
        // Before the first layout the button may have no width, and the sheet's own width stands
        // in. 400 px leaves 368 for the text; at 60 px the floor of 40 applies instead of 28. The
        // full text stays in the tooltip.
        const int room = std::max(40, (confirm_->width() > 0 ? confirm_->width() : width()) - 32);
        confirm_->setText(QFontMetrics(confirm_->font()).elidedText(text, Qt::ElideRight, room));
        confirm_->setToolTip(text);
    }
}

// Applies the window's sizes to the widgets and the delegate, but leaves the rows alone. Callers
// follow it with rowsChanged(), because row heights and chip radii depend on the new sizes.
void OpponentBrowserSheet::applySizes() {
    const Sizes s = sizesFor(this);
    sizes_ = s;
    title_->setFont(textFont(s.subtitle, true));
    count_->setFont(textFont(s.small));
    search_->setFont(textFont(s.small));
    search_->setMinimumHeight(s.body * 2 + 4);
    // With a body size of 16 this is 40: the chips are 32 px high and the strip around them 48,
    // which leaves space for the horizontal scroll bar.
    const int chipHeight = static_cast<int>(s.body * 2.5);
    for (QPushButton* c : chips_) {
        c->setFont(textFont(s.small));
        c->setFixedHeight(chipHeight - 8);
    }
    chipScroll_->setFixedHeight(chipHeight + 8);
    emptyIcon_->setFont(AppFonts::icons(s.icon * 2));
    emptyText_->setFont(textFont(s.small));
    QFont confirmFont = textFont(s.small, true);
    confirmFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    confirm_->setFont(confirmFont);
    confirm_->setMinimumHeight(s.body * 2 + 12);
    delegate_->setSizes(s);
}

void OpponentBrowserSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sizes follow the window, not the sheet: a drag of the sheet keeps the list as it is.
    const Sizes s = sizesFor(this);
    // Compares each size this sheet uses; one added to the layout later has to be added here too,
    // or a change to it alone would go unnoticed.
    if (s.subtitle != sizes_.subtitle || s.body != sizes_.body || s.small != sizes_.small ||
        s.caption != sizes_.caption || s.icon != sizes_.icon) {
        applySizes();
        rowsChanged(true);
    } else {
        // With the sizes unchanged, the new width still matters to the confirm text, which is cut
        // to the button's width.
        updateChrome();
    }
}

}  // namespace korvex
