/*
 * Lets a player choose a gold medalist's final to race, then hands the choice to the start
 * callback. The constructor builds the widgets once, mostly without text, and picker_ holds what
 * they show: the tier, the medalists, the chosen opponent and any error. User actions change
 * picker_ first and then call refresh(), which copies its state onto the widgets. Loading takes
 * the same path, through the data service's callback and showLoaded(). The browser sheet reads the
 * picker's favourites while open and reports its choice as a list index.
 */
#include "shadow/ui/shadow_finals_screen.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "academy/academy_modes.h"
#include "academy/competition_data_service.h"
#include "academy/ui/picker_frame.h"
#include "shadow/ui/shadow_finals_browser_sheet.h"
#include "shadow/ui/shadow_finals_widgets.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"
#include "ui/wrap_layout.h"

namespace korvex {

using namespace shadow_widgets;
namespace tiers = shadow_finals_tiers;
namespace card_text = shadow_finals_card;

namespace {

const char* kIntro =
    "Race a real ISSF gold medalist shot-by-shot under the exact finals timer. 2\u00d75 first "
    "stage + 7 elimination pairs. Decimal scoring. Every tenth matters.";

// Changes case after converting to QString, so accented letters are raised as well, which a
// byte-by-byte change would miss.
QString upper(const std::string& text) {
    return qs(text).toUpper();
}

}  // namespace

ShadowFinalsScreen::ShadowFinalsScreen(Services services, Player player, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      picker_(std::move(player), services_.data, services_.database, services_.random) {
    setObjectName(QStringLiteral("ShadowFinalsScreen"));
    auto* history = new QPushButton;
    history->setObjectName(QStringLiteral("historyAction"));
    history->setToolTip(QStringLiteral("Track Record"));
    AppFonts::setGlyph(history, kHistoryGlyph, 24);
    history->setFixedSize(40, 40);
    history->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; "
                                          "border: none; }")
                               .arg(css(gold())));
    connect(history, &QPushButton::clicked, this, [this] { openHistory(); });
    const std::string intro = services_.sampleData ? sampleWording(kIntro) : kIntro;
    // open() supplies the stack, the body and the column that the code below fills, and close()
    // ends the frame once everything has been added. New widgets for the column belong between the
    // two calls.
    const picker_frame::Frame frame = picker_frame::open(this,
                                                         {.title = QStringLiteral("Shadow Finals"),
                                                          .icon = kTrophyGlyph,
                                                          .iconColour = gold(),
                                                          .intro = qs(intro),
                                                          .actions = {history}},
                                                         services_.back);
    stack_ = frame.stack;
    QWidget* body = frame.body;
    body->setObjectName(QStringLiteral("shadowFinalsBody"));
    body->setAttribute(Qt::WA_StyledBackground, true);
    body->setStyleSheet(
        QStringLiteral("#shadowFinalsBody { background: %1; }").arg(css(background())));
    QVBoxLayout* column = frame.column;

    auto* chipRow = new QWidget(body);
    chipRow->setObjectName(QStringLiteral("tierChips"));
    auto* wrap = new WrapLayout(chipRow, 8);
    for (FinalsCompetitionTier tier : kFinalsCompetitionTiers) {
        // Chips start without text; refresh() gives them their label, style and enabled state,
        // because all three depend on the picker.
        QPushButton* c = chip({}, chipRow);
        c->setObjectName(QStringLiteral("tierChip_") + qs(tiers::name(tier)));
        connect(c, &QPushButton::clicked, this, [this, tier] { selectTier(tier); });
        wrap->addWidget(c);
        chips_[tier] = c;
    }
    column->addWidget(chipRow);

    // The error card and content_ take turns: refresh() shows exactly one of them, depending on
    // whether the picker reports an error.
    errorCard_ = new QFrame(body);
    errorCard_->setObjectName(QStringLiteral("errorCard"));
    errorCard_->setStyleSheet(
        QStringLiteral("#errorCard { background: %1; border-radius: 12px; }").arg(css(card())));
    auto* errorRow = new QHBoxLayout(errorCard_);
    errorRow->setContentsMargins(16, 14, 16, 14);
    errorRow->addWidget(glyph(MaterialIcons::kError, loss(), 24, errorCard_), 0, Qt::AlignTop);
    errorText_ = label({}, Qt::white, 14, false, true, errorCard_);
    errorText_->setObjectName(QStringLiteral("errorText"));
    errorRow->addWidget(errorText_, 1);
    column->addWidget(errorCard_);

    content_ = new QWidget(body);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(14);
    auto* browseRow = new QHBoxLayout;
    browse_ = new QPushButton(content_);
    browse_->setObjectName(QStringLiteral("browseButton"));
    browse_->setIcon(AppFonts::glyphIcon(MaterialIcons::kPeople, 20, gold()));
    browse_->setMinimumHeight(44);
    browse_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px "
                                          "solid %2; border-radius: 10px; font-size: 15px; "
                                          "padding: 0 14px; }")
                               .arg(css(card()), css(gold())));
    connect(browse_, &QPushButton::clicked, this, [this] { openBrowser(); });
    browseRow->addWidget(browse_, 1);
    auto* shuffle = new QPushButton(content_);
    shuffle->setObjectName(QStringLiteral("shuffleButton"));
    shuffle->setToolTip(QStringLiteral("Random opponent"));
    AppFonts::setGlyph(shuffle, kShuffleGlyph, 24);
    shuffle->setFixedSize(44, 44);
    shuffle->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px "
                                          "solid %1; border-radius: 10px; }")
                               .arg(css(gold()), css(card())));
    connect(shuffle, &QPushButton::clicked, this, [this] { shuffleOpponent(); });
    browseRow->addWidget(shuffle);
    contentColumn->addLayout(browseRow);

    opponentCard_ = new QFrame(content_);
    opponentCard_->setObjectName(QStringLiteral("opponentCard"));
    opponentCard_->setStyleSheet(QStringLiteral("#opponentCard { background: %1; border: 1px solid "
                                                "%2; border-radius: 12px; }")
                                     .arg(css(card()), css(white(0.12))));
    auto* cardColumn = new QVBoxLayout(opponentCard_);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    cardColumn->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(glyph(kTrophyGlyph, gold(), 22, opponentCard_));
    // refresh() casts this label, and the competition and place labels below, back to ElidedLabel
    // without a check. Changing the type here means changing the casts there.
    auto* name = new ElidedLabel({}, Qt::white, 18, true, opponentCard_);
    name->setObjectName(QStringLiteral("opponentName"));
    opponentName_ = name;
    nameRow->addWidget(name, 1);
    opponentNation_ = label({}, white(0.7), 15, true, false, opponentCard_);
    opponentNation_->setObjectName(QStringLiteral("opponentNation"));
    nameRow->addWidget(opponentNation_);
    cardColumn->addLayout(nameRow);
    opponentScores_ = score({}, lightGreen(), 20, false, opponentCard_);
    opponentScores_->setObjectName(QStringLiteral("opponentScores"));
    opponentScores_->setWordWrap(true);
    cardColumn->addWidget(opponentScores_);
    auto* divider = new QFrame(opponentCard_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(white(0.12))));
    cardColumn->addWidget(divider);
    auto* competition = new ElidedLabel({}, white(0.85), 14, false, opponentCard_);
    competition->setObjectName(QStringLiteral("opponentCompetition"));
    opponentCompetition_ = competition;
    cardColumn->addWidget(competition);
    auto* place = new ElidedLabel({}, white(0.6), 13, false, opponentCard_);
    place->setObjectName(QStringLiteral("opponentPlace"));
    opponentPlace_ = place;
    cardColumn->addWidget(place);
    contentColumn->addWidget(opponentCard_);

    // The button gets no text or style here, since refresh() sets both according to whether a
    // match can start.
    start_ = new QPushButton(content_);
    start_->setObjectName(QStringLiteral("startButton"));
    start_->setMinimumHeight(50);
    connect(start_, &QPushButton::clicked, this, [this] { startMatch(); });
    contentColumn->addWidget(start_);
    column->addWidget(content_);
    column->addStretch(1);
    picker_frame::close(frame);

    // The page fades in once, when it opens.
    fadeTarget_ = frame.stackHost;
    auto* effect = new QGraphicsOpacityEffect(fadeTarget_);
    effect->setOpacity(0.0);
    // The widget takes ownership of the effect and deletes it when another effect, or null, is
    // set.
    fadeTarget_->setGraphicsEffect(effect);
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(800);
    // The curve is slow at both ends: the opacity is about 0.06 after 200 ms, 0.5 after 400 ms and
    // 1.0 after 800 ms.
    fade_->setEasingCurve(QEasingCurve::InOutCubic);
    QPointer<QWidget> target(fadeTarget_);
    // Holds a plain pointer to the effect, which is valid only until the finished handler removes
    // it. Running fade_ a second time would need a new effect and a new connection.
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    connect(fade_, &QVariantAnimation::finished, this, [target] {
        // A finished fade leaves no effect behind: it would slow every later paint.
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    fade_->start();

    // Fills the empty widgets before any data arrives. It has to come after all of them are built,
    // as it writes to each without a null check.
    refresh();
    // Without a data service there is no callback to wait for, so the loaded state is shown at
    // once.
    if (!services_.data) {
        showLoaded();
        return;
    }
    // The callback may arrive after the page has been closed; the QPointer is null by then and the
    // call is dropped.
    QPointer<ShadowFinalsScreen> self(this);
    services_.data->initialize([self] {
        if (self)
            self->showLoaded();
    });
}

ShadowFinalsScreen::~ShadowFinalsScreen() {
    // The sheet belongs to the window and would outlive the favourites it reads.
    delete browser_.data();
}

// Returns null for a tier that has no chip.
QPushButton* ShadowFinalsScreen::tierChip(FinalsCompetitionTier tier) const {
    const auto it = chips_.find(tier);
    return it == chips_.end() ? nullptr : it->second;
}

void ShadowFinalsScreen::showLoaded() {
    // The picker has to load first, because refresh() only shows what it already holds.
    picker_.load();
    refresh();
}

void ShadowFinalsScreen::selectTier(FinalsCompetitionTier tier) {
    // The widgets are redrawn only when the picker returns true for the new tier.
    if (picker_.selectTier(tier))
        refresh();
}

void ShadowFinalsScreen::shuffleOpponent() {
    picker_.shuffle();
    refresh();
}

DraggableSheet* ShadowFinalsScreen::openBrowser() {
    // While loading or after an error there is no list to browse, so callers must be ready for a
    // null sheet.
    if (picker_.isLoading() || picker_.error())
        return nullptr;
    QPointer<ShadowFinalsScreen> self(this);
    auto* content = new ShadowFinalsBrowserSheet(
        picker_.goldMedalists(), upper(tiers::label(picker_.selectedTier())),
        &picker_.favoriteNames(), [self](const std::string& name, bool makeFavorite) {
            return self && self->picker_.toggleFavorite(name, makeFavorite);
        });
    // The browser's indexes are into the list it was given: the tier cannot change while the
    // sheet covers the page.
    const std::vector<FinalsEntry> entries = picker_.goldMedalists();
    DraggableSheet* sheet = ShadowFinalsBrowserSheet::open(this, content);
    browser_ = sheet;
    // The handler keeps its own copy of the list, so an index of 2 still means the third entry the
    // sheet was opened with. An invalid value means nothing was chosen and leaves the current
    // opponent in place.
    connect(sheet, &DraggableSheet::finished, this, [self, entries](const QVariant& value) {
        if (!self || !value.isValid())
            return;
        const int index = value.toInt();
        // The index is checked before the cast to an unsigned type, where a negative number would
        // turn into a huge one.
        if (index < 0 || index >= static_cast<int>(entries.size()))
            return;
        self->picker_.choose(entries[static_cast<std::size_t>(index)]);
        self->refresh();
    });
    return sheet;
}

void ShadowFinalsScreen::startMatch() {
    const auto config = picker_.startConfig();
    // The button is already disabled when the picker is not ready, but this method checks again
    // before it reads the optional config, and also covers an empty start callback.
    if (!config || !picker_.canStart() || !services_.start)
        return;
    services_.start(*config);
}

void ShadowFinalsScreen::openHistory() {
    if (services_.openHistory)
        services_.openHistory(picker_.player().id);
}

// Rewrites every changing part of the page from picker_ and never alters the picker, so it can be
// called again at any time.
void ShadowFinalsScreen::refresh() {
    // Page 0 of the stack is shown while loading and page 1, with the chips and the content,
    // afterwards.
    stack_->setCurrentIndex(picker_.isLoading() ? 0 : 1);
    for (const auto& [tier, c] : chips_) {
        c->setText(qs(picker_.chipLabel(tier)));
        // A tier with no entries keeps its chip and label but cannot be clicked.
        c->setEnabled(picker_.countOf(tier) > 0);
        styleChip(c, tier == picker_.selectedTier(), gold());
    }
    const bool failed = picker_.error().has_value();
    errorCard_->setVisible(failed);
    errorText_->setText(failed ? qs(*picker_.error()) : QString());
    content_->setVisible(!failed);
    browse_->setText(qs(picker_.browseLabel()));
    const auto& chosen = picker_.selected();
    // With no opponent the card is hidden and its old text stays; the texts are written again
    // before the card next has something to show.
    opponentCard_->setVisible(chosen.has_value());
    if (chosen) {
        static_cast<ElidedLabel*>(opponentName_)->setFullText(qs(chosen->name));
        opponentNation_->setText(qs(chosen->nation));
        opponentScores_->setText(qs(card_text::scoreLine(*chosen)));
        static_cast<ElidedLabel*>(opponentCompetition_)
            ->setFullText(qs(CompetitionDataService::translateName(chosen->competition)));
        static_cast<ElidedLabel*>(opponentPlace_)->setFullText(qs(card_text::placeLine(*chosen)));
    }
    // One flag drives both the enabled state and the colours, so the button is gold with black
    // text exactly when it can be pressed. The label comes from the picker in both cases.
    const bool ready = picker_.canStart();
    start_->setEnabled(ready);
    start_->setText(qs(picker_.startLabel()));
    start_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: "
                                         "bold; font-size: 16px; border-radius: 10px; }")
                              .arg(css(ready ? gold() : QColor(0x61, 0x61, 0x61)),
                                   ready ? QStringLiteral("black") : css(white(0.7))));
}

}  // namespace korvex
