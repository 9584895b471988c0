/*
 * Supplies what a competition picker is put together from: the field showing the choice, a dark
 * drop-down, the tiles of a searchable sheet, the wait for the data and the start button's look.
 * In openSheet() the caller's `fill` makes the rows at opening and at each search, and `picked`
 * gets a tapped row before the sheet closes. ElidingLabel holds its text whole and shows what
 * fits, so a long name does not widen the page. Translucent colours are blended over their fill
 * before they reach a style sheet, which gets them without alpha.
 */
#include "academy/ui/competition_picker.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "academy/competition_data_service.h"
#include "core/theme/readable_colour.h"
#include "academy/ui/picker_frame.h"
#include "ui/app_theme.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"

namespace korvex::competition_picker {

namespace {

// The field's inner margins and the gaps between its icon, texts and arrow.
constexpr int kPaddingX = 10;
constexpr int kPaddingY = 6;
constexpr int kGap = 8;
constexpr int kArrowSize = 24;
// The caption line's size beside the name's.
constexpr double kCaptionScale = 0.85;
// Floor for a caption font set in pixels: at 0.85 a 16-pixel font gives 14, while a 13-pixel one
// would give 11 and is held at 12.
constexpr int kLeastCaptionPixels = 12;

// name() writes "#rrggbb" and drops the alpha, so a translucent colour would come out solid: blend
// it over its fill first. The transparent background lets the fill of the field or tile show
// behind the text.
QString textStyle(const QColor& colour) {
    return QStringLiteral("color: %1; background: transparent;").arg(colour.name());
}

// `font` scaled by `factor`, in the unit it was given in.
QFont scaled(QFont font, double factor, int leastPixels) {
    // A font set in pixels reports a point size of -1, and the other way round, so the unit in use
    // has to be found before scaling. The floor holds for pixels alone; adding 0.5 before the cast
    // rounds to the nearest pixel.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(leastPixels, static_cast<int>(font.pixelSize() * factor + 0.5)));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

// A row of a dark drop-down list's open list: flat, the chosen or pointed-at row on the list's
// lighter shade (the style would draw it as a bevelled bar), its icon and text in the list's
// colours with the field's inner margin.
class DropdownRow : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Adds the margins the row is drawn with and keeps it at least 36 high: a base of 100 by 20
    // becomes 120 by 36, because 20 + 12 is still below the floor, and one 30 high becomes 42.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        return {base.width() + 2 * kPaddingX, std::max(base.height() + 2 * kPaddingY, 36)};
    }
    // Draws the whole row without the base class, taking font and colours from the view's option
    // and text and icon from the index. The painter goes on to other rows, hence save() and
    // restore().
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        p->save();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            p->fillRect(option.rect, option.palette.highlight());
        // `r` is the room still free for content. In a row 200 wide it starts at 10; a 20-pixel
        // icon moves its left edge to 10 + 20 + 8 = 38, and the text is cut to the 152 pixels that
        // remain.
        QRect r = option.rect.adjusted(kPaddingX, 0, -kPaddingX, 0);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            const QSize side = option.decorationSize;
            icon.paint(p, QRect(QPoint(r.left(), r.center().y() - side.height() / 2), side));
            r.setLeft(r.left() + side.width() + kGap);
        }
        p->setFont(option.font);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                  Qt::ElideRight, r.width()));
        p->restore();
    }
};

}  // namespace

// Plain text shows a name with angle brackets as written, and a cut cannot fall inside markup.
ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The text follows the width the layout gives, so it must not ask for more.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(1);
}

// The whole text is kept beside the shown one and each cut starts from it, so a label that grows
// wider gets its letters back.
void ElidingLabel::setFullText(const QString& text) {
    full_ = text;
    elide();
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

// A new font changes the text's width without a resize, so the cut has to be made again here.
void ElidingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidingLabel::elide() {
    // The contents can be 0 wide in a label squeezed to its margins; the width is held at 1 or
    // more.
    const QString shown =
        fontMetrics().elidedText(full_, Qt::ElideRight, std::max(1, contentsRect().width()));
    // setText() makes the label ask for a new layout, so an unchanged text is left alone while the
    // field is being resized.
    if (shown != text())
        setText(shown);
}

// Starts from the application's font, so the face matches the rest. The size is in pixels, which
// puts scaled() on the branch with the floor.
QFont pickerFont(int pixelSize, bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// In both looks `name` colours a chosen competition, while `dimmed` serves the hint, the caption
// and the arrow.
CompetitionField::Look CompetitionField::lightLook() {
    return {.fill = QColor(0xFFFFFFFF),
            .outline = QColor(0xFFD1D5DB),
            .name = QColor(0xFF1F2937),
            .dimmed = QColor(0xFF6B7280),
            .boldName = false};
}

CompetitionField::Look CompetitionField::darkLook() {
    // White at 70 % over the fill: dimmed, and still well above 4.5:1 on it.
    const QColor fill(0xFF1F2937);
    return {.fill = fill,
            .outline = QColor(0xFF4B5563),
            .name = QColor(0xFFFFFFFF),
            .dimmed = QColor::fromRgba(drawnOver(0xB3FFFFFF, fill.rgba())),
            .boldName = true};
}

// The font is set before the labels are made, because the caption's size is derived from it. The
// closing showHint() gives the name label its first font and colour, with an empty text.
CompetitionField::CompetitionField(int minimumHeight, const Look& look, QWidget* parent)
    : QPushButton(parent), look_(look) {
    setObjectName("competitionField");
    setFont(pickerFont(kFieldPixels));
    // The lines follow the field's width: their text must not widen the page.
    setMinimumWidth(1);
    setMinimumHeight(minimumHeight);
    setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px; "
                                 "background: %2; }")
                      .arg(look_.outline.name(), look_.fill.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    row->setSpacing(kGap);
    icon_ = new QLabel(this);
    icon_->setObjectName("fieldIcon");
    // A hidden label takes no room in the row, so without an icon the name starts at the field's
    // margin.
    icon_->hide();
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ElidingLabel(this);
    name_->setObjectName("fieldName");
    texts->addWidget(name_);
    caption_ = new ElidingLabel(this);
    caption_->setObjectName("fieldCaption");
    caption_->setFont(scaled(font(), kCaptionScale, kLeastCaptionPixels));
    caption_->setStyleSheet(textStyle(look_.dimmed));
    caption_->hide();
    texts->addWidget(caption_);
    row->addLayout(texts, 1);
    arrow_ = new QLabel(QString(QChar(MaterialIcons::kArrowDropDown)), this);
    arrow_->setObjectName("fieldArrow");
    arrow_->setTextFormat(Qt::PlainText);
    arrow_->setFont(AppFonts::icons(kArrowSize));
    arrow_->setAlignment(Qt::AlignCenter);
    arrow_->setStyleSheet(textStyle(look_.dimmed));
    row->addWidget(arrow_);
    // A press anywhere on the field is the field's.
    for (QWidget* child : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(name_),
                           static_cast<QWidget*>(caption_), static_cast<QWidget*>(arrow_)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    showHint({});
}

// The name takes the field's face and size (a widget a style sheet draws hands its font to no
// child), with a weight of its own.
void CompetitionField::showHint(const QString& hint) {
    QFont f = font();
    f.setBold(false);
    name_->setFont(f);
    name_->setStyleSheet(textStyle(look_.dimmed));
    name_->setFullText(hint);
    // Emptied as well as hidden: lines() and shownLines() go by the caption's text, not by its
    // visibility, and would still report the former choice's.
    caption_->setFullText({});
    caption_->hide();
}

// Without a caption the second line is hidden and the name has the field to itself.
void CompetitionField::showChoice(const QString& name, const QString& caption) {
    QFont f = font();
    f.setBold(look_.boldName);
    name_->setFont(f);
    name_->setStyleSheet(textStyle(look_.name));
    name_->setFullText(name);
    caption_->setFullText(caption);
    caption_->setVisible(!caption.isEmpty());
}

void CompetitionField::setLeadingIcon(const QIcon& icon) {
    const int side = QFontMetrics(name_->font()).height() + 4;
    icon_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(side, side));
    icon_->setVisible(!icon.isNull());
}

void CompetitionField::setArrowShown(bool shown) {
    arrow_->setVisible(shown);
}

// The texts as they were given, however little of them fits; shownLines() gives them as cut to the
// current width.
QStringList CompetitionField::lines() const {
    QStringList out{name_->fullText()};
    if (!caption_->fullText().isEmpty())
        out << caption_->fullText();
    return out;
}

QStringList CompetitionField::shownLines() const {
    QStringList out{name_->text()};
    // Tests the full caption, as lines() does, so both lists have the same number of entries.
    if (!caption_->fullText().isEmpty())
        out << caption_->text();
    return out;
}

// setFont() in the constructor can already lead here before the labels exist. The caption is
// created after the name, so testing it covers both. The name keeps its own weight, since in the
// dark look bold tells a choice from a hint.
void CompetitionField::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The lines follow the field's face; the caption keeps its size below the name's.
    if (event->type() == QEvent::FontChange && caption_) {
        QFont f = font();
        f.setBold(name_->font().bold());
        name_->setFont(f);
        caption_->setFont(scaled(font(), kCaptionScale, kLeastCaptionPixels));
    }
}

// A push button's own hint measures the button's text, and this one has none; the layout knows the
// labels. With a minimum height of 48, contents 40 high give 48 and contents 56 high give 56.
QSize CompetitionField::sizeHint() const {
    return layout()->sizeHint().expandedTo(minimumSize());
}

// Keeps a surrounding layout from squeezing the field below what its visible lines need.
QSize CompetitionField::minimumSizeHint() const {
    return layout()->minimumSize().expandedTo(minimumSize());
}

DarkDropdown::DarkDropdown(int minimumHeight, QWidget* parent) : QComboBox(parent) {
    const CompetitionField::Look look = CompetitionField::darkLook();
    setFont(pickerFont(kFieldPixels, true));
    setMinimumHeight(minimumHeight);
    setIconSize(QSize(20, 20));
    // The arrow is the icon face's, drawn by a label of its own; the style's arrow and its
    // separator are left out. The open list keeps the field's fill, its chosen row a lighter one.
    const QColor lifted = QColor::fromRgba(drawnOver(0x1FFFFFFF, look.fill.rgba()));
    // Each arg() call fills the lowest markers left: three colours take %1 to %3, then 6, 44 (24 +
    // 2 * 10) and 10 take %4 to %6, and the last colours %7 to %9. The 44 is both the text's right
    // padding and the arrow area's width, which keeps the text clear of the arrow. A disabled box
    // has its border in the fill's colour, so the outline vanishes.
    setStyleSheet(
        QStringLiteral(
            "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; "
            "padding: %4px %5px %4px %6px; }"
            "QComboBox:disabled { color: %7; border-color: %8; }"
            "QComboBox::drop-down { border: none; width: %5px; background: transparent; }"
            "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"
            "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; "
            "selection-background-color: %9; selection-color: %2; outline: 0; }")
            .arg(look.fill.name(), look.name.name(), look.outline.name())
            .arg(kPaddingY)
            .arg(kArrowSize + 2 * kPaddingX)
            .arg(kPaddingX)
            .arg(look.dimmed.name(), look.fill.name(), lifted.name()));
    // A combo box does not take ownership of its delegate; having the box as parent is what frees
    // it.
    setItemDelegate(new DropdownRow(this));
    arrow_ = new QLabel(QString(QChar(MaterialIcons::kArrowDropDown)), this);
    arrow_->setObjectName("dropdownArrow");
    arrow_->setTextFormat(Qt::PlainText);
    arrow_->setFont(AppFonts::icons(kArrowSize));
    arrow_->setAlignment(Qt::AlignCenter);
    arrow_->setStyleSheet(textStyle(look.dimmed));
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout holds the arrow, so it is placed by hand, here and after each resize.
    placeArrow();
}

// changeEvent() is told only when the enabled state really changes, so the arrow is also set here
// for a call that leaves the state as it was.
void DarkDropdown::enableForEntries() {
    setEnabled(count() > 0);
    arrow_->setVisible(count() > 0);
}

void DarkDropdown::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    placeArrow();
}

// The event also comes when a parent is disabled or enabled, and isEnabled() takes the parent into
// account.
void DarkDropdown::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        arrow_->setVisible(isEnabled());
}

// The 24-pixel glyph is centred in a 28-pixel square, 2 pixels of slack on each side, and the + 2
// takes back the slack on the right. In a box 300 by 48 the square starts at x 262 + 2 = 264 and y
// 10, so the glyph's area ends at 290, the usual margin of 10 from the edge.
void DarkDropdown::placeArrow() {
    const int side = kArrowSize + 4;
    arrow_->setGeometry(width() - kPaddingX - side + 2, (height() - side) / 2, side, side);
}

// A chosen tile is tinted with its mark at about 15 % (0x26 of 255), another one with black at
// about 4 % (0x0A).
TileColours tileColours(const QColor& mark, bool chosen) {
    QColor tint = mark;
    tint.setAlpha(0x26);
    const Argb fill = drawnOver(chosen ? tint.rgba() : 0x0A000000, kSurfaceColour);
    // Readability is measured against the blended fill, not the bare surface, so the same grey may
    // come out differently on a chosen tile. The mark, used for icon, outline and check, has the
    // minimum for large shapes; the rest have the one for text.
    auto on = [fill](Argb colour, double minimum) {
        return QColor::fromRgba(readableOn(colour, fill, minimum));
    };
    return {.fill = QColor::fromRgba(fill),
            .mark = on(mark.rgba(), kReadableLarge),
            .name = on(0xFF111827, kReadableText),
            .dimmed = on(0xFF6B7280, kReadableText),
            .text = on(0xFF374151, kReadableText)};
}

// Font and style are in place before the text, so its first cut is measured in the final font.
// `name` becomes the object name the line can be found by.
ElidingLabel* tileLine(const QString& text, const QColor& colour, int pixelSize,
                       QFont::Weight weight, QWidget* tile, const char* name) {
    auto* l = new ElidingLabel(tile);
    l->setObjectName(name);
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    l->setFont(f);
    l->setStyleSheet(textStyle(colour));
    l->setFullText(text);
    return l;
}

// `content` must not belong to another layout or widget yet: the tile's row adopts it, and the
// caller may go on filling it afterwards. The check is added after it and so stands at the right
// end. The id selector keeps the border off the labels inside.
QWidget* sheetTile(const TileColours& c, bool chosen, QLayout* content, QWidget* parent) {
    auto* tile = new QWidget(parent);
    tile->setObjectName("competitionTile");
    tile->setProperty("chosen", chosen);
    tile->setAttribute(Qt::WA_StyledBackground);
    // A tap on a tile is the list's (its row is the one tapped).
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setStyleSheet(
        QStringLiteral("#competitionTile { background: %1; border-radius: 10px; border: %2; }")
            .arg(c.fill.name(),
                 chosen ? QStringLiteral("2px solid ") + c.mark.name() : QStringLiteral("none")));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 12, 8);
    row->setSpacing(10);
    row->addLayout(content, 1);
    if (chosen) {
        auto* check = new QLabel(QString(QChar(MaterialIcons::kCheckCircle)), tile);
        check->setObjectName("tileCheck");
        check->setTextFormat(Qt::PlainText);
        check->setFont(AppFonts::icons(24));
        check->setStyleSheet(textStyle(c.mark));
        row->addWidget(check);
    }
    return tile;
}

// Without a service `show` runs before this returns, so the caller's widgets must be ready by the
// time of the call.
void whenLoaded(QWidget* screen, CompetitionDataService* data, std::function<void()> show) {
    if (!data) {
        show();
        return;
    }
    // The screen may be destroyed while the data loads. The pointer is null by then and the
    // callback does nothing, where a `show` that uses the screen would reach freed memory.
    QPointer<QWidget> alive(screen);
    data->initialize([alive, show = std::move(show)] {
        if (alive)
            show();
    });
}

// The content is created without a parent and handed to the sheet at the end; the returned list
// lives inside it, so a caller should not keep the pointer past the sheet's life.
QListWidget* openSheet(QWidget* screen, std::function<void(QListWidget*, const QString&)> fill,
                       std::function<void(QListWidgetItem*)> picked) {
    auto* content = new QWidget;
    content->setObjectName("competitionSheet");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(
        picker_frame::bodyLabel(QStringLiteral("Select Competition"), content, 18, true));
    auto* search = new QLineEdit(content);
    search->setObjectName("competitionSearch");
    search->setPlaceholderText(QStringLiteral("Search competitions..."));
    search->addAction(AppFonts::glyphIcon(MaterialIcons::kSearch, 18, QColor(0xFF6B7280)),
                      QLineEdit::LeadingPosition);
    column->addWidget(search);
    auto* list = new QListWidget(content);
    list->setObjectName("competitionList");
    list->setTextElideMode(Qt::ElideRight);
    // The sheet may be dragged down to 0.4 of a 768-pixel window: the list gives way.
    list->setMinimumHeight(120);
    column->addWidget(list, 1);
    // The empty query asks for the full list, so the rows are there before the sheet opens.
    fill(list, {});
    // The sheet may outlive the screen that opened it: then a search or a tap does nothing.
    QPointer<QWidget> alive(screen);
    // With `list` as the context object both connections end when it is destroyed, so the list
    // pointer they capture cannot outlast it.
    QObject::connect(search, &QLineEdit::textChanged, list,
                     [alive, fill, list](const QString& text) {
                         if (alive)
                             fill(list, text);
                     });
    QObject::connect(list, &QListWidget::itemClicked, list,
                     [alive, picked = std::move(picked), list](QListWidgetItem* item) {
                         if (!alive)
                             return;
                         // The row is handed over before the sheet closes, because the item
                         // belongs to the list inside that sheet. The sheet is looked up at the
                         // tap, as it does not exist yet when this is connected.
                         picked(item);
                         if (auto* sheet = BottomSheet::containing(list))
                             sheet->closeSheet();
                     });
    // Opens at 0.7 of the window; dragging the handle, or the list at its top, sizes it between
    // 0.4 and 0.9.
    DraggableSheet* sheet = DraggableSheet::open(screen, content, SheetExtent{0.7, 0.4, 0.9});
    // In a window 800 high the sheet opens at 560 and can be dragged between 320 and 720.
    sheet->attachList(list);
    return list;
}

// The style sheet has no rule for the disabled state; the colour is picked at the call. A bare
// setEnabled() would leave the old colour, so changes of state should go through here.
void setStartEnabled(QPushButton* button, bool enabled, const QColor& colour) {
    button->setEnabled(enabled);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                         "font-weight: bold; border-radius: 8px; }")
                              .arg(enabled ? colour.name() : QStringLiteral("#9CA3AF")));
}

}  // namespace korvex::competition_picker
