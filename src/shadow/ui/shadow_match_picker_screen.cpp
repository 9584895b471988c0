/*
 * Builds the screen on which the user picks a level and an opponent and starts a race. The
 * constructor creates the picker, lays out the widgets once and then has the picker load its data.
 * From there the picker's changed signal leads to refresh(), which copies the picker's state into
 * the widgets. Input goes the other way: handlers call the picker rather than set the widgets
 * themselves. Fonts and dimensions are kept apart in applySizes(), which runs before refresh()
 * because shortened texts are measured with the fonts it sets. The opponent browser opens in a
 * sheet and returns its choice through a callback.
 */
#include "shadow/ui/shadow_match_picker_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "academy/ui/picker_frame.h"
#include "shadow/ui/shadow_match_browser_sheet.h"
#include "shadow/ui/shadow_match_look.h"
#include "ui/app_fonts.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"
#include "ui/tap_area.h"

namespace korvex {

using namespace shadow_match_look;
namespace smp = shadow_match_picker;

namespace {

constexpr int kFadeMs = 800;
// The zero-height line buttons take the arrows away, leaving a rounded handle on a transparent
// track.
const QString kScrollBarStyle = QStringLiteral(
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; } "
    "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 4px; "
    "min-height: 24px; } "
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
// Data each level item carries for LevelItemDelegate. kLevelRole holds the bare level name and is
// the key for lookups, since refresh() rewrites the item's display text and may add to it.
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kDescriptionRole = Qt::UserRole + 2;
constexpr int kColourRole = Qt::UserRole + 3;
constexpr int kGlyphRole = Qt::UserRole + 4;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

char16_t levelGlyph(smp::LevelIcon icon) {
    switch (icon) {
        case smp::LevelIcon::walking:
            return kDirectionsWalk;
        case smp::LevelIcon::running:
            return MaterialIcons::kDirectionsRun;
        case smp::LevelIcon::chequeredFlag:
            return MaterialIcons::kSportsScore;
        case smp::LevelIcon::medal:
            return MaterialIcons::kMilitaryTech;
        case smp::LevelIcon::trophy:
            return MaterialIcons::kEmojiEvents;
    }
    // Reached only by a value outside the enumerators. As the switch has no default label,
    // compilers can warn when a new enumerator lacks a case.
    return MaterialIcons::kSportsScore;
}

// Labels inside styled boxes take their colour from a style sheet of their own: the box's sheet
// would otherwise hand them the default text colour.
void setLabelColour(QLabel* l, const QColor& colour) {
    // This replaces the label's whole sheet, so a repeated call, as for the card's total, swaps
    // the colour and leaves no older rule behind.
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(css(colour)));
}

QLabel* plain(const QString& text, QWidget* parent, const QColor& colour) {
    auto* l = new QLabel(text, parent);
    // QLabel guesses the format by default, so a name or total containing markup characters could
    // otherwise be shown as rich text.
    l->setTextFormat(Qt::PlainText);
    setLabelColour(l, colour);
    return l;
}

ElidedLabel* elided(QWidget* parent, const QColor& colour) {
    auto* l = new ElidedLabel({}, parent);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
    return l;
}

// The level drop-down: the closed field draws its own down arrow over the styled box.
class LevelCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first, since the styled box would otherwise cover the arrow.
        QComboBox::paintEvent(event);
        QPainter p(this);
        const int side = std::max(16, height() / 2);
        p.setFont(AppFonts::icons(side));
        p.setPen(white(0.7));
        p.drawText(QRect(width() - side - 10, 0, side, height()), Qt::AlignCenter,
                   QString(QChar(MaterialIcons::kArrowDropDown)));
    }
};

// A recorded text of its natural width, cut with an ellipsis beyond `maximum` pixels.
void setCappedText(QLabel* label, const QString& text, int maximum) {
    // The text is measured with the label's current font, so the font must be set before this call
    // and the text set again after a font change. The limit is at least 60 pixels: a quarter of a
    // 200 pixel screen would be 50 and becomes 60. The full text stays reachable as the tooltip.
    label->setText(
        QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, std::max(maximum, 60)));
    label->setToolTip(text);
}

// An open level row: its icon in its colour, the name in bold and the description below.
class LevelItemDelegate : public QStyledItemDelegate {
public:
    explicit LevelItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    void setSizes(const Sizes& sizes) { sizes_ = sizes; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const int h = QFontMetrics(textFont(sizes_.body, true)).height() +
                      QFontMetrics(textFont(sizes_.small)).height();
        // The 16 pixels are the margins of 8 that paint() takes off above and below the two text
        // lines, so both places have to change together.
        return {option.rect.width(), h + 16};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view uses one painter for its rows, so font and pen are put back at the end and do
        // not leak into the next row.
        p->save();
        p->fillRect(option.rect, (option.state & QStyle::State_Selected) ? QColor(0x33, 0x33, 0x33)
                                                                         : kPanel);
        const QRect r = option.rect.adjusted(12, 8, -12, -8);
        const int icon = sizes_.body + 6;
        p->setFont(AppFonts::icons(icon));
        p->setPen(index.data(kColourRole).value<QColor>());
        p->drawText(QRect(r.left(), r.top(), icon + 4, r.height()), Qt::AlignCenter,
                    index.data(kGlyphRole).toString());
        // The text starts past the icon's box: with a body size of 18 the icon is 24, its box 28
        // wide and the text begins 40 pixels in, which leaves a gap of 12.
        const QRect text = r.adjusted(icon + 16, 0, 0, 0);
        const QFont nameFont = textFont(sizes_.body, true);
        const QFont descriptionFont = textFont(sizes_.small);
        const int nameHeight = QFontMetrics(nameFont).height();
        p->setFont(nameFont);
        p->setPen(Qt::white);
        p->drawText(QRect(text.left(), text.top(), text.width(), nameHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(index.data(kLevelRole).toString(),
                                                      Qt::ElideRight, text.width()));
        p->setFont(descriptionFont);
        p->setPen(whiteAlpha(150));
        // The description gets the height left under the name, which sizeHint() has reserved from
        // the same two fonts.
        p->drawText(QRect(text.left(), text.top() + nameHeight, text.width(),
                          text.height() - nameHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(descriptionFont)
                        .elidedText(index.data(kDescriptionRole).toString(), Qt::ElideRight,
                                    text.width()));
        p->restore();
    }

private:
    Sizes sizes_;
};

}  // namespace

ShadowMatchScreen::ShadowMatchScreen(Services services, Player player, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName("ShadowMatchScreen");
    // The constructor's services argument has been moved from by now, so only services_ may be
    // read. Ready-made loads take precedence over those built from the data and database services.
    ShadowMatchPicker::Services loads =
        services_.loads ? *services_.loads
                        : ShadowMatchPicker::programServices(services_.data, services_.db);
    // A random source given on its own replaces the one in the loads, whichever way those were
    // obtained.
    if (services_.random)
        loads.random = services_.random;
    picker_ = new ShadowMatchPicker(std::move(loads), std::move(player), this);

    QPalette dark = palette();
    dark.setColor(QPalette::Window, kBackground);
    dark.setColor(QPalette::Base, kBackground);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    setPalette(dark);
    // Has Qt fill the screen with the palette's Window colour; a child widget without this lets
    // its parent show through.
    setAutoFillBackground(true);

    const picker_frame::Frame frame = picker_frame::open(
        this,
        {.title = QStringLiteral("Vovivi Rurad"),
         .icon = MaterialIcons::kPeople,
         .iconColour = kBlue,
         .intro = qs(smp::headerText(services_.sampleData))},
        services_.back);
    stack_ = frame.stack;
    fadeHost_ = frame.stackHost;
    body_ = frame.body;
    // Found by object name, so the result can be null; applySizes() tests for that before it sets
    // the font.
    header_ = frame.body->findChild<QLabel*>("headerText");
    if (auto* loading = frame.stackHost->findChild<QLabel*>("loadingText")) {
        QPalette p = loading->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        loading->setPalette(p);
    }
    QVBoxLayout* column = frame.column;
    QWidget* body = frame.body;
    frame.scroll->verticalScrollBar()->setStyleSheet(kScrollBarStyle);

    // 2. The level.
    difficultyLabel_ = plain(QStringLiteral("Difficulty"), body, white(0.7));
    column->addWidget(difficultyLabel_);
    levels_ = new LevelCombo(body);
    levels_->setObjectName("difficultyDropdown");
    // applySizes() casts the combo's delegate back to this type without a check, so a delegate of
    // another type must not be set here.
    auto* levelDelegate = new LevelItemDelegate(levels_);
    levels_->setItemDelegate(levelDelegate);
    for (const smp::LevelInfo& level : smp::levels()) {
        const QColor colour(level.colour);
        const char16_t glyph = levelGlyph(level.icon);
        // The description is left out here because it depends on the selected level and the number
        // of opponents; refresh() fills it in.
        levels_->addItem(AppFonts::glyphIcon(glyph, 22, colour), QString::fromUtf8(level.name));
        const int i = levels_->count() - 1;
        levels_->setItemData(i, QString::fromUtf8(level.name), kLevelRole);
        levels_->setItemData(i, colour, kColourRole);
        levels_->setItemData(i, QString(QChar(glyph)), kGlyphRole);
    }
    levels_->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: white; border: none; border-radius: "
                       "8px; padding: 6px 12px; font-weight: bold; } "
                       "QComboBox::drop-down { border: none; background: transparent; width: "
                       "32px; } "
                       "QComboBox QAbstractItemView { background: %2; color: white; }")
            .arg(css(kField), css(kPanel)));
    // The activated signal comes from a user's choice only. The setCurrentIndex() call in
    // refresh() does not raise it, so showing the picker's level does not select that level again.
    connect(levels_, &QComboBox::activated, this, [this](int i) {
        const QString level = levels_->itemData(i, kLevelRole).toString();
        if (!level.isEmpty())
            picker_->selectDifficulty(level.toStdString());
    });
    column->addWidget(levels_);

    // 3. The opponent row.
    opponentRow_ = new QWidget(body);
    opponentRow_->setObjectName("opponentRow");
    auto* rowColumn = new QVBoxLayout(opponentRow_);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(6);
    opponentLabel_ = plain(QStringLiteral("Opponent"), opponentRow_, white(0.7));
    rowColumn->addWidget(opponentLabel_);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(10);
    opponentField_ = new TapArea(opponentRow_);
    opponentField_->setObjectName("opponentField");
    opponentField_->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the labels inside do not take on the box's background
    // and corners.
    opponentField_->setStyleSheet(
        QStringLiteral("#opponentField { background: %1; border-radius: 8px; }").arg(css(kField)));
    auto* field = new QHBoxLayout(opponentField_);
    field->setContentsMargins(12, 8, 12, 8);
    field->setSpacing(8);
    fieldHint_ = plain(QStringLiteral("Tap to browse opponents"), opponentField_, white(0.54));
    fieldHint_->setObjectName("opponentHint");
    // The hint shares the row with nation, name and total; refresh() shows either the hint alone
    // or those three.
    field->addWidget(fieldHint_);
    fieldNation_ = elided(opponentField_, white(0.54));
    fieldNation_->setObjectName("fieldNation");
    // A box of fixed width (applySizes): the row must make room for it, which it does not for
    // the ignored width an elided label has otherwise, and the name would start over it.
    fieldNation_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    field->addWidget(fieldNation_);
    fieldName_ = elided(opponentField_, Qt::white);
    fieldName_->setObjectName("fieldName");
    // The stretch gives the name all width the other labels leave over, so a long name is the part
    // that gets shortened.
    field->addWidget(fieldName_, 1);
    fieldTotal_ = plain({}, opponentField_, Qt::white);
    fieldTotal_->setObjectName("fieldTotal");
    field->addWidget(fieldTotal_);
    fieldIcon_ = plain(QString(QChar(kPeopleOutline)), opponentField_, white(0.7));
    field->addWidget(fieldIcon_);
    connect(opponentField_, &QAbstractButton::clicked, this, [this] { openOpponentBrowser(); });
    fieldRow->addWidget(opponentField_, 1);
    shuffle_ = new QPushButton(opponentRow_);
    shuffle_->setObjectName("shuffleButton");
    shuffle_->setToolTip(QStringLiteral("Random opponent"));
    shuffle_->setCursor(Qt::PointingHandCursor);
    shuffle_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                           "none; border-radius: 8px; }")
                                .arg(css(kField)));
    connect(shuffle_, &QPushButton::clicked, this, [this] { picker_->shuffleOpponent(); });
    fieldRow->addWidget(shuffle_);
    rowColumn->addLayout(fieldRow);
    column->addWidget(opponentRow_);

    // 4. The opponent's card.
    card_ = new QWidget(body);
    card_->setObjectName("opponentCard");
    card_->setAttribute(Qt::WA_StyledBackground);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    cardColumn->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    cardName_ = elided(card_, Qt::white);
    cardName_->setObjectName("cardName");
    who->addWidget(cardName_);
    cardRank_ = elided(card_, white(0.7));
    cardRank_->setObjectName("cardRank");
    who->addWidget(cardRank_);
    cardSource_ = elided(card_, white(0.54));
    cardSource_->setObjectName("cardSource");
    who->addWidget(cardSource_);
    top->addLayout(who, 1);
    cardTotal_ = plain({}, card_, Qt::white);
    cardTotal_->setObjectName("cardTotal");
    top->addWidget(cardTotal_, 0, Qt::AlignTop);
    cardColumn->addLayout(top);
    // The row starts without boxes: their number depends on the opponent's series, so fillCard()
    // creates them.
    seriesRow_ = new QWidget(card_);
    seriesRow_->setObjectName("seriesRow");
    auto* seriesLayout = new QHBoxLayout(seriesRow_);
    seriesLayout->setContentsMargins(0, 0, 0, 0);
    seriesLayout->setSpacing(6);
    cardColumn->addWidget(seriesRow_);
    cardShots_ = plain({}, card_, white(0.54));
    cardShots_->setObjectName("cardShots");
    cardColumn->addWidget(cardShots_);
    column->addWidget(card_);

    // 5. Start.
    start_ = new QPushButton(QStringLiteral("START MATCH"), body);
    start_->setObjectName("startButton");
    start_->setIcon(AppFonts::glyphIcon(MaterialIcons::kPlayArrow, 22, Qt::white));
    connect(start_, &QPushButton::clicked, this, [this] { startMatch(); });
    column->addWidget(start_);
    column->addStretch(1);
    picker_frame::close(frame);

    // The error view takes the body's place; the back arrow is the only way on.
    auto* error = new QWidget(frame.stackHost);
    error->setObjectName("errorView");
    auto* errorColumn = new QVBoxLayout(error);
    errorColumn->setContentsMargins(32, 32, 32, 32);
    errorColumn->addStretch(1);
    errorIcon_ = plain(QString(QChar(MaterialIcons::kError)), error, kRed);
    errorIcon_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon_);
    errorText_ = plain({}, error, white(0.7));
    errorText_->setObjectName("errorText");
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    errorColumn->addWidget(errorText_);
    errorColumn->addStretch(1);
    // refresh() picks pages by number, with loading as 0, the body as 1 and this view as 2. It
    // therefore has to be added after the frame's own pages.
    stack_->addWidget(error);

    // The body fades in once, when the screen opens.
    auto* effect = new QGraphicsOpacityEffect(fadeHost_);
    // Starting fully transparent keeps the body from flashing up before the animation's first
    // step.
    effect->setOpacity(0.0);
    fadeHost_->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setObjectName("fadeIn");
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    // The host owns its effect, so clearing it in the handler also deletes it. The weak pointer
    // covers a host destroyed before the animation ends.
    QPointer<QWidget> host(fadeHost_);
    connect(fade, &QPropertyAnimation::finished, this, [host] {
        // Fully shown: the effect would only cost painting from now on.
        if (host)
            host->setGraphicsEffect(nullptr);
    });
    // The animation deletes itself when it stops, so no member keeps a pointer to it.
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    // Connected before initializeData(), so that no change raised while loading is missed. The
    // refresh() call before loading puts the widgets into a defined state first.
    connect(picker_, &ShadowMatchPicker::changed, this, [this] { refresh(); });
    applySizes();
    refresh();
    picker_->initializeData();
}

ShadowMatchScreen::~ShadowMatchScreen() = default;

// Reads everything anew from the picker and keeps no state between calls, so it can run after any
// change and after a resize, in which case only the measured texts come out differently.
void ShadowMatchScreen::refresh() {
    const ShadowMatchPicker& p = *picker_;
    switch (p.view()) {
        case ShadowMatchPicker::View::loading:
            stack_->setCurrentIndex(0);
            break;
        case ShadowMatchPicker::View::content:
            stack_->setCurrentIndex(1);
            break;
        case ShadowMatchPicker::View::error:
            stack_->setCurrentIndex(2);
            break;
    }
    errorText_->setText(qs(p.errorViewText()));

    const std::size_t count = p.opponents().size();
    for (int i = 0; i < levels_->count(); ++i) {
        const std::string name = levels_->itemData(i, kLevelRole).toString().toStdString();
        const bool selected = name == p.selectedLevel();
        // The closed field shows the current item's text, so only the selected level gets the text
        // built with the count. The open list is not affected, because its delegate draws
        // kLevelRole.
        levels_->setItemText(i, qs(selected ? smp::closedLevelText(name, count) : name));
        if (const smp::LevelInfo* level = smp::findLevel(name))
            levels_->setItemData(i, qs(smp::levelRowDescription(*level, selected, count)),
                                 kDescriptionRole);
        // When no item matches the picker's level, the combo stays on the item it had.
        if (selected)
            levels_->setCurrentIndex(i);
    }

    const auto& selected = p.selectedOpponent();
    // An empty opponent list hides the whole row, shuffle button included, so there is nothing to
    // tap while no choice exists.
    opponentRow_->setVisible(count > 0);
    fieldHint_->setVisible(!selected);
    fieldNation_->setVisible(selected.has_value());
    fieldName_->setVisible(selected.has_value());
    fieldTotal_->setVisible(selected.has_value());
    card_->setVisible(selected.has_value());
    if (selected) {
        fieldNation_->setFullText(qs(selected->nation));
        fieldName_->setFullText(qs(selected->name));
        fieldName_->setToolTip(qs(selected->name));
        // The limit follows the screen's width, which is why resizeEvent() has to call refresh()
        // as well: 800 pixels allow the total 200.
        setCappedText(fieldTotal_, qs(selected->total), width() / 4);
        fillCard(*selected);
    }

    const bool enabled = selected.has_value();
    start_->setEnabled(enabled);
    // The sheet has no rule for the disabled state, so both colours must be written again whenever
    // the button is switched.
    start_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                         "border-radius: 8px; padding: 10px; }")
                              .arg(css(enabled ? blueUnderWhite() : kGrey),
                                   css(enabled ? QColor(Qt::white) : white(0.6))));
}

// Fills the card for one opponent. The level's colour tints it at alpha 15 for the background and
// 60 for the border, about 6 % and 24 %, and is used in full for the total.
void ShadowMatchScreen::fillCard(const CompetitorResult& o) {
    const QColor level(smp::levelColour(picker_->selectedLevel()));
    card_->setStyleSheet(QStringLiteral("#opponentCard { background: %1; border: 1px solid %2; "
                                        "border-radius: 12px; }")
                             .arg(css(withAlpha(level, 15)), css(withAlpha(level, 60))));
    cardName_->setFullText(qs(o.name));
    cardName_->setToolTip(qs(o.name));
    cardRank_->setFullText(qs(smp::rankLine(o)));
    const std::string source = o.sourceLabel();
    cardSource_->setFullText(qs(source));
    cardSource_->setToolTip(qs(source));
    // Without a source the line is hidden, so it leaves no gap under the rank.
    cardSource_->setVisible(!source.empty());
    setCappedText(cardTotal_, qs(o.total), width() / 3);
    setLabelColour(cardTotal_, level);

    // The cast relies on the constructor having given this row a horizontal box layout; the
    // stretch argument used below is not part of QLayout.
    auto* layout = static_cast<QHBoxLayout*>(seriesRow_->layout());
    // Deleting a box also takes it out of the layout. It happens at once, not through
    // deleteLater(), so old boxes do not stand beside the new ones until the event loop runs
    // again.
    for (QLabel* box : seriesBoxes_)
        delete box;
    // applySizes() walks this list too, so it must not keep pointers to deleted boxes.
    seriesBoxes_.clear();
    const Sizes s = sizesFor(this);
    for (int value : o.series) {
        auto* box = plain(QString::number(value), seriesRow_, white(0.7));
        box->setAlignment(Qt::AlignCenter);
        // The font is set here as well as in applySizes(), because a new opponent brings new boxes
        // without any resize.
        box->setFont(AppFonts::display(s.body));
        box->setMinimumWidth(1);
        // An ignored width keeps the digits out of the layout's sums, so equal stretches give
        // equal boxes. Six series in a row 390 wide leave 360 after five gaps of 6, which makes 60
        // each.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        box->setAttribute(Qt::WA_StyledBackground);
        // This replaces the sheet set by plain(), so the text colour has to be named again beside
        // the background.
        box->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 4px "
                           "0; }")
                .arg(css(white(0.7)), css(whiteAlpha(15))));
        layout->addWidget(box, 1);
        seriesBoxes_.push_back(box);
    }
    seriesRow_->setVisible(!o.series.empty());
    cardShots_->setText(qs(smp::shotsLine(o)));
}

// Derives fonts and dimensions from the window's current text sizes. It sets no texts, so a caller
// must follow it with refresh() to have the shortened ones measured again.
void ShadowMatchScreen::applySizes() {
    const Sizes s = sizesFor(this);
    if (header_)
        header_->setFont(textFont(s.small));
    difficultyLabel_->setFont(textFont(s.small));
    opponentLabel_->setFont(textFont(s.small));
    levels_->setFont(textFont(s.body, true));
    levels_->setIconSize(QSize(s.body + 4, s.body + 4));
    levels_->setMinimumHeight(s.body * 2 + 12);
    static_cast<LevelItemDelegate*>(levels_->itemDelegate())->setSizes(s);
    // The nation's box depends on the text size alone, 45 pixels for a body size of 18, so the
    // names start at the same place whatever the nation.
    const int box = static_cast<int>(s.body * 2.5);
    fieldHint_->setFont(textFont(s.small));
    fieldNation_->setFont(textFont(s.small, true));
    fieldNation_->setFixedWidth(box);
    fieldName_->setFont(textFont(s.small));
    fieldTotal_->setFont(textFont(s.small, true));
    fieldIcon_->setFont(AppFonts::icons(s.body + 4));
    opponentField_->setMinimumHeight(s.body * 2 + 12);
    // The side equals the minimum height of the opponent field, 48 for a body size of 18, which
    // keeps the button square and level with it.
    shuffle_->setFixedSize(s.body * 2 + 12, s.body * 2 + 12);
    AppFonts::setGlyph(shuffle_, kShuffle, s.body + 4);
    cardName_->setFont(textFont(s.body, true));
    cardRank_->setFont(textFont(s.small));
    cardSource_->setFont(textFont(s.caption));
    QFont total = AppFonts::display(s.subtitle);
    total.setBold(true);
    cardTotal_->setFont(total);
    for (QLabel* b : seriesBoxes_)
        b->setFont(AppFonts::display(s.body));
    QFont italic = textFont(s.caption);
    italic.setItalic(true);
    cardShots_->setFont(italic);
    QFont startFont = textFont(s.body, true);
    startFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    start_->setFont(startFont);
    start_->setMinimumHeight(s.body * 2 + 16);
    start_->setIconSize(QSize(s.body + 4, s.body + 4));
    errorIcon_->setFont(AppFonts::icons(s.icon * 2));
    errorText_->setFont(textFont(s.body));
}

void ShadowMatchScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Sizes come first: refresh() shortens texts using the fonts set here and the new width.
    applySizes();
    refresh();
}

DraggableSheet* ShadowMatchScreen::openOpponentBrowser() {
    // Nothing opens without opponents or while a browser is already up; callers get null in both
    // cases.
    if (picker_->opponents().empty() || browser_)
        return nullptr;
    // The sheet lies over the window and holds these callbacks, so they capture weak pointers and
    // do not rely on the screen still existing when they run.
    QPointer<ShadowMatchScreen> self(this);
    QPointer<ShadowMatchPicker> picker(picker_);
    DraggableSheet* sheet = OpponentBrowserSheet::open(
        this, picker_->sharedOpponents(), picker_->favoriteNames(),
        [picker](const std::string& name, bool makeFavorite) {
            // With the picker gone the change counts as failed, which is what false tells the
            // browser.
            return picker && picker->toggleFavorite(name, makeFavorite);
        },
        [self](std::optional<CompetitorResult> chosen) {
            if (!self)
                return;
            // Cleared for a dismissal as well as a choice; otherwise the test at the top of this
            // method could keep the browser from opening again.
            self->browser_ = nullptr;
            // Closed without a choice: the picker's opponent stays.
            if (chosen)
                self->picker_->chooseOpponent(*chosen);
        });
    // Remembered for that test and for browser(); the cast yields null if the sheet holds some
    // other widget.
    browser_ = qobject_cast<OpponentBrowserSheet*>(sheet->content());
    return sheet;
}

OpponentBrowserSheet* ShadowMatchScreen::browser() const {
    return browser_;
}

void ShadowMatchScreen::startMatch() {
    const auto config = picker_->startConfig();
    // Without a config or a start handler the tap does nothing. A config is taken to mean that an
    // opponent is selected, since the call below dereferences the selection directly.
    if (!config || !services_.start)
        return;
    services_.start(*picker_->selectedOpponent(), *config);
}

}  // namespace korvex
