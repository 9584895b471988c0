/*
 * Builds the training certificate view, turns it into a picture for sharing and turns its route
 * into a review request. The widget only lays out the certificate and emits signals; the screen
 * around it holds the route and acts on them. Sharing runs from a capture of the view through a
 * temporary PNG to the share sheet, and the screen then owns the removal of that file. The stage
 * colour drives the bands, tints and icon shades throughout.
 */
#include "games/ui/certificate_screens.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "core/theme/readable_colour.h"
#include "games/stage_texts.h"
#include "games/ui/game_glyphs.h"
#include "platform/file_dialogs.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/round_photo.h"
#include "ui/transient_message.h"

namespace korvex {

namespace {

// Fixed text colours, because the card behind them is painted white whatever the theme.
const QColor kInk(0x21, 0x21, 0x21);
const QColor kGrey(0x61, 0x61, 0x61);
// Shared by the card, the button block below it and the card's height calculation, which would be
// wrong if the widths differed.
constexpr int kCardWidth = 520;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Wraps by default; callers that need a single line switch wrapping off again. Plain text format
// shows markup characters in names or messages literally. Setting another style sheet on the
// returned label replaces this one, so the new one has to repeat the colour and background.
QLabel* label(const QString& s, QWidget* parent, const QColor& c, int px, bool bold = false,
              bool italic = false) {
    auto* l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.name()));
    return l;
}

// Takes a single UTF-16 unit, so only code points up to U+FFFF can be drawn.
QLabel* glyph(char16_t g, const QColor& c, int px, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(g)), parent);
    l->setObjectName(QStringLiteral("icon"));
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(px));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.name()));
    return l;
}

// Style sheet text for a translucent colour, which QColor::name() cannot give because it drops the
// alpha. The alpha is written with two decimals: black at 0.08 becomes "rgba(0,0,0,0.08)", and a
// value below 0.005 would come out as 0.00.
QString rgba(QColor c, double a) {
    c.setAlphaF(a);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 2);
}

// The switch has no default, so a newly added type can be flagged at build time. Until it gets a
// case of its own, it falls through to the same icon as a plain stage completion.
char16_t typeGlyph(KXTrainerCertificateType type) {
    using T = KXTrainerCertificateType;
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

// Types not listed here, such as championProgress or replayPractice, belong to kxTrainer. A new
// type of one of the other two games needs its own case, or its review request would carry the
// wrong match type and mode.
GameKind gameOf(KXTrainerCertificateType type) {
    using T = KXTrainerCertificateType;
    switch (type) {
        case T::catchMeStageCompletion:
        case T::catchMeChampionUnlock:
        case T::catchMeOlympicCompletion:
            return GameKind::catchMe;
        case T::kxSpreadStageCompletion:
        case T::kxSpreadChampionUnlock:
        case T::kxSpreadOlympicCompletion:
            return GameKind::kxSpread;
        default:
            return GameKind::kxTrainer;
    }
}

// The white card with its stage-coloured bands top and bottom.
class CardFrame : public QWidget {
public:
    CardFrame(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
        setObjectName(QStringLiteral("certificateCard"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is 2 px wide and centred on the path, so one pixel of it falls outside.
        // Pulling the rectangle in by 1 keeps that pixel within the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(r, 16, 16);
        p.fillPath(path, Qt::white);
        QColor edge = colour_;
        edge.setAlphaF(0.3);
        p.setPen(QPen(edge, 2));
        p.drawPath(path);
        // Runs from left to right only, so the same gradient fits the top and the bottom band: 60
        // % colour at the edges, full colour in the middle.
        QLinearGradient band(r.topLeft(), r.topRight());
        QColor soft = colour_;
        soft.setAlphaF(0.6);
        band.setColorAt(0, soft);
        band.setColorAt(0.5, colour_);
        band.setColorAt(1, soft);
        p.save();
        // The bands are plain rectangles; the clip cuts their ends to the 16 px corners. They are
        // drawn after the outline and so cover it along the top and bottom.
        p.setClipPath(path);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 8), band);
        p.fillRect(QRectF(r.left(), r.bottom() - 8, r.width(), 8), band);
        p.restore();
    }

private:
    QColor colour_;
};

QPushButton* button(const QString& text, char16_t icon, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setIcon(AppFonts::glyphIcon(icon, 20, Qt::white));
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// Builds everything once from the certificate; nothing here refreshes it later, so another
// certificate needs a new widget. Optional parts (photo, next stage, journey) are added only when
// the certificate has them. The card must be complete before its minimum height is worked out,
// because that figure comes from the finished layout.
KXTrainerCertificateWidget::KXTrainerCertificateWidget(const KXTrainerCertificate& c,
                                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("certificateView"));
    AppFonts::ensureLoaded();
    const QColor colour = games_ui::stageColour(c.stage);
    // On the white card the stage colour draws bands and tints; its icons take the shade of it
    // that stands out from the deepest tint behind them, and the Review button the shade white
    // text reads on.
    QColor deepestTint = colour;
    // 0.25 is deeper than the tints really stacked behind the card's icons. The strongest is the
    // next-stage arrow, 0.15 over a box of at most 0.08: 1 - 0.85 x 0.92 gives about 0.22. Raising
    // those tints means raising this value too.
    deepestTint.setAlphaF(0.25);
    const QColor iconInk = QColor::fromRgba(
        readableOn(colour.rgba(), drawnOver(deepestTint.rgba(), 0xFFFFFFFF), kReadableLarge));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    auto* top = new QHBoxLayout;
    top->addStretch();
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("certificateClose"));
    AppFonts::setGlyph(close_, MaterialIcons::kClose, 26);
    close_->setFlat(true);
    close_->setStyleSheet(QStringLiteral("QPushButton { color:white; border:none; }"));
    // The close button and "Back to Academy" emit the same signal, so both leave the screen the
    // same way.
    connect(close_, &QPushButton::clicked, this, &KXTrainerCertificateWidget::backRequested);
    top->addWidget(close_);
    outer->addLayout(top);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background:transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("certificateContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->setStyleSheet(QStringLiteral("#certificateContent { background:transparent; }"));
    // The scroll area, its viewport and the content all have to stay transparent, or they would
    // cover the gradient that paintEvent() draws.
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(18);

    card_ = new CardFrame(colour, content);
    card_->setFixedWidth(kCardWidth);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(28, 28, 28, 28);
    cardColumn->setSpacing(12);
    // Adds a widget at its own width in the middle. Widgets added to the column without this
    // alignment take the full width of the card.
    const auto centred = [&](QWidget* w) { cardColumn->addWidget(w, 0, Qt::AlignHCenter); };

    QLabel* typeIcon = glyph(typeGlyph(c.certificateType), iconInk, 40, card_);
    typeIcon->setObjectName(QStringLiteral("certificateTypeIcon"));
    typeIcon->setFixedSize(72, 72);
    // Replaces the style sheet set by glyph(), so the icon colour is given again along with the
    // round tint.
    typeIcon->setStyleSheet(QStringLiteral("color:%1; background:%2; border-radius:36px;")
                                .arg(iconInk.name(), rgba(colour, 0.1)));
    centred(typeIcon);
    QLabel* title = label(qs(c.getTitle()), card_, kInk, 22, true);
    title->setObjectName(QStringLiteral("certificateTitle"));
    title->setAlignment(Qt::AlignCenter);
    // Starts from the font that label() has already made large and bold; a fresh QFont would lose
    // both.
    QFont tf = title->font();
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    title->setFont(tf);
    cardColumn->addWidget(title);
    QLabel* event = label(qs(std::string(displayName(c.eventType))), card_, kInk, 12, true);
    // Kept on one line so the grey pill fits around the event name instead of breaking it.
    event->setWordWrap(false);
    event->setObjectName(QStringLiteral("certificateEvent"));
    event->setStyleSheet(
        QStringLiteral("#certificateEvent { color:#424242; background:#EEEEEE; "
                       "border-radius:10px; padding:3px 12px; }"));
    centred(event);
    auto* ornament = new QHBoxLayout;
    const auto line = [&] {
        auto* l = new QWidget(card_);
        l->setFixedSize(60, 2);
        l->setAttribute(Qt::WA_StyledBackground, true);
        l->setStyleSheet(QStringLiteral("background:%1;").arg(rgba(colour, 0.3)));
        return l;
    };
    ornament->addStretch();
    ornament->addWidget(line(), 0, Qt::AlignVCenter);
    ornament->addWidget(glyph(MaterialIcons::kStar, iconInk, 16, card_));
    ornament->addWidget(line(), 0, Qt::AlignVCenter);
    ornament->addStretch();
    cardColumn->addLayout(ornament);
    // Without a photo path no photo widget is created and the card closes up around the gap.
    if (c.playerPhotoPath) {
        photo_ = new RoundPhoto(110, card_);
        photo_->setObjectName(QStringLiteral("certificatePhoto"));
        photo_->setPhoto(c.playerPhotoPath, true);
        centred(photo_);
    }
    auto* motivationBox = new QWidget(card_);
    motivationBox->setObjectName(QStringLiteral("certificateMotivationBox"));
    motivationBox->setAttribute(Qt::WA_StyledBackground, true);
    // The rule names the box by its object name; a rule without a selector would also apply to the
    // label inside it.
    motivationBox->setStyleSheet(
        QStringLiteral("#certificateMotivationBox { background:%1; border-radius:10px; }")
            .arg(rgba(colour, 0.08)));
    auto* motivationLayout = new QVBoxLayout(motivationBox);
    motivationLayout->setContentsMargins(12, 10, 12, 10);
    QLabel* motivation =
        label(qs(c.getMotivationalMessage()), motivationBox, kInk, 14, false, true);
    motivation->setObjectName(QStringLiteral("certificateMotivation"));
    motivation->setAlignment(Qt::AlignCenter);
    motivationLayout->addWidget(motivation);
    cardColumn->addWidget(motivationBox);

    auto* figures = new QWidget(card_);
    figures->setObjectName(QStringLiteral("certificateFigures"));
    figures->setAttribute(Qt::WA_StyledBackground, true);
    figures->setStyleSheet(
        QStringLiteral("#certificateFigures { background:#F5F5F5; border-radius:10px; }"));
    auto* figureRow = new QHBoxLayout(figures);
    // Adds one column with an icon, a value and a caption. The caption also forms the value
    // label's object name, so "Streak" gives "figureStreak"; changing the caption changes that
    // name as well.
    const auto figure = [&](char16_t g, const std::string& value, const QString& name) {
        auto* box = new QVBoxLayout;
        box->addWidget(glyph(g, iconInk, 20, figures), 0, Qt::AlignHCenter);
        QLabel* v = label(qs(value), figures, kInk, 16, true);
        v->setWordWrap(false);
        v->setAlignment(Qt::AlignCenter);
        v->setObjectName(QStringLiteral("figure") + name);
        box->addWidget(v);
        QLabel* n = label(name, figures, kGrey, 11);
        n->setWordWrap(false);
        n->setAlignment(Qt::AlignCenter);
        box->addWidget(n);
        // A separator goes in front of every figure but the first, so three figures give five
        // items in the row. Only the figures stretch; the separators stay 1 px wide.
        if (figureRow->count() > 0) {
            auto* sep = new QWidget(figures);
            sep->setFixedWidth(1);
            sep->setAttribute(Qt::WA_StyledBackground, true);
            sep->setStyleSheet(QStringLiteral("background:#E0E0E0;"));
            figureRow->addWidget(sep);
        }
        figureRow->addLayout(box, 1);
    };
    figure(MaterialIcons::kTrendingUp, stage_texts::streakFigure(c), QStringLiteral("Streak"));
    figure(MaterialIcons::kCheck, stage_texts::accuracyFigure(c), QStringLiteral("Accuracy"));
    figure(MaterialIcons::kTrackChanges, stage_texts::thresholdFigure(c),
           QStringLiteral("Threshold"));
    cardColumn->addWidget(figures);

    // Whether there is a next step to announce is the certificate's decision; without one the box
    // is left out.
    if (const auto next = c.getNextStageInfo()) {
        auto* box = new QWidget(card_);
        box->setObjectName(QStringLiteral("certificateNextStage"));
        box->setAttribute(Qt::WA_StyledBackground, true);
        box->setStyleSheet(QStringLiteral("#certificateNextStage { background:qlineargradient(x1:0,"
                                          " y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); border:1px "
                                          "solid %3; border-radius:10px; }")
                               .arg(rgba(colour, 0.08), rgba(colour, 0.02), rgba(colour, 0.3)));
        auto* r = new QHBoxLayout(box);
        QLabel* arrow = glyph(MaterialIcons::kArrowForward, iconInk, 18, box);
        arrow->setFixedSize(32, 32);
        arrow->setStyleSheet(QStringLiteral("color:%1; background:%2; border-radius:6px;")
                                 .arg(iconInk.name(), rgba(colour, 0.15)));
        r->addWidget(arrow, 0, Qt::AlignTop);
        QLabel* text = label(qs(*next), box, kInk, 13);
        text->setObjectName(QStringLiteral("certificateNextStageText"));
        r->addWidget(text, 1);
        cardColumn->addWidget(box);
    }
    QLabel* achieved =
        label(qs(stage_texts::achievedOn(c.achievementDate)), card_, kGrey, 12, false, true);
    achieved->setObjectName(QStringLiteral("certificateAchievedOn"));
    achieved->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(achieved);
    if (c.journeyDates) {
        auto* journey = new QWidget(card_);
        journey->setObjectName(QStringLiteral("certificateJourney"));
        auto* j = new QVBoxLayout(journey);
        j->setContentsMargins(0, 0, 0, 0);
        j->addWidget(label(QStringLiteral("Your Training Journey"), journey, kInk, 14, true));
        for (const auto& [stage, date] : stage_texts::journeyRows(c)) {
            // Each row takes the colour of its own stage, not that of the certificate, and uses it
            // unadjusted for the tick and its tint.
            const QColor sc = games_ui::stageColour(stage);
            auto* row = new QHBoxLayout;
            QLabel* mark = glyph(MaterialIcons::kCheck, sc, 14, journey);
            mark->setFixedSize(24, 24);
            mark->setStyleSheet(QStringLiteral("color:%1; background:%2; border-radius:12px;")
                                    .arg(sc.name(), rgba(sc, 0.15)));
            row->addWidget(mark);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            QLabel* name =
                label(qs(std::string(stages::displayName(stage))), journey, kInk, 13, true);
            name->setObjectName(QStringLiteral("journeyStage"));
            texts->addWidget(name);
            texts->addWidget(label(qs(date), journey, kGrey, 11));
            row->addLayout(texts, 1);
            j->addLayout(row);
        }
        cardColumn->addWidget(journey);
    }
    // Wrapped lines make the card's height depend on its width; the scroll area must not
    // squeeze it below that.
    card_->setMinimumHeight(std::max(0, cardColumn->heightForWidth(kCardWidth)));
    column->addWidget(card_, 0, Qt::AlignHCenter);

    // The buttons sit outside the card but inside the scrolled content, with the same fixed width
    // so that both line up.
    auto* buttons = new QWidget(content);
    buttons->setFixedWidth(kCardWidth);
    auto* b = new QVBoxLayout(buttons);
    b->setContentsMargins(0, 0, 0, 0);
    review_ = button(QStringLiteral("Review Session"), MaterialIcons::kAnalytics, buttons);
    review_->setObjectName(QStringLiteral("certificateReview"));
    review_->setStyleSheet(
        QStringLiteral("QPushButton { background:%1; color:white; "
                       "font-weight:bold; border:none; border-radius:8px; }")
            .arg(QColor::fromRgba(readableOn(colour.rgba(), 0xFFFFFFFF)).name()));
    b->addWidget(review_);
    auto* pair = new QHBoxLayout;
    // White text and outline without a fill, meant for the dark gradient behind the buttons, not
    // for the white card.
    const QString outlined = QStringLiteral(
        "QPushButton { color:white; border:1px solid white; border-radius:8px; "
        "background:transparent; }");
    share_ = button(QStringLiteral("Share"), MaterialIcons::kShare, buttons);
    share_->setObjectName(QStringLiteral("certificateShare"));
    share_->setStyleSheet(outlined);
    back_ = button(QStringLiteral("Back to Academy"), MaterialIcons::kArrowBack, buttons);
    back_->setObjectName(QStringLiteral("certificateBack"));
    back_->setStyleSheet(outlined);
    pair->addWidget(share_, 1);
    pair->addWidget(back_, 1);
    b->addLayout(pair);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    connect(review_, &QPushButton::clicked, this, &KXTrainerCertificateWidget::reviewRequested);
    connect(share_, &QPushButton::clicked, this, &KXTrainerCertificateWidget::shareRequested);
    connect(back_, &QPushButton::clicked, this, &KXTrainerCertificateWidget::backRequested);
}

// Draws the dark diagonal backdrop. Since capturePng() renders this widget, the shared picture
// carries the same backdrop.
void KXTrainerCertificateWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x1A, 0x23, 0x7E));
    g.setColorAt(1, QColor(0x0D, 0x11, 0x1F));
    p.fillRect(rect(), g);
}

std::optional<ReviewRequest> certificateReviewRequest(const TrainerCertificateRoute& route) {
    // Without recorded series there is nothing to review. A route from
    // CertificateRoutes::openStored() sets only the certificate and the back action, so it ends
    // here.
    if (route.series.empty())
        return std::nullopt;
    const KXTrainerCertificate& c = route.certificate;
    ReviewRequest r;
    // A new random id on each call, so reviewing the same certificate twice gives two requests
    // with different session ids.
    r.sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    r.series = route.series;
    r.targetType =
        c.eventType == EventType::airPistol10m ? TargetType::airPistol : TargetType::airRifle;
    r.useDecimalScoring = true;
    r.totalScore = route.totalScore;
    r.totalDecimalScore = route.totalDecimalScore;
    r.startTime = route.startTime;
    r.player = route.player;
    // The game is taken from the certificate's type, not from route.game. It decides both the name
    // in front of the stage and the match mode, which have to stay in step.
    const GameKind game = gameOf(c.certificateType);
    const std::string stage(stages::displayName(c.stage));
    switch (game) {
        case GameKind::catchMe:
            r.matchType = "Darir Ed - " + stage;
            r.matchMode = MatchMode::catchMe;
            break;
        case GameKind::kxSpread:
            r.matchType = "ZA Zevore - " + stage;
            r.matchMode = MatchMode::kxSpread;
            break;
        case GameKind::kxTrainer:
            r.matchType = "DU Ruzezuredo - " + stage;
            r.matchMode = MatchMode::kxAcademy;
            break;
    }
    r.elapsedTime = route.duration;
    r.includedPrepTime = false;
    r.includedSightingTime = false;
    r.totalShots = static_cast<int>(c.totalShots);
    r.eventType = c.eventType;
    return r;
}

// Renders the widget with its children into a PNG in memory. An empty result stands for each
// failure: no widget, a widget without area, or an image that could not be encoded.
QByteArray capturePng(QWidget* widget, qreal ratio) {
    if (!widget || widget->size().isEmpty())
        return {};
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // Has to be set before rendering. A 600 x 900 widget at ratio 2 gets 1200 x 1800 pixels but
    // still paints in 600 x 900 coordinates; without this line it would fill only the top left
    // quarter.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so whatever the widget leaves unpainted would show
    // noise.
    image.fill(Qt::transparent);
    widget->render(&image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

KXTrainerCertificateScreen::KXTrainerCertificateScreen(
    TrainerCertificateRoute route, std::function<void(const ReviewRequest&)> openReview,
    QWidget* parent)
    : QWidget(parent), route_(std::move(route)), openReview_(std::move(openReview)) {
    setObjectName(QStringLiteral("trainerCertificateScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reads the member, not the parameter, whose contents have been moved out by now.
    view_ = new KXTrainerCertificateWidget(route_.certificate, this);
    layout->addWidget(view_);
    connect(view_, &KXTrainerCertificateWidget::shareRequested, this,
            &KXTrainerCertificateScreen::shareCertificate);
    connect(view_, &KXTrainerCertificateWidget::reviewRequested, this,
            &KXTrainerCertificateScreen::reviewSession);
    // The screen does not close itself: leaving is up to the route's action, and without one the
    // click does nothing.
    connect(view_, &KXTrainerCertificateWidget::backRequested, this, [this] {
        if (route_.onBack)
            route_.onBack();
    });
    // Single shot, and not started here: it runs only after a successful share.
    removalTimer_.setSingleShot(true);
    removalTimer_.setInterval(kRemoveSharedFileMs);
    connect(&removalTimer_, &QTimer::timeout, this, &KXTrainerCertificateScreen::onRemovalTimer);
}

// The timer is destroyed with the screen and can no longer fire, so a removal still pending has to
// be done here.
KXTrainerCertificateScreen::~KXTrainerCertificateScreen() {
    // A shared picture is not kept because its screen closed early.
    if (pendingRemoval_)
        QFile::remove(*pendingRemoval_);
}

void KXTrainerCertificateScreen::onRemovalTimer() {
    if (pendingRemoval_ && QFile::exists(*pendingRemoval_))
        QFile::remove(*pendingRemoval_);
    // Cleared even if the file had already vanished, so the destructor does not try the same path
    // again.
    pendingRemoval_.reset();
}

// Builds the request anew on each click and hands it to the callback. The message appears only
// when the route has no series.
void KXTrainerCertificateScreen::reviewSession() {
    if (auto request = certificateReviewRequest(route_)) {
        if (openReview_)
            openReview_(*request);
        return;
    }
    TransientStyle style;
    style.durationMs = 2000;
    showTransientMessage(this, QStringLiteral("Session review data not available"), style);
}

// Captures the view, writes the picture to a temporary file and passes it to the share sheet,
// whose answer arrives through a callback. From the moment sharing_ is set, every way out has to
// go through finish(), or the Share button would stay disabled.
void KXTrainerCertificateScreen::shareCertificate() {
    if (sharing_)
        return;
    sharing_ = true;
    view_->shareButton()->setEnabled(false);
    TransientStyle preparing;
    preparing.durationMs = 2000;
    preparing.icon = MaterialIcons::kHourglassTop;
    showTransientMessage(this, QStringLiteral("Preparing certificate..."), preparing);
    // The answer may come after the screen has closed, so the callbacks hold a guarded pointer and
    // test it before touching a member.
    QPointer<KXTrainerCertificateScreen> self(this);
    // Ends one attempt. An empty error only unlocks the button; any other text is shown first,
    // behind a common prefix.
    const auto finish = [self](const QString& error) {
        if (!self)
            return;
        if (!error.isEmpty())
            showTransientMessage(self, QStringLiteral("Failed to share certificate: ") + error,
                                 true);
        self->sharing_ = false;
        self->view_->shareButton()->setEnabled(true);
    };
    // The whole view is the picture, its buttons included.
    const QByteArray png = capturePng(view_, 2.0);
    if (png.isEmpty()) {
        finish(QStringLiteral("Failed to capture certificate image"));
        return;
    }
    // The time in milliseconds keeps the names of successive shares apart.
    const QString path = QDir::tempPath() + QStringLiteral("/certificate_") +
                         QString::number(Clock::nowLocal().millisecondsSinceEpoch()) +
                         QStringLiteral(".png");
    // An empty string means the file was written; anything else is the error text to show.
    const QString writeError = writeFileAtomically(path, png);
    if (!writeError.isEmpty()) {
        finish(writeError);
        return;
    }
    // The certificate's title goes along with the file. The callback keeps its own copies of the
    // path and of finish(), because this method may have returned by the time it runs.
    shareSheet().shareFiles(this, {path}, QString::fromStdString(route_.certificate.getTitle()),
                            [self, path, finish](ShareResult result) {
                                // After a successful share the file stays on disk until the timer
                                // fires or the screen is destroyed, whichever comes first.
                                if (result.status == ShareStatus::success && self) {
                                    self->pendingRemoval_ = path;
                                    self->removalTimer_.start();
                                } else if (result.status == ShareStatus::success) {
                                    // The screen is gone, and with it the timer and the destructor
                                    // that would have removed the file, so it is deleted at once.
                                    QFile::remove(path);
                                }
                                finish(result.error);
                            });
}

}  // namespace korvex
