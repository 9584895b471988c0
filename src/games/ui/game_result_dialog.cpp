/*
 * Shows a game's result as a card in a modal overlay and carries out what its button asks for.
 * GameDialogsView builds a GameResultPanel from the content, opens it over the navigator's top
 * screen and remembers the overlay, so that one result at most is tracked as open. The panel only
 * lays out the content and reports its button; the view then runs the content's callback, closes
 * the overlay and pops screens, in that order. Certificates take a separate path, to a registered
 * opener or else to the fallback.
 */
#include "games/ui/game_result_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/readable_colour.h"
#include "core/theme/theme_service.h"
#include "games/ui/game_glyphs.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"

namespace korvex {

namespace {

constexpr int kCardRadius = 16;
constexpr int kIconSize = 24;
constexpr int kBodySize = 14;
constexpr int kTitleSize = 18;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Plain text keeps a "<" or "&" in a game's text from being read as markup.
QLabel* plainLabel(const QString& s, QWidget* parent) {
    auto* label = new QLabel(s, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Written out because QColor::name() leaves out the alpha by default, and the box tints depend on
// it. The alpha goes in as 0 to 255, not as a fraction.
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QLabel* iconLabel(GameIcon icon, const QColor& c, int size, QWidget* parent) {
    auto* label = new QLabel(QString(QChar(games_ui::glyph(icon))), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::icons(size));
    label->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.name()));
    label->setObjectName(QStringLiteral("icon"));
    return label;
}

// A box tinted with its colour: a label and a bold value, or an icon and a line.
QWidget* figureBox(const FigureBox& box, const HomeScreenThemeColors& colours, QWidget* parent) {
    const QColor c = games_ui::colour(box.colour);
    QColor fill = c;
    fill.setAlphaF(0.1);
    QColor border = c;
    border.setAlphaF(0.3);
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("figureBox"));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    // The #figureBox selector keeps the border and fill on the frame; a bare rule would also reach
    // the labels inside it. The radius is half the card's, 16 / 2 = 8 px.
    frame->setStyleSheet(QStringLiteral("#figureBox { background:%1; border:1px solid %2; "
                                        "border-radius:%3px; }")
                             .arg(rgba(fill), rgba(border))
                             .arg(kCardRadius / 2));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    if (box.icon)
        row->addWidget(iconLabel(*box.icon, c, 20, frame));
    // Text in the box's colour takes the shade of it that reads on the tinted box.
    const QColor ink =
        QColor::fromRgba(readableOn(c.rgba(), drawnOver(fill.rgba(), colours.surface)));
    QLabel* label = plainLabel(text(box.label), frame);
    // Without a value the label is the box's whole message, so it takes the bold tinted ink. With
    // one, it steps back to the primary text colour and the value carries the ink, 2 px larger.
    const QColor textColour = box.value.empty() ? ink : games_ui::colour(colours.textPrimary);
    label->setStyleSheet(
        QStringLiteral("color:%1; font-size:%2px; background:transparent; %3")
            .arg(textColour.name())
            .arg(kBodySize)
            .arg(box.value.empty() ? QStringLiteral("font-weight:bold;") : QString()));
    // The label takes the spare width and wraps, while the unwrapped value stays on one line at
    // the right edge.
    row->addWidget(label, 1);
    if (!box.value.empty()) {
        QLabel* value = plainLabel(text(box.value), frame);
        value->setWordWrap(false);
        value->setStyleSheet(
            QStringLiteral("color:%1; font-size:%2px; font-weight:bold; background:transparent;")
                .arg(ink.name())
                .arg(kBodySize + 2));
        value->setObjectName(QStringLiteral("figureValue"));
        row->addWidget(value, 0, Qt::AlignRight);
    }
    return frame;
}

}  // namespace

// Builds the card once, from top to bottom, and leaves out empty parts instead of reserving room
// for them. The content is only read here, so a later change to it needs a new panel.
GameResultPanel::GameResultPanel(const GameDialogContent& c, const HomeScreenThemeColors& colours,
                                 QWidget* parent)
    : QWidget(parent), background_(games_ui::colour(colours.surface)) {
    setObjectName(QStringLiteral("gameResultPanel"));
    // Comes before the first iconLabel, which already asks for the icon font.
    AppFonts::ensureLoaded();
    const QColor accent = games_ui::colour(c.accent);
    const QColor primary = games_ui::colour(colours.textPrimary);
    const QColor secondary = games_ui::colour(colours.textSecondary);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // One and a half times the icon size: 24 * 3 / 2 = 36. Multiplying first keeps the integer
    // division exact.
    titleRow->addWidget(iconLabel(c.titleIcon, accent, kIconSize * 3 / 2, this));
    title_ = plainLabel(text(c.title), this);
    title_->setObjectName(QStringLiteral("gameResultTitle"));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(kTitleSize + 4);
    titleFont.setBold(true);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title_->setFont(titleFont);
    title_->setStyleSheet(QStringLiteral("color:%1;").arg(accent.name()));
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);

    if (!c.statement.empty()) {
        QLabel* statement = plainLabel(text(c.statement), this);
        statement->setObjectName(QStringLiteral("gameResultStatement"));
        statement->setStyleSheet(
            QStringLiteral("color:%1; font-size:%2px;").arg(primary.name()).arg(kBodySize + 1));
        column->addWidget(statement);
    }
    for (const FigureBox& box : c.boxes)
        column->addWidget(figureBox(box, colours, this));
    // Stands between the figures and the remaining lines, in the same red in every theme.
    if (c.saveError) {
        QLabel* error = plainLabel(text(*c.saveError), this);
        error->setObjectName(QStringLiteral("gameResultSaveError"));
        error->setStyleSheet(QStringLiteral("color:%1; font-size:%2px; font-weight:bold;")
                                 .arg(games_ui::colour(game_colours::kRed).name())
                                 .arg(kBodySize));
        column->addWidget(error);
    }
    for (const std::string& line : c.lines) {
        QLabel* l = plainLabel(text(line), this);
        l->setStyleSheet(
            QStringLiteral("color:%1; font-size:%2px;").arg(primary.name()).arg(kBodySize));
        column->addWidget(l);
    }
    if (!c.closingLine.empty()) {
        const games_ui::SymbolLine line = games_ui::symbolLine(c.closingLine);
        QLabel* closing = plainLabel(line.text, this);
        closing->setObjectName(QStringLiteral("gameResultClosing"));
        closing->setAlignment(Qt::AlignCenter);
        closing->setStyleSheet(QStringLiteral("color:%1; font-size:%2px; font-style:italic;")
                                   .arg(secondary.name())
                                   .arg(kBodySize - 1));
        // Equal stretches on both sides centre words and symbol as a pair. Wrapping is turned off
        // here so that the label asks for the width of its full line and the symbol sits right
        // after the words.
        if (line.glyph) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            closing->setWordWrap(false);
            row->addStretch();
            row->addWidget(closing);
            auto* symbol = new QLabel(QString(QChar(*line.glyph)), this);
            symbol->setObjectName(QStringLiteral("gameResultClosingSymbol"));
            symbol->setTextFormat(Qt::PlainText);
            symbol->setFont(AppFonts::icons(18));
            symbol->setStyleSheet(QStringLiteral("color:%1;").arg(accent.name()));
            row->addWidget(symbol);
            row->addStretch();
            column->addLayout(row);
        } else {
            column->addWidget(closing);
        }
    }

    button_ = new QPushButton(text(c.buttonLabel), this);
    button_->setObjectName(QStringLiteral("gameResultButton"));
    button_->setIcon(AppFonts::glyphIcon(MaterialIcons::kSchool, 20, Qt::white));
    button_->setMinimumHeight(44);
    button_->setCursor(Qt::PointingHandCursor);
    // Contrast is the same both ways round, so a blue that reads as text on white also carries
    // white text.
    button_->setStyleSheet(
        QStringLiteral("QPushButton { background:%1; color:white; font-weight:bold; "
                       "font-size:%2px; border:none; border-radius:8px; padding:8px 16px; }")
            // The blue a shade darker where white text would not read on it.
            .arg(QColor::fromRgba(readableOn(game_colours::kBlue, 0xFFFFFFFF)).name())
            .arg(kBodySize + 1));
    column->addSpacing(4);
    column->addWidget(button_);
    // Signal to signal: the panel neither closes itself nor navigates, which is left to whoever
    // shows it.
    connect(button_, &QPushButton::clicked, this, &GameResultPanel::buttonPressed);
}

// Fills only the rounded shape, so the corners outside the 16 px radius show what lies behind the
// card.
void GameResultPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    painter.fillPath(path, background_);
}

GameDialogsView::GameDialogsView(Navigator& navigator, GameDialogs* fallback)
    : navigator_(navigator), fallback_(fallback) {}

// The overlay's closed handler captures this view, so an overlay still open is closed before the
// view goes.
GameDialogsView::~GameDialogsView() {
    if (open_)
        open_->closeOverlay();
}

// Null when no result is open, and also when the overlay's panel is of another type.
GameResultPanel* GameDialogsView::openPanel() const {
    return open_ ? qobject_cast<GameResultPanel*>(open_->panel()) : nullptr;
}

void GameDialogsView::showDialog(const GameDialogContent& content) {
    // One result per game: a second one replaces what is open rather than stacking.
    if (open_)
        open_->closeOverlay();
    // Remembered now, because another screen may be on top by the time the button is pressed; the
    // QPointer turns null if this one is deleted first. With no screen at all, the overlay is laid
    // over the navigator itself.
    QPointer<QWidget> screen = navigator_.top();
    auto* overlay = new ModalOverlay(screen ? screen.data() : &navigator_, content.dismissible);
    auto* panel = new GameResultPanel(content, ThemeService::instance().homeScreenColors());
    overlay->setPanel(panel);
    overlay->setPanelMaximumSize(QSize(460, 640));
    open_ = overlay;
    // The comparison matters when a result was replaced: a closed signal from the old overlay that
    // arrives late must not clear the pointer to the new one.
    QObject::connect(overlay, &ModalOverlay::closed, overlay, [this, overlay] {
        if (open_ == overlay)
            open_ = nullptr;
    });
    Navigator* navigator = &navigator_;
    QPointer<ModalOverlay> guard(overlay);
    // Callback and action are copied because the content is a reference that may be gone when the
    // button is pressed. The button handler captures these copies and not the view.
    const std::function<void()> first = content.onButton;
    const GameButtonAction action = content.action;
    QObject::connect(panel, &GameResultPanel::buttonPressed, overlay,
                     [guard, first, action, screen, navigator] {
                         if (!guard)
                             return;
                         // An empty std::function throws when called, so content without a
                         // callback skips this step. The callback runs while the result is still
                         // open and before any screen is popped.
                         if (first)
                             first();
                         guard->closeOverlay();
                         // Returning to the academy drops every screen above the root. Any other
                         // action pops with an empty result, and does nothing if the screen under
                         // the result is already gone.
                         if (action == GameButtonAction::returnToAcademy) {
                             navigator->popToRoot();
                         } else if (screen) {
                             // Only the screen the result was shown over leaves.
                             navigator->popWithResult(std::any(), screen);
                         }
                     });
    // Dismissing only closes the overlay: the content's callback does not run and the screen
    // beneath stays. Content that is not dismissible gets no such handler.
    if (content.dismissible)
        QObject::connect(overlay, &ModalOverlay::dismissRequested, overlay, [guard] {
            if (guard)
                guard->closeOverlay();
        });
    overlay->open();
}

// A registered opener takes precedence and the fallback is then not asked as well. With neither,
// the call does nothing.
void GameDialogsView::openTrainerCertificate(const TrainerCertificateRoute& route) {
    if (openers_.trainer)
        openers_.trainer(route);
    else if (fallback_)
        fallback_->openTrainerCertificate(route);
}

// Chosen separately from the trainer's opener, so one kind of certificate can have its own opener
// while the other still goes to the fallback.
void GameDialogsView::openMatchCertificate(const MatchCertificateContent& content) {
    if (openers_.match)
        openers_.match(content);
    else if (fallback_)
        fallback_->openMatchCertificate(content);
}

}  // namespace korvex
