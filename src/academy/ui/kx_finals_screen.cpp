/*
 * Lets the shooter pick a recorded final by tier and enter it against that final's finalists. The
 * constructor lays the widgets into a picker_frame whose stack shows a loading text until
 * showLoaded has read the finals. From there control runs one way: changeTier fills tierFinals_
 * and takes its first final, selectCompetition looks up finalists_, and refresh redraws the field,
 * the preview and the start button from those members. startFinals turns the finalists into a
 * match configuration and passes it to services_.start.
 */
#include "academy/ui/kx_finals_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <optional>

#include "academy/ui/competition_picker.h"
#include "academy/ui/picker_frame.h"
#include "academy/academy_modes.h"
#include "academy/competition_data_service.h"
#include "academy/kx_finals_picker.h"
#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"

namespace korvex {

using namespace player_ui;
namespace kp = kx_finals_picker;

namespace {

// Holds a row's index in tierFinals_. A filtered sheet skips finals, so the row number alone would
// point at the wrong one.
constexpr int kIndexRole = Qt::UserRole + 1;
const QColor kAmber(0xFFFBBF24);

using picker_frame::bodyLabel;

using competition_picker::tileLine;

// One final: its name (semi-bold), its city and date (dimmed, smaller), the gold medallist
// after a medal; the chosen one on a faint amber, outlined in amber, ends in a check.
QWidget* competitionTile(const FinalsCompetitionInfo& f, bool chosen, QWidget* parent) {
    // The chosen flag goes both into the colours and into the tile itself, so the two must come
    // from the same value.
    const competition_picker::TileColours c = competition_picker::tileColours(kAmber, chosen);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QWidget* tile = competition_picker::sheetTile(c, chosen, texts, parent);
    tile->setToolTip(qs(f.name));
    texts->addWidget(tileLine(qs(f.name), c.name, 15, QFont::DemiBold, tile, "tileName"));
    texts->addWidget(tileLine(qs(f.city) + QStringLiteral("  \u2022  ") +
                                  qs(kp::formatDate(f.date)),
                              c.dimmed, 12, QFont::Normal, tile, "tileCity"));
    auto* gold = new QHBoxLayout;
    gold->setSpacing(4);
    QLabel* medal = glyphLabel(MaterialIcons::kMilitaryTech, 16, c.mark, tile);
    medal->setObjectName("tileMedal");
    gold->addWidget(medal);
    // The stretch of 1 gives the gold line all the width the medal leaves.
    gold->addWidget(tileLine(qs(kp::goldLine(f)), c.text, 13, QFont::Normal, tile, "tileGold"),
                    1);
    texts->addLayout(gold);
    return tile;
}

}  // namespace

// The parameters are moved into the members first, so the body must read services_ and player_;
// the parameters are spent by then.
KXFinalsScreen::KXFinalsScreen(Services services, Player player, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), player_(std::move(player)) {
    setObjectName("KXFinalsScreen");
    eventCode_ = competitionEventCode(player_);
    const std::string intro =
        "Enter an ISSF Finals with 7 real finalists. Full elimination format: 2 series of 5 "
        "shots, then single-shot elimination rounds. Survive or be eliminated  -  can you win "
        "gold?";
    const picker_frame::Frame frame = picker_frame::open(
        this,
        {.title = QStringLiteral("KX Finals"),
         .icon = MaterialIcons::kEmojiEvents,
         .iconColour = kAmber,
         .intro = QString::fromStdString(services_.sampleData ? sampleWording(intro) : intro)},
        services_.back);
    // Page 0 of this stack is the loading text that open() put there; the body becomes page 1 in
    // close().
    stack_ = frame.stack;
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;

    column->addWidget(bodyLabel(QStringLiteral("Tier"), body, 14, true));
    tiers_ = new competition_picker::DarkDropdown(48, body);
    tiers_->setObjectName("tierDropdown");
    // QComboBox emits activated only when the user picks an entry, so the setCurrentIndex call in
    // changeTier does not come back here. The entry's data is the tier's enum value stored as an
    // int.
    connect(tiers_, &QComboBox::activated, this, [this](int i) {
        changeTier(static_cast<FinalsCompetitionTier>(tiers_->itemData(i).toInt()));
    });
    column->addWidget(tiers_);

    column->addWidget(bodyLabel(QStringLiteral("Competition"), body, 14, true));
    competitionField_ = new competition_picker::CompetitionField(
        48, competition_picker::CompetitionField::darkLook(), body);
    connect(competitionField_, &QPushButton::clicked, this, [this] {
        // With no finals in the tier the field stays clickable but opens nothing, matching the
        // arrow that refresh hides.
        if (!tierFinals_.empty())
            openPickerSheet();
    });
    column->addWidget(competitionField_);

    preview_ = new QWidget(body);
    preview_->setObjectName("finalistPreview");
    auto* pc = new QVBoxLayout(preview_);
    pc->setContentsMargins(0, 0, 0, 0);
    auto* heading = bodyLabel(QStringLiteral("YOUR 7 OPPONENTS"), preview_, 13, true);
    heading->setObjectName("previewHeading");
    QFont spaced = heading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    heading->setFont(spaced);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(kAmber.name()));
    pc->addWidget(heading);
    previewRows_ = new QVBoxLayout;
    pc->addLayout(previewRows_);
    column->addWidget(preview_);

    startButton_ = new QPushButton(QStringLiteral("ENTER FINALS"), body);
    startButton_->setObjectName("startButton");
    startButton_->setIcon(AppFonts::glyphIcon(MaterialIcons::kEmojiEvents, 20, Qt::white));
    startButton_->setMinimumHeight(44);
    QFont startFont = startButton_->font();
    startFont.setBold(true);
    startFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    startButton_->setFont(startFont);
    connect(startButton_, &QPushButton::clicked, this, [this] { startFinals(); });
    column->addWidget(startButton_);
    column->addStretch(1);
    // Called once the column holds all its widgets; it adds the scrolling body to the stack as the
    // page showLoaded switches to.
    picker_frame::close(frame);

    // Every widget refresh touches exists by now. With tierFinals_ still empty it shows the "No
    // competitions available" hint and hides the preview, which gives the page a consistent state
    // before any data arrives.
    refresh();
    competition_picker::whenLoaded(this, services_.data, [this] { showLoaded(); });
}

// Moves the page from loading to ready. A null data service or a thrown std::exception leaves
// byTier_ empty, so the page still opens, with no tiers to choose, instead of staying on the
// loading text.
void KXFinalsScreen::showLoaded() {
    try {
        byTier_ = services_.data ? services_.data->getFinalsCompetitionsByTier(eventCode_)
                                 : decltype(byTier_){};
    } catch (const std::exception&) {
        byTier_.clear();
    }
    tiers_->clear();
    // The entries follow the order of kFinalsCompetitionTiers, and tiers that are absent or empty
    // are left out. A tier with 12 finals gets its label followed by "(12)".
    for (FinalsCompetitionTier tier : kFinalsCompetitionTiers) {
        auto it = byTier_.find(tier);
        if (it == byTier_.end() || it->second.empty())
            continue;
        tiers_->addItem(QStringLiteral("%1 (%2)")
                            .arg(qs(kp::tierLabel(tier)))
                            .arg(it->second.size()),
                        static_cast<int>(tier));
    }
    tiers_->enableForEntries();
    // Runs after the dropdown is filled, because changeTier looks the tier up among its entries.
    // With no finals at all it is skipped and tier_ keeps its earlier value.
    if (auto first = kp::firstTierWithFinals(byTier_))
        changeTier(*first);
    loading_ = false;
    stack_->setCurrentIndex(1);
    // changeTier has already refreshed when a tier was found; this call covers the case where none
    // was.
    refresh();
}

// Makes a tier current and selects its first final. A tier missing from byTier_ is accepted and
// gives an empty list with nothing selected.
void KXFinalsScreen::changeTier(FinalsCompetitionTier tier) {
    auto it = byTier_.find(tier);
    tier_ = tier;
    tierFinals_ = it == byTier_.end() ? std::vector<FinalsCompetitionInfo>{} : it->second;
    // Cleared before the new choice, so a tier without finals cannot keep the previous tier's
    // final and opponents on show or ready to start.
    selected_.reset();
    finalists_.clear();
    // findData gives -1 for a tier that has no entry; the dropdown then keeps the item it shows.
    const int i = tiers_->findData(static_cast<int>(tier));
    if (i >= 0)
        tiers_->setCurrentIndex(i);
    if (!tierFinals_.empty())
        selectCompetition(tierFinals_.front());
    refresh();
}

// Looks the finalists up by name, city, date and event code together, since finals may share a
// name. selected_ keeps its own copy, so it stays valid when tierFinals_ is replaced by a later
// changeTier.
void KXFinalsScreen::selectCompetition(const FinalsCompetitionInfo& final) {
    finalists_ = services_.data ? services_.data->getFinalistsOf(final.name, final.city,
                                                                 final.date, eventCode_)
                                : std::vector<FinalsEntry>{};
    selected_ = final;
    refresh();
}

// Redraws everything that depends on the tier, the selection and the finalists. It changes none of
// those members, so it can be called again at any time, but each method that changes them must end
// in it or the page goes stale.
void KXFinalsScreen::refresh() {
    competitionField_->setArrowShown(!tierFinals_.empty());
    if (tierFinals_.empty()) {
        competitionField_->showHint(QStringLiteral("No competitions available"));
    } else if (!selected_) {
        competitionField_->showHint(QStringLiteral("Select a competition"));
    } else {
        competitionField_->showChoice(qs(selected_->name),
                                      qs(selected_->city) + QStringLiteral("  \u2022  ") +
                                          qs(kp::formatDate(selected_->date)));
        competitionField_->setToolTip(qs(selected_->name));
    }
    // takeAt hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted here. Without this, the old rows would pile up above the new ones on every
    // refresh.
    while (auto* item = previewRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A selected final for which no finalists were found hides the whole preview, heading
    // included.
    const bool showPreview = selected_ && !finalists_.empty();
    preview_->setVisible(showPreview);
    if (showPreview) {
        // Counts places from 1 in the order the service returned the finalists. It numbers the
        // badge, names the row and decides the medal, so a reordered list would move the medals
        // too.
        int n = 1;
        for (const auto& f : finalists_) {
            auto* row = new QWidget(preview_);
            row->setObjectName(QStringLiteral("finalist%1").arg(n));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 2, 0, 2);
            // The podium's badges ringed and faintly filled in gold, silver and bronze; the
            // others plain, a faint disc.
            const std::optional<QColor> medal =
                n == 1   ? std::optional<QColor>(kAmber)
                : n == 2 ? std::optional<QColor>(QColor(0xFFBDBDBD))
                : n == 3 ? std::optional<QColor>(QColor(0xFFA1887F))
                         : std::nullopt;
            auto* badge = bodyLabel(QString::number(n), row, 12, true);
            badge->setObjectName(QStringLiteral("finalistBadge"));
            badge->setAlignment(Qt::AlignCenter);
            // The 13 px radius in the style sheet is half of this size, which makes the badge a
            // circle; change both together.
            badge->setFixedSize(26, 26);
            QColor faint = medal.value_or(QColor(Qt::white));
            // Alpha out of 255: 0x33 is 51, a 20% tint for the podium, and 0x14 is 20, about 8%
            // white for the rest.
            faint.setAlpha(medal ? 0x33 : 0x14);
            // Its own style sheet would draw the number in the default black on the dark page.
            badge->setStyleSheet(
                QStringLiteral("QLabel { color: white; background: %1; border: %2; "
                               "border-radius: 13px; }")
                    .arg(faint.name(QColor::HexArgb),
                         medal ? QStringLiteral("1px solid ") + medal->name()
                               : QStringLiteral("none")));
            h->addWidget(badge);
            auto* nation = bodyLabel(qs(f.nation), row, 13, true);
            nation->setObjectName("finalistNation");
            nation->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 70%);"));
            nation->setWordWrap(false);
            h->addWidget(nation);
            auto* name = bodyLabel(qs(f.name), row, 13);
            name->setObjectName("finalistName");
            name->setWordWrap(false);
            h->addWidget(name, 1);
            QLabel* total = bodyLabel(qs(format::fixed(f.totalNumeric, 1)), row, 16);
            total->setFont(AppFonts::display(16));
            total->setWordWrap(false);
            h->addWidget(total);
            previewRows_->addWidget(row);
            ++n;
        }
    }
    // Uses the same canStart test as startFinals, so the button's look and what a click does
    // agree.
    competition_picker::setStartEnabled(startButton_, kp::canStart(finalists_),
                                        QColor(0xFFDC2626));
}

// Rebuilds the sheet's rows for a query from scratch, in the order of tierFinals_.
void KXFinalsScreen::fillSheet(QListWidget* list, const QString& query) {
    list->clear();
    // The tiles mark the chosen final themselves; a selection drawn around their rounded
    // corners would only smudge them.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSpacing(3);
    const auto shown = kp::filter(tierFinals_, query.toStdString());
    // Walks the full list rather than the filtered one, so that i remains an index into
    // tierFinals_. If a query leaves only the finals at 0 and 4, the sheet has rows 0 and 1 but
    // they carry 0 and 4.
    for (std::size_t i = 0; i < tierFinals_.size(); ++i) {
        const auto& f = tierFinals_[i];
        if (std::find(shown.begin(), shown.end(), f) == shown.end())
            continue;
        // Only the chosen final is marked, not every final of the same name.
        const bool chosen = selected_ && *selected_ == f;
        auto* item = new QListWidgetItem(list);
        item->setData(kIndexRole, static_cast<int>(i));
        QWidget* tile = competitionTile(f, chosen, list->viewport());
        // The row takes the list's width (a wider hint would only scroll it sideways).
        item->setSizeHint(QSize(1, tile->sizeHint().height()));
        list->setItemWidget(item, tile);
    }
}

// Hands the sheet two callbacks: one fills the list for the current query, the other selects the
// final of the tapped row. The list is returned to the caller.
QListWidget* KXFinalsScreen::openPickerSheet() {
    return competition_picker::openSheet(
        this, [this](QListWidget* list, const QString& query) { fillSheet(list, query); },
        [this](QListWidgetItem* item) {
            const int i = item->data(kIndexRole).toInt();
            // The stored index is checked against the tier's present size before it is used.
            if (i >= 0 && i < static_cast<int>(tierFinals_.size()))
                selectCompetition(tierFinals_[static_cast<std::size_t>(i)]);
        });
}

// Callable from outside as well as from the button, so it checks again: without enough finalists
// for canStart, or without a start callback, it does nothing.
void KXFinalsScreen::startFinals() {
    if (!kp::canStart(finalists_) || !services_.start)
        return;
    services_.start(kp::startConfig(player_, eventCode_, finalists_));
}

}  // namespace korvex
