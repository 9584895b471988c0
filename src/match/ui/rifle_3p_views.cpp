/*
 * Draws the views of a rifle match that passes through kneeling, prone and standing: the
 * position-change prompt, the start button, the progress panel, the chip and the skip dialog. Each
 * is built whole in its constructor from the values passed in and has no setter, so new values
 * need a new widget. The helpers in the unnamed namespace turn sizes and colours into labels,
 * icons and badges, and positionColour keeps a position's colour the same across the views.
 * Choices leave through callbacks that may be empty; showSkipSightingDialog wraps them so that its
 * caller gets one answer however the dialog ends.
 */
#include "match/ui/rifle_3p_views.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/theme/position_colours.h"
#include "ui/app_fonts.h"
#include "ui/modal_overlay.h"
#include "ui/responsive.h"
#include "ui/text_fit.h"

namespace korvex {

namespace {

namespace glyph {
// These code points lie in Unicode's private use area, so they carry a meaning only in the icon
// font: draw them through glyphLabel or glyphIcon. Each fits one char16_t, which lets a single
// QChar hold it.
constexpr char16_t kTimer = 0xe425;
constexpr char16_t kCheckCircle = 0xe86c;
constexpr char16_t kSwapHoriz = 0xe8d4;
constexpr char16_t kSkipNext = 0xe044;
constexpr char16_t kVisibility = 0xe8f4;
constexpr char16_t kPlayArrow = 0xe037;
constexpr char16_t kWarningAmber = 0xf083;
constexpr char16_t kInfo = 0xe88e;
}  // namespace glyph

// The green of done marks is prone's own: one green in every view, and white reads on it.
const QColor kGreen = QColor::fromRgba(kProneGreen);
// The warnings' orange: the prompt's white timer warning stands on it, and the skip dialog's
// warning icon is drawn in it on white. The plain orange (0xFFF97316) reads at only 2.8:1 against
// white either way.
const QColor kDeepOrange(0xFFC2410Cu);
// Grey 600: grey 500 read a shade too faint on the panel grey.
const QColor kGrey(0xFF4B5563u);
// Also the default of textLabel: a caller that names no colour gets this one.
const QColor kNearBlack(0xFF111827u);
const QColor kTrack(0xFFE5E7EBu);
const QColor kPanelGrey(0xFFF3F4F6u);
const QColor kLightBlue(0xFFEFF6FFu);
const QColor kBlue(0xFF2563EBu);

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* textLabel(const QString& text, double size, QWidget* parent, bool bold = false,
                  const QColor& colour = kNearBlack) {
    auto* l = new QLabel(text, parent);
    // Without a fixed format QLabel guesses, and a text that looks like markup would be rendered
    // instead of shown.
    l->setTextFormat(Qt::PlainText);
    // The floor of 1 keeps the font size valid where a small size would round to 0.
    QFont f = AppFonts::display(std::max(1, wholePixels(size)));
    f.setBold(bold);
    // The display face's capitals stand at half its size: a caption's counts ("0/20") grow to
    // where they read.
    l->setFont(text_fit::legible(f));
    // HexArgb writes the alpha as well ("#AARRGGBB"). The chip's faded count relies on it: name()
    // alone would drop the alpha and show full white.
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

QLabel* glyphLabel(char16_t code, double size, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(code)), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(wholePixels(size)));
    // Written as "#RRGGBB", so an alpha in the colour is lost here: pass opaque colours.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

// Paints one glyph into a square pixmap, since a button takes its icon as a picture while its own
// text stays in the display font. The same size serves as the pixmap's side and the font size.
QIcon glyphIcon(char16_t code, const QColor& colour, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it has to be cleared before the glyph is drawn on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(AppFonts::icons(size));
    p.setPen(colour);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(code)));
    return QIcon(pixmap);
}

// A coloured badge: an icon and a text in one row.
QWidget* badge(char16_t icon, const QString& text, const QColor& background, const QColor& fg,
               const ResponsiveUtils& r, QWidget* parent, QLabel** textOut = nullptr) {
    auto* w = new QWidget(parent);
    w->setObjectName("badge");
    w->setAttribute(Qt::WA_StyledBackground);
    // The "#badge" selector keeps the background and the rounding to this widget; a bare rule
    // would pass down to the icon and the label inside it.
    w->setStyleSheet(QStringLiteral("#badge { background: %1; border-radius: %2px; }")
                         .arg(background.name(QColor::HexArgb))
                         .arg(wholePixels(r.cardRadius() / 2)));
    auto* row = new QHBoxLayout(w);
    const int pad = wholePixels(r.smallPadding());
    // Whole-number halving: a pad of 9 gives 9 at the sides and 4 above and below.
    row->setContentsMargins(pad, pad / 2, pad, pad / 2);
    row->addWidget(glyphLabel(icon, r.smallIconSize(), fg, w));
    QLabel* label = textLabel(text, r.bodySize(), w, true, fg);
    row->addWidget(label, 1);
    // The prompt passes textOut for the completed position, to hand the label out later, and
    // leaves it null for the timer warning.
    if (textOut)
        *textOut = label;
    return w;
}

}  // namespace

// The switch has no default, so a compiler that checks enums can point out a position added later.
// Standing leaves through the return below, which also gives any value outside the enum a colour.
QColor positionColour(RiflePosition position) {
    switch (position) {
        case RiflePosition::kneeling:
            return QColor::fromRgba(kKneelingBlue);
        case RiflePosition::prone:
            return QColor::fromRgba(kProneGreen);
        case RiflePosition::standing:
            break;
    }
    return QColor::fromRgba(kStandingRed);
}

// --- The prompt ----------------------------------------------------------------------------------

PositionSightingPrompt::PositionSightingPrompt(RiflePosition position,
                                               std::optional<RiflePosition> completed,
                                               int shotsCompleted,
                                               std::function<void()> onStartSighting,
                                               std::function<void()> onSkip, QWidget* parent)
    : QWidget(parent) {
    // Sizes come from the parent, or from the widget itself when it has none. They are read once,
    // here, so a later change of the window does not rescale the card.
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    const QColor colour = positionColour(position);
    setObjectName("positionPrompt");
    // A QWidget subclass that has no paintEvent of its own draws the sheet's background and border
    // only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#positionPrompt { background: white; border: 3px solid %1; "
                                 "border-radius: %2px; }")
                      .arg(colour.name())
                      .arg(wholePixels(r.cardRadius())));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    // The widget owns its effect and holds just one: setting another would delete this shadow.
    setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(this);
    const int pad = wholePixels(r.largePadding());
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(wholePixels(r.mediumPadding()));
    layout->addWidget(badge(glyph::kTimer, "Timer is running!", kDeepOrange, Qt::white, r, this));
    // With no completed position the row is left out, shotsCompleted goes unused and completed_
    // keeps its null, so callers of completedBadge() must check it.
    if (completed) {
        layout->addWidget(badge(glyph::kCheckCircle,
                                q(displayName(*completed)) + ": " +
                                    QString::number(shotsCompleted) + " shots completed",
                                kGreen, Qt::white, r, this, &completed_));
    }
    auto* headingRow = new QHBoxLayout;
    headingRow->addStretch(1);
    headingRow->addWidget(glyphLabel(glyph::kSwapHoriz, r.iconSize() * 1.2, colour, this));
    // Coloured for the position being entered, like the border and the start button, while the
    // badge above speaks of the one just left.
    heading_ =
        textLabel("Change to " + q(displayName(position)), r.titleSize(), this, true, colour);
    heading_->setObjectName("promptHeading");
    headingRow->addWidget(heading_);
    headingRow->addStretch(1);
    layout->addLayout(headingRow);
    QLabel* phase = textLabel("Sighting Phase", r.bodySize(), this, false, kGrey);
    phase->setAlignment(Qt::AlignCenter);
    layout->addWidget(phase);

    auto* buttons = new QHBoxLayout;
    const int iconPx = wholePixels(r.smallIconSize());
    skip_ = new QPushButton("Skip Sighting", this);
    skip_->setIcon(glyphIcon(glyph::kSkipNext, kGrey, iconPx));
    skip_->setFont(AppFonts::display(wholePixels(r.bodySize())));
    skip_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; "
                                        "background: white; border-radius: 8px; padding: 8px; }")
                             .arg(kGrey.name()));
    start_ = new QPushButton("Start Sighting", this);
    start_->setIcon(glyphIcon(glyph::kVisibility, Qt::white, iconPx));
    start_->setFont(AppFonts::display(wholePixels(r.bodySize())));
    start_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: "
                                         "none; border-radius: 8px; padding: 8px; }")
                              .arg(colour.name()));
    // Equal stretch gives both buttons the same width, whatever the length of their texts.
    buttons->addWidget(skip_, 1);
    buttons->addWidget(start_, 1);
    layout->addLayout(buttons);
    QLabel* hint = textLabel("Shoot sighting shots to adjust, then tap \"Start Match\" when ready",
                             r.smallTextSize(), this, false, kGrey);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    // The callback is copied into the connection and lives as long as it does; an empty one makes
    // the click do nothing. Neither button hides the card: taking it away is left to the callback.
    connect(skip_, &QPushButton::clicked, this, [onSkip] {
        if (onSkip)
            onSkip();
    });
    connect(start_, &QPushButton::clicked, this, [onStartSighting] {
        if (onStartSighting)
            onStartSighting();
    });
}

// --- Start Match ---------------------------------------------------------------------------------

StartMatchFAB::StartMatchFAB(RiflePosition position, std::function<void()> onPressed,
                             QWidget* parent)
    : QPushButton("Start Match", parent), background_(positionColour(position)) {
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    QFont f = AppFonts::display(wholePixels(r.bodySize()));
    f.setBold(true);
    setFont(f);
    setIcon(glyphIcon(glyph::kPlayArrow, Qt::white, wholePixels(r.iconSize())));
    // sizeHint() depends on the sheet's padding, so a first sheet with square ends goes on before
    // the height is measured. A hint of 48 then gives a radius of 24. The font and the icon are
    // set earlier because they count towards the hint too.
    roundEnds(0);
    roundEnds(sizeHint().height() / 2);
    connect(this, &QPushButton::clicked, this, [onPressed] {
        if (onPressed)
            onPressed();
    });
}

// Rebuilds the whole sheet, because the radius cannot be changed apart from the colours and the
// padding.
void StartMatchFAB::roundEnds(int radius) {
    // An extended floating button is round at its ends: a radius of half its height. Qt draws a
    // radius past that with square corners, so it follows the height the button is given.
    const QString sheet = QStringLiteral("QPushButton { color: white; background: %1; border: "
                                         "none; border-radius: %2px; padding: 12px 20px; }")
                              .arg(background_.name())
                              .arg(radius);
    // Setting a sheet restyles the button and can lead to another resize. Skipping an unchanged
    // one ends that round: heights of 48 and 49 both halve to 24 and give the same sheet.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

// The layout may give the button another height than the hint the constructor measured, so the
// radius is worked out again from the real one.
void StartMatchFAB::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    roundEnds(height() / 2);
}

// --- Progress ------------------------------------------------------------------------------------

FillBar::FillBar(double fill, QColor colour, QWidget* parent)
    : QWidget(parent), fill_(std::clamp(fill, 0.0, 1.0)), colour_(colour) {
    // The corner radius of 2 in paintEvent is half of this height, which makes the ends round.
    // Change the two together.
    setFixedHeight(4);
    setMinimumWidth(20);
}

// Paints the track over the full width first and the fill on top of it. At a width of 60 a fill of
// 0.25 covers 15 pixels; the QRectF keeps fractions, so small steps are not rounded away.
void FillBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kTrack);
    p.drawRoundedRect(rect(), 2, 2);
    // An empty bar shows the bare track. The constructor has clamped fill_ to 0..1, so the fill
    // cannot run past the right edge either.
    if (fill_ > 0) {
        p.setBrush(colour_);
        p.drawRoundedRect(QRectF(0, 0, width() * fill_, height()), 2, 2);
    }
}

PositionProgressBar::PositionProgressBar(RiflePosition current, int shotsInPosition,
                                         int totalMatchShots, bool isInitialSighting,
                                         int shotsPerPosition, QWidget* parent)
    : QWidget(parent) {
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    setObjectName("progressPanel");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#progressPanel { background: %1; border-radius: 8px; }")
                      .arg(kPanelGrey.name()));
    auto* layout = new QVBoxLayout(this);
    const int pad = wholePixels(r.smallPadding());
    layout->setContentsMargins(pad, pad, pad, pad);
    auto* row = new QHBoxLayout;
    row->setSpacing(wholePixels(r.smallPadding()));
    // The rules of the match are applied in this call; the loop below only turns its segments into
    // widgets, in the order they come.
    const auto segments = positionProgressSegments(current, shotsInPosition, totalMatchShots,
                                                   isInitialSighting, shotsPerPosition);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const PositionSegment& s = segments[i];
        const QColor colour = positionColour(s.position);
        // segments_ has three places and the index is not checked here, so the call above must not
        // return more than three segments.
        SegmentView& view = segments_[i];
        auto* column = new QVBoxLayout;
        auto* letterRow = new QHBoxLayout;
        letterRow->addStretch(1);
        // The active position stands out by bold type and its own colour; the others are grey.
        view.letter = textLabel(q(shortName(s.position)), r.bodySize(), this, s.active,
                                s.active ? colour : kGrey);
        letterRow->addWidget(view.letter);
        // For a segment that is not done, view.check keeps its null, which tells users of
        // segment() that there is no mark.
        if (s.done) {
            view.check = glyphLabel(glyph::kCheckCircle, r.smallIconSize() * 0.8, kGreen, this);
            letterRow->addWidget(view.check);
        }
        letterRow->addStretch(1);
        column->addLayout(letterRow);
        // Done wins over the position's colour: a finished segment is green whichever position it
        // belongs to.
        view.bar = new FillBar(s.fill, s.done ? kGreen : colour, this);
        column->addWidget(view.bar);
        view.count = textLabel(QString::number(s.count) + "/" + QString::number(shotsPerPosition),
                               r.captionSize(), this, false, s.active ? kNearBlack : kGrey);
        view.count->setAlignment(Qt::AlignCenter);
        column->addWidget(view.count);
        row->addLayout(column, 1);
    }
    layout->addLayout(row);
    // The total runs over three positions: with 20 shots each and 27 fired it reads "27 / 60
    // shots".
    total_ = textLabel(
        QString::number(totalMatchShots) + " / " + QString::number(3 * shotsPerPosition) + " shots",
        r.captionSize(), this, false, kGrey);
    total_->setAlignment(Qt::AlignCenter);
    layout->addWidget(total_);
}

// --- Chip ----------------------------------------------------------------------------------------

PositionIndicator3PCompact::PositionIndicator3PCompact(RiflePosition position,
                                                       Position3PPhase phase, int shotsInPosition,
                                                       bool isInitialSighting, int shotsPerPosition,
                                                       QWidget* parent)
    : QWidget(parent) {
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    const int pad = wholePixels(r.smallPadding());
    row->setContentsMargins(pad, pad / 2, pad, pad / 2);
    row->setSpacing(4);
    // The opening sighting comes before everything else: position, phase and both shot numbers are
    // ignored, and count_ stays null.
    if (isInitialSighting) {
        colour_ = kOpeningSightingGrey;
        label_ = textLabel("SIGHT", r.smallTextSize(), this, true, Qt::white);
        row->addWidget(label_);
        return;
    }
    colour_ = positionColour(position);
    // Any phase other than match is labelled as sighting.
    const bool match = phase == Position3PPhase::match;
    label_ = textLabel(q(shortName(position)) + (match ? "-M" : "-S"), r.smallTextSize(), this,
                       true, Qt::white);
    row->addWidget(label_);
    // Only the match has a quota to show: after 7 of 20 shots the chip reads "7/20" beside its
    // letter.
    if (match) {
        QColor faded(Qt::white);
        // Slightly see-through white lets some of the chip's colour through, so the count stands
        // back behind the label.
        faded.setAlphaF(0.9);
        count_ =
            textLabel(QString::number(shotsInPosition) + "/" + QString::number(shotsPerPosition),
                      r.captionSize(), this, true, faded);
        row->addWidget(count_);
    }
}

// The chip paints its own background, so it needs no style sheet or styled-background attribute.
// The labels are children with transparent backgrounds and appear on top of it.
void PositionIndicator3PCompact::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawRoundedRect(rect(), 8, 8);
}

// --- Skip dialog ---------------------------------------------------------------------------------

SkipSightingDialog::SkipSightingDialog(RiflePosition position, std::function<void()> onConfirm,
                                       std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent) {
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    setObjectName("skipSightingDialog");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#skipSightingDialog { background: white; border-radius: 16px; }");
    auto* layout = new QVBoxLayout(this);
    const int pad = wholePixels(r.largePadding());
    layout->setContentsMargins(pad, pad, pad, pad);
    auto* title = new QHBoxLayout;
    title->addWidget(glyphLabel(glyph::kWarningAmber, r.iconSize(), kDeepOrange, this));
    title->addWidget(textLabel("Skip Sighting?", r.subtitleSize(), this, true), 1);
    layout->addLayout(title);
    QLabel* question = textLabel(
        "Are you sure you want to skip sighting for " + q(displayName(position)) + " position?",
        r.bodySize(), this);
    // The question is one long sentence; without wrapping it would force the dialog to its full
    // width.
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* box = new QWidget(this);
    box->setObjectName("infoBox");
    box->setAttribute(Qt::WA_StyledBackground);
    // Limited by name to the box, so the icon and the text inside keep their transparent
    // backgrounds.
    box->setStyleSheet(
        QStringLiteral("#infoBox { background: %1; border-radius: 8px; }").arg(kLightBlue.name()));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->addWidget(glyphLabel(glyph::kInfo, r.smallIconSize(), kBlue, box));
    QLabel* info = textLabel("Match shots will start immediately. Timer is still running!",
                             r.smallTextSize(), box, false, kNearBlack);
    info->setWordWrap(true);
    boxRow->addWidget(info, 1);
    layout->addWidget(box);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setFlat(true);
    cancel_->setFont(AppFonts::display(wholePixels(r.bodySize())));
    cancel_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 8px; }").arg(kGrey.name()));
    // "&&": a single "&" would mark a mnemonic and vanish from the label.
    confirm_ = new QPushButton("Skip && Start Match", this);
    confirm_->setFont(AppFonts::display(wholePixels(r.bodySize())));
    // Confirming leads into the match in this position, so the button wears the position's colour,
    // while "Cancel" stays flat and grey.
    confirm_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: "
                                           "none; border-radius: 8px; padding: 8px 14px; }")
                                .arg(positionColour(position).name()));
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);
    layout->addLayout(actions);
    // Neither button closes the dialog; whoever shows it does that in the callbacks, as
    // showSkipSightingDialog does.
    connect(cancel_, &QPushButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    connect(confirm_, &QPushButton::clicked, this, [onConfirm] {
        if (onConfirm)
            onConfirm();
    });
}

QWidget* showSkipSightingDialog(QWidget* host, RiflePosition position,
                                std::function<void(bool)> answer) {
    auto* overlay = new ModalOverlay(host, false);
    // Shared by all copies of reply, which sit in the two buttons' callbacks and in the two
    // connections below. A plain bool would be copied into each, and each could then answer once.
    auto answered = std::make_shared<bool>(false);
    auto reply = [answer, answered](bool choice) {
        // The flag is set before answer runs, so an answer that itself closes the overlay does not
        // cause a second one.
        if (*answered)
            return;
        *answered = true;
        if (answer)
            answer(choice);
    };
    // answer may take down the screen and the overlay with it; the QPointer then turns null and
    // the close is skipped.
    QPointer<ModalOverlay> guard(overlay);
    // Built without a parent, so the dialog takes its sizes from itself and not from the host.
    auto* dialog = new SkipSightingDialog(
        position,
        [guard, reply] {
            // The reply must come before the close: closing emits closed, whose reply(false) would
            // otherwise get in first and turn a confirmation into a no.
            reply(true);
            if (guard)
                guard->closeOverlay();
        },
        [guard, reply] {
            reply(false);
            if (guard)
                guard->closeOverlay();
        });
    overlay->setPanel(dialog);
    // Closed any other way (the screen goes, the program closes it): no.
    QObject::connect(overlay, &ModalOverlay::closed, [reply] { reply(false); });
    // Covers an overlay deleted without being closed. The signal comes from QObject's destructor,
    // so the lambda holds reply alone and must not touch the overlay. What answer captures has to
    // be still alive at that moment.
    QObject::connect(overlay, &QObject::destroyed, [reply] { reply(false); });
    // Opened last, when the panel and both ways of closing are already wired.
    overlay->open();
    return overlay;
}

}  // namespace korvex
