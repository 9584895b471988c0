/*
 * Presents follow-through, rhythm and stamina settings as collapsible sections over a
 * TrainingPanel, which keeps the field texts and the chosen mode and carries out the actions.
 * Typing goes straight into panel_; a click calls one of its methods and then refresh(), which
 * copies texts, mode and availability back into the widgets. panel_ must therefore exist before
 * any widget is built from it, and all the widgets before the first refresh(). Rest, fire and
 * alert of the stamina section exist once and move between two forms, with sharedInProgressionBox_
 * recording where they are.
 */
#include "device_controls/ui/training_controls_panel.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "device_controls/ui/panel_kit.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/bottom_sheet.h"
#include "ui/material_icons.h"
#include "ui/transient_message.h"
#include "ui/wrap_layout.h"

namespace korvex::device_controls {

namespace {
// Plain QRgb values with the alpha byte in front, so they can be constexpr; they become a QColor
// through fromRgba where they are used.
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kBlue = 0xFF2196F3;
// Deep enough that the chosen mode, drawn at 80 % over the white sheet, still carries white text.
constexpr QRgb kPurple = 0xFF7B1FA2;
// Between the buttons of a row and between the lines it wraps into.
constexpr int kRowGap = 8;
using F = TrainingPanel::Field;

// Zero or less shows the timer as off, 3 has a glyph of its own, and other lengths, such as 1 or
// 5, share the general timer.
char16_t followThroughGlyph(int seconds) {
    if (seconds <= 0)
        return MaterialIcons::kTimerOff;
    return seconds == 3 ? MaterialIcons::kTimer3 : MaterialIcons::kTimer;
}

char16_t modeGlyph(StaminaMode mode) {
    // The modes are listed without a default, so a compiler can warn when a new one is added.
    // Pyramid and off fall through to the timeline icon.
    switch (mode) {
        case StaminaMode::focused:
            return MaterialIcons::kCenterFocusStrong;
        case StaminaMode::progressive:
            return MaterialIcons::kTrendingUp;
        case StaminaMode::pyramid:
        case StaminaMode::off:
            break;
    }
    return MaterialIcons::kTimeline;
}

// Three columns of one width: a field alone in a row keeps the width of a third.
QGridLayout* thirdsGrid(QWidget* parent) {
    // Given a widget, the grid becomes that widget's layout. Given null, as for the progression
    // box, the caller must add it to another layout.
    auto* grid = new QGridLayout(parent);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    return grid;
}
}  // namespace

// The order matters: panel_ is made first, then each field and button, then the shared fields are
// placed, and refresh() comes last because it touches them all.
TrainingControlsPanel::TrainingControlsPanel(TrainingPanel::Inputs inputs, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("trainingControlsPanel"));
    setStyleSheet(QStringLiteral("#trainingControlsPanel { background: white; }"));
    // Set before inputs is moved into panel_, and it replaces any notify the caller supplied. It
    // captures this, which holds because panel_ is owned by this widget.
    inputs.notify = [this](const std::string& text, bool red) {
        if (red)
            showTransientMessage(this, QString::fromStdString(text), QColor::fromRgba(kRed));
        else
            showTransientMessage(this, QString::fromStdString(text));
    };
    panel_ = std::make_unique<TrainingPanel>(std::move(inputs));

    auto* v = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(QStringLiteral("Training Controls"), this,
                                 QStringLiteral("font-weight:700; font-size:18px;")),
                      1);
    // Name and status appear together or not at all. player() is dereferenced on the strength of a
    // status being present, so the two must go together in TrainingPanel.
    if (const auto st = panel_->status()) {
        auto* who = new QVBoxLayout;
        who->addWidget(plainLabel(QString::fromStdString(panel_->player()->name), this,
                                  QStringLiteral("font-weight:600;")));
        // The status colour is adapted for reading on the white sheet. Name and status are read
        // here once; refresh() does not rewrite them.
        status_ = plainLabel(
            QString::fromStdString(st->text), this,
            QStringLiteral("color:%1; font-size:11px;").arg(css(readableShade(QColor::fromRgba(st->color), Qt::white))));
        who->addWidget(status_);
        header->addLayout(who);
    }
    auto* close = textButton(QString(), Qt::black, this);
    AppFonts::setGlyph(close, MaterialIcons::kClose, 22);
    close->setToolTip(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    // Only announces the wish to close; showFor connects the signal to the sheet, and another host
    // has to connect it itself.
    connect(close, &QPushButton::clicked, this, &TrainingControlsPanel::closeRequested);
    header->addWidget(close);
    v->addLayout(header);

    // Follow-through.
    auto* ft = new QWidget(this);
    auto* ftv = new QVBoxLayout(ft);
    auto* presets = new WrapLayout(nullptr, kRowGap);
    ftv->addLayout(presets);
    // Counts by index because followThroughPreset takes the position of the preset, which the
    // handler captures by value.
    for (std::size_t i = 0; i < TrainingPanel::followThroughPresets().size(); ++i) {
        const auto& p = TrainingPanel::followThroughPresets()[i];
        auto* b = filledButton(QString::fromLatin1(p.name), QColor::fromRgba(kBlue), Qt::white, ft);
        setFilledButtonGlyph(b, followThroughGlyph(p.seconds), QColor::fromRgba(kBlue));
        b->setToolTip(QString::fromLatin1(p.description));
        b->setEnabled(panel_->isConnected());
        connect(b, &QPushButton::clicked, this, [this, i] {
            panel_->followThroughPreset(static_cast<int>(i));
            refresh();
        });
        // Preset and action buttons share this list, and button() finds them in it by text.
        buttons_ << b;
        presets->addWidget(b);
    }
    auto* applyRow = new QHBoxLayout;
    applyRow->addWidget(
        fieldCell(F::followThrough, QStringLiteral("Custom Follow Through (seconds)"), ft), 1);
    // The field beside it has a label on top, so bottom alignment puts the button level with the
    // edit box.
    applyRow->addWidget(
        action(QStringLiteral("Apply"), kBlue, ft, &TrainingPanel::applyFollowThrough), 0,
        Qt::AlignBottom);
    ftv->addLayout(applyRow);
    v->addWidget(section(QStringLiteral("Follow Through Settings"), ft));

    // Rhythm.
    auto* rh = new QWidget(this);
    auto* rhv = new QVBoxLayout(rh);
    auto* rhFields = new QHBoxLayout;
    rhFields->addWidget(fieldCell(F::rhythmAlert, QStringLiteral("Alert Time"), rh), 1);
    rhFields->addWidget(fieldCell(F::rhythmRest, QStringLiteral("Rest Time"), rh), 1);
    rhFields->addWidget(fieldCell(F::rhythmFire, QStringLiteral("Fire Time"), rh), 1);
    rhv->addLayout(rhFields);
    auto* rhButtons = new QHBoxLayout;
    rhButtons->addWidget(action(QStringLiteral("Start Rhythm"), kGreen, rh,
                                &TrainingPanel::startRhythm, Look::fading));
    rhButtons->addWidget(action(QStringLiteral("Stop Rhythm"), kRed, rh,
                                &TrainingPanel::stopRhythm, Look::fading));
    rhv->addLayout(rhButtons);
    v->addWidget(section(QStringLiteral("Rhythm Timing Settings"), rh));

    // Stamina.
    auto* st = new QWidget(this);
    auto* stv = new QVBoxLayout(st);
    auto* note = plainLabel(
        QStringLiteral(
            "Stamina training helps shooters maintain position while aiming. The sequence "
            "is: Rest → Warning → Holding (key stamina phase) → Quick Blink → Fire → Repeat"),
        st, QStringLiteral("font-style:italic;"));
    note->setWordWrap(true);
    stv->addWidget(note);
    auto* modes = new WrapLayout(nullptr, kRowGap);
    stv->addLayout(modes);
    for (const auto& m : TrainingPanel::modePresets()) {
        auto* b =
            filledButton(QString::fromLatin1(m.name), QColor::fromRgba(kPurple), Qt::white, st);
        setFilledButtonGlyph(b, modeGlyph(m.mode), QColor::fromRgba(kPurple));
        b->setToolTip(QString::fromUtf8(m.description));
        b->setEnabled(panel_->isConnected());
        const StaminaMode mode = m.mode;
        connect(b, &QPushButton::clicked, this, [this, mode] {
            panel_->selectMode(mode);
            refresh();
        });
        buttons_ << b;
        modes->addWidget(b);
    }
    // The focused form: hold, rest and fire in a row, the alert under the hold.
    focusedBox_ = new QWidget(st);
    // The hold cell stays in the first place of this grid for good; the other places are filled by
    // placeSharedStaminaFields.
    focusedGrid_ = thirdsGrid(focusedBox_);
    focusedGrid_->setContentsMargins(0, 0, 0, 0);
    focusedGrid_->addWidget(fieldCell(F::staminaHold, QStringLiteral("Hold Time"), focusedBox_), 0,
                            0);
    stv->addWidget(focusedBox_);
    // The progressive and pyramid form: a framed box of its own.
    progressionBox_ = new QFrame(st);
    progressionBox_->setObjectName(QStringLiteral("progressionBox"));
    progressionBox_->setStyleSheet(
        QStringLiteral("#progressionBox { border: 1px solid #BDBDBD; border-radius: 6px; }"));
    auto* pv = new QVBoxLayout(progressionBox_);
    progressionTitle_ = plainLabel({}, progressionBox_, QStringLiteral("font-weight:700;"));
    progressionNote_ = plainLabel({}, progressionBox_);
    progressionNote_->setWordWrap(true);
    pv->addWidget(progressionTitle_);
    pv->addWidget(progressionNote_);
    // Made without a parent because the box already has a vertical layout, to which the grid is
    // added as the last item.
    progressionGrid_ = thirdsGrid(nullptr);
    pv->addLayout(progressionGrid_);
    progressionGrid_->addWidget(
        fieldCell(F::minHold, QStringLiteral("Min Hold (sec)"), progressionBox_), 0, 0);
    progressionGrid_->addWidget(
        fieldCell(F::maxHold, QStringLiteral("Max Hold (sec)"), progressionBox_), 0, 1);
    progressionGrid_->addWidget(
        fieldCell(F::step, QStringLiteral("Step Size (sec)"), progressionBox_), 0, 2);
    stv->addWidget(progressionBox_);
    // Rest, fire and alert serve both forms: they stand in the form of the chosen mode.
    fieldCell(F::staminaRest, QStringLiteral("Rest Time"), focusedBox_);
    fieldCell(F::staminaFire, QStringLiteral("Fire Time"), focusedBox_);
    fieldCell(F::staminaAlert, QStringLiteral("Alert Time"), focusedBox_);
    // Needs both grids and the three cells to exist. It also gives sharedInProgressionBox_ its
    // first value, which refresh() compares with the chosen mode.
    placeSharedStaminaFields(false);
    auto* stButtons = new QHBoxLayout;
    // Kept in a member because refresh() enables it by canStartStamina(), not by the connection
    // test used for the other actions.
    startStamina_ = action(QStringLiteral("Start Stamina"), kGreen, st,
                           &TrainingPanel::startStamina, Look::fading);
    stButtons->addWidget(startStamina_);
    stButtons->addWidget(action(QStringLiteral("Stop Stamina"), kRed, st,
                                &TrainingPanel::stopStamina, Look::fading));
    stv->addLayout(stButtons);
    v->addWidget(section(QStringLiteral("Stamina Training Settings"), st));
    v->addStretch();
    // Fills the fields with the starting texts and decides which stamina form shows; up to here
    // both have been left at their default visibility.
    refresh();
}

// Wraps body under a header button that folds it, closed at first. The box becomes the parent of
// body, so the caller keeps no ownership.
QWidget* TrainingControlsPanel::section(const QString& title, QWidget* body) {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* head = new QToolButton(box);
    head->setText(title);
    head->setCheckable(true);
    head->setChecked(false);
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setArrowType(Qt::RightArrow);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    body->setParent(box);
    // Hidden explicitly, because a child that was never hidden by a call would appear along with
    // its parent.
    body->setVisible(false);
    // With body as the context, the connection ends when body is destroyed, so the lambda cannot
    // run on a dead widget.
    connect(head, &QToolButton::toggled, body, [head, body](bool open) {
        body->setVisible(open);
        head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    headers_ << head;
    v->addWidget(head);
    v->addWidget(body);
    return box;
}

// Builds a label above an edit and records the edit under its field. The edit must stay a direct
// child of the cell, since placeSharedStaminaFields finds the cell through parentWidget(). A
// second call for the same field would replace the recorded edit.
QWidget* TrainingControlsPanel::fieldCell(F f, const QString& label, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* col = new QVBoxLayout(cell);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(plainLabel(label, cell, QStringLiteral("font-size:11px;")));
    auto* edit = new QLineEdit(cell);
    // A hint for on-screen keyboards only: it does not filter input, so panel_ can receive any
    // text.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAccessibleName(label);
    // textEdited fires for the user's typing but not for setText, so refresh() can write into the
    // edit without sending the text back to panel_.
    connect(edit, &QLineEdit::textEdited, this,
            [this, f](const QString& text) { panel_->setText(f, text.toStdString()); });
    col->addWidget(edit);
    fields_[static_cast<int>(f)] = edit;
    return cell;
}

// Moves the three shared cells into the grid of one form, keeping their edits, contents and
// connections, so a value typed in one mode is still there in the next.
void TrainingControlsPanel::placeSharedStaminaFields(bool inProgressionBox) {
    struct Place {
        F field;
        int row, column;
    };
    // Focused: rest and fire beside the hold, the alert alone under it. Progressive and
    // pyramid: rest, fire and alert under the minimum, maximum and step.
    static constexpr Place kFocused[] = {
        {F::staminaRest, 0, 1}, {F::staminaFire, 0, 2}, {F::staminaAlert, 1, 0}};
    // The alert, for example, goes from row 1, column 0 in the focused form to row 1, column 2
    // here, under the step.
    static constexpr Place kBox[] = {
        {F::staminaRest, 1, 0}, {F::staminaFire, 1, 1}, {F::staminaAlert, 1, 2}};
    QWidget* form = inProgressionBox ? progressionBox_ : focusedBox_;
    QGridLayout* into = inProgressionBox ? progressionGrid_ : focusedGrid_;
    // Choosing between the arrays this way works because they have the same length; with different
    // lengths they would decay to pointers and the loop would not compile.
    for (const Place& p : inProgressionBox ? kBox : kFocused) {
        QWidget* cell = field(p.field)->parentWidget();
        // The cell may be in either grid, or in neither on the first call. Removing a widget a
        // layout does not hold has no effect, so both are asked without a test.
        focusedGrid_->removeWidget(cell);
        progressionGrid_->removeWidget(cell);
        cell->setParent(form);  // a new parent hides it: shown again with its form
        into->addWidget(cell, p.row, p.column);
        cell->show();
    }
    // Remembered so that refresh() moves the cells only when the form really changes.
    sharedInProgressionBox_ = inProgressionBox;
}

// Ties a button to a TrainingPanel method that takes nothing and returns nothing. The refresh
// after the call shows whatever the method changed in texts, mode or availability.
QPushButton* TrainingControlsPanel::action(const QString& text, QRgb color, QWidget* parent,
                                           void (TrainingPanel::*run)(), Look look) {
    auto* b = look == Look::fading
                  ? fadingFilledButton(text, QColor::fromRgba(color), Qt::white, parent)
                  : filledButton(text, QColor::fromRgba(color), Qt::white, parent);
    connect(b, &QPushButton::clicked, this, [this, run] {
        (panel_.get()->*run)();
        refresh();
    });
    buttons_ << b;
    return b;
}

// Compares the visible text and returns the first match or null. refresh() depends on this lookup,
// so button texts act as keys as well as captions.
QPushButton* TrainingControlsPanel::button(const QString& text) const {
    for (QPushButton* b : buttons_)
        if (b->text() == text)
            return b;
    return nullptr;
}

void TrainingControlsPanel::refresh() {
    // Field values are used as indexes, so they must run from 0 to kFieldCount - 1. Only a
    // differing text is written, because setText moves the cursor to the end; a field without an
    // edit is skipped.
    for (int i = 0; i < TrainingPanel::kFieldCount; ++i) {
        const QString text = QString::fromStdString(panel_->text(static_cast<F>(i)));
        if (fields_[i] && fields_[i]->text() != text)
            fields_[i]->setText(text);
    }
    const bool connected = panel_->isConnected();
    // These must equal the texts passed to action(). A name that matches no button is skipped
    // silently, and that button would keep its old state.
    for (const char* name : {"Apply", "Start Rhythm", "Stop Rhythm", "Stop Stamina"})
        if (QPushButton* b = button(QString::fromLatin1(name)))
            b->setEnabled(connected);
    startStamina_->setEnabled(panel_->canStartStamina());
    const StaminaMode mode = panel_->selectedMode();
    for (const auto& m : TrainingPanel::modePresets()) {
        if (QPushButton* b = button(QString::fromLatin1(m.name))) {
            // The chosen mode is drawn slightly see-through.
            if (m.mode == mode) {
                // The button owns its effect, and installing a new one deletes the one before, so
                // making another on each refresh does not pile them up. Passing null removes it
                // from a mode no longer chosen.
                auto* effect = new QGraphicsOpacityEffect(b);
                effect->setOpacity(0.8);
                b->setGraphicsEffect(effect);
            } else {
                b->setGraphicsEffect(nullptr);
            }
            // Records the choice on the button itself, where it can be read without looking at the
            // opacity.
            b->setProperty("selectedMode", m.mode == mode);
        }
    }
    const bool progression = mode == StaminaMode::progressive || mode == StaminaMode::pyramid;
    // Going from progressive to pyramid moves nothing, as both use the box; going from pyramid to
    // focused moves the fields back. With the mode off both forms are hidden, so the fields stay
    // where they were.
    if (progression != sharedInProgressionBox_ && mode != StaminaMode::off)
        placeSharedStaminaFields(progression);
    // The two conditions exclude each other, so at most one form shows, and neither does when the
    // mode is off.
    focusedBox_->setVisible(mode == StaminaMode::focused);
    progressionBox_->setVisible(progression);
    // Progressive and pyramid share the box and its fields, and only the title and note tell them
    // apart. They are written just when the box is shown.
    if (progression) {
        const bool pyramid = mode == StaminaMode::pyramid;
        progressionTitle_->setText(pyramid ? QStringLiteral("Pyramid Mode Settings")
                                           : QStringLiteral("Progressive Mode Settings"));
        progressionNote_->setText(
            pyramid
                ? QStringLiteral(
                      "Hold time will increase from Min to Max, then decrease back to Min.")
                : QStringLiteral("Hold time will increase from Min to Max, then reset to Min."));
    }
}

// Opens the panel in a bottom sheet over host. The connection is made after opening because the
// sheet exists only then; without it the close button would have no effect.
TrainingControlsPanel* TrainingControlsPanel::showFor(QWidget* host, TrainingPanel::Inputs inputs) {
    auto* panel = new TrainingControlsPanel(std::move(inputs));
    BottomSheet* sheet = BottomSheet::open(host, panel);
    connect(panel, &TrainingControlsPanel::closeRequested, sheet, &BottomSheet::closeSheet);
    return panel;
}

}  // namespace korvex::device_controls
