/*
 * Builds the calibration wizard's screen and keeps it in step with a CalibrationWizard, which
 * holds the state. Buttons call the wizard, its changed signal runs refresh(), and refresh()
 * switches the stacked page and redraws the panel of the current step. The preparation, shooting
 * and review panels are emptied and rebuilt, while the marking panel is made once and updated in
 * place. Questions are answered later through callbacks, so these hold a guarded pointer to the
 * screen. Leaving goes through leave(), which acts once.
 */
#include "calibration/ui/calibration_wizard_screen.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleHints>
#include <QToolButton>
#include <cmath>

#include "calibration/calibration_geometry.h"
#include "calibration/ui/calibration_target_view.h"
#include "calibration/ui/calibration_ui_kit.h"
#include "core/format.h"
#include "core/theme/home_screen_theme_colors.h"
#include "core/theme/readable_colour.h"
#include "device_controls/ui/panel_kit.h"
#include "ui/app_fonts.h"
#include "ui/back_control.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"

namespace korvex {

using namespace calibration_ui;
using device_controls::css;
using device_controls::filledButton;
using device_controls::plainLabel;
using device_controls::textButton;

namespace {

// Empties a layout for rebuilding. Widgets are hidden at once because deleteLater() waits for the
// event loop, and until then the old ones would show among the new. Deletion is deferred because a
// rebuild can start from the click of a button in the very panel being cleared.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // A nested layout is its own item.
        if (QLayout* l = item->layout())
            clearLayout(l);
        // For a widget this frees just the layout's entry, not the widget. For a nested layout the
        // item is the layout itself, so its contents have to be cleared before this point.
        delete item;
    }
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* label(const QString& text, const QString& style = {}) {
    auto* l = plainLabel(text, nullptr, style);
    l->setWordWrap(true);
    return l;
}

QLabel* heading(const QString& text) {
    return label(text, QStringLiteral("font-weight: bold; font-size: 16px;"));
}

// The marking panel's very light grey ground, and the texts on the wizard's light panels (the
// grey still reads at 4.5:1 on them).
const QColor kPanelGround(0xF5, 0xF5, 0xF5);
const QColor kPanelText(0x21, 0x21, 0x21);
const QColor kPanelGrey(0x61, 0x61, 0x61);

// An accent (the phases' orange and purple, a received shot's green, a red) in the shade of it
// that reads on the light panels.
QColor onPanel(QRgb accent) {
    return QColor::fromRgba(readableOn(accent, kPanelGround.rgba()));
}

// An icon button of the light panels: the glyph in the panel's text colour on a white key.
QPushButton* panelIconButton(char16_t glyph, const QString& name) {
    auto* b = new QPushButton;
    AppFonts::setGlyph(b, glyph, 20);
    b->setObjectName(name);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid "
                                    "#BDBDBD; border-radius: 6px; padding: 4px 10px; }"
                                    "QPushButton:pressed { background: #E0E0E0; }"
                                    "QPushButton:disabled { color: #BDBDBD; border-color: "
                                    "#E0E0E0; }")
                         .arg(css(kPanelText)));
    return b;
}

// Just the family name is taken from the font. The 12 passed in does not reach the label, which
// keeps its own size.
QString mono() {
    return QStringLiteral("font-family: '%1';").arg(AppFonts::mono(12).family());
}

// The title serves as the object name too. Callers add their content through layout(), below the
// heading placed here.
QFrame* card(const QString& title) {
    auto* frame = new QFrame;
    frame->setObjectName(title);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(heading(title));
    return frame;
}

// The visible text is also the object name, so rewording a button changes the name it is looked up
// by. The colour is used for both text and border, and the disabled state replaces both with grey.
QPushButton* outlined(const QString& text, QColor colour) {
    auto* b = new QPushButton(text);
    b->setObjectName(text);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: "
                       "6px; padding: 8px 14px; background: transparent; }"
                       "QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }")
            .arg(css(colour)));
    return b;
}

QPushButton* filled(const QString& text, QColor colour) {
    auto* b = filledButton(text, colour);
    b->setObjectName(text);
    return b;
}

// The size of the marks that lead a line (a check, an open circle, a message's sign): the
// line's own text size.
int markSize(const QLabel* line) {
    // QFontInfo reports the size in pixels of the font in use. The font's own pixelSize() would be
    // -1 where the size was set in points.
    return QFontInfo(line->font()).pixelSize();
}

// `text` led by the icon face's `mark`, both in `colour`: a line of the checklist or of the shots
// received. The text keeps the line's name for tests.
QWidget* markedLine(char16_t mark, const QString& text, QColor colour, const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* words = label(text, QStringLiteral("color: %1;").arg(css(colour)));
    // The row and its text label carry the same name, so a lookup by name has to ask for the type
    // it wants.
    words->setObjectName(name);
    auto* sign = device_controls::glyphLabel(mark, markSize(words), colour);
    sign->setObjectName(QStringLiteral("mark"));
    // Aligned to the top so that the mark stays beside the first line when the text wraps.
    line->addWidget(sign, 0, Qt::AlignTop);
    line->addWidget(words, 1);
    return row;
}

// A tinted message box of the review panel, led by the icon face's `mark` in the tint.
QWidget* messageBox(const QString& text, QColor tint, char16_t mark, QColor textColour) {
    auto* frame = new QFrame;
    // The box's own rule: a rule for every frame would tint its labels (frames too) once more.
    frame->setObjectName(QStringLiteral("messageBox"));
    frame->setStyleSheet(QStringLiteral("#messageBox { background: %1; border: 1px solid %2; "
                                        "border-radius: 6px; }")
                             .arg(device_controls::tint(tint, 0.1), css(tint)));
    auto* row = new QHBoxLayout(frame);
    // The tint over the panel, and the message's text and mark in shades that read on it.
    QColor wash = tint;
    // Must stay the same 10% as in the style sheet above, because the text colours are chosen
    // against the blended result. Orange (255, 152, 0) over the panel's (245, 245, 245) comes to
    // about (246, 236, 221).
    wash.setAlphaF(0.1);
    const QRgb box = drawnOver(wash.rgba(), kPanelGround.rgba());
    auto* body = label(text, QStringLiteral("border: none; color: %1;")
                                 .arg(css(QColor::fromRgba(readableOn(textColour.rgba(), box)))));
    // The sign is 4 pixels larger than the text and is matched to the box with the kReadableLarge
    // threshold instead of the default one used for the words.
    auto* sign = device_controls::glyphLabel(
        mark, markSize(body) + 4, QColor::fromRgba(readableOn(tint.rgba(), box, kReadableLarge)));
    sign->setObjectName(QStringLiteral("mark"));
    row->addWidget(sign, 0, Qt::AlignTop);
    body->setObjectName(QStringLiteral("message"));
    row->addWidget(body, 1);
    return frame;
}

QString oneDecimal(double v) {
    return qs(format::fixed(v, 1));
}


}  // namespace

// A coordinate line of the marking panel: a dot in the point's colour, the name, then the
// position in bold black or, while it is not set, the invitation to mark in grey.
struct CalibrationWizardScreen::CoordRow {
    QWidget* row = nullptr;
    QLabel* dot = nullptr;
    QLabel* name = nullptr;
    QLabel* value = nullptr;

    // The widgets belong to Qt: the labels get row as their parent through its layout, and row
    // gets one when the caller adds it to a panel. The struct itself merely keeps pointers to
    // them, so destroying it deletes no widget.
    explicit CoordRow(const QString& what) {
        row = new QWidget;
        row->setObjectName(what);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        dot = new QLabel;
        dot->setObjectName(QStringLiteral("dot"));
        // A square of 10 pixels with the 5 pixel corner radius set in show() makes a round dot.
        dot->setFixedSize(10, 10);
        name = plainLabel(what + QStringLiteral(": "), nullptr,
                          QStringLiteral("color: %1; font-size: 12px;").arg(css(kPanelText)));
        name->setObjectName(QStringLiteral("name"));
        value = plainLabel({});
        value->setObjectName(QStringLiteral("value"));
        layout->addWidget(dot, 0, Qt::AlignVCenter);
        layout->addSpacing(8);
        layout->addWidget(name);
        layout->addWidget(value, 1);
    }

    void show(std::optional<double> x, std::optional<double> y, QRgb colour) {
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                               .arg(css(QColor::fromRgba(colour))));
        // Both coordinates are needed. With one of them missing the line still shows the
        // invitation to mark.
        const bool set = x && y;
        value->setText(set ? QStringLiteral("X=%1  Y=%2").arg(oneDecimal(*x), oneDecimal(*y))
                           : QStringLiteral("Tap on target to mark"));
        value->setStyleSheet(set ? QStringLiteral("color: black; font-weight: bold; "
                                                  "font-size: 12px;")
                                 : QStringLiteral("color: %1; font-size: 12px;")
                                       .arg(css(kPanelGrey)));
    }
};

// The wizard is created in the initialiser list, before the body runs, because the target views
// built below take a reference to it.
CalibrationWizardScreen::CalibrationWizardScreen(EventType eventType, ConnectionHandler& link,
                                                 bool isConnected, QWidget* parent)
    : QWidget(parent), wizard_(std::make_unique<CalibrationWizard>(eventType, link, isConnected)) {
    setObjectName(QStringLiteral("CalibrationWizardScreen"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    back_ = new QToolButton;
    back_->setAutoRaise(true);
    makeBackControl(back_);
    back_->setObjectName(QStringLiteral("back"));
    // The back button asks before leaving where the wizard calls for it, so it is connected to
    // requestLeave() and not to leave().
    connect(back_, &QToolButton::clicked, this, &CalibrationWizardScreen::requestLeave);
    bar->addWidget(back_);
    // The wizard sits on the application's dark page. A label with a style sheet of its own is
    // drawn in the default palette (black), not in the page's text colour: the texts on the page
    // name their colour.
    const QString onPage = QStringLiteral("color: %1;").arg(
        QColor::fromRgba(HomeScreenThemeColors::dark().textPrimary).name());
    bar->addWidget(plainLabel(QStringLiteral("Target Calibration"), nullptr,
                              onPage + QStringLiteral("font-weight: bold; font-size: 20px;")));
    bar->addStretch();
    stepText_ = plainLabel({}, nullptr);
    stepText_->setObjectName(QStringLiteral("stepText"));
    bar->addWidget(stepText_);
    root->addLayout(bar);

    steps_ = new QStackedWidget;
    root->addWidget(steps_, 1);

    // Preparation: one scrolling column rebuilt on each change.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* prep = new QWidget;
    prep->setObjectName(QStringLiteral("preparationPage"));
    // Its own sheet cuts the page off the dark palette: it names its background too. A label's
    // own colour (a message box's dark text on its light tint) wins over the one here.
    prep->setStyleSheet(QStringLiteral("#preparationPage { background: %1; } "
                                       "#preparationPage QLabel, #preparationPage QCheckBox { %2 }")
                            .arg(QColor::fromRgba(HomeScreenThemeColors::dark().background).name(),
                                 onPage));
    preparation_ = new QVBoxLayout(prep);
    // The scroll area needs the content's layout to be in place before it takes the widget, which
    // is why preparation_ is created first. The same order holds for the side panels below.
    scroll->setWidget(prep);
    // This is page 0 of the stack, and the loop below adds pages 1 to 3. refresh() uses the
    // wizard's step number as the page index, so the order in which pages are added has to match
    // the order of the steps.
    steps_->addWidget(scroll);

    // Shooting, marking, review: the target on the left (six tenths), a panel on the right.
    const CalibrationTargetView::Mode modes[] = {CalibrationTargetView::Mode::shooting,
                                                 CalibrationTargetView::Mode::marking,
                                                 CalibrationTargetView::Mode::review};
    // Addresses of the member pointers, so that the loop can store each new panel layout in the
    // right member. The order has to match modes[].
    QVBoxLayout** panels[] = {&shootingPanel_, &markingPanel_, &reviewPanel_};
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        // Stored under the step's number, one past the loop index, so shooting is 1, marking 2 and
        // review 3. Slot 0 has no view, because preparation shows no target.
        views_[i + 1] = new CalibrationTargetView(*wizard_, modes[i]);
        row->addWidget(targetColumn(views_[i + 1]), 6);
        auto* side = new QScrollArea;
        side->setWidgetResizable(true);
        auto* sideContent = new QWidget;
        // Each panel is light, its texts dark (their greys, greens and purples are the shades
        // that read there); on the page's dark ground they did not read. A text of no colour of
        // its own takes the panels' text colour.
        if (i == 1)
            sideContent->setStyleSheet(QStringLiteral("background: %1;").arg(css(kPanelGround)));
        else
            sideContent->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                           .arg(css(kPanelGround), css(kPanelText)));
        *panels[i] = new QVBoxLayout(sideContent);
        // buildMarkingPanel() writes through the pointers in marking_ without testing them, so the
        // widgets have to exist before a refresh() finds the wizard at the marking step.
        if (i == 1)
            createMarkingPanel();
        side->setWidget(sideContent);
        row->addWidget(side, 4);
        steps_->addWidget(page);
    }

    // Connected before the first refresh() below. That direct call is needed to fill the screen,
    // since the wizard was constructed before anything listened to its signals.
    connect(wizard_.get(), &CalibrationWizard::changed, this, &CalibrationWizardScreen::refresh);
    connect(wizard_.get(), &CalibrationWizard::disconnectDialogRequested, this,
            &CalibrationWizardScreen::showDisconnectDialog);
    refresh();
}

// Defined here, where CoordRow is complete, because the unique pointers in marking_ need the full
// type to delete it. The wizard goes before the child views, which the QWidget base deletes
// afterwards, and those hold it through a guarded pointer.
CalibrationWizardScreen::~CalibrationWizardScreen() = default;

// Step 0 is preparation and has no view. It and numbers outside 1 to 3 give null.
CalibrationTargetView* CalibrationWizardScreen::targetView(int step) const {
    return step >= 1 && step <= 3 ? views_[step] : nullptr;
}

// Called once for each of the three target pages. The keys and the percentage text are collected
// in lists because the zoom they show belongs to the wizard and is common to all pages, so
// refresh() has to update every copy. The zoom by wheel or pinch is separate and lives in the
// view.
QWidget* CalibrationWizardScreen::targetColumn(CalibrationTargetView* view) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(view, 1);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addStretch();
    // On the wizard's dark page: outlined keys in the page's text colour.
    const QString zoomStyle =
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                       "border-radius: 6px; padding: 2px 14px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(QColor::fromRgba(HomeScreenThemeColors::dark().textPrimary).name(),
                 css(QColor::fromRgba(kGrey)));
    auto* out = new QPushButton;
    AppFonts::setGlyph(out, MaterialIcons::kRemove, 20);
    out->setStyleSheet(zoomStyle);
    out->setObjectName(QStringLiteral("zoomOut"));
    out->setToolTip(QStringLiteral("Zoom out"));
    auto* text = plainLabel({});
    text->setObjectName(QStringLiteral("zoomText"));
    auto* in = new QPushButton;
    AppFonts::setGlyph(in, MaterialIcons::kAdd, 20);
    in->setStyleSheet(zoomStyle);
    in->setObjectName(QStringLiteral("zoomIn"));
    in->setToolTip(QStringLiteral("Zoom in"));
    // The key just tells the wizard. The percentage and whether the keys are enabled are set by
    // refresh().
    connect(out, &QPushButton::clicked, this, [this] { wizard_->zoomOut(); });
    connect(in, &QPushButton::clicked, this, [this] { wizard_->zoomIn(); });
    zoomRow->addWidget(out);
    zoomRow->addWidget(text);
    zoomRow->addWidget(in);
    zoomRow->addStretch();
    layout->addLayout(zoomRow);
    zoomOut_ << out;
    zoomIn_ << in;
    zoomText_ << text;
    return column;
}

void CalibrationWizardScreen::refresh() {
    stepText_->setText(qs(wizard_->stepText()));
    const double zoom = wizard_->zoom();
    for (auto* b : zoomOut_)
        b->setEnabled(calibration::canZoomOut(zoom));
    for (auto* b : zoomIn_)
        b->setEnabled(calibration::canZoomIn(zoom));
    for (auto* t : zoomText_)
        t->setText(qs(calibration::zoomPercentText(zoom)));
    // The number of the step is the page index, as laid down by the order in which the constructor
    // fills the stack.
    const int step = static_cast<int>(wizard_->step());
    steps_->setCurrentIndex(step);
    // Just the panel of the current step is brought up to date. The others may hold old content
    // while hidden, and a refresh() after the step changes renews them, so a new way of switching
    // pages has to go through here.
    switch (wizard_->step()) {
        case CalibrationWizard::Step::preparation:
            buildPreparation();
            break;
        case CalibrationWizard::Step::shooting:
            buildShootingPanel();
            break;
        case CalibrationWizard::Step::marking:
            buildMarkingPanel();
            break;
        case CalibrationWizard::Step::review:
            buildReviewPanel();
            break;
    }
    // The overlay is drawn from the wizard's state at paint time, so asking for a repaint is
    // enough. The null test is for slot 0.
    for (auto* v : views_)
        if (v)
            v->update();
}

// Rebuilds the whole page, so everything shown here has to come from the wizard. A value kept only
// in one of these widgets would be lost at the next refresh().
void CalibrationWizardScreen::buildPreparation() {
    clearLayout(preparation_);
    auto& w = *wizard_;
    // Centred by their own alignment across the full width: a wrapped label that the layout
    // aligns gets the height of one line and loses the rest.
    QLabel* tuning = device_controls::glyphLabel(
        MaterialIcons::kTune, 48, QColor::fromRgba(HomeScreenThemeColors::dark().textPrimary));
    tuning->setObjectName(QStringLiteral("wizardIcon"));
    preparation_->addWidget(tuning);
    QLabel* title = label(QStringLiteral("Target Calibration Wizard"),
                          QStringLiteral("font-weight: bold; font-size: 22px;"));
    title->setAlignment(Qt::AlignHCenter);
    preparation_->addWidget(title);

    auto* requirements = card(QStringLiteral("Requirements"));
    // The connection is the one requirement the program can check. The other two are for the user
    // to see to and keep their open circle whatever happens.
    const std::pair<QString, bool> checks[] = {
        {QStringLiteral("Target connected"), w.isConnected()},
        {QStringLiteral("Place a paper target on the frame"), false},
        {QStringLiteral("Paper center aligned with frame center"), false}};
    for (const auto& [text, met] : checks)
        requirements->layout()->addWidget(
            markedLine(met ? MaterialIcons::kCheckCircle : MaterialIcons::kRadioButtonUnchecked,
                       text, met ? QColor(0x4C, 0xAF, 0x50) : QColor(0x9E, 0x9E, 0x9E), text));
    preparation_->addWidget(requirements);

    auto* mode = card(QStringLiteral("Calibration Mode"));
    auto* doppler = new QCheckBox(QStringLiteral("Include Doppler calibration"));
    doppler->setObjectName(QStringLiteral("includeDoppler"));
    // Set before the connection below, so that restoring the state does not fire toggled and start
    // another rebuild.
    doppler->setChecked(w.includeDoppler());
    connect(doppler, &QCheckBox::toggled, this, [this](bool on) {
        // Rebuilding inside the box's own signal would delete it under its feet.
        QMetaObject::invokeMethod(
            this, [this, on] { wizard_->setIncludeDoppler(on); }, Qt::QueuedConnection);
    });
    mode->layout()->addWidget(doppler);
    mode->layout()->addWidget(label(w.includeDoppler()
                                        ? QStringLiteral("9 shots (5 sensor + 4 white ring)")
                                        : QStringLiteral("5 shots (sensor offset only)")));
    if (w.includeDoppler()) {
        auto* current =
            label(QStringLiteral("Current DOPPLER: ") + oneDecimal(w.currentDoppler()), mono());
        current->setObjectName(QStringLiteral("currentDoppler"));
        mode->layout()->addWidget(current);
    }
    preparation_->addWidget(mode);

    auto* how = card(QStringLiteral("How it works"));
    how->layout()->addWidget(
        label(QStringLiteral("1. Fire 5 shots inside the black ring (sensor calibration)")));
    int n = 2;
    if (w.includeDoppler()) {
        how->layout()->addWidget(
            label(QStringLiteral("2. Fire 4 shots in the white ring area (Doppler calibration)")));
        n = 3;
    }
    for (const char* text : {". Walk to the target and inspect the actual hole positions",
                             ". Return to the app and mark where each hole actually is",
                             ". The app calculates and applies corrections automatically"})
        how->layout()->addWidget(label(QString::number(n++) + QLatin1String(text)));
    preparation_->addWidget(how);

    auto* buttons = new QHBoxLayout;
    auto* start = filled(QStringLiteral("Start Calibration"), QColor::fromRgba(kGrey));
    auto* reset = outlined(QStringLiteral("Reset to Factory"), QColor::fromRgba(kRedOnDark));
    // Both actions need the target's connection. The state is read while building, so a lost or
    // regained link shows here at the next refresh().
    start->setEnabled(w.isConnected());
    reset->setEnabled(w.isConnected());
    connect(start, &QPushButton::clicked, this, &CalibrationWizardScreen::onStart);
    connect(reset, &QPushButton::clicked, this, &CalibrationWizardScreen::onResetToFactory);
    buttons->addWidget(start);
    buttons->addWidget(reset);
    preparation_->addLayout(buttons);
    preparation_->addStretch();
}

// Shows either the instruction for the next shot or, with all shots in, the way on to marking,
// followed by one line per planned shot. It is rebuilt from the wizard's counts on every refresh
// at this step.
void CalibrationWizardScreen::buildShootingPanel() {
    clearLayout(shootingPanel_);
    auto& w = *wizard_;
    const int total = w.shotTotal();
    const bool waiting = !w.allShotsIn();
    // The count of shots received is also the zero-based index of the next one. With 2 received,
    // next is 2, the heading reads "Shot 3" and the zone is entry 2 of the table.
    const int next = w.shotsReceived();
    // Sensor shots come first. With five of them, indexes 0 to 4 are sensor shots and index 5 is
    // the first Doppler shot.
    const bool nextDoppler = next >= kSensorShots;
    // Without Doppler there is a single phase and nothing to tell apart, and once all shots are in
    // neither phase is running, so the badge is left out in both cases.
    if (w.includeDoppler() && waiting) {
        const QColor c = QColor::fromRgba(nextDoppler ? kPurple : kOrange);
        auto* badge = label(nextDoppler ? QStringLiteral("Phase 2: Doppler Calibration")
                                        : QStringLiteral("Phase 1: Sensor Calibration"),
                            QStringLiteral("color: white; background: %1; border-radius: 4px; "
                                           "padding: 4px;")
                                .arg(css(c)));
        shootingPanel_->addWidget(badge);
    }
    auto* title = heading(waiting ? QStringLiteral("Shot %1 of %2").arg(next + 1).arg(total)
                                  : QStringLiteral("All %1 shots received!").arg(total));
    title->setObjectName(QStringLiteral("shotHeading"));
    shootingPanel_->addWidget(title);
    if (waiting) {
        // Read only while a shot is still due. Once all are in, next equals total, which can be
        // one past the last zone of the table.
        const auto& zone = kCalibrationZones[static_cast<std::size_t>(next)];
        // As text on the light panel the accent is replaced by a readable shade of it. The badge
        // above uses the plain accent, because there it is the ground under white text.
        const QColor c = onPanel(nextDoppler ? kPurple : kOrange);
        shootingPanel_->addWidget(
            label(QStringLiteral("Aim at %1 area").arg(qs(std::string(zone.label)).toUpper()),
                  QStringLiteral("font-weight: bold; color: %1;").arg(css(c))));
        shootingPanel_->addWidget(label(
            nextDoppler
                ? QStringLiteral("Fire one shot in the WHITE RING area at the highlighted zone.")
                : QStringLiteral("Fire one shot INSIDE THE BLACK RING at the highlighted zone."),
            QStringLiteral("color: %1;").arg(css(kPanelGrey))));
    } else {
        shootingPanel_->addWidget(label(QStringLiteral(
            "Walk to the target and inspect the actual hole positions.\n\nWhen ready, tap \"Next: "
            "Mark Holes\" to continue.")));
    }
    shootingPanel_->addWidget(label(QStringLiteral("Shots received:")));
    // Goes over the planned shots, not the received ones, so the list keeps its length while lines
    // change from waiting to received. A waiting line takes its name from the zone table, a
    // received line from the shot.
    for (int i = 0; i < total; ++i) {
        const auto& zone = kCalibrationZones[static_cast<std::size_t>(i)];
        if (i < static_cast<int>(w.shotPairs().size())) {
            const auto& p = w.shotPairs()[static_cast<std::size_t>(i)];
            const bool d = p.shotType == CalibrationShotType::doppler;
            // The last three values are filled in by one arg() call, so a percent sign with a
            // digit inside the label is not mistaken for a place to fill. Sensor shots are green
            // here, not the orange of their phase, while Doppler shots keep the purple.
            shootingPanel_->addWidget(markedLine(
                MaterialIcons::kCheckCircle,
                QStringLiteral("%1. %2: (%3, %4)")
                    .arg(p.shotNumber)
                    .arg(qs(p.label), oneDecimal(p.electronicX), oneDecimal(p.electronicY)),
                onPanel(d ? kPurple : kGreen), QStringLiteral("receivedShot")));
        } else {
            shootingPanel_->addWidget(markedLine(
                MaterialIcons::kRadioButtonUnchecked,
                QStringLiteral("%1. %2: Waiting...").arg(i + 1).arg(qs(std::string(zone.label))),
                kPanelGrey, QStringLiteral("awaitedShot")));
        }
    }
    shootingPanel_->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* reset = outlined(QStringLiteral("Reset All"), QColor::fromRgba(kGreyText));
    auto* nextButton = filled(QStringLiteral("Next: Mark Holes"), QColor::fromRgba(kGreen));
    // Marking opens only when every planned shot has arrived.
    nextButton->setEnabled(!waiting);
    connect(reset, &QPushButton::clicked, this, [this] { wizard_->resetAll(); });
    connect(nextButton, &QPushButton::clicked, this, [this] { wizard_->goToMarking(); });
    buttons->addWidget(reset);
    buttons->addWidget(nextButton);
    shootingPanel_->addLayout(buttons);
}

void CalibrationWizardScreen::createMarkingPanel() {
    // Made once and updated in place: a nudge redraws the panel while its arrow is held, and a
    // button taken away under the pointer would never report the end of the press.
    MarkingPanel& m = marking_;
    m.title = heading({});
    m.title->setObjectName(QStringLiteral("markingTitle"));
    markingPanel_->addWidget(m.title);

    // Holds everything that depends on a current shot, so that buildMarkingPanel() can hide it as
    // one when there is none.
    m.pairBox = new QWidget;
    auto* pair = new QVBoxLayout(m.pairBox);
    pair->setContentsMargins(0, 0, 0, 0);
    auto* nameRow = new QHBoxLayout;
    m.pairName = label(QString(), QStringLiteral("font-weight: bold;"));
    m.pairName->setObjectName(QStringLiteral("pairLabel"));
    m.dopplerBadge = label(QStringLiteral("DOPPLER"),
                           QStringLiteral("color: white; background: #9C27B0; "
                                          "border-radius: 4px; padding: 2px;"));
    nameRow->addWidget(m.pairName);
    nameRow->addWidget(m.dopplerBadge);
    nameRow->addStretch();
    pair->addLayout(nameRow);
    // The struct has to outlive this method because show() is called on it at later refreshes,
    // hence the owning pointer in marking_. Its row is handed to the layout just below.
    m.electronic = std::make_unique<CoordRow>(QStringLiteral("Electronic"));
    m.marked = std::make_unique<CoordRow>(QStringLiteral("Marked"));
    pair->addWidget(m.electronic->row);
    pair->addWidget(m.marked->row);
    m.error = label(QString(), QStringLiteral("color: %1;").arg(css(kPanelGrey)));
    m.error->setObjectName(QStringLiteral("error"));
    pair->addWidget(m.error);
    pair->addWidget(heading(QStringLiteral("Fine Adjust (0.1mm per press)")));
    auto* cross = new QGridLayout;
    // The offsets are in target coordinates, where y grows downwards as on the screen, so up is a
    // negative step. Row and column place the arrows in a cross: up at (0, 1), left at (1, 0),
    // right at (1, 2) and down at (2, 1), with the middle left empty.
    const struct {
        const char* name;
        char16_t glyph;
        double dx, dy;
        int row, col;
    } arrows[] = {{"nudgeUp", MaterialIcons::kArrowUpward, 0, -CalibrationWizard::kNudgeStep, 0, 1},
                  {"nudgeLeft", MaterialIcons::kArrowBack, -CalibrationWizard::kNudgeStep, 0, 1, 0},
                  {"nudgeRight", MaterialIcons::kArrowForward, CalibrationWizard::kNudgeStep, 0, 1,
                   2},
                  {"nudgeDown", MaterialIcons::kArrowDownward, 0, CalibrationWizard::kNudgeStep, 2,
                   1}};
    int i = 0;
    for (const auto& a : arrows) {
        auto* b = panelIconButton(a.glyph, QLatin1String(a.name));
        // Copied so that the handler can capture them by value. The table is local and gone by the
        // time an arrow is pressed.
        const double dx = a.dx, dy = a.dy;
        // A click nudges once; a press held as long as the platform's press-and-hold nudges
        // then and repeats every 100 ms until released.
        connect(b, &QPushButton::pressed, this, [this, dx, dy] {
            wizard_->pressNudge(dx, dy, QGuiApplication::styleHints()->mousePressAndHoldInterval());
        });
        // Qt emits released before clicked, so the wizard hears of the end of the press first and
        // of the click second. Dragging off the arrow gives released without clicked, which still
        // ends the repeat.
        connect(b, &QPushButton::released, this, [this] { wizard_->releaseNudge(); });
        connect(b, &QPushButton::clicked, this, [this] { wizard_->clickNudge(); });
        cross->addWidget(b, a.row, a.col);
        // The buttons are kept in the table's order so that buildMarkingPanel() can enable them
        // together. A further arrow in the table needs room in marking_.arrows.
        m.arrows[i++] = b;
    }
    pair->addLayout(cross);
    markingPanel_->addWidget(m.pairBox);
    markingPanel_->addStretch();

    auto* nav = new QHBoxLayout;
    m.previous = panelIconButton(MaterialIcons::kArrowBack, QStringLiteral("Previous Shot"));
    m.previous->setToolTip(QStringLiteral("Previous Shot"));
    m.next = panelIconButton(MaterialIcons::kArrowForward, QStringLiteral("Next Shot"));
    m.next->setToolTip(QStringLiteral("Next Shot"));
    // The navigation keys change the wizard's current shot. The texts, coordinates and enabled
    // states follow from refresh(), as with the other keys of this panel.
    connect(m.previous, &QPushButton::clicked, this, [this] { wizard_->previous(); });
    connect(m.next, &QPushButton::clicked, this, [this] { wizard_->next(); });
    m.position = label(QString());
    m.position->setObjectName(QStringLiteral("markingPosition"));
    nav->addWidget(m.previous);
    nav->addWidget(m.position, 0, Qt::AlignCenter);
    nav->addWidget(m.next);
    markingPanel_->addLayout(nav);
    auto* buttons = new QHBoxLayout;
    auto* redo = outlined(QStringLiteral("Redo Shots"), kPanelGrey);
    m.confirm = filled(QStringLiteral("Confirm Markings"), QColor::fromRgba(kGreen));
    connect(redo, &QPushButton::clicked, this, [this] { wizard_->redoShots(); });
    connect(m.confirm, &QPushButton::clicked, this, &CalibrationWizardScreen::onConfirmMarkings);
    buttons->addWidget(redo);
    buttons->addWidget(m.confirm);
    markingPanel_->addLayout(buttons);
}

// Writes the wizard's state into the widgets made by createMarkingPanel() and creates none, so it
// can run while an arrow is being held down. Whatever can differ between shots has to be set on
// each call, or the previous shot's value would stay.
void CalibrationWizardScreen::buildMarkingPanel() {
    MarkingPanel& m = marking_;
    auto& w = *wizard_;
    const int index = w.markingIndex();
    m.title->setText(QStringLiteral("Marking Shot %1 of %2").arg(index + 1).arg(w.shotTotal()));
    // The index is checked against the shots held before it is used, since the wizard may have no
    // shot at that place. The box is then hidden and the arrows are disabled.
    const bool hasPair = index >= 0 && index < static_cast<int>(w.shotPairs().size());
    m.pairBox->setVisible(hasPair);
    if (hasPair) {
        const auto& p = w.shotPairs()[static_cast<std::size_t>(index)];
        const bool d = p.shotType == CalibrationShotType::doppler;
        m.pairName->setText(qs(p.label));
        m.dopplerBadge->setVisible(d);
        // The colours repeat those of the dots in CalibrationTargetPainter, so that a line and its
        // dot match: orange or red where the target read the shot, green or blue where the hole
        // was marked. A change has to be made in both places.
        m.electronic->show(p.electronicX, p.electronicY, d ? 0xFFFF9800 : 0xFFF44336);
        m.marked->show(p.markedX, p.markedY, d ? 0xFF4CAF50 : 0xFF2196F3);
        // The distance is worked out from the marked position, so it is asked for only once that
        // exists. Hiding the label also keeps the previous shot's distance out of sight.
        m.error->setVisible(p.isMarked());
        if (p.isMarked())
            m.error->setText(
                QStringLiteral("Error: %1 mm").arg(qs(format::fixed(p.errorMagnitude(), 2))));
    }
    // An arrow moves an existing mark, so there is nothing to move until the current shot has one.
    for (QPushButton* b : m.arrows)
        b->setEnabled(hasPair && w.currentMarked());
    m.previous->setEnabled(w.canPrevious());
    m.next->setEnabled(w.canNext());
    m.position->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(w.shotTotal()));
    m.confirm->setEnabled(w.allMarked());
}

// Builds the review from the wizard's result: sensor shots and corrections, warnings, then the
// Doppler part when it was calculated. The helper lambdas capture locals by reference and add rows
// straight to the panel, so the order of the calls is the order on the screen.
void CalibrationWizardScreen::buildReviewPanel() {
    clearLayout(reviewPanel_);
    // The old content is already gone at this point, so without a result the panel stays empty and
    // offers no button to apply anything.
    const auto& result = wizard_->result();
    if (!result)
        return;
    const auto& r = *result;
    reviewPanel_->addWidget(label(QStringLiteral("Calibration Results"),
                                  QStringLiteral("font-weight: bold; font-size: 20px;")));
    reviewPanel_->addWidget(heading(QStringLiteral("Sensor Offset")));
    // Lists the shots of one kind: called with false it skips the Doppler shots, with true the
    // others. The shot numbers are those of the whole run, so the Doppler list does not start
    // again at 1.
    auto shotLines = [&](bool doppler) {
        for (const auto& p : wizard_->shotPairs()) {
            if ((p.shotType == CalibrationShotType::doppler) != doppler)
                continue;
            reviewPanel_->addWidget(
                label(QStringLiteral("Shot %1 (%2): %3 mm")
                          .arg(p.shotNumber)
                          .arg(qs(p.label), qs(format::fixed(p.errorMagnitude(), 2)))));
        }
    };
    shotLines(false);
    reviewPanel_->addWidget(
        r.sensorSpecific
            ? messageBox(qs(r.message), QColor::fromRgba(kOrange), MaterialIcons::kWarning, Qt::black)
            : messageBox(qs(r.message), QColor::fromRgba(kGreen), MaterialIcons::kCheckCircle, Qt::black));
    reviewPanel_->addWidget(heading(QStringLiteral("Sensor Corrections")));
    // Adds a row of name, signed value and unit. Negative numbers bring their own minus, so just
    // the plus has to be added: 12 shows as +12, and 0 as +0 in grey to tell that nothing changes.
    auto correction = [&](const QString& name, int value, const QString& unit) {
        auto* row = new QHBoxLayout;
        auto* key = label(name, mono());
        // The fixed width lines the values up in a column, since each row is a layout of its own.
        key->setFixedWidth(80);
        row->addWidget(key);
        auto* v = label(QStringLiteral("%1%2 %3")
                            .arg(value >= 0 ? QStringLiteral("+") : QString())
                            .arg(value)
                            .arg(unit),
                        QStringLiteral("font-weight: bold; color: %1;")
                            .arg(value == 0 ? css(kPanelGrey) : QStringLiteral("black")));
        v->setObjectName(name);
        row->addWidget(v, 1);
        reviewPanel_->addLayout(row);
    };
    // The value is in tenths of a millimetre, so -15 is shown as "-15 (-1.5 mm)". Dividing by 10.0
    // and not 10 keeps the fraction.
    correction(QStringLiteral("CAL_X"), r.calX,
               QStringLiteral("(%1 mm)").arg(oneDecimal(r.calX / 10.0)));
    correction(QStringLiteral("CAL_Y"), r.calY,
               QStringLiteral("(%1 mm)").arg(oneDecimal(r.calY / 10.0)));
    // These eight exist as separate corrections only in a sensor-specific result. Unlike CAL_X and
    // CAL_Y they are shown directly in millimetres.
    if (r.sensorSpecific) {
        const std::pair<const char*, int> values[] = {
            {"NORTH_X", r.northX}, {"NORTH_Y", r.northY}, {"EAST_X", r.eastX}, {"EAST_Y", r.eastY},
            {"SOUTH_X", r.southX}, {"SOUTH_Y", r.southY}, {"WEST_X", r.westX}, {"WEST_Y", r.westY}};
        for (auto [name, value] : values)
            correction(QLatin1String(name), value, QStringLiteral("mm"));
    }
    // The stronger condition is tested first, so at most one of the two boxes appears and an
    // excessive correction is not described as merely large.
    if (r.hasExcessiveCorrection())
        reviewPanel_->addWidget(
            messageBox(QStringLiteral("Error too large for software correction. Check sensor "
                                      "mounting and rubber strip integrity."),
                       QColor::fromRgba(kRed), MaterialIcons::kError, QColor::fromRgba(kRed)));
    else if (r.hasLargeCorrection())
        reviewPanel_->addWidget(messageBox(
            QStringLiteral("Large correction detected. This may indicate a hardware issue."),
            QColor::fromRgba(kOrange), MaterialIcons::kWarning, QColor::fromRgba(kOrange)));
    if (r.dopplerCalculated) {
        reviewPanel_->addWidget(heading(QStringLiteral("Doppler Calibration")));
        shotLines(true);
        // Half a unit either way counts as no change: a delta of 0.4 gets the green check, -0.5
        // the purple settings sign. The delta row below turns grey at the same limit, so the two
        // have to be changed together.
        const bool adjusts = std::abs(r.dopplerDelta) >= 0.5;
        reviewPanel_->addWidget(adjusts
                                    ? messageBox(qs(r.dopplerMessage), QColor::fromRgba(kPurple),
                                                 MaterialIcons::kSettings, Qt::black)
                                    : messageBox(qs(r.dopplerMessage), QColor::fromRgba(kGreen),
                                                 MaterialIcons::kCheckCircle, Qt::black));
        // The counterpart of correction() for fractional values. The sign and the grey are meant
        // for the difference alone: a delta of 0.3 reads "+0.3" in grey, while the current and new
        // values are shown without a plus.
        auto figure = [&](const QString& name, double value, bool showSign) {
            auto* row = new QHBoxLayout;
            auto* key = label(name, mono());
            key->setFixedWidth(80);
            row->addWidget(key);
            const bool grey = showSign && std::abs(value) < 0.5;
            auto* v = label(
                (showSign && value >= 0 ? QStringLiteral("+") : QString()) + oneDecimal(value),
                QStringLiteral("font-weight: bold; color: %1;")
                    .arg(grey ? css(kPanelGrey) : QStringLiteral("black")));
            v->setObjectName(QStringLiteral("doppler") + name);
            row->addWidget(v, 1);
            reviewPanel_->addLayout(row);
        };
        figure(QStringLiteral("Current"), r.currentDoppler, false);
        figure(QStringLiteral("New"), r.newDoppler, false);
        figure(QStringLiteral("Delta"), r.dopplerDelta, true);
        // Again the stronger warning comes first and rules out the weaker one.
        if (r.hasExcessiveDopplerCorrection())
            reviewPanel_->addWidget(
                messageBox(QStringLiteral("Doppler correction is very large. Check that white-ring "
                                          "shots were marked accurately."),
                           QColor::fromRgba(kRed), MaterialIcons::kError, QColor::fromRgba(kRed)));
        else if (r.hasLargeDopplerCorrection())
            reviewPanel_->addWidget(messageBox(
                QStringLiteral("Large Doppler correction. Review white-ring markings."),
                QColor::fromRgba(kOrange), MaterialIcons::kWarning, QColor::fromRgba(kOrange)));
    }
    reviewPanel_->addStretch();
    auto* apply = filled(QStringLiteral("Apply Calibration"), QColor::fromRgba(kGreen));
    connect(apply, &QPushButton::clicked, this, &CalibrationWizardScreen::onApply);
    reviewPanel_->addWidget(apply);
    auto* row = new QHBoxLayout;
    auto* redo = outlined(QStringLiteral("Redo Marking"), QColor::fromRgba(kGreyText));
    auto* cancel = outlined(QStringLiteral("Cancel"), onPanel(kRed));
    connect(redo, &QPushButton::clicked, this, [this] { wizard_->redoMarking(); });
    // Cancelling takes the same way out as the back button, including its question.
    connect(cancel, &QPushButton::clicked, this, &CalibrationWizardScreen::requestLeave);
    row->addWidget(redo);
    row->addWidget(cancel);
    reviewPanel_->addLayout(row);
}

// The wizard's answer is shown whether the start succeeded or not. The page is not switched here:
// that is left to refresh(), which follows the wizard's step.
void CalibrationWizardScreen::onStart() {
    showNotice(this, wizard_->start());
}

void CalibrationWizardScreen::onResetToFactory() {
    // The reset runs after the answer, when the screen may already be gone, so the callback holds
    // a guarded pointer and tests it.
    askQuestion(this, QStringLiteral("Reset Calibration"),
                QStringLiteral("This will reset all calibration offsets to zero and Doppler to "
                               "default.\nAre you sure?"),
                QStringLiteral("Cancel"), QStringLiteral("Reset"), QColor::fromRgba(kRed),
                [self = QPointer(this)] {
                    if (self)
                        showNotice(self, self->wizard_->resetToFactory());
                });
}

void CalibrationWizardScreen::onConfirmMarkings() {
    // A value here is the reason for refusing, and it is shown instead of the question. No value
    // means the markings are complete enough to ask about.
    if (auto refusal = wizard_->confirmMarkings()) {
        showNotice(this, *refusal);
        return;
    }
    askQuestion(this, QStringLiteral("Confirm Markings"),
                QStringLiteral("Are you sure all holes are marked correctly?\nThis will calculate "
                               "the calibration corrections."),
                QStringLiteral("Review Again"), QStringLiteral("Calculate"),
                QColor::fromRgba(kGreen), [self = QPointer(this)] {
                    if (!self)
                        return;
                    // As above, a value means failure and is shown as a notice. On success there
                    // is nothing to announce, as the result appears on the review page.
                    if (auto error = self->wizard_->calculateAndShowResults())
                        showNotice(self, *error);
                });
}

void CalibrationWizardScreen::onApply() {
    // An outcome without text ends here, even if it asks to close, so an outcome meant to leave
    // the screen has to carry a message.
    const auto outcome = wizard_->apply();
    if (outcome.notice.text.empty())
        return;
    // Shown before leaving, because the notice is placed through this widget's window and leave()
    // takes the widget out of it.
    showNotice(this, outcome.notice);
    if (outcome.close)
        leave();
}

// Asks what to do about a lost link. One answer goes back to preparation and the other exits, and
// the dialog cannot be dismissed, so the wizard does not stay at a step without its target.
// Exiting may lead to a second question, and choosing to stay there brings this dialog up again.
void CalibrationWizardScreen::showDisconnectDialog() {
    if (leaving_ || !isVisible()) {
        // Nothing on screen to answer it: the next loss may ask again.
        wizard_->disconnectDialogClosed();
        return;
    }
    // Captured by value in all the callbacks, the nested ones included. They run long after this
    // method has returned, possibly once the screen is deleted.
    QPointer<CalibrationWizardScreen> self(this);
    disconnectDialog_ = askQuestion(
        this, QStringLiteral("Target Disconnected"),
        QStringLiteral("The target has lost connection during calibration.\n\nReconnect the "
                       "target and restart calibration, or exit."),
        QStringLiteral("Back to Preparation"), QStringLiteral("Exit"), QColor::fromRgba(kRed),
        [self] {
            if (!self)
                return;
            // The second question is asked only when leaving now would abandon a target whose
            // calibration was reset. Otherwise exiting leaves at once.
            if (!self->wizard_->needsLeaveConfirmation()) {
                self->leave();
                return;
            }
            askQuestion(
                self, QStringLiteral("Leave Calibration?"),
                QStringLiteral("The target's calibration was reset when this calibration "
                               "started and stays reset until a calibration is applied."
                               "\n\nLeave anyway?"),
                QStringLiteral("Stay"), QStringLiteral("Leave"), QColor::fromRgba(kRed),
                [self] {
                    if (self)
                        self->leave();
                },
                [self] {
                    // Staying still leaves the lost link to answer.
                    if (self)
                        self->showDisconnectDialog();
                },
                false);
        },
        [self] {
            if (self)
                self->wizard_->backToPreparation();
        },
        false);
}

// The way out for the back button and for the review's Cancel. The question has no cancel callback
// and can be dismissed, so staying just closes it and changes nothing in the wizard.
void CalibrationWizardScreen::requestLeave() {
    if (!wizard_->needsLeaveConfirmation()) {
        leave();
        return;
    }
    QPointer<CalibrationWizardScreen> self(this);
    askQuestion(this, QStringLiteral("Leave Calibration?"),
                QStringLiteral("The target's calibration was reset when this calibration started "
                               "and stays reset until a calibration is applied.\n\nLeave anyway?"),
                QStringLiteral("Stay"), QStringLiteral("Leave"), QColor::fromRgba(kRed), [self] {
                    if (self)
                        self->leave();
                });
}

void CalibrationWizardScreen::leave() {
    // Several routes lead here: the back button, the dialogs and a finished calibration. The flag
    // lets the first one through, so left is emitted once and the page is not popped twice. It
    // also silences showDisconnectDialog() until the screen is deleted.
    if (leaving_)
        return;
    leaving_ = true;
    // An arrow may still be held down when the screen goes, and its release might then never
    // arrive to end the repeat.
    wizard_->stopNudgeRepeat();
    // Emitted while the screen is still in place, before leavePage() pops it or schedules its
    // deletion.
    emit left();
    leavePage(this);
}

}  // namespace korvex
