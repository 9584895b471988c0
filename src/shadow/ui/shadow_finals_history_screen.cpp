/*
 * Shows a player's past Shadow Finals races: a summary card, two rows of filter chips, a list of
 * painted tiles and a detail sheet for a tapped race. The constructor builds four stacked pages
 * and then calls load(), which fills the history and picks the page. The history holds the races
 * and both filters; the model, the delegate and the chips read from it and keep no copy. A chip
 * therefore changes the history first and then calls refreshFilters(), which brings the chips and
 * the list back in step.
 */
#include "shadow/ui/shadow_finals_history_screen.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "academy/competition_data_service.h"
#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "players/ui/player_screens.h"
#include "shadow/shadow_match_service.h"
#include "shadow/ui/shadow_finals_widgets.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"

namespace korvex {

using namespace shadow_widgets;
using ResultFilter = ShadowFinalsHistory::ResultFilter;

namespace {

// Row height in pixels, including the gaps between tiles. paint() takes 4 off the top and bottom
// for the gap and 8 more for padding: 92 - 8 - 16 = 68, which gives three text lines of 22.
constexpr int kTileHeight = 92;

// Loss leaves the switch and is served by the final return, so every path yields a colour. Without
// a default label, the compiler can warn when an outcome is added and not handled here.
QColor outcomeColour(const ShadowFinalsRace& r) {
    switch (r.outcome()) {
        case ShadowFinalsRace::Outcome::tie:
            return tie();
        case ShadowFinalsRace::Outcome::win:
            return win();
        case ShadowFinalsRace::Outcome::loss:
            break;
    }
    return loss();
}

QString placeText(const ShadowFinalsRace& r) {
    return qs(CompetitionDataService::translateName(r.competitionName)) +
           QStringLiteral("  \u00b7  ") + qs(r.competitionCity) + QStringLiteral("  \u00b7  ") +
           qs(r.competitionDate);
}

}  // namespace

// The filtered races as a list model: the view asks only for the rows it paints.
class RaceListModel : public QAbstractListModel {
public:
    // Holds a reference to the screen's history, so a new filter is visible here at once, but the
    // view learns of it only through reload().
    RaceListModel(const ShadowFinalsHistory& history, QObject* parent)
        : QAbstractListModel(parent), history_(history) {}
    // A flat list: a valid parent is one of the rows, and rows have no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(history_.filtered().size());
    }
    // Offers just the name as plain text. The delegate needs the whole race and fetches it with
    // raceAt() instead of through roles.
    QVariant data(const QModelIndex& index, int role) const override {
        const ShadowFinalsRace* r = raceAt(index.row());
        if (r && role == Qt::DisplayRole)
            return qs(r->opponentName);
        return {};
    }
    // Maps a visible row to its race in two steps, as filtered() holds positions in races(). If
    // filtered() were 0, 2, 5, row 1 would give races()[2]. A row outside the list, such as the -1
    // of an invalid index, gives null. The pointer leads into the history's own storage, so don't
    // keep it across a new load.
    const ShadowFinalsRace* raceAt(int row) const {
        if (row < 0 || row >= rowCount())
            return nullptr;
        return &history_.races()[history_.filtered()[static_cast<std::size_t>(row)]];
    }
    // A full reset makes the view ask for the row count and the rows again. Call it after the
    // history's filter has changed, since that is what the view will then read.
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    const ShadowFinalsHistory& history_;
};

namespace {

// Paints a race as one tile without creating widgets per row: badge, name and nation on the first
// line, totals and margin on the second, place and date on the third.
class RaceDelegate : public QStyledItemDelegate {
public:
    RaceDelegate(RaceListModel* model, long long* painted, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), painted_(painted) {}

    // The height is the same for every race, which the list relies on when it is told that its
    // item sizes are uniform.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kTileHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ShadowFinalsRace* r = model_->raceAt(index.row());
        if (!r)
            return;
        // The view uses one painter for many rows, so the pen, brush, font and render hint set
        // below must be undone by restore(). The early return for a missing race comes before this
        // call, which keeps the pair balanced.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect tile = option.rect.adjusted(0, 4, 0, -4);
        p->setPen(QPen(white(0.08), 1));
        p->setBrush(card());
        // The half pixel inset puts the centre of the one pixel border on pixel centres, so the
        // antialiased edge stays sharp and inside the tile.
        p->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const QRect box = tile.adjusted(14, 8, -14, -8);
        const QColor outcome = outcomeColour(*r);
        // Integer division: a box 68 high gives 22 for each line, with 2 pixels left unused at the
        // bottom.
        const int line = box.height() / 3;

        // Badge and opponent.
        QFont f = option.font;
        // Metrics below are taken from this font at its current size, so each size change has to
        // come before the text it measures.
        f.setPixelSize(11);
        f.setBold(true);
        const QString badge = qs(r->badge());
        // As wide as the badge's word plus 7 pixels on each side. With a line of 22 the badge is
        // 18 high and sits 2 below the top, which centres it on the line.
        const QRect badgeBox(box.left(), box.top() + 2,
                             QFontMetrics(f).horizontalAdvance(badge) + 14, line - 4);
        QColor fill = outcome;
        // An alpha of 50 out of 255 leaves about a fifth of the outcome colour over the card.
        fill.setAlpha(50);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(badgeBox), 4, 4);
        p->setFont(f);
        // The badge's word in its colour, a shade lighter where the tint behind it would leave
        // the small bold letters short of reading.
        p->setPen(QColor::fromRgba(
            readableOn(outcome.rgba(), drawnOver(fill.rgba(), card().rgba()), kReadableText)));
        p->drawText(badgeBox, Qt::AlignCenter, badge);
        f.setPixelSize(13);
        f.setBold(false);
        const QString nation = qs(r->opponentNation);
        // The nation is measured before the name because it is shown in full; the name gets what
        // is left.
        const int nationWidth = QFontMetrics(f).horizontalAdvance(nation) + 2;
        QFont bold = f;
        bold.setPixelSize(15);
        bold.setBold(true);
        const int nameLeft = badgeBox.right() + 10;
        // For example, a right edge of 360, a nation 30 wide and a name starting at 80 leave 360 -
        // 30 - 8 - 80 = 242 for the name. The lower bound of 1 keeps the width positive when the
        // tile is very narrow.
        const int nameWidth = std::max(1, box.right() - nationWidth - 8 - nameLeft);
        const QString name =
            QFontMetrics(bold).elidedText(qs(r->opponentName), Qt::ElideRight, nameWidth);
        p->setFont(bold);
        p->setPen(Qt::white);
        const QRect nameBox(nameLeft, box.top(), nameWidth, line);
        p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
        // Measured after shortening, so the nation follows directly behind the text really drawn,
        // not at the end of the reserved width.
        const int usedName = QFontMetrics(bold).horizontalAdvance(name);
        p->setFont(f);
        p->setPen(white(0.6));
        p->drawText(QRect(nameLeft + usedName + 8, box.top(), nationWidth, line),
                    Qt::AlignLeft | Qt::AlignVCenter, nation);

        // Scores and margin.
        const QFont display = AppFonts::display(18);
        const QFontMetrics dm(display);
        p->setFont(display);
        const QRect scores(box.left(), box.top() + line, box.width(), line);
        const QString user = qs(format::fixed(r->userTotal, 1));
        const QString vs = QStringLiteral("  vs  ");
        const QString opp = qs(format::fixed(r->opponentTotal, 1));
        // The three pieces are drawn one after another because each has its own colour; x moves on
        // by the plain text width, while the 2 extra pixels in each rectangle only guard against
        // clipping.
        int x = scores.left();
        // At most one total is coloured: the user's on a win, the opponent's on a loss. On a tie
        // both stay grey, and the tie shows in the badge and margin.
        p->setPen(r->isWin && !r->isTied ? win() : white(0.7));
        p->drawText(QRect(x, scores.top(), dm.horizontalAdvance(user) + 2, line),
                    Qt::AlignLeft | Qt::AlignVCenter, user);
        x += dm.horizontalAdvance(user);
        p->setPen(white(0.5));
        p->drawText(QRect(x, scores.top(), dm.horizontalAdvance(vs) + 2, line),
                    Qt::AlignLeft | Qt::AlignVCenter, vs);
        x += dm.horizontalAdvance(vs);
        p->setPen(r->outcome() == ShadowFinalsRace::Outcome::loss ? loss() : white(0.7));
        p->drawText(QRect(x, scores.top(), dm.horizontalAdvance(opp) + 2, line),
                    Qt::AlignLeft | Qt::AlignVCenter, opp);
        p->setPen(outcome);
        // Uses the same line as the totals but is aligned to the right edge, in the colour of the
        // badge's outcome.
        p->drawText(scores, Qt::AlignRight | Qt::AlignVCenter, qs(r->marginText()));

        // Where and when.
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(white(0.5));
        const QRect place(box.left(), box.top() + 2 * line, box.width(), line);
        p->drawText(place, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(placeText(*r), Qt::ElideRight, place.width()));
        p->restore();
        // Counts the tiles really painted. It can change in this const method because the counter
        // lives outside the delegate and is reached by pointer.
        ++*painted_;
    }

private:
    RaceListModel* model_;
    // Points at the screen's counter and is not owned here.
    long long* painted_;
};

// A number above its caption. The object name goes on the number's label, not on the box, so a
// lookup by name finds the value itself.
QWidget* figure(const QString& value, const QString& caption, const QColor& colour,
                const char* name, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* v = score(value, colour, 26, true, box);
    v->setObjectName(QString::fromLatin1(name));
    v->setAlignment(Qt::AlignCenter);
    column->addWidget(v);
    QLabel* c = label(caption, white(0.6), 12, false, false, box);
    c->setAlignment(Qt::AlignCenter);
    column->addWidget(c);
    return box;
}

// An icon, a caption and a text. The text alone has a stretch factor, so it takes the remaining
// width and is the part that gives way when the row is narrow.
QWidget* recordLine(char16_t icon, const QColor& colour, const QString& caption,
                    const QString& text, const char* name, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(glyph(icon, colour, 18, row));
    h->addWidget(label(caption + QStringLiteral(": "), white(0.7), 13, true, false, row));
    auto* t = new ElidedLabel(text, Qt::white, 13, false, row);
    t->setObjectName(QString::fromLatin1(name));
    h->addWidget(t, 1);
    return row;
}

}  // namespace

ShadowFinalsHistoryScreen::ShadowFinalsHistoryScreen(Services services, std::string playerId,
                                                     QWidget* parent)
    : QWidget(parent), services_(std::move(services)), playerId_(std::move(playerId)) {
    setObjectName(QStringLiteral("ShadowFinalsHistoryScreen"));
    // A QWidget subclass with Q_OBJECT does not paint a style sheet background without this
    // attribute. The sheet selects by object name, so the colour is not passed on to child
    // widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#ShadowFinalsHistoryScreen { background: %1; }").arg(css(background())));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(player_ui::titleBar(
        QStringLiteral("Shadow Finals History"),
        [this] {
            // The callback is optional; without one the title bar's button does nothing.
            if (services_.back)
                services_.back();
        },
        {}, this));
    auto* stackHost = new QWidget(this);
    // The order in which pages are added here gives them the numbers load() passes to
    // setCurrentIndex(), so insert a new page at the end or change load() too.
    stack_ = new QStackedLayout(stackHost);
    outer->addWidget(stackHost, 1);

    // 0: loading.
    auto* loading = label(QStringLiteral("Loading\u2026"), gold(), 14, false, false, stackHost);
    loading->setAlignment(Qt::AlignCenter);
    stack_->addWidget(loading);

    // 1: no races.
    auto* empty = new QWidget(stackHost);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(32, 24, 32, 24);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(glyph(kTrophyGlyph, white(0.4), 72, empty));
    auto* emptyTitle =
        label(QStringLiteral("No Shadow Finals matches yet"), Qt::white, 18, true, true, empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto* emptyText = label(QStringLiteral("Race a gold medalist from the Shadow Finals screen to "
                                           "start building your track record."),
                            white(0.6), 14, false, true, empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    stack_->addWidget(empty);

    // 2: the read failed.
    auto* failed = new QWidget(stackHost);
    failed->setObjectName(QStringLiteral("failureState"));
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->setContentsMargins(32, 24, 32, 24);
    failedColumn->addStretch(1);
    failedColumn->addWidget(glyph(MaterialIcons::kError, loss(), 48, failed));
    failure_ = label({}, Qt::white, 15, false, true, failed);
    failure_->setObjectName(QStringLiteral("failureText"));
    failure_->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(failure_);
    failedColumn->addStretch(1);
    stack_->addWidget(failed);

    // 3: the record, the filters and the races.
    auto* page = new QWidget(stackHost);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 14, 20, 0);
    column->setSpacing(10);
    // Left empty here, since its contents depend on the races; buildRecord() gives it its layout
    // after a successful read.
    recordCard_ = new QFrame(page);
    recordCard_->setObjectName(QStringLiteral("trackRecordCard"));
    recordCard_->setStyleSheet(QStringLiteral("#trackRecordCard { background: %1; border: 1px "
                                              "solid %2; border-radius: 12px; }")
                                   .arg(css(card()), css(white(0.1))));
    column->addWidget(recordCard_);

    auto* resultRow = new QHBoxLayout;
    const std::pair<ResultFilter, const char*> results[] = {
        {ResultFilter::all, "All"}, {ResultFilter::wins, "Wins"}, {ResultFilter::losses, "Losses"}};
    for (const auto& [filter, text] : results) {
        QPushButton* c = chip(QString::fromLatin1(text), page);
        c->setObjectName(QStringLiteral("resultChip_") + QString::fromLatin1(text));
        // A copy for the lambda to capture: the loop's names are structured bindings, which cannot
        // be captured before C++20, and they are gone by the time of the click.
        const ResultFilter value = filter;
        connect(c, &QPushButton::clicked, this, [this, value] { setResultFilter(value); });
        resultRow->addWidget(c);
        resultChips_[filter] = c;
    }
    resultRow->addStretch(1);
    column->addLayout(resultRow);

    // The number of event codes depends on the data, so the chips scroll sideways in a row of
    // fixed height instead of widening the page.
    auto* eventScroll = new QScrollArea(page);
    eventScroll->setObjectName(QStringLiteral("eventFilterRow"));
    eventScroll->setFrameShape(QFrame::NoFrame);
    eventScroll->setWidgetResizable(true);
    eventScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    eventScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    eventScroll->setFixedHeight(44);
    eventScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") +
                               scrollBarStyle());
    auto* eventHost = new QWidget(eventScroll);
    eventHost->setStyleSheet(QStringLiteral("background: transparent;"));
    eventChipsLayout_ = new QHBoxLayout(eventHost);
    eventChipsLayout_->setContentsMargins(0, 0, 0, 0);
    eventScroll->setWidget(eventHost);
    // Keeps the scroll area, not the inner host, so hiding it removes the whole row including its
    // fixed height.
    eventRow_ = eventScroll;
    column->addWidget(eventScroll);

    listStack_ = new QStackedLayout;
    // The model comes first, as both the view and the delegate are given it.
    model_ = new RaceListModel(history_, this);
    list_ = new QListView(page);
    list_->setObjectName(QStringLiteral("raceList"));
    list_->setModel(model_);
    // A view does not take ownership of its delegate, so the list is also passed as parent to have
    // it freed.
    list_->setItemDelegate(new RaceDelegate(model_, &paintedTiles_, list_));
    // Lets the view measure one row and reuse the result, which matters in a long history.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tiles have no selected state; clicked is still emitted and opens the detail sheet.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }") +
                         scrollBarStyle());
    list_->viewport()->setAutoFillBackground(false);
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { showDetail(index.row()); });
    // Within this inner stack the list is 0 and the message is 1, as refreshFilters() expects.
    listStack_->addWidget(list_);
    auto* noMatch =
        label(QStringLiteral("No matches for this filter"), white(0.6), 14, false, false, page);
    noMatch->setObjectName(QStringLiteral("noMatchText"));
    noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    listStack_->addWidget(noMatch);
    column->addLayout(listStack_, 1);
    stack_->addWidget(page);

    // Must come last: it writes to the failure label, the record card, the chips and the list made
    // above.
    load();
}

// Reads the races and chooses the page to show. The filters' widgets are filled only when there is
// at least one race.
void ShadowFinalsHistoryScreen::load() {
    // With no database the history is given no rows, which leads to the page for no races rather
    // than to the failure page.
    if (services_.database)
        history_.load(*services_.database, playerId_);
    else
        history_.setRows({});
    // Tested before isEmpty(), because a failed read may leave no races either and would otherwise
    // be shown as an empty track record.
    if (history_.error()) {
        failure_->setText(qs(*history_.error()));
        stack_->setCurrentIndex(2);
        return;
    }
    if (history_.isEmpty()) {
        stack_->setCurrentIndex(1);
        return;
    }
    // Both builders add to their containers and clear nothing, so this part is meant to run once
    // per screen. refreshFilters() follows them because it styles the event chips they create.
    buildRecord();
    buildEventChips();
    refreshFilters();
    stack_->setCurrentIndex(3);
}

// Fills the summary card from the history's record, which is not tied to the chips: changing a
// filter does not call this again.
void ShadowFinalsHistoryScreen::buildRecord() {
    const ShadowFinalsTrackRecord& r = history_.record();
    auto* column = new QVBoxLayout(recordCard_);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(glyph(kTrophyGlyph, gold(), 20, recordCard_));
    heading->addWidget(
        label(QStringLiteral("Track Record"), Qt::white, 16, true, false, recordCard_));
    heading->addStretch(1);
    column->addLayout(heading);
    auto* figures = new QHBoxLayout;
    figures->addWidget(figure(QString::number(r.total), QStringLiteral("Total"), Qt::white,
                              "recordTotal", recordCard_));
    figures->addWidget(
        figure(QString::number(r.wins), QStringLiteral("Wins"), win(), "recordWins", recordCard_));
    figures->addWidget(
        figure(QString::number(r.ties), QStringLiteral("Ties"), tie(), "recordTies", recordCard_));
    figures->addWidget(figure(QString::number(r.losses), QStringLiteral("Losses"), loss(),
                              "recordLosses", recordCard_));
    figures->addWidget(figure(qs(r.winPercentText()), QStringLiteral("Win %"), gold(),
                              "recordWinRate", recordCard_));
    column->addLayout(figures);
    // The best win and the closest loss are optional. A player who has not lost yet, for instance,
    // gets no closest loss line instead of an empty one.
    if (r.bestWin)
        column->addWidget(recordLine(MaterialIcons::kMilitaryTech, win(),
                                     QStringLiteral("Best win"), qs(r.bestWinText()), "bestWin",
                                     recordCard_));
    if (r.closestLoss)
        column->addWidget(recordLine(kFlashOnGlyph, loss(), QStringLiteral("Closest loss"),
                                     qs(r.closestLossText()), "closestLoss", recordCard_));
}

// Creates one chip for all events and one for each code in the history, in the order eventCodes()
// gives them. When the history says the filter is not worth showing, the row is hidden and no
// chips are made.
void ShadowFinalsHistoryScreen::buildEventChips() {
    eventRow_->setVisible(history_.showsEventFilter());
    if (!history_.showsEventFilter())
        return;
    std::vector<std::pair<std::string, QString>> chips = {{"", QStringLiteral("All Events")}};
    for (const std::string& code : history_.eventCodes())
        chips.emplace_back(code, qs(code));
    for (const auto& [code, text] : chips) {
        QPushButton* c = chip(text, eventRow_);
        c->setObjectName(QStringLiteral("eventChip_") +
                         (code.empty() ? QStringLiteral("all") : qs(code)));
        const std::string value = code;
        // The chip for all events carries a code for which empty() holds; it is turned into
        // nullopt here, so the history gets no event filter rather than a code that matches
        // nothing.
        connect(c, &QPushButton::clicked, this, [this, value] {
            setEventFilter(value.empty() ? std::nullopt : std::optional<std::string>(value));
        });
        eventChipsLayout_->addWidget(c);
        eventChips_[code] = c;
    }
    // Takes up the spare width, keeping the chips together at the left.
    eventChipsLayout_->addStretch(1);
}

// Uses find() rather than the subscript operator, which would insert a null button that
// refreshFilters() would then try to style.
QPushButton* ShadowFinalsHistoryScreen::resultChip(ResultFilter filter) const {
    const auto it = resultChips_.find(filter);
    return it == resultChips_.end() ? nullptr : it->second;
}

// Gives null for an unknown code, and for every code while the event row is hidden.
QPushButton* ShadowFinalsHistoryScreen::eventChip(const std::string& code) const {
    const auto it = eventChips_.find(code);
    return it == eventChips_.end() ? nullptr : it->second;
}

// Changes one filter and leaves the other as it is, so the result and event filters work together.
void ShadowFinalsHistoryScreen::setResultFilter(ResultFilter filter) {
    history_.setResultFilter(filter);
    refreshFilters();
}

void ShadowFinalsHistoryScreen::setEventFilter(std::optional<std::string> code) {
    history_.setEventFilter(std::move(code));
    refreshFilters();
}

// Brings the view in line with the history's filters. Chips are styled from the stored filter and
// not from the click, so a filter set by code looks the same as one set by a tap.
void ShadowFinalsHistoryScreen::refreshFilters() {
    for (const auto& [filter, c] : resultChips_)
        styleChip(c, filter == history_.resultFilter(), gold());
    // With no event filter this falls back to the key of the chip for all events, which is thus
    // the one highlighted.
    const std::string shown = history_.eventFilter().value_or("");
    for (const auto& [code, c] : eventChips_)
        styleChip(c, code == shown, eventBlue());
    model_->reload();
    // Races exist whenever this page is shown, so an empty list here comes from the filters and
    // gets its own message.
    listStack_->setCurrentIndex(history_.filtered().empty() ? 1 : 0);
}

// Opens a sheet with the race in a visible row and returns it, or returns null when the row does
// not exist. All widgets are built before the sheet is opened.
DraggableSheet* ShadowFinalsHistoryScreen::showDetail(int row) {
    const ShadowFinalsRace* found = model_->raceAt(row);
    if (!found)
        return nullptr;
    // A copy, so nothing below depends on the row or on the history's storage staying as they are.
    const ShadowFinalsRace r = *found;
    // Created without a parent, as it is handed to DraggableSheet::open() further down.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("raceDetail"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(scrollBarStyle());
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("raceDetailBody"));
    body->setAttribute(Qt::WA_StyledBackground, true);
    body->setStyleSheet(QStringLiteral("#raceDetailBody { background: %1; }").arg(css(card())));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(8);
    // Centres a label, names it and appends it to the column, so the order of the calls is the
    // order on the sheet.
    auto centred = [&](QLabel* l, const char* name) {
        l->setAlignment(Qt::AlignCenter);
        l->setObjectName(QString::fromLatin1(name));
        column->addWidget(l);
    };
    centred(label(QStringLiteral("vs ") + qs(r.opponentName) + QStringLiteral(" (") +
                      qs(r.opponentNation) + QStringLiteral(")"),
                  Qt::white, 18, true, true, body),
            "detailOpponent");
    centred(label(qs(CompetitionDataService::translateName(r.competitionName)), white(0.85), 14,
                  false, true, body),
            "detailCompetition");
    centred(label(qs(r.competitionCity) + QStringLiteral("  \u00b7  ") + qs(r.competitionDate),
                  white(0.5), 13, false, true, body),
            "detailPlace");
    auto* scores = new QHBoxLayout;
    scores->addStretch(1);
    QLabel* user = score(qs(format::fixed(r.userTotal, 1)),
                         r.isWin && !r.isTied ? win() : QColor(Qt::white), 34, true, body);
    user->setObjectName(QStringLiteral("detailUserTotal"));
    scores->addWidget(user);
    scores->addWidget(label(QStringLiteral("vs"), white(0.6), 16, false, false, body));
    QLabel* opp = score(qs(format::fixed(r.opponentTotal, 1)),
                        r.outcome() == ShadowFinalsRace::Outcome::loss ? loss() : QColor(Qt::white),
                        34, true, body);
    opp->setObjectName(QStringLiteral("detailOpponentTotal"));
    scores->addWidget(opp);
    scores->addStretch(1);
    column->addLayout(scores);

    // The stages are stored as JSON text with the race. When none can be read from it, the card is
    // left out and the sheet shows just the names and totals.
    const auto stages = ShadowFinalsHistory::readStages(r.stageResultsJson);
    if (!stages.empty()) {
        auto* stageCard = new QFrame(body);
        stageCard->setObjectName(QStringLiteral("stageCard"));
        stageCard->setStyleSheet(QStringLiteral("#stageCard { background: %1; border-radius: "
                                                "10px; }")
                                     .arg(css(background())));
        auto* grid = new QGridLayout(stageCard);
        grid->setContentsMargins(14, 10, 14, 10);
        grid->setHorizontalSpacing(8);
        // Both score columns share the spare width equally, while the stage names keep the width
        // they need. One grid for all stages keeps the scores aligned below each other.
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        // Serves as the grid row and as the suffix of the object names. It counts the stages shown
        // from 0 and is independent of stageIndex, so the first line is always stageLabel0.
        int row = 0;
        for (const ShadowFinalsStageScore& s : stages) {
            auto* name = new QWidget(stageCard);
            auto* nameRow = new QHBoxLayout(name);
            nameRow->setContentsMargins(0, 0, 0, 0);
            nameRow->setSpacing(4);
            QLabel* text = label(qs(ShadowFinalsHistory::stageText(s.stageIndex)), white(0.8), 13,
                                 true, false, name);
            text->setObjectName(QStringLiteral("stageLabel%1").arg(row));
            nameRow->addWidget(text);
            const auto medal = ShadowFinalsHistory::stageMedal(s.stageIndex);
            // Stages without a medal get no icon; of the others, gold uses the gold colour and the
            // rest share the second one.
            if (medal != ShadowFinalsHistory::StageMedal::none) {
                QLabel* icon =
                    glyph(MaterialIcons::kMilitaryTech,
                          medal == ShadowFinalsHistory::StageMedal::gold ? gold()
                                                                         : QColor(0xCD, 0x7F, 0x32),
                          16, name);
                icon->setObjectName(QStringLiteral("stageMedal%1").arg(row));
                nameRow->addWidget(icon);
            }
            nameRow->addStretch(1);
            grid->addWidget(name, row, 0);
            // The lead is compared in tenths, as the scores are shown with one decimal. Scores of
            // 10.4 and 10.4 give 0, so neither flag is set and both stay grey and not bold;
            // otherwise just the higher one is highlighted.
            const long long lead = raceTenths(s.userScore - s.opponentScore);
            const bool userAhead = lead > 0;
            const bool oppAhead = lead < 0;
            QLabel* u = score(qs(format::fixed(s.userScore, 1)), userAhead ? win() : white(0.7), 18,
                              userAhead, stageCard);
            u->setObjectName(QStringLiteral("stageUser%1").arg(row));
            u->setAlignment(Qt::AlignCenter);
            grid->addWidget(u, row, 1);
            QLabel* o = score(qs(format::fixed(s.opponentScore, 1)), oppAhead ? loss() : white(0.7),
                              18, oppAhead, stageCard);
            o->setObjectName(QStringLiteral("stageOpponent%1").arg(row));
            o->setAlignment(Qt::AlignCenter);
            grid->addWidget(o, row, 2);
            ++row;
        }
        column->addWidget(stageCard);
    }
    // Keeps the contents at the top when the sheet is taller than they are.
    column->addStretch(1);
    scroll->setWidget(body);
    // The extents are shares of the height: 0.7 lies between the limits 0.4 and 0.95.
    DraggableSheet* sheet = DraggableSheet::open(this, scroll, SheetExtent{0.7, 0.4, 0.95});
    darkenSheet(sheet);
    sheet->attachList(scroll);
    return sheet;
}

}  // namespace korvex
