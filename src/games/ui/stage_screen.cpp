/*
 * Shows the stages of one of three games for a player and starts a match from a tapped card. The
 * constructor puts up the app bar and a first body, then a timer runs load(), which copies
 * progress and certificates from the game's service or records an error. rebuild() then swaps the
 * body for a spinner, an error view or the scrolling content, judged by loading_, error_ and
 * progress_. Several builders dereference progress_ or error_ without a test, so their callers
 * must check first. A tap ends in startStage(), which replaces this page on the navigator with the
 * one makeHomeScreen builds.
 */
#include "games/ui/stage_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/clock.h"
#include "core/theme/readable_colour.h"
#include "games/catch_me_service.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "games/stage_texts.h"
#include "games/ui/game_glyphs.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/tap_area.h"

namespace korvex {

namespace {

const QColor kLockedGrey(0x9E, 0x9E, 0x9E);
const QColor kAmber = games_ui::colour(game_colours::kAmber);
const QColor kCyan(0x00, 0xBC, 0xD4);
const QColor kPageBackground(0x12, 0x18, 0x24);
const QColor kText(0xF5, 0xF5, 0xF5);
const QColor kMuted(0xB0, 0xB8, 0xC4);

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Shared maker for the page's labels. Plain text format shows any markup in a string literally,
// and colour.name() yields #rrggbb, so alpha is dropped. Wrapping is on by default; callers turn
// it off for short texts that share a row with a stretch, where a wrapping label could be squeezed
// into several lines.
QLabel* text(const QString& s, QWidget* parent, const QColor& colour = kText, int px = 14,
             bool bold = false, bool italic = false) {
    auto* l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(colour.name()));
    return l;
}

// The glyph is one UTF-16 unit drawn with the icon font. The size comes from that font and not
// from the style sheet, so a caller may replace the style sheet without losing it.
QLabel* icon(char16_t glyph, const QColor& colour, int px, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(glyph)), parent);
    l->setObjectName(QStringLiteral("icon"));
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(px));
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(colour.name()));
    return l;
}

// Writes a colour in the form style sheets read, with two decimals of alpha: kCyan at 0.2 becomes
// rgba(0,188,212,0.20). Plain %n arguments ignore the user's locale, so the decimal mark stays a
// point and is not mistaken for another separator.
QString rgba(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 2);
}

// A chip in `colour` on a card tinted with it: the text a lighter shade of it where the stage
// colour alone would not stand out from the two tints behind it.
QWidget* chip(const QString& s, const QColor& colour, QWidget* parent) {
    QColor tints = colour;  // the card's tint and the chip's own, together
    // Close to what the two layers cover together: a card tint of 0.14 under a chip tint of 0.15
    // hides 1 - 0.86 x 0.85, about 0.27, of the page. If those tints change, this value should
    // follow.
    tints.setAlphaF(0.3);
    const QColor ink = QColor::fromRgba(
        readableOn(colour.rgba(), drawnOver(tints.rgba(), kPageBackground.rgba())));
    QLabel* l = text(s, parent, ink, 11, true);
    l->setWordWrap(false);
    l->setObjectName(QStringLiteral("chip"));
    // Replaces the style sheet set by text(), so the ink is named again. The #chip selector
    // depends on the object name set just above.
    l->setStyleSheet(QStringLiteral("#chip { color:%1; background:%2; border:1px solid %3; "
                                    "border-radius:6px; padding:2px 8px; }")
                         .arg(ink.name(), rgba(colour, 0.15), rgba(colour, 0.6)));
    return l;
}

QWidget* proBadge(QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("PRO"), parent);
    l->setObjectName(QStringLiteral("proBadge"));
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(
        QStringLiteral("#proBadge { color:#3E2723; font-weight:bold; font-size:11px; "
                       "border-radius:5px; padding:2px 6px; background:qlineargradient(x1:0, "
                       "y1:0, x2:1, y2:1, stop:0 #FFD54F, stop:1 #FFA000); }"));
    return l;
}

// A bar without text for a share between 0 and 1. Anything outside is clamped, so a streak beyond
// its goal shows as full.
QProgressBar* bar(double fill, const QColor& colour, QWidget* parent, int height = 8) {
    auto* b = new QProgressBar(parent);
    b->setRange(0, 1000);
    // A thousand steps with rounding to the nearest: two thirds gives 666.67 + 0.5, cut to 667.
    b->setValue(static_cast<int>(std::clamp(fill, 0.0, 1.0) * 1000 + 0.5));
    b->setTextVisible(false);
    b->setFixedHeight(height);
    b->setStyleSheet(
        QStringLiteral("QProgressBar { background:%1; border:none; border-radius:%3px; }"
                       "QProgressBar::chunk { background:%2; border-radius:%3px; }")
            .arg(rgba(colour, 0.2), colour.name())
            .arg(height / 2));
    return b;
}

// A title cut to at most two lines of `width` pixels, the second ending in an ellipsis.
QString twoLines(const QString& s, const QFont& font, int width) {
    // The layout serves only to find where the first line breaks. The rest is cut by elidedText(),
    // so a long word or many words in it still end up on a single line.
    QTextLayout layout(s, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return s;
    }
    // The width must be set before the next createLine(), because it decides how much text the
    // first line takes. Without it the first line would swallow the whole string and no second
    // line would follow.
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    layout.endLayout();
    // Text that fits on one line, or is empty, comes back unchanged.
    if (!second.isValid())
        return s;
    const QString head = s.left(first.textLength());
    // Both halves are cut at the same index, so no character is lost; trimming then removes the
    // space at the break.
    const QString rest = s.mid(first.textLength());
    return head.trimmed() + QLatin1Char('\n') +
           QFontMetrics(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
}

char16_t certificateGlyph(KXTrainerCertificateType type) {
    using T = KXTrainerCertificateType;
    // There is no default case, so a compiler with switch warnings points out a newly added type.
    // stageCompletion leaves the switch and takes the glyph returned below it.
    switch (type) {
        case T::championUnlock:
        case T::catchMeChampionUnlock:
        case T::kxSpreadChampionUnlock:
            return MaterialIcons::kStars;
        case T::olympicCompletion:
        case T::catchMeOlympicCompletion:
        case T::kxSpreadOlympicCompletion:
            return MaterialIcons::kMilitaryTech;
        case T::championProgress:
            return MaterialIcons::kTrendingUp;
        case T::championFailed:
            return MaterialIcons::kFlag;
        case T::replayPractice:
            return MaterialIcons::kReplay;
        case T::catchMeStageCompletion:
        case T::kxSpreadStageCompletion:
            return MaterialIcons::kSportsBaseball;
        case T::stageCompletion:
            break;
    }
    return MaterialIcons::kEmojiEvents;
}

// Maps the page's game to the mode a match is configured with. The return after the switch serves
// values outside the enumerators and keeps each path returning something.
MatchMode modeOf(GameKind game) {
    switch (game) {
        case GameKind::kxTrainer:
            return MatchMode::kxAcademy;
        case GameKind::kxSpread:
            return MatchMode::kxSpread;
        case GameKind::catchMe:
            return MatchMode::catchMe;
    }
    return MatchMode::kxAcademy;
}

}  // namespace

// event_ is read from player_, as the parameter has been moved from by then. Members are
// initialised in the order the class declares them, so player_ must stay declared ahead of event_.
GameStageScreen::GameStageScreen(GameKind game, Player player, StageScreenServices services,
                                 QWidget* parent)
    : QWidget(parent),
      game_(game),
      player_(std::move(player)),
      services_(std::move(services)),
      event_(player_.currentEventType()) {
    setObjectName(QStringLiteral("gameStageScreen"));
    AppFonts::ensureLoaded();
    // The background comes from the palette and not from a style sheet, so child widgets don't
    // inherit a style rule from the page.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPageBackground);
    setPalette(p);
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    // The app bar is added once and stays; rebuild() exchanges only what lies under it, so the way
    // back remains there during loading and after an error.
    root_->addWidget(appBar());
    rebuild();
    QPointer<GameStageScreen> self(this);
    // Loading waits for the next turn of the event loop, so the constructor returns before any
    // service is called and the navigator can place the page first. The timer is bound to this
    // page and does not fire once the page is destroyed.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->load();
    });
}

GameStageScreen::~GameStageScreen() = default;

// Fetches the data once per page. loaded_ is set before the work starts, so a second call returns
// at once, even after a failure; a fresh attempt takes a new page.
void GameStageScreen::load() {
    if (loaded_)
        return;
    loaded_ = true;
    loading_ = true;
    error_.reset();
    // A std::exception from a service becomes an error text on the page instead of escaping into
    // the event loop.
    try {
        // Stays false both when the service pointer is null and when initialisation reports
        // failure, so the two cases show the same message.
        bool ok = false;
        switch (game_) {
            case GameKind::kxTrainer:
                ok =
                    services_.trainer && services_.trainer->initializeForPlayer(player_.id, event_);
                // Certificates are fetched for this game alone, matching mainContent(), which
                // shows the achievements strip for no other game.
                if (ok) {
                    certificates_ = services_.trainer->getCertificates();
                    if (services_.trainer->progress())
                        progress_ = *services_.trainer->progress();
                }
                break;
            case GameKind::kxSpread:
                ok = services_.spread && services_.spread->initializeForPlayer(player_.id, event_);
                // progress_ holds a copy, so the page shows the state at loading time and does not
                // follow later changes in the service.
                if (ok && services_.spread->progress())
                    progress_ = *services_.spread->progress();
                break;
            case GameKind::catchMe:
                ok =
                    services_.catchMe && services_.catchMe->initializeForPlayer(player_.id, event_);
                if (ok && services_.catchMe->progress())
                    progress_ = *services_.catchMe->progress();
                break;
        }
        if (!ok)
            error_ = stage_texts::loadFailed(game_);
    } catch (const std::exception& e) {
        error_ = stage_texts::loadError(game_, e.what());
    }
    // Must be cleared before rebuild(), which tests loading_ first and would put up the spinner
    // again.
    loading_ = false;
    if (isStillShown(this))
        rebuild();
}

// Throws away the body and builds a new one from the current members. It may be called at any
// time, but card pointers obtained earlier through stageCard() must not be kept across it.
void GameStageScreen::rebuild() {
    // These pointers refer to cards inside the body about to be deleted, so they go first.
    cards_.clear();
    if (body_) {
        root_->removeWidget(body_);
        // Deletion is deferred to the event loop, as a widget may still be handling an event.
        // Taking it out of the layout first stops it from claiming space meanwhile.
        body_->deleteLater();
        body_ = nullptr;
    }
    // The order matters: loading wins over an error, and an error wins over the content, so stage
    // cards appear only when neither applies.
    if (loading_) {
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("stageLoading"));
        auto* l = new QVBoxLayout(holder);
        auto* spinner = new QProgressBar(holder);
        spinner->setRange(0, 0);  // busy
        spinner->setTextVisible(false);
        spinner->setFixedSize(160, 6);
        l->addStretch();
        l->addWidget(spinner, 0, Qt::AlignCenter);
        l->addStretch();
        body_ = holder;
    } else if (error_) {
        body_ = errorView();
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("stageScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background:transparent; }"));
        QWidget* content = mainContent();
        scroll->setWidget(content);
        // With the viewport's own fill off, the page background shows wherever the content does
        // not reach.
        scroll->viewport()->setAutoFillBackground(false);
        body_ = scroll;
        // Started on each rebuild that ends in content, so the entry effect belongs to the new
        // widget and not to the page.
        startEntryAnimation(content);
    }
    root_->addWidget(body_, 1);
}

QWidget* GameStageScreen::appBar() {
    auto* barWidget = new QWidget(this);
    barWidget->setObjectName(QStringLiteral("stageAppBar"));
    barWidget->setAttribute(Qt::WA_StyledBackground, true);
    barWidget->setStyleSheet(QStringLiteral("#stageAppBar { background:#1C2433; }"));
    auto* row = new QHBoxLayout(barWidget);
    row->setContentsMargins(8, 6, 16, 6);
    auto* back = new QPushButton(barWidget);
    back->setObjectName(QStringLiteral("stageBack"));
    AppFonts::setGlyph(back, MaterialIcons::kArrowBack, 22);
    back->setToolTip(QStringLiteral("Back to VA Dezuzir"));
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton { color:white; border:none; padding:6px; }"));
    Navigator* nav = services_.navigator;
    // Goes back only while another page lies beneath this one; with a depth of 1 the click does
    // nothing. The navigator is held as a plain pointer and must outlive the button.
    connect(back, &QPushButton::clicked, this, [this, nav] {
        if (nav && nav->depth() > 1)
            nav->popWithResult({}, this);
    });
    row->addWidget(back);
    QLabel* title = text(qs(stage_texts::title(game_)), barWidget, kText, 20, true);
    title->setObjectName(QStringLiteral("stageTitle"));
    title->setWordWrap(false);
    row->addWidget(title);
    row->addWidget(proBadge(barWidget));
    row->addStretch();
    return barWidget;
}

// Dereferences error_, so it may be called only when one is set, as rebuild() makes sure. The
// message is plain text because it can contain the wording of an exception.
QWidget* GameStageScreen::errorView() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("stageError"));
    auto* column = new QVBoxLayout(w);
    column->addStretch();
    column->addWidget(icon(MaterialIcons::kError, games_ui::colour(game_colours::kRed), 56, w), 0,
                      Qt::AlignCenter);
    QLabel* message = text(qs(*error_), w, kText, 16);
    message->setObjectName(QStringLiteral("stageErrorText"));
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto* goBack = new QPushButton(QStringLiteral("Go Back"), w);
    goBack->setObjectName(QStringLiteral("stageGoBack"));
    Navigator* nav = services_.navigator;
    connect(goBack, &QPushButton::clicked, this, [this, nav] {
        if (nav)
            nav->popWithResult({}, this);
    });
    column->addWidget(goBack, 0, Qt::AlignCenter);
    column->addStretch();
    return w;
}

// Runs a fade of 0.8 seconds and a slide of 1 second side by side on the new content. Both belong
// to the content widget, so deleting the body in mid-run takes them with it.
void GameStageScreen::startEntryAnimation(QWidget* content) {
    auto* effect = new QGraphicsOpacityEffect(content);
    effect->setOpacity(0);
    // The content takes ownership of the effect, and starting at opacity 0 avoids a flash of the
    // finished page before the first animation step.
    content->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", content);
    fade->setDuration(800);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    // The effect is only for the entry: once it is done the content paints (and grabs) as is.
    QPointer<QWidget> target(content);
    // Setting a null effect deletes the one the fade is driving, so this waits until the fade has
    // finished.
    connect(fade, &QPropertyAnimation::finished, content, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    auto* slide = new QVariantAnimation(content);
    slide->setDuration(1000);
    // The value is a share of the content's height that is added to the top margin. At a height of
    // 600 the first step gives 0.3 x 600 = 180, a margin of 204, which shrinks to 24.
    slide->setStartValue(0.3);
    slide->setEndValue(0.0);
    slide->setEasingCurve(QEasingCurve::OutBack);
    connect(slide, &QVariantAnimation::valueChanged, content, [target](const QVariant& v) {
        if (target && target->layout()) {
            const int offset = static_cast<int>(v.toDouble() * target->height());
            QMargins m = target->layout()->contentsMargins();
            // OutBack runs past its end value, so the offset turns negative for a while; max()
            // holds the margin at 24 then. The 24 must match the top margin set in mainContent().
            m.setTop(24 + std::max(0, offset));
            target->layout()->setContentsMargins(m);
        }
    });
    // Each animation frees itself when it ends, so no member has to keep track of them.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Puts the sections together in reading order and fills cards_ on the way. The widget is returned
// without a parent; the caller's scroll area takes ownership.
QWidget* GameStageScreen::mainContent() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("stageContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(
        QStringLiteral("#stageContent { background:%1; }").arg(kPageBackground.name()));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    // There is no header for catchMe without progress, so the result is tested before it is added.
    if (QWidget* header = welcomeHeader(content))
        column->addWidget(header);
    if (game_ == GameKind::kxTrainer && !certificates_.empty())
        column->addWidget(achievements(content));
    // The first two tests cover what statistics() needs, since it dereferences progress_. The
    // third leaves the section out until a match has been counted, so no row of zeros appears.
    if (game_ == GameKind::kxSpread && progress_ && progress_->totalSessions > 0)
        column->addWidget(statistics(content));
    if (game_ == GameKind::catchMe) {
        column->addWidget(text(QStringLiteral("Select Level"), content, kText, 18, true));
    } else {
        column->addWidget(
            text(QStringLiteral("Select Your Training Level"), content, kText, 18, true));
        column->addWidget(text(QStringLiteral("Choose a training stage to begin. Complete each "
                                              "level to unlock the next."),
                               content, kMuted, 13));
    }
    // Without progress the games differ: catchMeCard() returns null and no card is added, while
    // the other two games show their cards locked.
    for (GameStage stage : kGameStages) {
        QWidget* card = game_ == GameKind::catchMe ? catchMeCard(stage, content)
                                                   : trainerOrSpreadCard(stage, content);
        if (!card)
            continue;
        // Recorded in the order of kGameStages, so that stageCard() can find a card by its stage.
        cards_.emplace_back(stage, card);
        column->addWidget(card);
    }
    // Takes up spare height, so the cards stay together at the top of a tall window.
    column->addStretch();
    return content;
}

QWidget* GameStageScreen::welcomeHeader(QWidget* parent) {
    // For catchMe both the tint and the figures come from progress_. The other two games use fixed
    // texts and kAmber here, and so get their header without it.
    if (game_ == GameKind::catchMe && !progress_)
        return nullptr;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("welcomeHeader"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    const QColor tint =
        game_ == GameKind::catchMe ? games_ui::stageColour(progress_->currentStage) : kAmber;
    w->setStyleSheet(QStringLiteral("#welcomeHeader { background:%1; border:1px solid %2; "
                                    "border-radius:14px; }")
                         .arg(rgba(tint, 0.1), rgba(tint, 0.4)));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(20, 16, 20, 16);
    auto* titleRow = new QHBoxLayout;
    if (game_ == GameKind::catchMe)
        titleRow->addWidget(icon(MaterialIcons::kSpeed, tint, 28, w));
    QLabel* title = text(qs(stage_texts::title(game_)), w, kText, 24, true);
    title->setWordWrap(false);
    titleRow->addWidget(title);
    titleRow->addWidget(proBadge(w));
    titleRow->addStretch();
    column->addLayout(titleRow);
    if (game_ == GameKind::kxTrainer) {
        column->addWidget(
            text(QStringLiteral("Performance Development Training System"), w, kAmber, 15, true));
        column->addWidget(text(
            QStringLiteral("Elevate your shooting performance through progressive skill mastery. "
                           "Each level builds upon the previous, developing consistency, "
                           "precision, and competitive confidence."),
            w, kMuted, 13));
    } else if (game_ == GameKind::kxSpread) {
        column->addWidget(
            text(QStringLiteral("Precision Consistency Development"), w, kAmber, 15, true));
        column->addWidget(text(
            QStringLiteral("Train shot-to-shot consistency on a blank target with no scoring "
                           "rings. Keep your cumulative group spread below the threshold across "
                           "all 60 shots. Any shot that breaks the threshold ends the match "
                           "immediately."),
            w, kMuted, 13));
    } else {
        const GameProgress& p = *progress_;
        column->addWidget(
            text(QStringLiteral("The app fires virtual deficit shots at match start, creating a "
                                "deficit you must overcome. Complete 60 shots and beat the target "
                                "score to advance."),
                 w, kMuted, 13));
        auto* chips = new QHBoxLayout;
        // Builds one figure with its label beneath. The stretch of 1 given to each box shares the
        // row evenly, whatever the length of the texts.
        const auto statChip = [&](const QString& value, const QString& label,
                                  const QColor& colour) {
            auto* box = new QWidget(w);
            auto* c = new QVBoxLayout(box);
            c->setContentsMargins(8, 4, 8, 4);
            QLabel* v = text(value, box, colour, 18, true);
            v->setAlignment(Qt::AlignCenter);
            QLabel* l = text(label, box, kMuted, 12);
            l->setAlignment(Qt::AlignCenter);
            c->addWidget(v);
            c->addWidget(l);
            chips->addWidget(box, 1);
        };
        statChip(qs(std::string(stages::displayName(p.currentStage))), QStringLiteral("Stage"),
                 games_ui::stageColour(p.currentStage));
        // Streak against the wins the stage asks for: a streak of 2 where 5 are required reads
        // 2/5.
        statChip(QString::number(p.currentStreak) + QLatin1Char('/') +
                     QString::number(stages::requiredWins(p.currentStage)),
                 QStringLiteral("Streak"), kAmber);
        statChip(qs(stage_texts::winRate(p.totalWins, p.totalSessions)), QStringLiteral("Win Rate"),
                 kCyan);
        column->addLayout(chips);
        // Any event other than airRifle10m gets the second text.
        column->addWidget(text(event_ == EventType::airRifle10m
                                   ? QStringLiteral("Decimal Scoring (Air Rifle)")
                                   : QStringLiteral("Integer Scoring (Air Pistol)"),
                               w, kMuted, 12, false, true));
    }
    return w;
}

// Builds the heading with the total number of certificates and a strip that scrolls sideways. The
// count covers the whole list, though the strip starts with the first batch only.
QWidget* GameStageScreen::achievements(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("achievements"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(text(QStringLiteral("Your Achievements"), w, kText, 18, true));
    head->addStretch();
    auto* badge = new QWidget(w);
    badge->setObjectName(QStringLiteral("achievementCount"));
    badge->setAttribute(Qt::WA_StyledBackground, true);
    badge->setStyleSheet(QStringLiteral("#achievementCount { background:%1; border-radius:10px; }")
                             .arg(rgba(kAmber, 0.2)));
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(10, 4, 10, 4);
    badgeRow->addWidget(icon(MaterialIcons::kEmojiEvents, kAmber, 16, badge));
    QLabel* count =
        text(qs(stage_texts::certificateCount(certificates_.size())), badge, kAmber, 13, true);
    count->setWordWrap(false);
    count->setObjectName(QStringLiteral("achievementCountText"));
    badgeRow->addWidget(count);
    head->addWidget(badge);
    column->addLayout(head);

    auto* strip = new QScrollArea(w);
    strip->setObjectName(QStringLiteral("achievementStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setStyleSheet(QStringLiteral("QScrollArea { background:transparent; }"));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("achievementRow"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setStyleSheet(
        QStringLiteral("#achievementRow { background:%1; }").arg(kPageBackground.name()));
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    // The layout and row are remembered before the first append, because appendCertificateCards()
    // works through these members. The counter returns to 0 since the new strip is empty.
    stripCards_ = cards;
    stripRow_ = row;
    shownCertificates_ = 0;
    appendCertificateCards();
    // The stretch comes after the first batch and stays last: later cards are inserted at their
    // own index, ahead of it.
    cards->addStretch();
    strip->setWidget(row);
    // Measured after the first batch is in place, because an empty row would have almost no
    // height. The 16 extra pixels leave room for the horizontal scroll bar.
    strip->setFixedHeight(row->sizeHint().height() + 16);
    // A long history is built a batch at a time as the strip scrolls towards its end, so the
    // screen's first paint does not grow with the number of certificates.
    QScrollBar* bar = strip->horizontalScrollBar();
    // Adds more once less than a page is left. With a maximum of 2000 and a page of 800 that
    // starts at 1200; the new cards raise the maximum, so the condition stops holding until the
    // user scrolls on.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (value >= bar->maximum() - bar->pageStep())
            appendCertificateCards();
    });
    column->addWidget(strip);
    return w;
}

// Adds the next batch of cards to the strip and moves shownCertificates_ forward. That counter is
// both the next certificate to read and the layout position to insert at, so the two must advance
// together.
void GameStageScreen::appendCertificateCards() {
    if (!stripCards_ || !stripRow_)
        return;
    constexpr int kCardWidth = 230;
    QHBoxLayout* cards = stripCards_;
    QWidget* row = stripRow_;
    // Cut to the size of the list: with 25 certificates and a batch of 10, say, the calls would
    // stop at 10, 20 and 25. A further call finds nothing to add.
    const std::size_t end = std::min(certificates_.size(), shownCertificates_ + kCertificateBatch);
    for (; shownCertificates_ < end; ++shownCertificates_) {
        const KXTrainerCertificate& c = certificates_[shownCertificates_];
        const QColor colour = games_ui::stageColour(c.stage);
        auto* card = new TapArea(row);
        card->setObjectName(QStringLiteral("certificateCard"));
        card->setFixedWidth(kCardWidth);
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(QStringLiteral("#certificateCard { background:%1; border:1px solid %2; "
                                           "border-radius:12px; }")
                                .arg(rgba(colour, 0.12), rgba(colour, 0.5)));
        auto* cc = new QVBoxLayout(card);
        cc->setContentsMargins(12, 10, 12, 10);
        auto* top = new QHBoxLayout;
        top->addWidget(icon(certificateGlyph(c.certificateType), colour, 26, card));
        auto* names = new QVBoxLayout;
        QLabel* stage = text(qs(stages::upperName(c.stage)), card, colour, 12, true);
        stage->setWordWrap(false);
        names->addWidget(stage);
        QLabel* type =
            text(qs(stage_texts::certificateTypeLabel(c.certificateType)), card, kMuted, 11);
        type->setWordWrap(false);
        names->addWidget(type);
        top->addLayout(names, 1);
        cc->addLayout(top);
        // Made empty first, so that the cut below can measure with the label's real font, 13
        // pixels and bold.
        QLabel* title = text({}, card, kText, 13, true);
        // twoLines() puts in the line break itself; wrapping as well could turn the title into
        // three lines.
        title->setWordWrap(false);
        // 230 - 28 leaves 202 pixels: 24 go to the two side margins and the other 4 more than
        // cover the 1-pixel borders.
        title->setText(twoLines(qs(c.getTitle()), title->font(), kCardWidth - 28));
        title->setObjectName(QStringLiteral("certificateTitle"));
        cc->addWidget(title);
        auto* bottom = new QHBoxLayout;
        QLabel* date = text(qs(stage_texts::shortDate(c.achievementDate)), card, kMuted, 11);
        date->setWordWrap(false);
        bottom->addWidget(date);
        bottom->addStretch();
        bottom->addWidget(icon(MaterialIcons::kArrowForward, colour, 16, card));
        cc->addLayout(bottom);
        // The click handler lives as long as the card, so it gets its own copy and not a reference
        // into certificates_.
        const KXTrainerCertificate copy = c;
        connect(card, &QAbstractButton::clicked, this, [this, copy] {
            if (services_.viewCertificate)
                services_.viewCertificate(copy);
        });
        // Before the closing stretch.
        cards->insertWidget(static_cast<int>(shownCertificates_), card);
        // A child added to a row already on screen starts out hidden and needs show(). The first
        // batch is made before the row is visible and appears along with it.
        if (row->isVisible())
            card->show();
    }
}

// Dereferences progress_ without a test; mainContent() calls it only when progress is there and at
// least one session is counted.
QWidget* GameStageScreen::statistics(QWidget* parent) {
    const GameProgress& p = *progress_;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("statistics"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(icon(MaterialIcons::kEmojiEvents, kAmber, 20, w));
    head->addWidget(text(QStringLiteral("Statistics"), w, kText, 18, true));
    head->addStretch();
    column->addLayout(head);
    auto* row = new QHBoxLayout;
    const auto item = [&](const QString& value, const QString& label) {
        auto* box = new QWidget(w);
        auto* c = new QVBoxLayout(box);
        QLabel* v = text(value, box, kAmber, 22, true);
        v->setAlignment(Qt::AlignCenter);
        QLabel* l = text(label, box, kMuted, 12);
        l->setAlignment(Qt::AlignCenter);
        c->addWidget(v);
        c->addWidget(l);
        row->addWidget(box, 1);
    };
    item(QString::number(p.totalSessions), QStringLiteral("Total Matches"));
    item(QString::number(p.totalWins), QStringLiteral("Wins"));
    item(qs(stage_texts::winRate(p.totalWins, p.totalSessions)), QStringLiteral("Win Rate"));
    column->addLayout(row);
    return w;
}

namespace {

// The frame every stage card shares: tinted and bordered in the stage colour, grey when locked,
// a wider border on the current stage; only unlocked cards react to a tap.
TapArea* cardFrame(bool unlocked, bool current, const QColor& colour, QWidget* parent) {
    auto* card = new TapArea(parent);
    card->setObjectName(QStringLiteral("stageCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // A disabled button emits no clicked signal. Both card builders connect startStage() to locked
    // cards too, and this line is what keeps those from starting a match.
    card->setEnabled(unlocked);
    card->setCursor(unlocked ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QColor c = unlocked ? colour : kLockedGrey;
    // Limited to #stageCard, so the labels inside don't take on the border. The current stage gets
    // 3 pixels and the others 1; a locked card uses fainter tints as well as grey.
    card->setStyleSheet(QStringLiteral("#stageCard { background:%1; border:%2px solid %3; "
                                       "border-radius:14px; }")
                            .arg(rgba(c, unlocked ? 0.14 : 0.08))
                            .arg(current ? 3 : 1)
                            .arg(rgba(c, unlocked ? 0.9 : 0.4)));
    return card;
}

}  // namespace

// Card for the two games other than catchMe. Without progress both flags are false, so the card is
// drawn locked; the later uses of progress_ all sit behind `current`, which implies it is set.
QWidget* GameStageScreen::trainerOrSpreadCard(GameStage stage, QWidget* parent) {
    const bool unlocked = progress_ && progress_->isStageUnlocked(stage);
    const bool current = progress_ && progress_->currentStage == stage;
    const QColor colour = games_ui::stageColour(stage);
    // Used for the tile. It turns grey on a locked card, while `colour` keeps the stage's own
    // shade for the parts drawn on unlocked or current cards.
    const QColor shade = unlocked ? colour : kLockedGrey;
    TapArea* card = cardFrame(unlocked, current, colour, parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* tile = icon(unlocked ? MaterialIcons::kPlayArrow : MaterialIcons::kLock, shade, 30, card);
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    // Replaces the style sheet from icon(), so the colour is repeated. The glyph keeps its size
    // because that was set through the font.
    tile->setStyleSheet(QStringLiteral("color:%1; background:%2; border-radius:12px;")
                            .arg(shade.name(), rgba(shade, 0.2)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    QLabel* name = text(qs(std::string(stages::displayName(stage))), card,
                        unlocked ? QColor(Qt::white) : kLockedGrey, 18, true);
    name->setWordWrap(false);
    name->setObjectName(QStringLiteral("stageName"));
    titleRow->addWidget(name);
    if (current)
        titleRow->addWidget(chip(QStringLiteral("ACTIVE"), colour, card));
    titleRow->addStretch();
    column->addLayout(titleRow);
    const QColor req = unlocked ? kText : kLockedGrey;
    // Tested before the stage, so in kxSpread the champion card also gets a single requirement
    // line and not the dual list.
    if (game_ == GameKind::kxSpread) {
        column->addWidget(text(qs(stage_texts::spreadRequirement(event_, stage)), card, req, 13));
    } else if (stage == GameStage::champion) {
        column->addWidget(text(QStringLiteral("Dual Criteria Requirements:"), card,
                               unlocked ? kAmber : kLockedGrey, 13, true));
        for (const std::string& line : stage_texts::trainerRequirements(event_, stage)) {
            auto* r = new QHBoxLayout;
            r->addWidget(
                icon(MaterialIcons::kCheckCircle, unlocked ? colour : kLockedGrey, 16, card));
            r->addWidget(text(qs(line), card, req, 13), 1);
            column->addLayout(r);
        }
    } else {
        for (const std::string& line : stage_texts::trainerRequirements(event_, stage))
            column->addWidget(text(qs(line), card, req, 13));
    }
    if (current) {
        QLabel* progress = text(qs(stage_texts::progressLine(progress_->currentStreak, stage)),
                                card, colour, 13, true);
        progress->setObjectName(QStringLiteral("stageProgress"));
        column->addWidget(progress);
    }
    // personalBest() returns null while there is no streak to show, and then the card has no gap
    // in its place.
    if (current && unlocked)
        if (QWidget* best = personalBest(stage, card))
            column->addWidget(best);
    column->addWidget(text(qs(stage_texts::description(game_, stage)), card,
                           unlocked ? kMuted : kLockedGrey, 12, false, true));
    // The panel concerns what follows the last requirement, so it appears only for a player whose
    // current stage is champion.
    if (stage == GameStage::champion && current && unlocked)
        column->addWidget(olympicPanel(card));
    // The stretch of 1 gives the text column all the width that the tile and the arrow leave over.
    row->addLayout(column, 1);
    if (unlocked)
        row->addWidget(icon(MaterialIcons::kArrowForward, colour, 22, card), 0, Qt::AlignVCenter);
    connect(card, &QAbstractButton::clicked, this, &GameStageScreen::startStage);
    return card;
}

// Highlights the best streak on the current stage's card, or returns null when it is 0 or less. It
// dereferences progress_, so the caller must know that progress is there.
QWidget* GameStageScreen::personalBest(GameStage stage, QWidget* parent) {
    const long long best = progress_->getBestStreakForStage(stage);
    if (best <= 0)
        return nullptr;
    const long long current = progress_->currentStreak;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("personalBest"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#personalBest { background:%1; border-radius:8px; }")
                         .arg(rgba(kAmber, 0.12)));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(10, 6, 10, 6);
    auto* first = new QHBoxLayout;
    first->addWidget(icon(MaterialIcons::kEmojiEvents, kAmber, 16, w));
    QLabel* line = text(qs(stage_texts::personalBestLine(best, stage)), w, kAmber, 13, true);
    line->setWordWrap(false);
    first->addWidget(line);
    // A best streak may come without a date; then the separator is left out too, so the line does
    // not end in a stray bar.
    if (const auto date = progress_->getBestStreakDateForStage(stage)) {
        first->addWidget(text(QStringLiteral("|"), w, kMuted, 13));
        QLabel* when = text(qs(stage_texts::relativeDate(*date, Clock::nowLocal())), w, kMuted, 12,
                            false, true);
        when->setWordWrap(false);
        when->setObjectName(QStringLiteral("personalBestDate"));
        first->addWidget(when);
    }
    first->addStretch();
    column->addLayout(first);
    if (const auto message =
            stage_texts::personalBestMessage(best, current, game_ == GameKind::kxTrainer)) {
        // The message may come with a symbol. symbolLine() hands it over as an optional glyph
        // beside the words, because it needs the icon font and therefore a label of its own.
        const games_ui::SymbolLine symbol = games_ui::symbolLine(*message);
        auto* r = new QHBoxLayout;
        const std::optional<char16_t> glyph = symbol.glyph;
        const QString words = symbol.text;
        if (glyph)
            r->addWidget(icon(*glyph, kAmber, 16, w));
        QLabel* m = text(words, w, kText, 12, false, true);
        m->setObjectName(QStringLiteral("personalBestMessage"));
        r->addWidget(m, 1);
        column->addLayout(r);
    }
    return w;
}

// Shows progress beyond the champion stage, taken from the current streak. Both games supply the
// same set of texts but place them differently: kxSpread has its line above the bar and the count
// below, kxTrainer has the count in the heading row and its line below the bar.
QWidget* GameStageScreen::olympicPanel(QWidget* parent) {
    const long long s = progress_->currentStreak;
    const stage_texts::OlympicPanel o = game_ == GameKind::kxSpread
                                            ? stage_texts::spreadOlympic(s)
                                            : stage_texts::trainerOlympic(s);
    const QColor gold = kAmber;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("olympicPanel"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#olympicPanel { background:%1; border:1px solid %2; "
                                    "border-radius:10px; }")
                         .arg(rgba(gold, 0.1), rgba(gold, 0.5)));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(12, 8, 12, 8);
    auto* head = new QHBoxLayout;
    // kxSpread shows the medal from the start; kxTrainer shows a star until the goal is reached.
    const bool medal = o.reached || game_ == GameKind::kxSpread;
    head->addWidget(icon(medal ? MaterialIcons::kMilitaryTech : MaterialIcons::kStar, gold, 18, w));
    // The trophy pictograph of the reached heading is drawn from the icon face.
    const games_ui::SymbolLine heading = games_ui::symbolLine(o.heading);
    if (heading.glyph)
        head->addWidget(icon(*heading.glyph, gold, 18, w));
    QLabel* h = text(heading.text, w, gold, 14, true);
    h->setObjectName(QStringLiteral("olympicHeading"));
    head->addWidget(h, 1);
    if (game_ == GameKind::kxTrainer) {
        QLabel* count = text(qs(o.count), w, gold, 14, true);
        count->setWordWrap(false);
        count->setObjectName(QStringLiteral("olympicCount"));
        head->addWidget(count);
    }
    column->addLayout(head);
    if (game_ == GameKind::kxSpread)
        column->addWidget(text(qs(o.line), w, kMuted, 12));
    // bar() clamps the fill, so a streak that goes on past the goal leaves it full.
    QProgressBar* b = bar(o.fill, gold, w);
    b->setObjectName(QStringLiteral("olympicBar"));
    column->addWidget(b);
    if (game_ == GameKind::kxSpread) {
        QLabel* count = text(qs(o.count), w, gold, 12, true);
        count->setObjectName(QStringLiteral("olympicCount"));
        column->addWidget(count);
    } else {
        QLabel* line = text(qs(o.line), w, kMuted, 12, false, true);
        line->setObjectName(QStringLiteral("olympicLine"));
        column->addWidget(line);
    }
    return w;
}

// Card for catchMe. Without progress it returns null, which mainContent() skips, so the rest can
// use progress_ freely.
QWidget* GameStageScreen::catchMeCard(GameStage stage, QWidget* parent) {
    if (!progress_)
        return nullptr;
    const bool unlocked = progress_->isStageUnlocked(stage);
    const bool current = progress_->currentStage == stage;
    const QColor colour = games_ui::stageColour(stage);
    const QColor shade = unlocked ? colour : kLockedGrey;
    const QColor lineColour = unlocked ? kText : kLockedGrey;
    TapArea* card = cardFrame(unlocked, current, colour, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    // The stage chip takes the shade and so turns grey when locked, unlike the CURRENT chip, which
    // keeps the stage colour.
    head->addWidget(chip(qs(std::string(stages::displayName(stage))), shade, card));
    head->addStretch();
    if (current)
        head->addWidget(chip(QStringLiteral("CURRENT"), colour, card));
    if (!unlocked)
        head->addWidget(icon(MaterialIcons::kLock, kLockedGrey, 18, card));
    column->addLayout(head);
    const stage_texts::CatchMeCardLines lines = stage_texts::catchMeCard(event_, stage);
    // Adds one row of icon and text to the card. The text has the stretch, so long lines wrap
    // inside the card while the icons stay aligned at the left.
    const auto iconLine = [&](char16_t g, const std::string& s) {
        auto* r = new QHBoxLayout;
        r->addWidget(icon(g, shade, 16, card));
        r->addWidget(text(qs(s), card, lineColour, 13), 1);
        column->addLayout(r);
    };
    iconLine(MaterialIcons::kFlag, lines.target);
    iconLine(MaterialIcons::kSmartToy, lines.virtuals);
    iconLine(MaterialIcons::kTrendingUp, lines.need);
    // Locked cards stop at the three requirement lines and show no counts.
    if (unlocked) {
        auto* r = new QHBoxLayout;
        // The current stage shows its running streak, which resets the reading to what is still
        // needed; other unlocked stages show the number of wins gathered there.
        const QString streak =
            current ? QStringLiteral("Streak: %1 / %2")
                          .arg(progress_->currentStreak)
                          .arg(stages::requiredWins(stage))
                    : QStringLiteral("Wins: %1").arg(progress_->getWinsForStage(stage));
        QLabel* s = text(streak, card, colour, 13, true);
        s->setObjectName(QStringLiteral("stageProgress"));
        r->addWidget(s, 1);
        const long long best = progress_->getBestStreakForStage(stage);
        // A best streak of 0 is left out, so a newly unlocked stage does not show an empty record.
        if (best > 0) {
            QLabel* b = text(QStringLiteral("Best: %1").arg(best), card, kAmber, 13, true);
            b->setWordWrap(false);
            b->setObjectName(QStringLiteral("stageBest"));
            r->addWidget(b);
        }
        column->addLayout(r);
        if (current) {
            // The cast forces a real division: a streak of 2 out of 5 gives 0.4, where whole
            // numbers would give 0 and an empty bar until the goal.
            QProgressBar* b =
                bar(static_cast<double>(progress_->currentStreak) / stages::requiredWins(stage),
                    colour, card, 4);
            b->setObjectName(QStringLiteral("stageStreakBar"));
            column->addWidget(b);
        }
    }
    column->addWidget(text(qs(stage_texts::description(game_, stage)), card,
                           unlocked ? kMuted : kLockedGrey, 12, false, true));
    connect(card, &QAbstractButton::clicked, this, &GameStageScreen::startStage);
    return card;
}

// Returns null for a stage without a card, which includes the times when the spinner or the error
// view is up. The pointer is valid until the next rebuild().
QWidget* GameStageScreen::stageCard(GameStage stage) const {
    for (const auto& [s, card] : cards_)
        if (s == stage)
            return card;
    return nullptr;
}

// Starts from the game's mode and the player, then sets the event this page was opened with.
// event_ was read once in the constructor, so the match uses the same event as the progress on
// show.
MatchConfig GameStageScreen::matchConfig() const {
    const MatchConfig base = MatchConfig::fromMode(modeOf(game_), player_);
    // Darir Ed keeps the mode's own shot count; the other two always play 60.
    if (game_ == GameKind::catchMe)
        return base.copyWith(event_);
    MatchConfig::Changes changes;
    changes.totalShots = 60;
    return base.copyWith(event_, changes);
}

// Does nothing unless both the navigator and the home screen factory were supplied.
void GameStageScreen::startStage() {
    // The match runs at the progress's current stage, whichever unlocked card was tapped.
    if (!services_.navigator || !services_.makeHomeScreen)
        return;
    const MatchConfig config = matchConfig();
    // The factory and the configuration are copied into the lambda, so building the next page
    // needs nothing from this one, which is on its way out.
    auto make = services_.makeHomeScreen;
    // Only the top page may be replaced. If another page already lies above this one, a late tap
    // must not remove that page instead.
    if (services_.navigator->top() == this)
        services_.navigator->replaceTop([make, config] { return make(config); });
}

// Each page gets its own copy of the services and no parent, so the caller has to place it in the
// widget tree or delete it.
QWidget* GameScreens::makeStageScreen(GameKind game, const Player& player) const {
    return new GameStageScreen(game, player, services_);
}

}  // namespace korvex
