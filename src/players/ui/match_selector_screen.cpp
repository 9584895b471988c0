/*
 * Builds the page on which a player picks a match mode and goes on to a match, the academy, the
 * saved sessions or the profile. render() drops the old content and builds it anew from player_
 * and selectedMode_, so code that changes what the page shows sets these two and then calls
 * render(). The constructor starts from the player handed to it or, without one, from the most
 * recently active player in the database. Before another page opens with the player,
 * reloadPlayer() reads the stored one again, and that page is given the fresh copy. Later shows
 * read it again too, while a resize refits the title block without a rebuild.
 */
#include "players/ui/match_selector_screen.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/logging/app_logger.h"
#include "core/match_config.h"
#include "database/database_helper.h"
#include "database/stored_player.h"
#include "home/contact_panel.h"
#include "players/mode_cards.h"
#include "players/pin_verifier.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_list_screen.h"
#include "players/ui/session_resume_screen.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/responsive.h"
#include "ui/tap_area.h"
#include "ui/text_fit.h"
#include "ui/url_launcher_util.h"

namespace korvex {

using namespace player_ui;

namespace {

// QColor's QRgb constructor ignores the alpha byte, so the leading FF has no effect: this is
// opaque red 37, green 99, blue 235.
const QColor kLinkBlue(0xFF2563EB);

// The header's buttons stand on the page's dark gradient: white text and icon in a thin white
// frame, dimmed as a whole while the button cannot be used.
const QColor kHeaderInk(Qt::white);
const QColor kHeaderInkDisabled(0x9C, 0xA3, 0xAF);

// Puts two pixmaps in one icon, one per state, so that Qt changes to the grey glyph by itself when
// the button is disabled; the sheet's :disabled rule does the same for text and frame. Callers
// need only setEnabled().
void styleHeaderButton(QPushButton* button, char16_t glyph) {
    constexpr int kSide = 18;
    QIcon icon;
    // Drawn at 36 px for an icon shown at 18, which leaves enough pixels for a display scaled by
    // two.
    icon.addPixmap(AppFonts::glyphIcon(glyph, kSide, kHeaderInk).pixmap(2 * kSide), QIcon::Normal);
    icon.addPixmap(AppFonts::glyphIcon(glyph, kSide, kHeaderInkDisabled).pixmap(2 * kSide),
                   QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(kSide, kSide));
    button->setCursor(Qt::PointingHandCursor);
    // Both colours go in through one arg() call, which fills %1 and %2 in a single pass. name()
    // gives #rrggbb without alpha, which is enough for these opaque inks.
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: rgba(255, 255, 255, 20); "
            "border: 1px solid rgba(255, 255, 255, 110); border-radius: 8px; padding: 6px 12px; "
            "font-weight: 600; } "
            "QPushButton:hover { background: rgba(255, 255, 255, 41); } "
            "QPushButton:pressed { background: rgba(255, 255, 255, 61); } "
            "QPushButton:disabled { color: %2; background: transparent; "
            "border: 1px dashed rgba(255, 255, 255, 64); }")
            .arg(kHeaderInk.name(), kHeaderInkDisabled.name()));
}

// The academy line names its modes "DU Ruzezuredo • ZA Zevore • Darir Ed": a line too long for
// its card breaks beside a bullet, never inside a mode's name.
QString keepNamesWhole(const QString& text) {
    static const QString bullet = QStringLiteral(" \u2022 ");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // A line without a bullet is ordinary prose and keeps its plain spaces, so it may wrap
        // between any two words.
        if (!line.contains(bullet))
            continue;
        QStringList names = line.split(bullet);
        // The split has taken the bullets' own spaces out, so just the spaces inside a name become
        // no-break ones. "ZA Zevore • Darir Ed" gives two unbreakable names.
        for (QString& name : names)
            name.replace(QLatin1Char(' '), QChar(0x00A0));
        // The join puts the bullet back with its plain spaces, the one place left where the line
        // can wrap.
        line = names.join(bullet);
    }
    return lines.join(QLatin1Char('\n'));
}

// Keeps a badge in its card's top right corner, above the card's content and outside its layout:
// the badge takes no room from the icon, title and description below it.
class CornerPin : public QObject {
public:
    // The pin is a child of the badge and goes with it, so the caller keeps no pointer; Qt drops
    // an event filter when its object is destroyed. The badge should already have its final font
    // and sheet, because it is measured here.
    CornerPin(QWidget* badge, QWidget* card, int inset) : QObject(badge), badge_(badge), inset_(inset) {
        card->installEventFilter(this);
        place(card);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast holds because the filter is installed on the card alone. Show is handled
        // besides Resize so that the badge is measured again when the card appears.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place(static_cast<QWidget*>(watched));
        // The event is passed on, not swallowed: the card must still lay itself out and paint.
        return QObject::eventFilter(watched, event);
    }

private:
    void place(QWidget* card) {
        // The size comes first, as the position is reckoned from the badge's width. With a card
        // 150 wide, a badge 40 wide and an inset of 6, the badge stands at x = 104, y = 6.
        badge_->adjustSize();
        badge_->move(card->width() - badge_->width() - inset_, inset_);
        // Widgets with the same parent overlap in stacking order, so without this the title or
        // icon could cover the badge.
        badge_->raise();
    }
    QWidget* badge_;
    int inset_;
};

}  // namespace

// A player handed over is drawn at once. Without one the page is drawn empty first, and
// loadLastActivePlayer() draws it again with whatever it finds, so both paths end with a rendered
// page and a queued tour check.
MatchSelectorScreen::MatchSelectorScreen(PlayerScreens screens, std::optional<Player> player,
                                         QWidget* parent)
    : QWidget(parent), screens_(std::move(screens)) {
    setObjectName("matchSelector");
    // A QWidget subclass does not paint the background of its style sheet without this attribute,
    // and the gradient would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#matchSelector { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #374151, "
        "stop:1 #1F2937); }"));
    // A plain widget takes no keyboard focus by default; keyPressEvent() needs it to see Escape
    // and Back.
    setFocusPolicy(Qt::StrongFocus);
    layout_ = new QVBoxLayout(this);
    pin_ = makePinVerifier(this, screens_.db);
    if (player) {
        // The copy handed over is as old as the choice that made it: after a match it misses
        // what the match's end stored.
        player_ = storedOrHeld(screens_.db, *player);
        render();
        // Queued, not called: inside the constructor the page is not shown yet, and
        // maybeShowAcademyTour() gives up on a page that is not shown. With this as context the
        // timer is dropped if the page is deleted first.
        QTimer::singleShot(0, this, [this] { maybeShowAcademyTour(); });
    } else {
        render();
        loadLastActivePlayer();
    }
}

// Leaves player_ unset when the database holds no player or the read throws. The page is rendered
// in either case and then asks for a player to be selected.
void MatchSelectorScreen::loadLastActivePlayer() {
    try {
        auto players = screens_.db->getAllPlayers();
        if (!players.empty()) {
            // Latest lastActive first. The sort is stable, so of players with equal values the one
            // the database listed first is taken.
            std::stable_sort(players.begin(), players.end(), [](const Player& a, const Player& b) {
                return a.lastActive > b.lastActive;
            });
            player_ = players.front();
        }
    } catch (const std::exception& e) {
        showMessage(this, std::string("Error loading last active player: ") + e.what());
    }
    render();
    QTimer::singleShot(0, this, [this] { maybeShowAcademyTour(); });
}

void MatchSelectorScreen::maybeShowAcademyTour() {
    // The dereference of player_ below rests on shouldShowAcademyTour() answering false when there
    // is no player.
    if (!isStillShown(this) || !mode_cards::shouldShowAcademyTour(player_, tourShown_) ||
        !screens_.academy)
        return;
    // Set before the tour opens, so another check made while it is up already finds it marked as
    // shown.
    tourShown_ = true;
    // The tour may report back after this page is gone; the QPointer is null by then, where a
    // captured this would dangle.
    QPointer<MatchSelectorScreen> self(this);
    screens_.academy->showTour(this, *player_, [self](Player updated) {
        if (!self || !isStillShown(self))
            return;
        self->player_ = updated;
        self->render();
    });
}

// Safe to call at any time after the constructor has made layout_. Child pointers taken from an
// earlier render are stale afterwards; logo_, tagline_ and titleBlock_ are set afresh below.
void MatchSelectorScreen::render() {
    if (content_) {
        // A tap on a mode card ends up here while that card is still emitting clicked, so the old
        // content must not be deleted on the spot. Hiding it first takes it out of the layout at
        // once, and the old and new content never share the page.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* col = new QVBoxLayout(content_);
    auto* header = new QHBoxLayout;

    // The name in bold white over the player's category and event in a softer white, then the
    // menu's arrow; the labels leave every press to the chip under them.
    auto* chip = new QPushButton(content_);
    chip->setObjectName("playerChip");
    chip->setStyleSheet(QStringLiteral("#playerChip { background: transparent; border: none; }"));
    auto* chipLine = new QHBoxLayout(chip);
    chipLine->setContentsMargins(4, 2, 4, 2);
    chipLine->setSpacing(4);
    const auto chipLabel = [chip](const QString& text, const char* name, const QString& style) {
        QLabel* label = plainLabel(text, chip);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(false);  // one line each
        label->setStyleSheet(style);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->ensurePolished();  // measured below in the faces its sheet gives it
        return label;
    };
    if (player_) {
        const QString event = qs(player_->categoryDisplay()) + QStringLiteral(" \u2022 ") +
                              qs(player_->eventDisplay());
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(chipLabel(
            qs(player_->name), "playerChipName",
            QStringLiteral("color: white; font-weight: bold; background: transparent;")));
        names->addWidget(chipLabel(
            event, "playerChipEvent",
            QStringLiteral("color: rgba(255, 255, 255, 179); font-size: 12px; "
                           "background: transparent;")));
        chipLine->addLayout(names);
        // The chip has no text of its own, as its words are in child labels; without this name a
        // screen reader would find an unnamed button.
        chip->setAccessibleName(qs(player_->name) + QStringLiteral(", ") + event);
    } else {
        chipLine->addWidget(chipLabel(QStringLiteral("Select Player"), "playerChipName",
                                      QStringLiteral("color: white; background: transparent;")));
        chip->setAccessibleName(QStringLiteral("Select Player"));
    }
    QLabel* arrow = glyphLabel(MaterialIcons::kArrowDropDown, 20, Qt::white, chip);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipLine->addWidget(arrow);
    // A button's size hint knows nothing of the layout inside it.
    chip->setMinimumSize(chipLine->sizeHint());
    // player_ is looked at on the click: with a player the options menu opens, without one the
    // player list.
    connect(chip, &QPushButton::clicked, this,
            [this] { player_ ? showPlayerOptions() : showPlayerSelector(); });
    if (player_) {
        auto* photo = new RoundPhoto(40, content_);
        photo->setPhoto(player_->photoPath, player_->isMale);
        connect(photo, &RoundPhoto::clicked, this, &MatchSelectorScreen::showPlayerOptions);
        header->addWidget(photo);
    }
    header->addWidget(chip);

    auto* centre = new QPushButton(content_);
    centre->setObjectName("titleBlock");
    centre->setFlat(true);
    auto* centreLayout = new QVBoxLayout(centre);
    // Loaded once and kept across renders. While the image stays null, because the path is empty
    // or cannot be read, each render tries again and the block is built without a logo.
    if (logoImage_.isNull())
        logoImage_ = QPixmap(screens_.logoPath);
    // The old label belongs to the content being deleted. Without this reset a render that makes
    // no new label would leave fitTitleBlock() a dangling pointer.
    logo_ = nullptr;
    if (!logoImage_.isNull()) {
        logo_ = new QLabel(centre);
        logo_->setObjectName("logo");
        logo_->setAlignment(Qt::AlignCenter);
        centreLayout->addWidget(logo_);
    }
    auto* title = plainLabel(QStringLiteral("Korvex 10.9"), centre);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 22px;"));
    title->setAlignment(Qt::AlignCenter);
    centreLayout->addWidget(title);
    tagline_ = plainLabel(screens_.tagline, centre);
    tagline_->setObjectName("tagline");
    tagline_->setStyleSheet(QStringLiteral("color: #E5E7EB; font-style: italic;"));
    tagline_->setAlignment(Qt::AlignCenter);
    centreLayout->addWidget(tagline_);
    // Set once tagline_ points to its new label: fitTitleBlock() tests titleBlock_ alone before it
    // uses tagline_.
    titleBlock_ = centre;
    fitTitleBlock();
    connect(centre, &QPushButton::clicked, this, &MatchSelectorScreen::showContactInfo);
    header->addWidget(centre, 1);

    auto* side = new QVBoxLayout;
    auto* analysis = new QPushButton(QStringLiteral("Analysis"), content_);
    analysis->setObjectName("analysisButton");
    // Disabled until there is a player; the click handler tests player_ again before it
    // dereferences it.
    analysis->setEnabled(player_.has_value());
    styleHeaderButton(analysis, MaterialIcons::kAnalytics);
    auto* help = new QPushButton(QStringLiteral("Help"), content_);
    help->setObjectName("helpButton");
    styleHeaderButton(help, MaterialIcons::kMenuBook);
    side->addWidget(analysis);
    side->addWidget(help);
    header->addLayout(side);
    col->addLayout(header);
    connect(analysis, &QPushButton::clicked, this, [this] {
        if (!player_ || !screens_.analysis)
            return;
        // The page is made from copies of the screens and the player, so the lambda does not
        // depend on this widget still being there.
        PlayerScreens s = screens_;
        reloadPlayer();
        Player p = *player_;
        s.navigator->push([s, p] { return s.analysis->makeAnalysisDashboard(p); });
    });
    connect(help, &QPushButton::clicked, this, [this] {
        if (screens_.openHelp)
            screens_.openHelp();
    });

    auto* panel = new QWidget(content_);
    panel->setObjectName("modePanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    // The #modePanel selector keeps the white box and its rounding off the child widgets. The
    // QLabel rule is a default text colour that a label's own sheet overrides.
    panel->setStyleSheet(
        QStringLiteral("#modePanel { background: white; border-radius: 16px; } #modePanel QLabel { "
                       "color: #1F2937; }"));
    auto* body = new QVBoxLayout(panel);
    if (!player_) {
        // One stretch above and one below keep the hint in the middle of the panel's height.
        body->addStretch();
        body->addWidget(glyphLabel(MaterialIcons::kPersonAdd, 72, kAccentGrey, panel));
        for (const char* line :
             {"Select a player to continue", "Add or select an existing player to start a match"}) {
            auto* l = plainLabel(QString::fromUtf8(line), panel);
            l->setAlignment(Qt::AlignCenter);
            body->addWidget(l);
        }
        body->addStretch();
    } else {
        auto* heading = plainLabel(QStringLiteral("Select Match Mode"), panel);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
        body->addWidget(heading);
        auto* cards = new QHBoxLayout;
        // Collected for the second pass below: the common height is known only when the last card
        // is built.
        std::vector<QPushButton*> made;
        for (MatchMode mode : mode_cards::availableModes(player_)) {
            const auto config = mode_cards::configFor(mode, player_);
            // The card's look is decided once here and drives its tint, border, ink and whether a
            // badge or a description stands under the title.
            const auto look = mode_cards::lookOf(mode, selectedMode_, player_);
            auto* card = new QPushButton(panel);
            card->setObjectName(QStringLiteral("modeCard_") + qs(std::string(enumName(mode))));
            card->setMinimumSize(150, 150);
            // The tints are the same grey at alpha 26 and 15 of 255, about 10 and 6 percent. Over
            // white the paler one gives red 255 - 148 * 15 / 255, about 246 or 0xF6, which is the
            // background the unavailable title's shade is worked out against below; change them
            // together.
            const QString background =
                look == mode_cards::CardLook::selected      ? "rgba(107,114,128,26)"
                : look == mode_cards::CardLook::unavailable ? "rgba(107,114,128,15)"
                                                            : "white";
            const QString border =
                look == mode_cards::CardLook::selected ? "3px solid #6B7280" : "2px solid #E0E0E0";
            card->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; border: %2; border-radius: 12px; }")
                    .arg(background, border));
            auto* inner = new QVBoxLayout(card);
            const QColor ink = look == mode_cards::CardLook::unavailable
                                   ? QColor(107, 114, 128, 120)
                                   : kAccentGrey;
            inner->addWidget(glyphLabel(modeGlyph(config.icon), 36, ink, card));
            // The title in the grey of the card's border read too faint on the chosen card's
            // tint: the same grey's darker shade there. An unavailable card's title stays solid
            // and readable in the lighter grey on its paler tint; its faded icon and its
            // "COMING SOON" badge tell it cannot be picked.
            const QColor titleInk = look == mode_cards::CardLook::unavailable
                                        ? readableShade(kAccentGrey, QColor(0xF6, 0xF7, 0xF8))
                                        : readableShade(ink, QColor(0xE2, 0xE3, 0xE4));
            auto* t = plainLabel(qs(config.title), card);
            t->setObjectName("cardTitle");
            t->setAlignment(Qt::AlignCenter);
            // HexArgb writes #AARRGGBB, so any transparency in the ink survives into the sheet;
            // plain name() would drop it.
            t->setStyleSheet(
                QStringLiteral("font-weight: bold; color: %1;").arg(titleInk.name(QColor::HexArgb)));
            inner->addWidget(t);
            // The badge takes the description's place: an unavailable card does not show what its
            // mode offers.
            if (look == mode_cards::CardLook::unavailable) {
                auto* soon = plainLabel(QStringLiteral("COMING SOON"), card);
                soon->setObjectName("comingSoon");
                soon->setFont(AppFonts::display(14));
                // The orange reads too faint on its own pale tint at this size: its darker shade.
                soon->setStyleSheet(
                    QStringLiteral("color: %1; font-weight: bold; background: #FFF7ED; "
                                   "border: 1px solid #EA580C;")
                        .arg(readableShade(QColor(0xEA, 0x58, 0x0C), QColor(0xFF, 0xF7, 0xED))
                                 .name()));
                soon->setAlignment(Qt::AlignCenter);
                inner->addWidget(soon);
            } else {
                auto* d = plainLabel(keepNamesWhole(qs(config.description)), card);
                d->setObjectName("cardDescription");
                d->setAlignment(Qt::AlignCenter);
                d->setStyleSheet(QStringLiteral("color: #616161;"));
                inner->addWidget(d);
            }
            // Depends on the mode alone, so the academy card carries the badge whether or not it
            // can be picked.
            if (mode == MatchMode::kxAcademy) {
                auto* pro = plainLabel(QStringLiteral("PRO"), card);
                // At the badge's 12 px the display face's capitals stood 6 px high.
                QFont proFont = text_fit::legible(AppFonts::display(12));
                proFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
                pro->setFont(proFont);
                pro->setObjectName("proBadge");
                // CornerPin sizes the badge with adjustSize(), and a wrapping label may choose a
                // narrow, two-line shape there.
                pro->setWordWrap(false);
                pro->setStyleSheet(QStringLiteral(
                    "color: #1F2937; font-weight: bold; background: qlineargradient(x1:0, y1:0, "
                    "x2:1, y2:0, stop:0 #D4A017, stop:1 #F0C040); padding: 1px 6px; "
                    "border-radius: 4px;"));
                // The badge lies over the card's corner; a press on it has to reach the card.
                pro->setAttribute(Qt::WA_TransparentForMouseEvents);
                // Made after the font and sheet are set, since it measures the badge straight
                // away. Not a leak: the badge owns it.
                new CornerPin(pro, card, 6);
            }
            // What the cards hold stands at their top; a card taller than its content (its
            // row's tallest sets the height) leaves the room below it.
            inner->addStretch(1);
            // A button does not grow with the layout inside it: tall enough for its wrapped
            // description at its narrowest, so no line of it is cut off.
            card->setMinimumHeight(
                std::max(card->minimumHeight(), inner->totalHeightForWidth(card->minimumWidth())));
            // The mode is captured by value, as the loop variable is gone by the time of a click.
            connect(card, &QPushButton::clicked, this,
                    [this, mode] { handleMatchSelection(mode); });
            cards->addWidget(card);
            made.push_back(card);
        }
        // One row of cards, all as tall as the tallest: a card's height says nothing.
        int tallest = 0;
        // First pass finds the greatest minimum height, second gives it to the whole row: cards
        // needing 150 and 190 both get 190.
        for (QPushButton* card : made)
            tallest = std::max(tallest, card->minimumHeight());
        for (QPushButton* card : made)
            card->setMinimumHeight(tallest);
        // The cards were made as children of the panel; setLayout() moves them to this widget, and
        // setWidget() then hands it to the scroll area, which owns it. That is why it is made
        // without a parent.
        auto* cardRow = new QWidget;
        cardRow->setLayout(cards);
        auto* scroll = new QScrollArea(panel);
        // The row fills the area while there is room and scrolls once the cards' minimum sizes no
        // longer fit.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(cardRow);
        body->addWidget(scroll, 1);
        // No mode chosen, no buttons: the handlers behind them work on *selectedMode_.
        if (selectedMode_) {
            auto* buttons = new QHBoxLayout;
            auto* start = primaryButton(QStringLiteral("Start Match"), panel);
            start->setObjectName("startMatch");
            start->setIcon(AppFonts::glyphIcon(MaterialIcons::kPlayArrow, 20, Qt::white));
            start->setIconSize(QSize(20, 20));
            connect(start, &QPushButton::clicked, this, &MatchSelectorScreen::startNewMatch);
            buttons->addWidget(start, 1);
            // Academy modes get no session list. This is the one place that keeps them out, as
            // openSessionList() does not test for them.
            if (!mode_cards::isAcademyMode(*selectedMode_)) {
                auto* load = outlineButton(QStringLiteral("Load Sessions"), kAccentGrey, panel);
                load->setObjectName("loadSessions");
                load->setIcon(AppFonts::glyphIcon(MaterialIcons::kHistory, 20, kAccentGrey));
                load->setIconSize(QSize(20, 20));
                connect(load, &QPushButton::clicked, this, &MatchSelectorScreen::openSessionList);
                buttons->addWidget(load, 1);
            }
            body->addLayout(buttons);
        }
    }
    col->addWidget(panel, 1);
    layout_->addWidget(content_);
}

// Takes the new choice from afterTap() and rebuilds the page, which restyles the cards and brings
// up or removes the buttons below them.
void MatchSelectorScreen::handleMatchSelection(MatchMode mode) {
    const auto next = mode_cards::afterTap(mode, selectedMode_, player_);
    // A tap on the unavailable academy card that leaves the choice as it was changes nothing on
    // the page, so the rebuild is skipped.
    if (next == selectedMode_ && mode == MatchMode::kxAcademy &&
        !mode_cards::isAcademyAvailable(player_))
        return;
    selectedMode_ = next;
    render();
}

// Goes to the academy hub or to the home screen, depending on the mode. The shown check stops a
// second click that arrives after the page has already been replaced.
void MatchSelectorScreen::startNewMatch() {
    // The dereferences of player_ and selectedMode_ further down rest on this answering nothing
    // when either is missing.
    const auto action = mode_cards::startActionFor(selectedMode_, player_);
    if (action == mode_cards::StartAction::nothing || !isStillShown(this))
        return;
    // Copied before navigating: replaceTop() gets lambdas that hold the screens and the player
    // themselves and do not reach back into this page.
    PlayerScreens s = screens_;
    reloadPlayer();
    const Player p = *player_;
    if (action == mode_cards::StartAction::academy) {
        if (!s.academy)
            return;
        // A failure is told on this page; an exception must not escape from a slot into Qt's event
        // loop.
        try {
            s.navigator->replaceTop([s, p] { return s.academy->makeAcademyHub(p); });
        } catch (const std::exception& e) {
            showMessage(this, std::string("Error starting VA Dezuzir: ") + e.what());
        }
        return;
    }
    // Built from the player just read again, so the match starts with the stored details and not
    // with those held since this page opened.
    const MatchConfig config = MatchConfig::fromMode(*selectedMode_, p);
    if (!s.home)
        return;
    s.navigator->replaceTop([s, config] { return s.home->makeHomeScreen(config, std::nullopt); });
}

// Pushed, where a new match uses replaceTop(): this page stays underneath, and showEvent() reads
// the player again on the way back.
void MatchSelectorScreen::openSessionList() {
    if (!selectedMode_ || !player_ || !isStillShown(this))
        return;
    PlayerScreens s = screens_;
    reloadPlayer();
    const Player p = *player_;
    const MatchMode mode = *selectedMode_;
    s.navigator->push([s, p, mode] { return new SessionResumeScreen(s, p, mode); });
}

// Reached from the chip when there is no player, from "Change Player" and from back(). It needs no
// player, so only the shown check guards it.
void MatchSelectorScreen::showPlayerSelector() {
    if (!isStillShown(this))
        return;
    PlayerScreens s = screens_;
    s.navigator->replaceTop([s] { return new PlayerManagementScreen(s); });
}

// Going back means the player list whatever page was open before this one.
void MatchSelectorScreen::back() {
    showPlayerSelector();
}

// Key_Back is the Android back button. Other keys go to QWidget, which ignores them and so lets
// the parent have them.
void MatchSelectorScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds a new menu on each call and hands it to openPanel(). The menu can outlive this page,
// hence the QPointer in its entries.
void MatchSelectorScreen::showPlayerOptions() {
    if (!player_ || !isStillShown(this))
        return;
    QPointer<MatchSelectorScreen> self(this);
    auto* panel = new QWidget;
    panel->setObjectName("playerOptions");
    panel->setMinimumWidth(320);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(20, 20, 20, 12);
    auto* title = plainLabel(QStringLiteral("Player Options"), panel);
    title->setObjectName("playerOptionsTitle");
    title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 18px; color: %1;").arg(kAccentGrey.name()));
    col->addWidget(title);
    col->addSpacing(8);
    // Each entry closes the menu before it navigates.
    auto entry = [&](const QString& name, char16_t icon, const QString& sub,
                     void (MatchSelectorScreen::*then)()) {
        auto* tile = listTile(name, sub, icon, false, panel);
        tile->setObjectName(QStringLiteral("option_") + name);
        // The tile's handler copies self, panel and then, because the entry lambda and its locals
        // are gone when a click comes. With the panel as context the connection ends with the
        // panel. self is tested after the menu closes, just before the member call.
        connect(tile, &QPushButton::clicked, panel, [self, panel, then] {
            closePanelOf(panel);
            if (self)
                (self->*then)();
        });
        col->addWidget(tile);
    };
    entry(QStringLiteral("View Profile"), glyph::kPerson,
          QStringLiteral("View player details and statistics"),
          &MatchSelectorScreen::showPlayerProfile);
    entry(QStringLiteral("Change Player"), glyph::kGroup, QStringLiteral("Select a different player"),
          &MatchSelectorScreen::showPlayerSelector);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    cancel->setObjectName("choice_Cancel");
    cancel->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px "
                                         "16px; font-weight: 600; }")
                              .arg(kDarkGrey.name()));
    connect(cancel, &QPushButton::clicked, panel, [panel] { closePanelOf(panel); });
    col->addSpacing(4);
    col->addWidget(cancel, 0, Qt::AlignRight);
    openPanel(this, panel, true);
}

void MatchSelectorScreen::showPlayerProfile() {
    if (!player_ || !isStillShown(this))
        return;
    // The profile changes the player's details and PIN: its PIN is asked as on the list.
    QPointer<MatchSelectorScreen> self(this);
    // The PIN check gets the player as stored now, so a PIN changed since this page opened counts.
    reloadPlayer();
    const Player p = *player_;
    pin_->verify(p, [self](bool ok) {
        // The answer may come much later: the page may have been deleted or covered by then, and a
        // refused PIN ends here without a further step.
        if (!ok || !self || !isStillShown(self) || !self->player_)
            return;
        // Read when it opens, not when it was asked for: the PIN dialog may stay open long.
        self->reloadPlayer();
        openPlayerProfile(self->screens_, *self->player_);
    });
}

// Replaces player_ with the stored player and returns true only when something the header shows
// has changed. A new lastActive alone updates player_ but returns false. Callers about to open
// another page ignore the result; showEvent() uses it to decide on a rebuild.
bool MatchSelectorScreen::reloadPlayer() {
    if (!player_)
        return false;
    const Player stored = storedOrHeld(screens_.db, *player_);
    // Compared before player_ is overwritten, as the old values are gone afterwards. A field newly
    // shown in the header has to be added here, or a change to it will not redraw the page.
    const bool headerChanged = stored.name != player_->name ||
                               stored.photoPath != player_->photoPath ||
                               stored.isMale != player_->isMale ||
                               stored.categoryDisplay() != player_->categoryDisplay() ||
                               stored.eventDisplay() != player_->eventDisplay();
    player_ = stored;
    return headerChanged;
}

void MatchSelectorScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again over a page that changed the player (a profile edit, a match played from
    // the session list): the header and every page opened from here read the stored player.
    if (shownBefore_ && reloadPlayer())
        render();
    // Skips the first show, for which the constructor has just read the player. Qt also sends a
    // show event when a minimised window comes back, which costs one more read.
    shownBefore_ = true;
}

void MatchSelectorScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTitleBlock();
}

// Called at the end of the title block's construction and on each resize, and works on the
// existing widgets. The guard covers a resize that comes before the first render.
void MatchSelectorScreen::fitTitleBlock() {
    if (!titleBlock_)
        return;
    // A small window keeps its height for the mode cards: a smaller logo and no tagline.
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const bool roomy = r.shortestSide() >= kRoomyShortestSide;
    if (logo_) {
        // With an icon size of 24, for example, the logo's box is 72 px in a roomy window and 48
        // px in a small one.
        const int side = wholePixels((roomy ? 3 : 2) * r.iconSize());
        // KeepAspectRatio makes one side equal to the box: a 200 x 100 logo becomes 72 x 36. One
        // matching side therefore means the logo already fits and needs no scaling. It is always
        // scaled from logoImage_, so repeated resizing does not blur it.
        if (logo_->pixmap().height() != side && logo_->pixmap().width() != side)
            logo_->setPixmap(
                logoImage_.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Set before the height is measured below, because a layout leaves a hidden widget out of its
    // size hint.
    tagline_->setVisible(roomy);
    // The block is a button, whose size hint knows nothing of the layout inside it.
    titleBlock_->setMinimumHeight(titleBlock_->layout()->sizeHint().height());
}

// Fills the panel from contactEntries() each time it opens, one tappable row per entry, with
// openContact() behind each row.
void MatchSelectorScreen::showContactInfo() {
    auto* panel = new QWidget;
    panel->setObjectName("contactPanel");
    auto* col = new QVBoxLayout(panel);
    // The info icon from the shipped icon face: no text face draws U+24D8.
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(QString(QChar(MaterialIcons::kInfo)), panel);
    icon->setFont(AppFonts::icons(20));
    heading->addWidget(icon);
    auto* title = plainLabel(QStringLiteral("Contact Information"), panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    heading->addWidget(title, 1);
    col->addLayout(heading);
    auto row = [this, panel, col](char16_t glyph, const ContactEntry& entry) {
        const QString& text = entry.text;
        auto* tap = new TapArea(panel);
        tap->setObjectName("contactRow");
        // The row's text and icons are child widgets, so the tap area itself needs the name for
        // screen readers.
        tap->setAccessibleName(text);
        auto* line = new QHBoxLayout(tap);
        line->setContentsMargins(4, 6, 4, 6);
        line->setSpacing(12);
        line->addWidget(glyphLabel(glyph, 22, kAccentGrey, tap));
        auto* value = new ElidedLabel(text, tap);
        QFont f = value->font();
        f.setUnderline(true);
        value->setFont(f);
        // By its own sheet: the panel's sheet would repaint a palette colour in its text grey.
        value->setStyleSheet(QStringLiteral("color: %1;").arg(kLinkBlue.name()));
        line->addWidget(value, 1);
        line->addWidget(glyphLabel(MaterialIcons::kOpenInNew, 14, kLinkBlue, tap));
        // The entry is captured by value: the vector it comes from is a local of showContactInfo()
        // and is gone before any row can be tapped.
        connect(tap, &QAbstractButton::clicked, this, [this, entry] { openContact(entry); });
        col->addWidget(tap);
    };
    panel->setMinimumWidth(340);
    // The station's entries, in this panel's order: the web address, the mail, the telephones.
    const std::vector<ContactEntry> entries = contactEntries();
    if (entries.empty()) {
        // Nobody set a contact here: one plain line, nothing to tap.
        auto* none = plainLabel(noContactText(), panel);
        none->setObjectName("noSupportContact");
        none->setWordWrap(true);
        col->addWidget(none);
    }
    for (const ContactEntry::Action action :
         {ContactEntry::Action::openWeb, ContactEntry::Action::supportMail,
          ContactEntry::Action::dial}) {
        // The outer loop sets the order of the kinds, this one keeps the given order within a
        // kind: mail, telephone A, web, telephone B is shown as web, mail, A, B.
        for (const ContactEntry& entry : entries) {
            if (entry.action != action)
                continue;
            row(action == ContactEntry::Action::openWeb       ? MaterialIcons::kLanguage
                : action == ContactEntry::Action::supportMail ? MaterialIcons::kEmail
                                                              : MaterialIcons::kCall,
                entry);
        }
    }
    auto* close = new QPushButton(QStringLiteral("Close"), panel);
    connect(close, &QPushButton::clicked, panel, [panel] { closePanelOf(panel); });
    col->addWidget(close, 0, Qt::AlignRight);
    openPanel(this, panel, true);
}

// Does nothing without a link opener. Errors from the launch are caught here, as this runs inside
// a click handler.
void MatchSelectorScreen::openContact(const ContactEntry& entry) {
    if (!screens_.links)
        return;
    UrlLauncherUtil util(*screens_.links);
    try {
        switch (entry.action) {
            case ContactEntry::Action::openWeb:
                util.launchExternalUrl(entry.target);
                break;
            case ContactEntry::Action::supportMail:
                // Takes no target: the address in the entry is shown in the row but not passed on
                // here.
                util.launchSupportEmail();
                break;
            case ContactEntry::Action::dial:
                // The entry's target is a telephone number, not a link, so it is turned into a URL
                // first.
                util.launchExternalUrl(telephoneUrl(entry.target).toString());
                break;
        }
    } catch (const std::exception& e) {
        // A link the host cannot open is said; the panel stays for another row.
        AppLogger::error(e.what());
        showMessage(this, e.what(), true);
    }
}

}  // namespace korvex
