/*
 * Builds the shared widgets of the player screens: labels, buttons, form fields, list rows, a
 * title bar and the panels of the modal layer. The builders return Qt widgets with their style
 * already set, for the caller to place. The panels rest on one another: askChoice and
 * openProgressPanel make a card and pass it to openPanel, which wraps it in a ModalOverlay, and
 * closePanelOf climbs from a widget in the card back to that overlay. Messages are dropped when
 * isStillShown refuses their widget, and stillShownCheck gives callers that wait the same test.
 */
#include "players/ui/player_screens.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <map>

#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/back_control.h"
#include "ui/busy_spinner.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"

namespace korvex::player_ui {

// Reads the bytes as UTF-8, which is also what ss() writes, so valid text passes both ways
// unchanged.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
std::string ss(const QString& text) {
    return text.toStdString();
}

// Looks the name up in a table built on the first call. A name that is not in it gets the star, so
// an unknown name and "stars" look alike.
char16_t modeGlyph(const std::string& iconName) {
    static const std::map<std::string, char16_t> glyphs{{"track_changes", glyph::kTrackChanges},
                                                        {"military_tech", glyph::kMilitaryTech},
                                                        {"emoji_events", glyph::kEmojiEvents},
                                                        {"stars", glyph::kStars},
                                                        {"school", glyph::kSchool}};
    auto it = glyphs.find(iconName);
    return it == glyphs.end() ? glyph::kStars : it->second;
}

// Left to itself, Qt guesses from the content whether a text is markup; the plain format makes it
// show letter for letter. Wrapping is on here, and openProgressPanel turns it off again for its
// own label.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

// The glyph codes lie in the private use area and mean something only in the icon font, so the
// fonts are loaded before icons() is asked for one. color.name() gives #RRGGBB, so an alpha in
// `color` is lost.
QLabel* glyphLabel(char16_t glyph, int pixelSize, const QColor& color, QWidget* parent) {
    AppFonts::ensureLoaded();
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::icons(pixelSize));
    label->setText(QString(QChar(glyph)));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton* primaryButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border-radius: 6px; padding: 8px 16px; }"
            "QPushButton:disabled { background: #9CA3AF; }")
            .arg(kDarkGrey.name()));
    return b;
}

// The single arg() call fills both %1 places, so the text and the border share one colour.
QPushButton* outlineButton(const QString& text, const QColor& color, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: white; color: %1; border: 2px solid %1; border-radius: 6px; "
            "padding: 8px 16px; }")
            .arg(color.name()));
    return b;
}

// The glyph is drawn at 18 pixels and shown at an icon size of 18, so it is not scaled; change
// these numbers together.
QPushButton* textButton(const QString& text, char16_t icon, const QColor& color,
                        QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    if (icon) {
        b->setIcon(AppFonts::glyphIcon(icon, 18, color));
        b->setIconSize(QSize(18, 18));
    }
    b->setStyleSheet(QStringLiteral(
        "QPushButton { color: %1; background: transparent; border: none; border-radius: 6px; "
        "padding: 4px 8px; font-weight: 600; } QPushButton:hover { background: #F3F4F6; } "
        "QPushButton:pressed { background: #E5E7EB; }")
                         .arg(color.name()));
    return b;
}

namespace {

// Used by formField and by the probe in formFieldHeight. A field styled in another way would no
// longer match the height measured there.
const QString kFieldStyle = QStringLiteral(
    "QLineEdit { padding: 6px; border: 1px solid #D1D5DB; border-radius: 6px; "
    "color: #1F2937; background: white; } QLineEdit:focus { border: 2px solid #374151; }");

// The height a text field of the forms takes among `parent`'s widgets (its font decides it).
int formFieldHeight(QWidget* parent) {
    // As a child of `parent` the probe picks up the font and style sheet that a real field there
    // would get. It is never shown and leaves the parent again when the function returns.
    QLineEdit probe(parent);
    probe.setStyleSheet(kFieldStyle);
    // The padding and border of the style sheet count in sizeHint() once the widget is polished,
    // which otherwise waits until it is first shown.
    probe.ensurePolished();
    return probe.sizeHint().height();
}

// The style's own arrow and its separator are left out; the icon face's arrow stands in a label
// of its own at the box's end.
class FormDropDown : public QComboBox {
public:
    // The right padding and the drop-down width are both kArrowSide + 8, that is 32 pixels. The
    // arrow takes 24 pixels and ends 6 from the edge, so it needs 30 and a long entry stops before
    // it.
    explicit FormDropDown(QWidget* parent) : QComboBox(parent) {
        setStyleSheet(QStringLiteral(
            "QComboBox { padding: 6px %1px 6px 8px; border: 1px solid #D1D5DB; border-radius: "
            "6px; color: #1F2937; background: white; }"
            "QComboBox:focus { border: 2px solid #374151; }"
            "QComboBox::drop-down { border: none; width: %1px; background: transparent; }"
            "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"
            "QComboBox QAbstractItemView { background: white; color: #1F2937; border: 1px solid "
            "#D1D5DB; selection-background-color: #E5E7EB; selection-color: #1F2937; "
            "outline: 0; }")
                          .arg(kArrowSide + 8));
        arrow_ = new QLabel(QString(QChar(MaterialIcons::kArrowDropDown)), this);
        arrow_->setObjectName(QStringLiteral("dropDownArrow"));
        arrow_->setTextFormat(Qt::PlainText);
        arrow_->setFont(AppFonts::icons(kArrowSide));
        arrow_->setAlignment(Qt::AlignCenter);
        arrow_->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(kAccentGrey.name()));
        // The label is decoration: mouse events over it go to the box beneath, which opens its
        // list.
        arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeArrow();
    }

protected:
    // The arrow is in no layout, so it has to be placed again at each new size.
    void resizeEvent(QResizeEvent* event) override {
        QComboBox::resizeEvent(event);
        placeArrow();
    }

private:
    static constexpr int kArrowSide = 24;

    void placeArrow() {
        // In a box 200 wide and 36 high the label starts at x = 200 - 24 - 6 = 170 and y = (36 -
        // 24) / 2 = 6.
        arrow_->setGeometry(width() - kArrowSide - 6, (height() - kArrowSide) / 2, kArrowSide,
                            kArrowSide);
    }

    QLabel* arrow_ = nullptr;
};

}  // namespace

QLineEdit* formField(const char* name, const QString& placeholder, char16_t icon,
                     QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(placeholder);
    f->setStyleSheet(kFieldStyle);
    if (icon)
        setLeadingIcon(f, icon);
    return f;
}

// The minimum is the height of a text field under the same parent. labelledColumn later fixes the
// height, measured again inside its own column.
QComboBox* formDropDown(const char* name, QWidget* parent) {
    auto* box = new FormDropDown(parent);
    box->setObjectName(name);
    box->setMinimumHeight(formFieldHeight(parent));
    return box;
}

// Adds an action that belongs to the field. A second call adds another icon and does not replace
// the first.
void setLeadingIcon(QLineEdit* field, char16_t icon) {
    field->addAction(AppFonts::glyphIcon(icon, 20, kAccentGrey), QLineEdit::LeadingPosition);
}

// Stacks the label, the field and `below` with no outer margin, so that two columns line up. A
// QLineEdit keeps its natural height; anything else is fixed to that height even if its content
// would need more.
QWidget* labelledColumn(const QString& label, QWidget* field, QWidget* below, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(label, column));
    if (!qobject_cast<QLineEdit*>(field))
        field->setFixedHeight(formFieldHeight(column));
    // The layout takes them over; an error line hidden until needed stays hidden.
    layout->addWidget(field);
    if (below)
        layout->addWidget(below);
    return column;
}

// Both columns have a stretch of 1, and the top alignment lets a column with an error line grow
// downward without moving the other one's field. The row is returned without a parent, so the
// caller has to add it to a layout.
QLayout* halvesRow(QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

// The whole row is one button, so callers connect to its clicked signal. The title is also set as
// the accessible name because the button itself has no text.
QPushButton* listTile(const QString& title, const QString& subtitle, char16_t icon, bool chevron,
                      QWidget* parent) {
    auto* tile = new QPushButton(parent);
    tile->setAccessibleName(title);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-bottom: 1px solid #E5E7EB; background: white; "
        "border-radius: 0; } QPushButton:hover { background: #F9FAFB; } QPushButton:pressed { "
        "background: #F3F4F6; }"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(14);
    // The labels leave every press to the tile under them.
    auto passThrough = [](QLabel* l) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    if (icon)
        row->addWidget(passThrough(glyphLabel(icon, 24, kAccentGrey, tile)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = passThrough(plainLabel(title, tile));
    titleLabel->setObjectName("tileTitle");
    titleLabel->setStyleSheet(QStringLiteral(
        "color: %1; font-size: 15px; font-weight: 600; background: transparent;")
                                  .arg(kNearBlack.name()));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = passThrough(plainLabel(subtitle, tile));
        sub->setObjectName("tileSubtitle");
        sub->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                               .arg(kAccentGrey.name()));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    if (chevron)
        row->addWidget(passThrough(glyphLabel(glyph::kChevronRight, 22, kAccentGrey, tile)));
    // A button takes its size from its text, not from a layout inside it.
    tile->setMinimumSize(row->minimumSize());
    // Raises the height from the layout's minimum to its preferred value. The width keeps the
    // minimum, so the tile can still become narrow.
    tile->setMinimumHeight(row->sizeHint().height());
    return tile;
}

// With an empty `back` the bar begins with the title. The actions become children of the bar, in
// the order given, so they are destroyed with it and its white-on-grey rules apply to them.
QWidget* titleBar(const QString& title, std::function<void()> back,
                  const std::vector<QWidget*>& actions, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName("titleBar");
    // A plain QWidget paints the background of a style sheet only with this attribute.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral(
            "#titleBar { background: %1; } #titleBar QLabel, #titleBar QToolButton, "
            "#titleBar QPushButton { color: white; background: transparent; border: none; }")
            .arg(kDarkGrey.name()));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 6, 8, 6);
    if (back) {
        auto* b = new QPushButton(bar);
        b->setObjectName("backButton");
        makeBackControl(b);
        QObject::connect(b, &QPushButton::clicked, bar, [back] { back(); });
        layout->addWidget(b);
    }
    auto* label = plainLabel(title, bar);
    label->setObjectName("titleText");
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(20);
    label->setFont(f);
    // The title takes all spare width, which pushes the actions to the right edge.
    layout->addWidget(label, 1);
    for (QWidget* a : actions) {
        a->setParent(bar);
        layout->addWidget(a);
    }
    return bar;
}

// Puts `panel` into a new overlay over `host` and opens it. A tap outside first closes the overlay
// and then runs `dismissed`, if there is one, so the callback may go on to open another panel.
QWidget* openPanel(QWidget* host, QWidget* panel, bool dismissible,
                   std::function<void()> dismissed) {
    auto* overlay = new ModalOverlay(host, dismissible);
    panel->setAutoFillBackground(true);
    // The name must be settled before the rules below, which address the card as #name. A panel
    // that already has a name keeps it.
    panel->setObjectName(panel->objectName().isEmpty() ? QStringLiteral("dialogPanel")
                                                       : panel->objectName());
    panel->setAttribute(Qt::WA_StyledBackground);
    // The white card is the default, put before the panel's own rules so that a panel that
    // draws its own card (the dark standings of a final) keeps it: of two rules alike the later
    // wins.
    panel->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; } "
                                        "#%1 QLabel { color: #1F2937; } ")
                             .arg(panel->objectName()) +
                         panel->styleSheet());
    overlay->setPanel(panel);
    QObject::connect(overlay, &ModalOverlay::dismissRequested, overlay, [overlay, dismissed] {
        overlay->closeOverlay();
        if (dismissed)
            dismissed();
    });
    overlay->open();
    return overlay;
}

// The search begins at `widget` itself, so the overlay that openPanel returns works as well as
// anything inside it. Only the nearest overlay is closed. With null, or with no overlay above,
// nothing happens.
void closePanelOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* overlay = qobject_cast<ModalOverlay*>(w)) {
            overlay->closeOverlay();
            return;
        }
    }
}

// Returns at once; the reply comes later through `answer`, and at most once. With the buttons
// CANCEL and DELETE and a destructiveButton of 1, DELETE is drawn in red and answers 1, CANCEL
// answers 0. The default of -1 matches no button.
QWidget* askChoice(QWidget* host, const QString& title, const QString& text,
                   const std::vector<QString>& buttons, bool dismissible,
                   std::function<void(int)> answer, int destructiveButton) {
    auto* panel = new QWidget;
    panel->setObjectName("choicePanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 16);
    auto* titleLabel = plainLabel(title, panel);
    titleLabel->setObjectName("choiceTitle");
    QFont f = titleLabel->font();
    f.setBold(true);
    f.setPixelSize(18);
    titleLabel->setFont(f);
    layout->addWidget(titleLabel);
    auto* textLabel = plainLabel(text, panel);
    textLabel->setObjectName("choiceText");
    layout->addWidget(textLabel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Shared by the button handlers and the dismissal, so whichever comes first gives the answer
    // and a second press while the panel closes does nothing.
    auto answered = std::make_shared<bool>(false);
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        auto* b = new QPushButton(buttons[i], panel);
        // The object name follows the caption, for example choice_CANCEL, so a new caption also
        // changes the name the button is found by.
        b->setObjectName(QStringLiteral("choice_") + buttons[i]);
        if (i == destructiveButton)
            b->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
        QObject::connect(b, &QPushButton::clicked, panel, [panel, answer, answered, i] {
            if (*answered)
                return;
            *answered = true;
            // The panel is told to close before the answer runs, so an answer that opens the next
            // panel does not stack it on this one.
            closePanelOf(panel);
            if (answer)
                answer(i);
        });
        row->addWidget(b);
    }
    layout->addLayout(row);
    return openPanel(host, panel, dismissible, [answer, answered] {
        if (*answered)
            return;
        *answered = true;
        if (answer)
            answer(-1);
    });
}

// The null test lets a delayed callback pass a QPointer whose widget has since been destroyed; the
// text is then dropped.
void showMessage(QWidget* widget, const std::string& text, bool error) {
    if (!widget || !isStillShown(widget))
        return;
    showTransientMessage(widget, qs(text), error);
}

void showMessage(QWidget* widget, const std::string& text, QColor background) {
    if (!widget || !isStillShown(widget))
        return;
    showTransientMessage(widget, qs(text), background);
}

BusySpinner* loadingSpinner(QWidget* parent) {
    auto* spinner = new BusySpinner(36, kAccentGrey, parent);
    spinner->setObjectName("loadingSpinner");
    return spinner;
}

// Returns the card and not the overlay, which is enough for closePanelOf because it climbs from
// the card. No tap closes this panel, so each way the work can end has to close it.
QWidget* openProgressPanel(QWidget* host, const QString& text, const char* objectName) {
    auto* panel = new QWidget;
    panel->setObjectName(objectName);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(20);
    row->addWidget(loadingSpinner(panel), 0, Qt::AlignVCenter);
    auto* label = plainLabel(text, panel);
    // Undoes the wrapping that plainLabel turned on, so the text stays on one line beside the
    // spinner.
    label->setWordWrap(false);
    label->setObjectName("progressText");
    row->addWidget(label, 1, Qt::AlignVCenter);
    openPanel(host, panel, false);
    return panel;
}

// The guard becomes null when the widget is destroyed, so the returned function can be kept and
// called later without holding a dangling pointer. It does not keep the widget alive.
std::function<bool()> stillShownCheck(QWidget* widget) {
    QPointer<QWidget> guard(widget);
    return [guard] { return isStillShown(guard.data()); };
}

}  // namespace korvex::player_ui
