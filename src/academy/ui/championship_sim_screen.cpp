/*
 * Lets a shooter narrow the competitions of their event code, pick one and hand its configuration
 * to `services_.start`. The constructor builds the widgets inside a picker frame and then waits
 * for the data; showLoaded() fills the lists and turns the frame's stack to the page at index 1.
 * From there a category tap goes through filterByCategory() and a sheet tap through
 * selectCompetition(), and both end in refresh(), which redraws the field, the details and the
 * start button from `selected_` and `fieldSize_`. Those two change together, and a start needs
 * both.
 */
#include "academy/ui/championship_sim_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "academy/academy_modes.h"
#include "academy/championship_sim_picker.h"
#include "academy/competition_data_service.h"
#include "academy/ui/competition_picker.h"
#include "academy/ui/picker_frame.h"
#include "core/theme/readable_colour.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

using namespace player_ui;
namespace cp = championship_picker;

namespace {

// Role under which a sheet row keeps its competition's id. Headings store nothing there, which the
// tap handler reads as an empty string and ignores.
constexpr int kIdRole = Qt::UserRole + 1;

// A value without a case of its own gets the same glyph as `target`, so there is still something
// to draw.
char16_t glyphFor(cp::CompetitionIcon icon) {
    switch (icon) {
    case cp::CompetitionIcon::trophy:
        return MaterialIcons::kEmojiEvents;
    case cp::CompetitionIcon::medal:
        return MaterialIcons::kMilitaryTech;
    case cp::CompetitionIcon::school:
        return MaterialIcons::kSchool;
    case cp::CompetitionIcon::target:
        return MaterialIcons::kSportsScore;
    }
    return MaterialIcons::kSportsScore;
}

using picker_frame::bodyLabel;
using competition_picker::tileLine;

// One competition on the sheet: its icon in its colour, its name (semi-bold) and under it the
// year and the size of its field (dimmed); the chosen one tinted with its colour, outlined in
// it, ends in a check.
QWidget* competitionTile(const SimCompetition& c, int fieldSize, bool chosen, QWidget* parent) {
    const competition_picker::TileColours colours =
        competition_picker::tileColours(QColor(cp::competitionColour(c)), chosen);
    // The layout goes into sheetTile() empty and is filled afterwards, because the labels need the
    // finished tile as their parent.
    auto* content = new QHBoxLayout;
    content->setSpacing(12);
    QWidget* tile = competition_picker::sheetTile(colours, chosen, content, parent);
    tile->setToolTip(qs(c.displayName()));
    QLabel* icon = glyphLabel(glyphFor(cp::competitionIcon(c)), 24, colours.mark, tile);
    icon->setObjectName("tileIcon");
    content->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        tileLine(qs(c.displayName()), colours.name, 15, QFont::DemiBold, tile, "tileName"));
    // A year of 2022 and a field of 58 read "2022  •  58 competitors".
    texts->addWidget(tileLine(qs(c.year()) + QStringLiteral("  \u2022  ") +
                                  QString::number(fieldSize) + QStringLiteral(" competitors"),
                              colours.dimmed, 12, QFont::Normal, tile, "tileCaption"));
    // The texts get the stretch, since their eliding lines ask for no width of their own.
    content->addLayout(texts, 1);
    return tile;
}

}  // namespace

// Both arguments are moved into the members, so the body must read `services_` and `player_`, not
// the emptied parameters.
ChampionshipSimScreen::ChampionshipSimScreen(Services services, Player player, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), player_(std::move(player)) {
    setObjectName("ChampionshipSimScreen");
    eventCode_ = competitionEventCode(player_);
    const std::string intro =
        "Fire your 60-shot qualification and see exactly where you'd rank in a real ISSF "
        "competition field. How close are you to the finals cut?";
    const picker_frame::Frame frame = picker_frame::open(
        this,
        {.title = QStringLiteral("Championship Simulation"),
         .icon = MaterialIcons::kLeaderboard,
         .iconColour = QColor(0xFFA855F7),
         .intro = QString::fromStdString(services_.sampleData ? sampleWording(intro) : intro)},
        services_.back);
    stack_ = frame.stack;
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;

    column->addWidget(bodyLabel(QStringLiteral("Category"), body, 14, true));
    categories_ = new competition_picker::DarkDropdown(48, body);
    categories_->setObjectName("categoryDropdown");
    // `activated` fires for the user's choices alone. The refilling in showLoaded() and the
    // setCurrentIndex() in filterByCategory() therefore do not come back here.
    connect(categories_, &QComboBox::activated, this, [this](int i) {
        filterByCategory(categories_->itemData(i).toString().toStdString());
    });
    column->addWidget(categories_);

    column->addWidget(bodyLabel(QStringLiteral("Competition"), body, 14, true));
    competitionField_ = new competition_picker::CompetitionField(
        48, competition_picker::CompetitionField::darkLook(), body);
    connect(competitionField_, &QPushButton::clicked, this, [this] { openPickerSheet(); });
    column->addWidget(competitionField_);

    details_ = new QWidget(body);
    details_->setObjectName("eventDetails");
    details_->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and the rounded corners to the box itself; a rule without a
    // selector would apply to the labels inside it too.
    details_->setStyleSheet(QStringLiteral("#eventDetails { background: #F3F4F6; border-radius: "
                                           "12px; }"));
    auto* dc = new QVBoxLayout(details_);
    dc->setContentsMargins(16, 12, 16, 12);
    dc->addWidget(bodyLabel(QStringLiteral("EVENT DETAILS"), details_, 12, true));
    detailsName_ = bodyLabel({}, details_, 15, true);
    detailsName_->setObjectName("detailsName");
    dc->addWidget(detailsName_);
    detailsChip_ = bodyLabel({}, details_, 12, true);
    detailsChip_->setObjectName("detailsChip");
    dc->addWidget(detailsChip_);
    detailsField_ = bodyLabel({}, details_, 14);
    detailsField_->setObjectName("detailsField");
    dc->addWidget(detailsField_);
    dc->addWidget(bodyLabel(QStringLiteral("Top 8 qualify for finals"), details_, 14));
    column->addWidget(details_);

    startButton_ = new QPushButton(QStringLiteral("ENTER COMPETITION"), body);
    startButton_->setObjectName("startButton");
    startButton_->setIcon(AppFonts::glyphIcon(MaterialIcons::kPlayArrow, 20, Qt::white));
    startButton_->setMinimumHeight(44);
    connect(startButton_, &QPushButton::clicked, this, [this] { startMatch(); });
    column->addWidget(startButton_);
    column->addStretch(1);
    picker_frame::close(frame);

    // The first refresh() gives the waiting state: the hint in the field, no details and a
    // disabled button. whenLoaded() has to come last, because without a data service it calls
    // showLoaded() on the spot, which uses the widgets, the stack and the event code.
    refresh();
    competition_picker::whenLoaded(this, services_.data, [this] { showLoaded(); });
}

// A missing service and a query that throws a std::exception both end in an empty list. The page
// is then shown all the same, with no competition selected and the start button disabled.
void ChampionshipSimScreen::showLoaded() {
    try {
        all_ = services_.data ? services_.data->getSimCompetitionsForEvent(eventCode_)
                              : std::vector<SimCompetition>{};
    } catch (const std::exception&) {
        all_.clear();
    }
    filtered_ = all_;
    categories_->clear();
    // The counts are taken over `all_`, so they do not change with the chosen category. They stand
    // in the text alone: a category X with 12 competitions reads "X (12)" while its item data
    // stays "X", the value filterByCategory() searches for.
    for (const char* category : cp::kCategories)
        categories_->addItem(QStringLiteral("%1 (%2)")
                                 .arg(QString::fromLatin1(category))
                                 .arg(cp::categoryCount(all_, category)),
                             QString::fromLatin1(category));
    // The first competition is chosen in advance, so a match can be started without opening the
    // sheet.
    if (!filtered_.empty())
        selectCompetition(filtered_.front());
    loading_ = false;
    stack_->setCurrentIndex(1);
    refresh();
}

// Keeps a copy, so the choice survives a rebuilt `filtered_`. The field size belongs to this
// competition and this event code; without a data service it is 0, which keeps the start button
// off.
void ChampionshipSimScreen::selectCompetition(const SimCompetition& competition) {
    selected_ = competition;
    fieldSize_ = services_.data ? services_.data->getSimFieldSize(competition.id, eventCode_) : 0;
    refresh();
}

// Filters `all_`, not the previous result, so going from one narrow category to another loses
// nothing. The first match becomes the choice; when nothing matches, the earlier choice stays.
void ChampionshipSimScreen::filterByCategory(const std::string& category) {
    category_ = category;
    filtered_ = cp::filterByCategory(all_, category);
    // Brings the drop-down into line when the call comes from code; after a tap it already stands
    // on this entry. A category it does not list gives -1 and leaves it alone.
    const int i = categories_->findData(qs(category));
    if (i >= 0)
        categories_->setCurrentIndex(i);
    if (!filtered_.empty())
        selectCompetition(filtered_.front());
    refresh();
}

// Reads the state and writes to the widgets without changing the state, so repeated calls, as when
// filterByCategory() selects and then refreshes, do no harm.
void ChampionshipSimScreen::refresh() {
    if (selected_) {
        const QColor colour(cp::competitionColour(*selected_));
        // On the field's dark fill, the category's colour a shade lighter where it would not
        // stand out as an icon.
        const QColor fieldFill = competition_picker::CompetitionField::darkLook().fill;
        competitionField_->setLeadingIcon(AppFonts::glyphIcon(
            glyphFor(cp::competitionIcon(*selected_)), 20,
            QColor::fromRgba(readableOn(colour.rgba(), fieldFill.rgba(), kReadableLarge))));
        competitionField_->showChoice(qs(selected_->displayName()));
        competitionField_->setToolTip(qs(selected_->displayName()));
        detailsName_->setText(qs(selected_->displayName()));
        detailsChip_->setText(qs(cp::categoryLabel(*selected_)) + QStringLiteral("  ") +
                              qs(selected_->year()));
        // The category's colour, a shade darker where it would not read on the light box.
        detailsChip_->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(QColor::fromRgba(readableOn(colour.rgba(), 0xFFF3F4F6)).name()));
        detailsField_->setText(QString::number(fieldSize_) +
                               QStringLiteral(" competitors in qualification field"));
    } else {
        competitionField_->setLeadingIcon({});
        competitionField_->showHint(QStringLiteral("Select a competition"));
    }
    details_->setVisible(selected_.has_value());
    // A competition whose field is empty can be selected but not entered; startMatch() tests the
    // same two conditions.
    competition_picker::setStartEnabled(startButton_, selected_ && fieldSize_ > 0,
                                        QColor(0xFF7C3AED));
}

// Runs when the sheet opens and again at each change of the search text, so it starts from an
// empty list and sets up the view anew.
void ChampionshipSimScreen::fillSheet(QListWidget* list, const QString& query) {
    list->clear();
    // The tiles mark the chosen competition themselves; a selection drawn around their rounded
    // corners would only smudge them.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSpacing(3);
    // A heading takes no tap, and a row without flags is drawn in the palette's faint disabled
    // grey: the headings wear the secondary text colour of the light surface the list is,
    // shaded where it would not read on it.
    const QColor headingInk = QColor::fromRgba(
        readableOn(HomeScreenThemeColors::light().textSecondary,
                   list->palette().color(QPalette::Base).rgba()));
    // The search works on `filtered_`, so it finds nothing outside the current category. A
    // heading's number counts the matches in its group.
    for (const auto& group : cp::groupForSheet(filtered_, query.toStdString())) {
        auto* heading = new QListWidgetItem(
            QStringLiteral("%1 (%2)").arg(qs(group.label)).arg(group.competitions.size()), list);
        QFont f = list->font();
        f.setBold(true);
        heading->setFont(f);
        heading->setFlags(Qt::NoItemFlags);
        heading->setForeground(headingInk);
        for (const auto& c : group.competitions) {
            // Compared by id, because `selected_` is a copy and not an element of `filtered_`.
            const bool chosen = selected_ && selected_->id == c.id;
            const int fieldSize =
                services_.data ? services_.data->getSimFieldSize(c.id, eventCode_) : 0;
            auto* item = new QListWidgetItem(list);
            item->setData(kIdRole, qs(c.id));
            // Built before the row gets its height, since the row is sized from the item's hint
            // and not from the widget set on it. setItemWidget() then gives the tile to the list.
            QWidget* tile = competitionTile(c, fieldSize, chosen, list->viewport());
            // The row takes the list's width (a wider hint would only scroll it sideways).
            item->setSizeHint(QSize(1, tile->sizeHint().height()));
            list->setItemWidget(item, tile);
        }
    }
}

// Both callbacks use this screen; openSheet() checks that it still exists before a search or a tap
// reaches them.
QListWidget* ChampionshipSimScreen::openPickerSheet() {
    return competition_picker::openSheet(
        this, [this](QListWidget* list, const QString& query) { fillSheet(list, query); },
        [this](QListWidgetItem* item) {
            // The row holds an id, not a pointer or an index, so the competition is looked up in
            // `filtered_` as it is at the moment of the tap.
            const QString id = item->data(kIdRole).toString();
            for (const auto& c : filtered_)
                if (!id.isEmpty() && qs(c.id) == id) {
                    selectCompetition(c);
                    break;
                }
        });
}

// Repeats the button's conditions because it can also be called directly, and does nothing when no
// `start` callback was given.
void ChampionshipSimScreen::startMatch() {
    if (!selected_ || fieldSize_ <= 0 || !services_.start)
        return;
    services_.start(cp::startConfig(player_, eventCode_, selected_->id));
}

}  // namespace korvex
