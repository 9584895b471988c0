/*
 * Builds the Academy hub: a title bar that stays put above a scrolling column with the header
 * panel, an optional tour button and one card per mode, grouped into training and competition. The
 * constructor assembles the whole page once, taking each card's availability from the event type
 * of the player passed in, then starts the fade-in. A click on an available card goes through
 * openMode(), which refreshes player_ before handing it to the navigator; the tour and help
 * buttons read the same player_ when clicked. The callbacks in services_ may be empty, and the
 * control or step that depends on one is then left out or does nothing.
 */
#include "academy/ui/kx_academy_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "academy/academy_modes.h"
#include "academy/ui/academy_navigator.h"
#include "core/theme/home_screen_theme_colors.h"
#include "core/theme/readable_colour.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/tap_area.h"

namespace korvex {

using namespace player_ui;

namespace {

// QColor built from a QRgb ignores the alpha byte, so these are opaque, and name() gives the
// #rrggbb form the style sheets need: 0xFFD4AF37 becomes #d4af37.
const QColor kGold(0xFFD4AF37);
const QColor kReadyGreen(0xFF16A34A);
const QColor kSoonOrange(0xFFEA580C);
const QColor kCardText(0xFF1F2937);
const QColor kDimText(0xFF9CA3AF);

// Looks the key up in a table built on the first call and kept from then on. A key without an
// entry gets the school icon, so a new mode still shows a glyph.
char16_t modeIcon(const std::string& key) {
    using namespace MaterialIcons;
    static const std::map<std::string, char16_t> icons{
        {academy_modes::kChallenger, kTrendingUp},
        {academy_modes::kSpread, kCenterFocusStrong},
        {academy_modes::kCatchMe, kDirectionsRun},
        {academy_modes::kShadowMatch, kPeople},
        {academy_modes::kShadowFinals, kEmojiEvents},
        {academy_modes::kChampionshipSim, kPublic},
        {academy_modes::kRankMe, kLeaderboard},
        {academy_modes::kKXFinals, kMilitaryTech},
    };
    auto it = icons.find(key);
    return it == icons.end() ? kSchool : it->second;
}

QLabel* proBadge(QWidget* parent, int pixelSize = 11) {
    auto* badge = plainLabel(QStringLiteral("PRO"), parent);
    badge->setObjectName("proBadge");
    QFont f = badge->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    badge->setFont(f);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #1F2937; "
                                        "border-radius: 4px; padding: 1px 6px; }")
                             .arg(kGold.name()));
    // Holds the badge at its size hint; otherwise a layout with spare room could stretch the gold
    // background beyond the text.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setObjectName("sectionHeading");
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(18);
    label->setFont(f);
    return label;
}

}  // namespace

// The arguments are moved into the members first, so the body must read services_ and player_,
// never the emptied parameters. The build helpers called below depend on those members too.
KXAcademyScreen::KXAcademyScreen(AcademyHubServices services, Player player, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), player_(std::move(player)) {
    setObjectName("KXAcademyScreen");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The title bar's handler holds its own copy of the callback and needs nothing from this
    // object. With an empty callback the click does nothing.
    auto back = services_.back;
    outer->addWidget(titleBar(
        QStringLiteral("Korvex Academy"),
        [back] {
            if (back)
                back();
        },
        {proBadge(nullptr)}, this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("academyScroll");
    // The body follows the viewport's width. With the horizontal bar off, this is what makes long
    // descriptions wrap instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setObjectName("academyBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);

    column->addWidget(buildHeader());

    if (services_.showTour) {
        auto* tour = new QPushButton(QStringLiteral("Tour all 8 modes"), body);
        tour->setObjectName("tourAllModesButton");
        // Outlined on the page itself, not on a card: in the page's light text, as the
        // headings around it.
        const QColor onPage = QColor::fromRgba(HomeScreenThemeColors::dark().textPrimary);
        tour->setIcon(AppFonts::glyphIcon(MaterialIcons::kPlayArrow, 20, onPage));
        tour->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; "
                                           "border-radius: 8px; padding: 10px; }")
                                .arg(onPage.name()));
        // player_ is read at the click, not here, so the tour gets the player as last refreshed by
        // openMode().
        connect(tour, &QPushButton::clicked, this,
                [this] { services_.showTour(this, player_); });
        column->addWidget(tour);
    }

    column->addSpacing(8);
    column->addWidget(heading(QStringLiteral("Training Modules"), body));
    // The training flag splits one list into the two groups, and each keeps the order of
    // academy_modes::all().
    for (const auto& mode : academy_modes::all())
        if (mode.training)
            column->addWidget(buildModuleCard(mode.key, isKXChallengerSupported()));
    column->addSpacing(8);
    column->addWidget(heading(QStringLiteral("Competition"), body));
    for (const auto& mode : academy_modes::all())
        if (!mode.training)
            column->addWidget(buildModuleCard(mode.key, isCompetitionSupported()));
    // Takes up spare height on a tall window, so the cards stay together at the top.
    column->addStretch(1);

    // Comes after the body has its layout, as QScrollArea requires; the scroll area owns the body
    // from here on.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // body_ is the scroll area, not the widget inside it, so the fade leaves the title bar fully
    // visible.
    body_ = scroll;

    // The body fades in over 800 ms; once opaque the effect goes, so that scrolling paints
    // directly again.
    opacity_ = new QGraphicsOpacityEffect(scroll);
    // Set before the first paint, so the page doesn't flash at full strength ahead of the fade.
    opacity_->setOpacity(0.0);
    scroll->setGraphicsEffect(opacity_);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kFadeMs);
    // Slow at both ends: a quarter of the way through the time the opacity is 2 x 0.25 x 0.25 =
    // 0.125, and at half time it is 0.5.
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (opacity_)
            opacity_->setOpacity(v.toDouble());
    });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        if (opacity_) {
            // The pointer must be cleared along with the effect, because bodyOpacity() and the
            // valueChanged handler test it before use.
            body_->setGraphicsEffect(nullptr);  // deletes the effect
            opacity_ = nullptr;
        }
    });
    fade_->start();
}

// No effect means the fade has ended, which counts as fully opaque.
double KXAcademyScreen::bodyOpacity() const {
    return opacity_ ? opacity_->opacity() : 1.0;
}

// Decides the training cards. The competition check applies the same test to the same player, so
// within one build the cards are either all ready or all coming soon.
bool KXAcademyScreen::isKXChallengerSupported() const {
    return academy_modes::isSupported(player_.currentEventType());
}

bool KXAcademyScreen::isCompetitionSupported() const {
    return academy_modes::isSupported(player_.currentEventType());
}

// Returns false when there is no navigator or it doesn't open the mode; player_ stays refreshed
// even then. Availability isn't checked here: buildModuleCard() connects only available cards.
bool KXAcademyScreen::openMode(const std::string& key) {
    // The hub outlives the matches played from it: each mode starts from the stored player.
    if (services_.storedPlayer)
        player_ = services_.storedPlayer(player_);
    return services_.navigator && services_.navigator->open(key, player_);
}

// Created without a parent; adding it to the column's layout gives it to the body.
QWidget* KXAcademyScreen::buildHeader() {
    auto* panel = new QWidget;
    panel->setObjectName("academyHeader");
    panel->setAttribute(Qt::WA_StyledBackground);
    // The gradient is tied to the object name so that it doesn't repeat behind each child label.
    panel->setStyleSheet(QStringLiteral(
        "#academyHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1F2937, "
        "stop:1 #374151); border-radius: 12px; } #academyHeader QLabel { color: white; }"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    auto* icon = glyphLabel(MaterialIcons::kSchool, 40, QColor(Qt::white), panel);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    auto* title = plainLabel(QStringLiteral("Korvex Academy"), panel);
    title->setObjectName("headerTitle");
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(22);
    title->setFont(tf);
    titleRow->addWidget(title);
    // The badge keeps its dark text despite the panel's white label rule, since a widget's own
    // style sheet wins over an ancestor's.
    titleRow->addWidget(proBadge(panel, 12));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto* line = plainLabel(QStringLiteral("Performance Development Training Hub"), panel);
    line->setObjectName("headerSubtitle");
    texts->addWidget(line);
    auto* paragraph = plainLabel(
        QStringLiteral("Elevate your shooting performance through scientifically-designed "
                       "training modules that develop precision, consistency, and competitive "
                       "edge."),
        panel);
    paragraph->setObjectName("headerParagraph");
    paragraph->setWordWrap(true);
    texts->addWidget(paragraph);
    row->addLayout(texts, 1);
    return panel;
}

// The key must be one that academy_modes::find() knows, because the result is used without a null
// test; the constructor passes keys taken from academy_modes::all(). `available` selects the
// colours, the chip, the description and whether the card reacts to a click. The card has no
// parent until the caller adds it to a layout.
QWidget* KXAcademyScreen::buildModuleCard(const std::string& key, bool available) {
    const AcademyMode* mode = academy_modes::find(key);
    auto* card = new TapArea;
    card->setObjectName(QStringLiteral("modeCard_") + qs(key));
    card->setProperty("modeKey", qs(key));
    card->setProperty("available", available);
    card->setAttribute(Qt::WA_StyledBackground);
    const QColor cardBack = available ? QColor(Qt::white) : QColor(0xFFF3F4F6);
    // The selector is the card's own object name, so the border and background don't spread to the
    // labels inside.
    card->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: 1px solid #E5E7EB; border-radius: 12px; }")
            .arg(card->objectName(), cardBack.name()));
    // An unavailable card stays the dimmer of the two, but readable on its grey.
    const QColor text =
        available ? kCardText : QColor::fromRgba(readableOn(kDimText.rgba(), cardBack.rgba()));

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    auto* icon = glyphLabel(modeIcon(key), 32, text, card);
    icon->setObjectName("modeIcon");
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = plainLabel(qs(mode->title), card);
    title->setObjectName("modeTitle");
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    titleRow->addWidget(title);
    // The chip has no background of its own, so its colour is adjusted against the card's: white
    // when ready, grey when not.
    const QColor chipColor = QColor::fromRgba(
        readableOn((available ? kReadyGreen : kSoonOrange).rgba(), cardBack.rgba()));
    auto* chip =
        plainLabel(available ? QStringLiteral("READY") : QStringLiteral("COMING SOON"), card);
    chip->setObjectName("modeChip");
    QFont cf = chip->font();
    cf.setBold(true);
    cf.setPixelSize(11);
    chip->setFont(cf);
    // arg() replaces every %1, so one colour fills both the text and the border.
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; "
                                       "border-radius: 4px; padding: 1px 6px; }")
                            .arg(chipColor.name()));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(chip);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto* description = plainLabel(
        qs(academy_modes::cardDescription(*mode, available, services_.sampleData)), card);
    description->setObjectName("modeDescription");
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    texts->addWidget(description);
    row->addLayout(texts, 1);

    // Independent of availability: a coming-soon card can still explain its mode.
    if (services_.explainMode) {
        auto* help = new QToolButton(card);
        help->setObjectName("whatIsThisButton");
        AppFonts::setGlyph(help, MaterialIcons::kHelpOutline, 22);
        help->setToolTip(QStringLiteral("What is this?"));
        help->setAutoRaise(true);
        // The key is captured by value because the parameter is a reference and the click comes
        // after this call has returned.
        connect(help, &QToolButton::clicked, this,
                [this, key] { services_.explainMode(this, player_, key); });
        row->addWidget(help, 0, Qt::AlignVCenter);
    }
    // An unavailable card gets neither the arrow nor the connection, so clicking it opens nothing.
    if (available) {
        auto* arrow = glyphLabel(MaterialIcons::kChevronRight, 24, kCardText, card);
        arrow->setObjectName("modeArrow");
        row->addWidget(arrow, 0, Qt::AlignVCenter);
        connect(card, &TapArea::clicked, this, [this, key] { openMode(key); });
    }
    return card;
}

}  // namespace korvex
