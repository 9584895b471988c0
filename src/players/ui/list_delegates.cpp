/*
 * Paints the player cards, the session cards of the resume screen and the session lines of the
 * profile page, and turns clicks on the cards into signals naming the row and part. For the cards,
 * painting, clicks and tooltips all take a control's place from partRect, so a control is hit
 * where it is drawn. CardDelegate remembers the pressed part and row between press and release.
 * Rows inside a card are placed at fixed pixel offsets, so the size hints have to be kept in step
 * with what paint draws.
 */
#include "players/ui/list_delegates.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImageReader>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "core/theme/readable_colour.h"
#include "players/list_models.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"
#include "ui/round_photo.h"

namespace korvex {

using namespace player_ui;

namespace {

const QColor kCardHover(0xFF4B5563);
const QColor kLightText(0xFFE5E7EB);
const QColor kAmber(0xFFF59E0B);
const QColor kTrack(0xFFE5E7EB);
const QColor kBorder(0xFFE5E7EB);
const QColor kSubtleGrey(0xFF6B7280);
// The subtle grey reads on a white card, not on the page's grey under the headings (4.2:1).
const QColor kHeadingGrey(0xFF4B5563);

// Sizes are in pixels because the text rows are pixel heights too; a size in points would grow
// with the screen's resolution and outgrow its row.
QFont pixelFont(const QFont& base, int px, bool bold = false) {
    QFont f(base);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// An icon is one character of the icon font, centred in its box. The font is loaded first, since
// this can be the first thing painted.
void drawGlyph(QPainter* p, const QRectF& box, char16_t glyph, int px, const QColor& color) {
    AppFonts::ensureLoaded();
    p->setFont(AppFonts::icons(px));
    p->setPen(color);
    p->drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
}

// Text in one line from `x` within `width`, vertically centred on the band; elided only when
// the window is narrower than any the program is laid out for.
void drawLine(QPainter* p, const QFont& font, const QColor& color, const QRect& band,
              const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    p->setFont(font);
    p->setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, band.width());
    p->drawText(band, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

// ---- CardDelegate ---------------------------------------------------------------------------

CardPart CardDelegate::partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                              const QPoint& pos) const {
    // The first part that contains the point wins, so a delegate must list small parts before the
    // card that lies under them. With the card first, no button on it could be hit.
    for (CardPart part : parts(index))
        if (partRect(option, index, part).contains(pos))
            return part;
    return CardPart::none;
}

// Gives a part's place in the view's own coordinates, as painting would have it. The view must
// already have a model. A row that does not exist, or a delegate of another kind, gives an empty
// rectangle.
QRect CardDelegate::partRectIn(QListView* view, int row, CardPart part) {
    auto* delegate = qobject_cast<CardDelegate*>(view->itemDelegate());
    const QModelIndex index = view->model()->index(row, 0);
    if (!delegate || !index.isValid())
        return {};
    QStyleOptionViewItem option;
    // Only the rectangle and the widget are filled in, as partRect reads nothing else of the
    // option. A partRect that came to use the font or state would get defaults here.
    option.rect = view->visualRect(index);
    option.widget = view;
    return delegate->partRect(option, index, part);
}

bool CardDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const CardPart part = partAt(option, index, mouse->position().toPoint());
    // A press only notes where it began and is reported as not handled; the release decides
    // whether it was a click.
    if (type == QEvent::MouseButtonPress) {
        pressed_ = part;
        pressedRow_ = index.row();
        return false;
    }
    if (type == QEvent::MouseButtonDblClick) {
        // The second press of a double click acts no second time.
        pressed_ = CardPart::none;
        return true;
    }
    // Both ends of the click must agree: pressing edit in row 2 and letting go over export, or
    // over row 3, does nothing. The test for none keeps a release without a noted press from
    // matching empty space.
    const bool hit = part != CardPart::none && part == pressed_ && index.row() == pressedRow_;
    // Cleared before the signal goes out, so that a receiver which opens a dialog or changes the
    // list leaves no old press behind.
    pressed_ = CardPart::none;
    pressedRow_ = -1;
    if (hit)
        emit partClicked(index.row(), part);
    return hit;
}

bool CardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTip(partAt(option, index, event->pos()));
    // A part without a tip must take down the one still showing from the part next to it.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// ---- PlayerCardDelegate ---------------------------------------------------------------------

namespace {
constexpr int kCardSideMargin = 16;
constexpr int kCardGap = 4;
constexpr int kPlayerButton = 40;

int photoSide(const QStyleOptionViewItem& option) {
    // Twice the tier's icon size.
    const double icon = option.widget ? responsiveUtilsFor(option.widget).iconSize() : 24.0;
    // Without a widget the icon counts as 24, which gives a side of 48. Icons smaller than 20
    // still give 40.
    return std::max(40, wholePixels(icon * 2));
}

QRect playerCardRect(const QStyleOptionViewItem& option) {
    return option.rect.adjusted(kCardSideMargin, kCardGap, -kCardSideMargin, -kCardGap);
}
}  // namespace

QSize PlayerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The taller of the photo and a text block of 56 sets the height. A 48 pixel photo gives 56 +
    // 24 + 8 = 88, of which the card itself is 80 once playerCardRect has taken its gap off at top
    // and bottom.
    const int content = std::max(photoSide(option), 16 + 14 + 14 + 12);
    return {200, content + 24 + 2 * kCardGap};
}

std::vector<CardPart> PlayerCardDelegate::parts(const QModelIndex& index) const {
    if (index.data(PlayerListModel::kSelectionModeRole).toBool())
        return {CardPart::check, CardPart::card};
    return {CardPart::edit, CardPart::exportPlayer, CardPart::deletePlayer, CardPart::card};
}

QRect PlayerCardDelegate::partRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                                   CardPart part) const {
    const QRect card = playerCardRect(option);
    const bool selecting = index.data(PlayerListModel::kSelectionModeRole).toBool();
    // Buttons are counted from the right edge and touch each other. With card.right() at 383,
    // button 0 covers 336 to 375 and button 2 covers 256 to 295. The + 1 is there because QRect's
    // right() is the last pixel inside, not the one after it.
    auto button = [&card](int fromRight) {
        const int right = card.right() - 8 - fromRight * kPlayerButton;
        return QRect(right - kPlayerButton + 1, card.center().y() - kPlayerButton / 2,
                     kPlayerButton, kPlayerButton);
    };
    switch (part) {
        case CardPart::card:
            return card;
        // The tick box and the three buttons never exist together. A part the current mode hides
        // gets an empty rectangle, which contains no point and so cannot be clicked.
        case CardPart::check:
            return selecting ? QRect(card.left() + 8, card.center().y() - 16, 32, 32) : QRect();
        case CardPart::deletePlayer:
            return selecting ? QRect() : button(0);
        case CardPart::exportPlayer:
            return selecting ? QRect() : button(1);
        case CardPart::edit:
            return selecting ? QRect() : button(2);
        default:
            return {};
    }
}

QString PlayerCardDelegate::toolTip(CardPart part) const {
    switch (part) {
        case CardPart::edit:
            return QStringLiteral("Edit Player");
        case CardPart::exportPlayer:
            return QStringLiteral("Export Player");
        case CardPart::deletePlayer:
            return QStringLiteral("Delete Player");
        default:
            return {};
    }
}

// The reference points into the cache or at the shared empty image. A later insertion can push the
// entry out, so it should be used at once and not kept.
const QImage& PlayerCardDelegate::photo(const QString& path, int side) const {
    static const QImage none;
    if (path.isEmpty())
        return none;
    // The side is part of the key because it changes with the window's size tier, and a picture
    // scaled for one tier would be blurred or too small in another.
    const QString key = path + QLatin1Char('@') + QString::number(side);
    if (QImage* cached = photos_.object(key))
        return *cached;
    // Read once at the card's size: a photo from a phone is many times larger than the card.
    QImageReader reader(path);
    // Applies the orientation stored in the file, without which many phone photos would lie on
    // their side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A file that cannot be read leaves a null image, which is not scaled but is still cached, so
    // the disk is not tried again at every repaint. The longer edge is fitted to the side: 4000 by
    // 3000 at 48 becomes 48 by 36.
    if (!image.isNull())
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    auto* stored = new QImage(std::move(image));
    // The cache owns the image from here on and deletes it when it drops the entry.
    photos_.insert(key, stored);
    return *stored;
}

void PlayerCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The painter is shared with the other rows, so pen, brush, font and hints must be put back
    // before returning.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = playerCardRect(option);
    const bool selecting = index.data(PlayerListModel::kSelectionModeRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 10, 10);
    p->fillPath(shape, hovered ? kCardHover : kDarkGrey);

    int x = card.left() + 12;
    if (selecting) {
        const QRect box = partRect(option, index, CardPart::check);
        QStyleOptionButton check;
        // The visible box is 18 pixels inside a 32 pixel click area, which makes it easier to hit
        // than it looks.
        check.rect = QRect(box.center().x() - 9, box.center().y() - 9, 18, 18);
        check.state = QStyle::State_Enabled |
                      (index.data(PlayerListModel::kSelectedRole).toBool() ? QStyle::State_On
                                                                           : QStyle::State_Off);
        // A light box on the dark card, ticked in the card's colour.
        p->setPen(QPen(kLightText, 2));
        p->setBrush(check.state & QStyle::State_On ? QBrush(kLightText) : Qt::NoBrush);
        p->drawRoundedRect(QRectF(check.rect), 3, 3);
        if (check.state & QStyle::State_On)
            drawGlyph(p, QRectF(check.rect), MaterialIcons::kCheck, 16, kDarkGrey);
        // The photo moves over to make room: it starts 47 pixels into the card while selecting,
        // against 12 otherwise.
        x = box.right() + 8;
    }
    const int side = photoSide(option);
    const QRectF photoBox(x, card.center().y() - side / 2.0, side, side);
    RoundPhoto::paintDisc(*p, photoBox,
                          photo(index.data(PlayerListModel::kPhotoPathRole).toString(), side),
                          index.data(PlayerListModel::kMaleRole).toBool());

    const int textLeft = qRound(photoBox.right()) + 12;
    // The text ends before edit, the leftmost of the buttons. While selecting, that rectangle is
    // empty and its left edge means nothing, so the card's own edge is used.
    const int textRight =
        selecting ? card.right() - 12 : partRect(option, index, CardPart::edit).left() - 8;
    // Held at zero, as a very narrow window would otherwise give the rows a negative width.
    const int width = std::max(0, textRight - textLeft);
    // The three rows are 22, 18 and 18 high, 58 together, so starting 30 above the centre keeps
    // the block in the middle of the card.
    const int top = card.center().y() - 30;
    drawLine(p, pixelFont(option.font, 16, true), Qt::white, QRect(textLeft, top, width, 22),
             index.data(Qt::DisplayRole).toString());
    drawLine(p, pixelFont(option.font, 13), kLightText, QRect(textLeft, top + 22, width, 18),
             index.data(PlayerListModel::kCategoryRole).toString());
    drawGlyph(p, QRectF(textLeft, top + 40, 16, 18), MaterialIcons::kStar, 15, kAmber);
    drawLine(p, pixelFont(option.font, 13), kLightText,
             QRect(textLeft + 20, top + 40, std::max(0, width - 20), 18),
             index.data(PlayerListModel::kBestScoreRole).toString());

    if (!selecting) {
        const QColor normal = Qt::white;
        drawGlyph(p, partRect(option, index, CardPart::edit), MaterialIcons::kEdit, 22, normal);
        drawGlyph(p, partRect(option, index, CardPart::exportPlayer), MaterialIcons::kDownload, 22,
                  normal);
        // The bin in red: deleting a player deletes their whole history.
        drawGlyph(p, partRect(option, index, CardPart::deletePlayer), MaterialIcons::kDelete, 22,
                  QColor(0xFFF87171));
    }
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(kLightText, 1, Qt::DotLine));
        // Cleared because a brush left over from the tick box would fill the whole ring and cover
        // the card.
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(card).adjusted(2, 2, -2, -2), 8, 8);
    }
    p->restore();
}

// ---- SessionCardDelegate --------------------------------------------------------------------

namespace {
// Each offset builds on the one before, so a changed row height moves all that lies below it and
// the card grows with it. The bar starts at 16 + 32 + 8 = 56, the figures at 72, the button at
// 104, and the card is 160 high.
constexpr int kSessionPad = 16;
constexpr int kNameRow = 32;
constexpr int kBarTop = kSessionPad + kNameRow + 8;
constexpr int kBarHeight = 6;
constexpr int kStatsTop = kBarTop + kBarHeight + 10;
constexpr int kStatsHeight = 22;
constexpr int kActionTop = kStatsTop + kStatsHeight + 10;
constexpr int kActionHeight = 40;
constexpr int kSessionCardHeight = kActionTop + kActionHeight + kSessionPad;

QRect sessionCardRect(const QStyleOptionViewItem& option) {
    // A landscape window keeps a wide margin at both sides of the cards.
    int side = kCardSideMargin;
    if (option.widget) {
        const ResponsiveUtils r = responsiveUtilsFor(option.widget);
        if (r.isLandscape())
            side = wholePixels(r.largePadding());
    }
    return option.rect.adjusted(side, 6, -side, -6);
}
}  // namespace

QSize SessionCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The 12 is the gap of 6 that sessionCardRect takes off at top and bottom. The two must change
    // together, or the button loses its padding under it.
    return {200, kSessionCardHeight + 12};
}

std::vector<CardPart> SessionCardDelegate::parts(const QModelIndex&) const {
    // The card itself is not listed, so a click beside the two controls does nothing. They do not
    // overlap, so their order is free.
    return {CardPart::deleteSession, CardPart::action};
}

QRect SessionCardDelegate::partRect(const QStyleOptionViewItem& option, const QModelIndex&,
                                    CardPart part) const {
    const QRect card = sessionCardRect(option);
    switch (part) {
        case CardPart::card:
            return card;
        case CardPart::deleteSession:
            // The 36 pixel click area ends 8 pixels from the card's edge, reaching into the
            // padding, so that the 24 pixel bin centred in it lines up roughly with the content
            // below.
            return QRect(card.right() - kSessionPad - 36 + 1 + 8, card.top() + kSessionPad - 2, 36,
                         36);
        case CardPart::action:
            return QRect(card.left() + kSessionPad, card.top() + kActionTop,
                         card.width() - 2 * kSessionPad, kActionHeight);
        default:
            return {};
    }
}

QString SessionCardDelegate::toolTip(CardPart part) const {
    return part == CardPart::deleteSession ? QStringLiteral("Delete Session") : QString();
}

void SessionCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = sessionCardRect(option);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 10, 10);
    p->fillPath(shape, Qt::white);
    p->setPen(QPen(kBorder, 1));
    p->drawPath(shape);

    const int left = card.left() + kSessionPad;
    const int inner = card.width() - 2 * kSessionPad;
    const QRect del = partRect(option, index, CardPart::deleteSession);
    drawLine(p, pixelFont(option.font, 15, true), kNearBlack,
             QRect(left, card.top() + kSessionPad, std::max(0, del.left() - 8 - left), kNameRow),
             index.data(Qt::DisplayRole).toString());
    drawGlyph(p, del, MaterialIcons::kDeleteOutline, 24, kRed);

    const int fired = index.data(SessionCardModel::kFiredRole).toInt();
    // At least 1, because the bar's width is divided by it.
    const int required = std::max(1, index.data(SessionCardModel::kRequiredRole).toInt());
    const QRectF track(left, card.top() + kBarTop, inner, kBarHeight);
    p->setPen(Qt::NoPen);
    p->setBrush(kTrack);
    p->drawRoundedRect(track, 3, 3);
    // The width is worked out in floating point: on a 300 pixel track, 15 of 60 fills 75. With no
    // shot fired nothing is drawn over the track.
    if (fired > 0) {
        p->setBrush(kAccentGrey);
        p->drawRoundedRect(
            QRectF(track.left(), track.top(), track.width() * fired / required, kBarHeight), 3, 3);
    }

    const QFont body = pixelFont(option.font, 14);
    const QFont bold = pixelFont(option.font, 14, true);
    const int y = card.top() + kStatsTop;
    int x = left;
    // These two helpers draw at x and then move it on, so the order of the calls below is the
    // order on the card.
    auto text = [&](const QFont& font, const QString& t) {
        const int w = QFontMetrics(font).horizontalAdvance(t);
        // One pixel wider than measured, so that rounding cannot make drawLine shorten a text that
        // fits.
        drawLine(p, font, kNearBlack, QRect(x, y, w + 1, kStatsHeight), t);
        x += w;
    };
    auto glyph = [&](char16_t g) {
        drawGlyph(p, QRectF(x, y, 20, kStatsHeight), g, 18, kAccentGrey);
        x += 24;
    };
    glyph(MaterialIcons::kSportsScore);
    text(body, QString::number(fired) + QLatin1Char('/') + QString::number(required));
    const QString remaining = index.data(SessionCardModel::kRemainingRole).toString();
    // Without a remaining time its icon and gap go too, and the score moves up beside the shot
    // count.
    if (!remaining.isEmpty()) {
        x += 16;
        glyph(MaterialIcons::kTimer);
        text(body, remaining);
    }
    x += 16;
    text(body, QStringLiteral("Score: "));
    text(bold, index.data(SessionCardModel::kScoreRole).toString());

    const bool completedTab = index.data(SessionCardModel::kCompletedTabRole).toBool();
    const QRect action = partRect(option, index, CardPart::action);
    QPainterPath button;
    // The outline is 2 pixels wide and centred on this path, so drawing it 1 pixel in keeps it
    // inside the click area.
    button.addRoundedRect(QRectF(action).adjusted(1, 1, -1, -1), 6, 6);
    const QString label =
        completedTab ? QStringLiteral("View Details") : QStringLiteral("Resume Session");
    const QColor ink = completedTab ? kAccentGrey : QColor(Qt::white);
    if (completedTab) {
        p->fillPath(button, Qt::white);
        p->setPen(QPen(kAccentGrey, 2));
        p->drawPath(button);
    } else {
        p->fillPath(button, kAccentGrey);
    }
    const QFont labelFont = pixelFont(option.font, 14, true);
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(label);
    // Icon and label are centred as one group, the icon taking 22 pixels and a gap of 6. A label
    // of 100 makes 128, so the group starts 64 left of the centre.
    const int start = action.center().x() - (labelWidth + 28) / 2;
    drawGlyph(p, QRectF(start, action.top(), 22, action.height()),
              completedTab ? MaterialIcons::kVisibility : MaterialIcons::kPlayArrow, 20, ink);
    drawLine(p, labelFont, ink, QRect(start + 28, action.top(), labelWidth + 1, action.height()),
             label);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(kAccentGrey, 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(card).adjusted(3, 3, -3, -3), 8, 8);
    }
    p->restore();
}

// ---- ProfileSessionDelegate -----------------------------------------------------------------

QSize ProfileSessionDelegate::sizeHint(const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
    // Headings and sessions differ in height, so a view showing them must not be told that its
    // items are all of one size.
    return {200, index.data(ProfileSessionModel::kHeadingRole).toBool() ? kHeadingHeight
                                                                        : kSessionHeight};
}

void ProfileSessionDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (index.data(ProfileSessionModel::kHeadingRole).toBool()) {
        QFont f = pixelFont(option.font, 12, true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        // The 10 pixels come off the top only, which sets the heading lower, nearer to the
        // sessions it stands over.
        drawLine(p, f, kHeadingGrey, row.adjusted(4, 10, -4, 0),
                 index.data(Qt::DisplayRole).toString());
        p->restore();
        return;
    }
    const QRect card = row.adjusted(0, 4, 0, -4);
    QPainterPath shape;
    // The half pixel puts the middle of the 1 pixel border on pixel centres; without it, smoothing
    // would spread the line faintly over two pixels.
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p->fillPath(shape, Qt::white);
    p->setPen(QPen(kBorder, 1));
    p->drawPath(shape);
    const int badge = 30;
    // Placed from the right edge first, since the width left for the two text lines is measured
    // back from the disc.
    const QRectF disc(card.right() - 12 - badge, card.center().y() - badge / 2.0, badge, badge);
    const bool complete = index.data(ProfileSessionModel::kCompleteRole).toBool();
    const QColor fill = complete ? kGreen : kAmber;
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawEllipse(disc);
    // White where it stands out as an icon; the amber disc takes the dark text colour.
    const QColor white(Qt::white);
    const QColor mark = contrastRatio(white.rgba(), fill.rgba()) >= kReadableLarge
                            ? white
                            : QColor::fromRgba(textOn(fill.rgba()));
    drawGlyph(p, disc, complete ? glyph::kCheck : glyph::kSchedule, 20, mark);
    const int left = card.left() + 14;
    const int width = std::max(0, qRound(disc.left()) - 12 - left);
    drawLine(p, pixelFont(option.font, 15, true), kNearBlack,
             QRect(left, card.top() + 6, width, 24), index.data(Qt::DisplayRole).toString());
    drawLine(p, pixelFont(option.font, 12), kSubtleGrey, QRect(left, card.top() + 30, width, 20),
             index.data(ProfileSessionModel::kSubtitleRole).toString());
    p->restore();
}

}  // namespace korvex
