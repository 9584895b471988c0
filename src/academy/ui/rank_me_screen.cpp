/*
 * Builds the tier picker and carries the shooter from opening it to starting a match. The
 * constructor lays out the widgets and then calls initializeData, which keeps the loading page up
 * until the data service answers; showLoaded then fills the dropdown and selects the first tier.
 * The selection lives in selectedLevel_ and athleteCount_: selectLevel writes both, and refresh
 * turns them into the details panel and the button's state. Every dropdown item carries its tier's
 * key, detail text, colour and glyph in item roles, which the delegate reads to paint the open
 * list.
 */
#include "academy/ui/rank_me_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "academy/ui/competition_picker.h"
#include "academy/ui/picker_frame.h"
#include "academy/academy_modes.h"
#include "academy/competition_data_service.h"
#include "academy/rank_me_picker.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

using namespace player_ui;

namespace {

constexpr int kDetailRole = Qt::UserRole + 1;
// The tier's own level string. The item's visible text also holds the athlete count, so lookups
// and selection go through this role and not through the text.
constexpr int kLevelRole = Qt::UserRole + 2;
constexpr int kColourRole = Qt::UserRole + 3;

// The switch has no default, so a compiler can warn when a new TierIcon lacks a case; a value
// outside the enum falls through to the same glyph as target.
char16_t tierGlyph(rank_me_picker::TierIcon icon) {
    using rank_me_picker::TierIcon;
    switch (icon) {
    case TierIcon::school:
        return MaterialIcons::kSchool;
    case TierIcon::sports:
        return MaterialIcons::kSports;
    case TierIcon::premium:
        return MaterialIcons::kWorkspacePremium;
    case TierIcon::star:
        return MaterialIcons::kStar;
    case TierIcon::trophy:
        return MaterialIcons::kEmojiEvents;
    case TierIcon::target:
        return MaterialIcons::kSportsScore;
    }
    return MaterialIcons::kSportsScore;
}

// An open tier item: the icon, the name in bold and the range and count below.
class TierItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Two text lines plus 16 px: paint takes 8 of them as top and bottom margins and 2 as the gap
    // between the lines. A line height of 18 gives 52.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), option.fontMetrics.height() * 2 + 16};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its items with one painter, so the font and pen set here must be
        // restored before the next item.
        p->save();
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, option.palette.highlight());
        const QRect r = option.rect.adjusted(8, 4, -8, -4);
        const int h = option.fontMetrics.height();
        const QColor colour(index.data(kColourRole).value<QColor>());
        QFont icons = AppFonts::icons(22);
        p->setFont(icons);
        p->setPen(colour);
        p->drawText(QRect(r.left(), r.top(), 28, r.height()), Qt::AlignCenter,
                    index.data(Qt::DecorationPropertyRole).toString());
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(option.palette.text().color());
        // The text starts 36 px in: the 28 px icon column and an 8 px gap.
        const QRect text = r.adjusted(36, 0, 0, 0);
        p->drawText(QRect(text.left(), text.top(), text.width(), h), Qt::AlignLeft,
                    option.fontMetrics.elidedText(index.data(kLevelRole).toString(),
                                                  Qt::ElideRight, text.width()));
        // The range and count under the name in the regular weight (the closed list shows its
        // value in bold).
        QFont regular = option.font;
        regular.setBold(false);
        p->setFont(regular);
        p->drawText(QRect(text.left(), text.top() + h + 2, text.width(), h), Qt::AlignLeft,
                    index.data(kDetailRole).toString());
        p->restore();
    }
};

using picker_frame::bodyLabel;

}  // namespace

// Both arguments are moved into members before the body runs, so the body reads services_ and
// player_, not the parameters. The data load comes last, because without a data service it calls
// showLoaded at once, which needs the finished widgets and both pages of the stack.
RankMeScreen::RankMeScreen(Services services, Player player, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), player_(std::move(player)) {
    setObjectName("RankMeScreen");
    eventCode_ = competitionEventCode(player_);
    const std::string intro =
        "Shoot your 60-shot qualification and see where you rank among real ISSF athletes in "
        "your chosen difficulty tier.";
    const picker_frame::Frame frame = picker_frame::open(
        this,
        {.title = QStringLiteral("Revi Va"),
         .icon = MaterialIcons::kMilitaryTech,
         .iconColour = QColor(0xFFFBBF24),
         .intro = QString::fromStdString(services_.sampleData ? sampleWording(intro) : intro)},
        services_.back);
    stack_ = frame.stack;
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;

    column->addWidget(bodyLabel(QStringLiteral("Difficulty Tier"), body, 14, true));
    tiers_ = new competition_picker::DarkDropdown(48, body);
    tiers_->setObjectName("tierDropdown");
    tiers_->setItemDelegate(new TierItemDelegate(tiers_));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so selectLevel
    // can move the dropdown without calling itself again.
    connect(tiers_, &QComboBox::activated, this, [this](int i) {
        selectLevel(tiers_->itemData(i, kLevelRole).toString().toStdString());
    });
    column->addWidget(tiers_);

    details_ = new QWidget(body);
    // The style sheet selects by this name, which keeps the background and the rounded corners off
    // the labels inside the panel.
    details_->setObjectName("matchDetails");
    details_->setAttribute(Qt::WA_StyledBackground);
    details_->setStyleSheet(QStringLiteral("#matchDetails { background: #F3F4F6; border-radius: "
                                           "12px; }"));
    auto* detailsColumn = new QVBoxLayout(details_);
    detailsColumn->setContentsMargins(16, 12, 16, 12);
    detailsColumn->addWidget(bodyLabel(QStringLiteral("MATCH DETAILS"), details_, 12, true));
    // Created empty; refresh writes this label and the next one once a tier is selected.
    detailsEvent_ = bodyLabel({}, details_, 15, true);
    detailsEvent_->setObjectName("detailsEvent");
    detailsColumn->addWidget(detailsEvent_);
    detailsLine_ = bodyLabel({}, details_, 14);
    detailsLine_->setObjectName("detailsLine");
    detailsColumn->addWidget(detailsLine_);
    detailsColumn->addWidget(
        bodyLabel(QStringLiteral("60 shots  |  6 series of 10  |  75 minutes"), details_, 14));
    column->addWidget(details_);

    startButton_ = new QPushButton(QStringLiteral("START QUALIFICATION"), body);
    startButton_->setObjectName("startButton");
    startButton_->setIcon(AppFonts::glyphIcon(MaterialIcons::kPlayArrow, 20, Qt::white));
    startButton_->setMinimumHeight(44);
    connect(startButton_, &QPushButton::clicked, this, [this] { startMatch(); });
    column->addWidget(startButton_);
    column->addStretch(1);
    // Adds the body as page 1 of the stack, the index showLoaded switches to, so it must come
    // before initializeData.
    picker_frame::close(frame);

    refresh();
    initializeData();
}

void RankMeScreen::initializeData() {
    loading_ = true;
    stack_->setCurrentIndex(0);
    if (!services_.data) {
        showLoaded();
        return;
    }
    // The answer may come after the screen has been destroyed. The QPointer is null by then and
    // the callback does nothing, where a captured this would dangle.
    QPointer<RankMeScreen> self(this);
    services_.data->initialize([self] {
        if (self)
            self->showLoaded();
    });
}

void RankMeScreen::showLoaded() {
    // A failed read of the levels counts as no levels: the screen still leaves the loading page,
    // with an empty dropdown.
    try {
        levels_ = services_.data ? services_.data->getDifficultyLevels(eventCode_)
                                 : std::vector<DifficultyLevel>{};
    } catch (const std::exception&) {
        levels_.clear();
    }
    tiers_->clear();
    for (const auto& level : levels_) {
        const int count = services_.data ? services_.data->getAthleteCount(eventCode_, level.level)
                                         : 0;
        const auto look = rank_me_picker::tierLook(level.level);
        const QColor colour(look.colour);
        tiers_->addItem(AppFonts::glyphIcon(tierGlyph(look.icon), 20, colour),
                        QString::fromStdString(rank_me_picker::closedText(level.level, count)));
        // addItem appends, so the new item is the last one and the roles below go to it.
        const int i = tiers_->count() - 1;
        tiers_->setItemData(i, QString::fromStdString(level.level), kLevelRole);
        tiers_->setItemData(i, QString::fromStdString(rank_me_picker::itemDetail(level, count)),
                            kDetailRole);
        tiers_->setItemData(i, colour, kColourRole);
        // The glyph is stored as text beside the item's icon, because the delegate draws it itself
        // with the icon font at its own size.
        tiers_->setItemData(i, QString(QChar(tierGlyph(look.icon))), Qt::DecorationPropertyRole);
    }
    tiers_->enableForEntries();
    // The first level in the service's order is preselected, so the details and the button have a
    // tier to show from the start.
    if (!levels_.empty())
        selectLevel(levels_.front().level);
    loading_ = false;
    stack_->setCurrentIndex(1);
    // Needed for an empty list, where selectLevel has not run and so has not refreshed the screen.
    refresh();
}

// Serves the user's choice, the preselection and outside callers alike. A level missing from the
// dropdown is still stored, but findData then returns -1 and the dropdown keeps its current item.
void RankMeScreen::selectLevel(const std::string& level) {
    selectedLevel_ = level;
    athleteCount_ = services_.data ? services_.data->getAthleteCount(eventCode_, level) : 0;
    const int i = tiers_->findData(QString::fromStdString(level), kLevelRole);
    if (i >= 0)
        tiers_->setCurrentIndex(i);
    refresh();
}

// Derives the panel and the button from the stored selection alone, so it can run at any time
// after the widgets exist, also before the data has arrived.
void RankMeScreen::refresh() {
    const bool chosen = !selectedLevel_.empty();
    details_->setVisible(chosen);
    if (chosen) {
        // Stays empty when no loaded level matches the selection.
        std::string range;
        for (const auto& l : levels_)
            if (l.level == selectedLevel_)
                range = rank_me_picker::scoreRangeText(l);
        detailsEvent_->setText(
            QString::fromStdString(std::string(displayName(player_.currentEventType()))));
        detailsLine_->setText(QString::fromStdString(
            rank_me_picker::detailsLine(athleteCount_, selectedLevel_, range)));
    }
    // The same test guards startMatch, so the button's look and what the call does agree.
    const bool enabled = rank_me_picker::canStart(selectedLevel_, athleteCount_);
    startButton_->setEnabled(enabled);
    startButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                               "font-weight: bold; border-radius: 8px; }")
                                    .arg(enabled ? QStringLiteral("#2563EB")
                                                 : QStringLiteral("#9CA3AF")));
}

void RankMeScreen::startMatch() {
    // The method is public and can be called without the button, so its disabled state is no guard
    // here. An unset start callback is checked too, since calling an empty std::function throws.
    if (!rank_me_picker::canStart(selectedLevel_, athleteCount_) || !services_.start)
        return;
    // The last statement on purpose: the callback replaces this screen, so no member is touched
    // after it.
    services_.start(rank_me_picker::startConfig(player_, eventCode_, selectedLevel_));
}

}  // namespace korvex
