#include "calibration/ui/command_console_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "calibration/ui/calibration_ui_kit.h"
#include "calibration/ui/calibration_wizard_screen.h"
#include "calibration/ui/console_log_delegate.h"
#include "calibration/ui/console_shot_view.h"
#include "core/theme/home_screen_theme_colors.h"
#include "core/theme/theme_service.h"
#include "device_controls/ui/panel_kit.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/back_control.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "ui/readable_placeholders.h"
#include "ui/scroll_page.h"

namespace korvex {

using namespace calibration_ui;
using device_controls::filledButton;
using device_controls::plainLabel;

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QPushButton* button(const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(text);
    return b;
}

// A toggle of the view bar: filled in the console's grey while it is the one selected, an
// outline of that grey otherwise. Qt's own checked shade is a step darker than its unchecked
// one on the dark page, too close to tell which view is shown.
QPushButton* viewToggle(const QString& text) {
    auto* b = button(text);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #D1D5DB; border: 1px solid"
                       " #6B7280; border-radius: 6px; padding: 5px 14px; font-weight: 600; }"
                       "QPushButton:hover { background: rgba(107,114,128,0.25); }"
                       "QPushButton:checked { background: #6B7280; color: white; }"));
    return b;
}
// A tool button of the console's bars drawn as the page's own: an icon glyph in the page's
// light grey, no panel at rest, a faint one under the pointer; `look`, when given, is the
// button's own style sheet instead (an outlined mark, the filled send button).
void styleToolButton(QToolButton* b, const QString& look = {}) {
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumSize(36, 36);
    b->setStyleSheet(
        look.isEmpty()
            ? QStringLiteral("QToolButton { background: transparent; color: #E5E7EB; border: none;"
                             " border-radius: 6px; padding: 4px; }"
                             "QToolButton:hover { background: rgba(255,255,255,0.10); }"
                             "QToolButton:pressed { background: rgba(255,255,255,0.18); }"
                             "QToolButton::menu-indicator { image: none; width: 0px; }")
            : look);
}

// The admin panel's icons, as large as the page's own (copy, send).
constexpr int kAdminIconSize = 20;
// The page's send button's blue, under the offset fields' send icons too.
constexpr QRgb kSendBlue = 0xFF2563EB;
constexpr QRgb kSendBluePressed = 0xFF1D4ED8;

// What each admin button does to the target, at a glance.
char16_t adminGlyph(std::string_view label) {
    if (label == "Run Full Diagnostics")
        return MaterialIcons::kBuild;
    if (label == "Sensor Test")
        return MaterialIcons::kTrackChanges;
    if (label == "Paper Test")
        return MaterialIcons::kReceipt;
    if (label == "LED Test")
        return MaterialIcons::kLightbulb;
    if (label == "Reset Settings")
        return MaterialIcons::kRestartAlt;
    if (label == "Factory Reset")
        return MaterialIcons::kSettingsBackupRestore;
    if (label == "Calibrate Target")
        return MaterialIcons::kGpsFixed;
    if (label == "Backup Settings")
        return MaterialIcons::kSave;
    if (label == "Restore Settings")
        return MaterialIcons::kHistory;
    return 0;
}

// The fill of each admin button: diagnostics in the console's grey, what changes the stored
// settings in orange, the factory reset in red, the wizard in purple, a backup in green.
QColor adminFill(std::string_view label) {
    if (label == "Reset Settings" || label == "Restore Settings")
        return QColor::fromRgba(kOrange);
    if (label == "Factory Reset")
        return QColor::fromRgba(kRed);
    if (label == "Calibrate Target")
        return QColor::fromRgba(kPurple);
    if (label == "Backup Settings")
        return QColor::fromRgba(kGreen);
    return QColor::fromRgba(kGrey);
}

// A filled button of the admin panel with its icon before the text, named after its text.
QPushButton* styledAdminButton(const QString& text, QColor fill, char16_t glyph) {
    auto* b = filledButton(text, fill);
    b->setObjectName(text);
    b->setCursor(Qt::PointingHandCursor);
    if (glyph)
        device_controls::setFilledButtonGlyph(b, glyph, fill);
    return b;
}

// A label of the admin panel whose look its role gives (styleAdminPanel): "title", "section",
// "heading", "note", "help" or none (body text).
QLabel* adminLabel(const QString& text, const char* role = nullptr) {
    QLabel* label = plainLabel(text);
    if (role)
        label->setProperty("adminRole", QLatin1String(role));
    return label;
}

// The line between two sections of the admin panel.
QFrame* sectionDivider() {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("adminDivider"));
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    return line;
}

// Colours the admin panel's sheet (`panel`, under the grab handle) and its content from the
// scoring screen's theme in force: its surface under its texts, fields a step apart from it,
// dividers in its divider colour.
void styleAdminPanel(QWidget* panel, QWidget* content) {
    const HomeScreenThemeColors& theme = ThemeService::instance().homeScreenColors();
    const QColor surface = QColor::fromRgba(theme.surface);
    const QColor text = readableShade(QColor::fromRgba(theme.textPrimary), surface);
    const QColor secondary = readableShade(QColor::fromRgba(theme.textSecondary), surface);
    const bool dark = surface.lightness() < 128;
    const QColor field = dark ? QColor::fromRgba(theme.background) : surface;
    const QColor outline = dark ? QColor(0x5A, 0x5A, 0x5A) : QColor(0x9C, 0xA3, 0xAF);
    const QColor hover = dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 15);
    const QColor note = readableShade(QColor::fromRgba(kRed), surface);
    using device_controls::css;
    // The content's fill is its style sheet's (a palette given to a widget under a style sheet
    // is replaced by the one saved when the sheet was first applied); the panel around it,
    // which draws the grab handle, takes the same colour through its palette.
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(
        QStringLiteral(
            "QWidget#adminContent { background: %11; }"
            "QLabel { color: %1; background: transparent; }"
            "QLabel[adminRole=\"title\"] { font-weight: bold; font-size: 18px; }"
            "QLabel[adminRole=\"section\"] { font-weight: bold; font-size: 16px; }"
            "QLabel[adminRole=\"heading\"] { color: %2; font-weight: bold; }"
            "QLabel[adminRole=\"note\"] { color: %3; font-style: italic; }"
            "QLabel[adminRole=\"help\"] { color: %2; }"
            "QFrame#adminDivider { background: %4; border: none; }"
            "QLineEdit { background: %5; color: %1; border: 1px solid %6; border-radius: 6px;"
            " padding: 6px 8px; }"
            "QLineEdit:focus { border-color: %7; }"
            "QComboBox { background: %5; color: %1; border: 1px solid %6; border-radius: 6px;"
            " padding: 6px 30px 6px 8px; }"
            "QComboBox::drop-down { border: none; width: 28px; background: transparent; }"
            "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"
            "QComboBox QAbstractItemView { background: %5; color: %1; border: 1px solid %6;"
            " selection-background-color: %8; selection-color: %1; outline: 0; }"
            "QToolButton#adminClose { background: transparent; color: %2; border: none;"
            " border-radius: 6px; padding: 4px; }"
            "QToolButton#adminClose:hover { background: %8; }"
            "QToolButton[adminRole=\"send\"] { background: %9; color: white; border: none;"
            " border-radius: 6px; padding: 4px 8px; }"
            "QToolButton[adminRole=\"send\"]:pressed { background: %10; }")
            .arg(css(text), css(secondary), css(note), css(QColor::fromRgba(theme.divider)),
                 css(field), css(outline), css(readableShade(QColor::fromRgba(kSendBlue), surface)),
                 device_controls::tint(hover, hover.alphaF()))
            .arg(css(QColor::fromRgba(kSendBlue)), css(QColor::fromRgba(kSendBluePressed)),
                 css(surface)));
    if (panel) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, surface);
        palette.setColor(QPalette::WindowText, text);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }
    for (QLabel* arrow : content->findChildren<QLabel*>(QStringLiteral("adminDropdownArrow")))
        arrow->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(css(secondary)));
}

// The drop-down of target names with the icon face's arrow at its right end (the style's arrow
// is drawn in the light palette's black, lost on the dark theme's field).
class NameDropdown : public QComboBox {
public:
    NameDropdown() {
        arrow_ = new QLabel(QString(QChar(MaterialIcons::kArrowDropDown)), this);
        arrow_->setObjectName(QStringLiteral("adminDropdownArrow"));
        arrow_->setTextFormat(Qt::PlainText);
        arrow_->setFont(AppFonts::icons(kAdminIconSize + 4));
        arrow_->setAlignment(Qt::AlignCenter);
        arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QComboBox::resizeEvent(event);
        const int side = kAdminIconSize + 8;
        arrow_->setGeometry(width() - side - 2, (height() - side) / 2, side, side);
    }

private:
    QLabel* arrow_ = nullptr;
};
}  // namespace

CommandConsoleScreen::CommandConsoleScreen(ConsoleInputs inputs, QWidget* parent)
    : QWidget(parent), console_(std::make_unique<CommandConsole>(std::move(inputs))) {
    setObjectName(QStringLiteral("CommandConsoleScreen"));
    auto* root = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    auto* back = new QToolButton;
    back->setAutoRaise(true);
    makeBackControl(back);
    connect(back, &QToolButton::clicked, this, [this] { leavePage(this); });
    bar->addWidget(back);
    // On the application's dark page: a label with a style sheet of its own is drawn in the
    // default palette's black unless it names its colour.
    bar->addWidget(plainLabel(
        QStringLiteral("Command Console"), nullptr,
        QStringLiteral("color: %1; font-weight: bold; font-size: 20px;")
            .arg(QColor::fromRgba(HomeScreenThemeColors::dark().textPrimary).name())));
    bar->addStretch();
    auto* copy = new QToolButton;
    AppFonts::setGlyph(copy, MaterialIcons::kContentCopy, 20);
    styleToolButton(copy);
    copy->setToolTip(QStringLiteral("Copy all console output"));
    connect(copy, &QToolButton::clicked, this, &CommandConsoleScreen::copyAllToClipboard);
    bar->addWidget(copy);
    auto* settings = new QToolButton;
    AppFonts::setGlyph(settings, MaterialIcons::kMoreVert, 22);
    styleToolButton(settings);
    settings->setToolTip(QStringLiteral("Console options"));
    settings->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(settings);
    auto addCheck = [this](const QString& label, const char* value) {
        QAction* a = menu_->addAction(label);
        a->setCheckable(true);
        a->setData(QLatin1String(value));
    };
    addCheck(QStringLiteral("Show Raw Data"), "toggle_raw");
    addCheck(QStringLiteral("Show Formatted JSON"), "toggle_json");
    addCheck(QStringLiteral("Shots Only"), "toggle_shots");
    addCheck(QStringLiteral("Auto Scroll"), "toggle_autoscroll");
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Clear Filter"))->setData(QStringLiteral("clear"));
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Admin Panel"))->setData(QStringLiteral("admin"));
    connect(menu_, &QMenu::triggered, this, [this](QAction* a) {
        const QString value = a->data().toString();
        if (value == QLatin1String("admin")) {
            showAdminPasswordDialog();
            return;
        }
        if (value == QLatin1String("clear"))
            filter_->clear();
        console_->menuSelected(value.toStdString());
    });
    settings->setMenu(menu_);
    bar->addWidget(settings);
    root->addLayout(bar);

    status_ = new QLabel;
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignCenter);
    root->addWidget(status_);

    auto* viewBar = new QHBoxLayout;
    gridToggle_ = viewToggle(QStringLiteral("Grid"));
    consoleToggle_ = viewToggle(QStringLiteral("Console"));
    connect(gridToggle_, &QPushButton::clicked, this, [this] { console_->setGridView(true); });
    connect(consoleToggle_, &QPushButton::clicked, this, [this] { console_->setGridView(false); });
    viewBar->addWidget(gridToggle_);
    viewBar->addWidget(consoleToggle_);
    viewBar->addStretch();
    shotCount_ = plainLabel({});
    shotCount_->setObjectName(QStringLiteral("shotCount"));
    viewBar->addWidget(shotCount_);
    shotsOnly_ = viewToggle(QStringLiteral("Shots Only"));
    connect(shotsOnly_, &QPushButton::toggled, this, [this](bool on) {
        if (on != console_->filters().shotsOnly)
            console_->setShotsOnly(on);
    });
    viewBar->addWidget(shotsOnly_);
    root->addLayout(viewBar);

    filter_ = new QLineEdit;
    filter_->setPlaceholderText(QStringLiteral("Enter text to filter"));
    // Its fields' placeholders follow their text colour wherever the console shows (Qt's half
    // black is lost on the dark fields), not only under the application root's filter.
    keepPlaceholderReadable(filter_);
    filter_->setToolTip(QStringLiteral("Filter Messages"));
    filter_->setClearButtonEnabled(true);
    connect(filter_, &QLineEdit::textChanged, this,
            [this](const QString& t) { console_->setFilterText(t.toStdString()); });
    root->addWidget(filter_);

    body_ = new QStackedWidget;
    shotModel_ = new ConsoleShotModel(console_->log(), this);
    shotView_ = new ConsoleShotView(shotModel_);
    logView_ = new ConsoleLogView;
    logView_->setModel(&console_->logModel());
    logView_->setItemDelegate(new ConsoleLogDelegate(logView_));
    // The lines are drawn in the fixed-width face; the view's own font says so to whatever
    // measures its items.
    logView_->setFont(AppFonts::mono(12));
    logView_->setUniformItemSizes(false);
    // A line wider than the view wraps, so it is read in full without scrolling sideways; the
    // rows are measured again whenever the view's width changes.
    logView_->setWordWrap(true);
    logView_->setResizeMode(QListView::Adjust);
    logView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    logView_->setSelectionMode(QAbstractItemView::NoSelection);
    logView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    body_->addWidget(shotView_);
    body_->addWidget(logView_);
    root->addWidget(body_, 1);

    auto* commandRow = new QHBoxLayout;
    mode_ = new QToolButton;
    mode_->setObjectName(QStringLiteral("commandMode"));
    // The mode's mark on an outline, as the view toggles above.
    styleToolButton(mode_, QStringLiteral(
                               "QToolButton { background: transparent; color: #D1D5DB; border: "
                               "1px solid #6B7280; border-radius: 6px; padding: 4px 10px; "
                               "font-size: 14px; font-weight: 600; }"
                               "QToolButton:hover { background: rgba(107,114,128,0.25); }"));
    connect(mode_, &QToolButton::clicked, this,
            [this] { console_->setJsonMode(!console_->jsonMode()); });
    command_ = new QLineEdit;
    command_->setObjectName(QStringLiteral("command"));
    keepPlaceholderReadable(command_);
    connect(command_, &QLineEdit::returnPressed, this, &CommandConsoleScreen::sendCommand);
    auto* send = new QToolButton;
    send->setObjectName(QStringLiteral("sendCommand"));
    AppFonts::setGlyph(send, MaterialIcons::kSend, 20);
    styleToolButton(send, QStringLiteral(
                              "QToolButton { background: #2563EB; color: white; border: none; "
                              "border-radius: 6px; padding: 4px 10px; }"
                              "QToolButton:pressed { background: #1D4ED8; }"));
    send->setToolTip(QStringLiteral("Send Command"));
    connect(send, &QToolButton::clicked, this, &CommandConsoleScreen::sendCommand);
    commandRow->addWidget(mode_);
    commandRow->addWidget(command_, 1);
    commandRow->addWidget(send);
    root->addLayout(commandRow);

    connect(console_.get(), &CommandConsole::changed, this, &CommandConsoleScreen::refresh);
    connect(console_.get(), &CommandConsole::lineAdded, this, &CommandConsoleScreen::onLineAdded);
    refresh();
    // After the first frame, whatever the auto-scroll switch.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self)
            self->scrollToBottom();
    });
}

CommandConsoleScreen::~CommandConsoleScreen() = default;

void CommandConsoleScreen::refresh() {
    const bool connected = console_->inputs().connected;
    status_->setText(connected ? QStringLiteral("Connected to Target")
                               : QStringLiteral("Not Connected"));
    // Red 600 when not connected: white does not read on the log's lighter red.
    status_->setStyleSheet(
        QStringLiteral("color: white; padding: 4px; background: %1;")
            .arg(connected ? QStringLiteral("#6B7280") : QStringLiteral("#DC2626")));
    const bool grid = console_->gridView();
    gridToggle_->setChecked(grid);
    consoleToggle_->setChecked(!grid);
    shotCount_->setVisible(grid);
    shotCount_->setText(QStringLiteral("%1 shots").arg(console_->log().shots().size()));
    shotsOnly_->setVisible(!grid);
    shotsOnly_->setChecked(console_->filters().shotsOnly);
    filter_->setVisible(!grid);
    body_->setCurrentWidget(grid ? static_cast<QWidget*>(shotView_) : logView_);
    const auto& f = console_->filters();
    for (QAction* a : menu_->actions()) {
        const QString v = a->data().toString();
        if (v == QLatin1String("toggle_raw"))
            a->setChecked(f.showRawData);
        if (v == QLatin1String("toggle_json"))
            a->setChecked(f.formattedJson);
        if (v == QLatin1String("toggle_shots"))
            a->setChecked(f.shotsOnly);
        if (v == QLatin1String("toggle_autoscroll"))
            a->setChecked(console_->autoScroll());
    }
    const bool json = console_->jsonMode();
    mode_->setText(json ? QStringLiteral("{ }") : QStringLiteral("Aa"));
    mode_->setToolTip(json ? QStringLiteral("JSON Mode") : QStringLiteral("Raw Mode"));
    command_->setPlaceholderText(json ? QStringLiteral("{\"command\": value}")
                                      : QStringLiteral("Enter command"));
}

void CommandConsoleScreen::onLineAdded() {
    shotModel_->refresh();
    shotCount_->setText(QStringLiteral("%1 shots").arg(console_->log().shots().size()));
    if (console_->autoScroll())
        QTimer::singleShot(0, this, [self = QPointer(this)] {
            if (self)
                self->scrollToBottom();
        });
}

void CommandConsoleScreen::scrollToBottom() {
    if (console_->gridView())
        return;
    // Glide to the end in 300 ms, easing out; a line arriving meanwhile sets the new end from
    // where the list stands.
    QScrollBar* bar = logView_->verticalScrollBar();
    if (!scroll_) {
        scroll_ = new QPropertyAnimation(bar, "value", this);
        scroll_->setDuration(300);
        scroll_->setEasingCurve(QEasingCurve::OutCubic);
        // The list lays out new rows after this starts: the glide ends at the end it finds then.
        connect(bar, &QScrollBar::rangeChanged, scroll_, [this](int, int maximum) {
            if (scroll_->state() == QAbstractAnimation::Running)
                scroll_->setEndValue(maximum);
        });
    }
    // Started even when already at the end: the new row may not be laid out yet.
    scroll_->stop();
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(bar->maximum());
    scroll_->start();
}

void CommandConsoleScreen::sendCommand() {
    const auto out = console_->sendCustomCommand(command_->text().toStdString());
    if (out.notice)
        showNotice(this, *out.notice);
    if (out.clearField)
        command_->clear();
}

void CommandConsoleScreen::copyAllToClipboard() {
    const auto text = console_->copyText();
    if (!text) {
        showNotice(this, CommandConsole::emptyCopyNotice());
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
    showNotice(this, CommandConsole::copiedNotice(*text, console_->log().lines().size()));
}

void CommandConsoleScreen::showAdminPasswordDialog() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(plainLabel(QStringLiteral("Admin Access"), nullptr,
                                 QStringLiteral("font-weight: bold; font-size: 18px;")));
    layout->addWidget(
        plainLabel(QStringLiteral("Enter admin password to access advanced features:")));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("adminPassword"));
    field->setPlaceholderText(QStringLiteral("Password"));
    field->setEchoMode(QLineEdit::Password);
    keepPlaceholderReadable(field);
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = device_controls::textButton(QStringLiteral("Cancel"), QColor::fromRgba(kGreyText));
    auto* login = filledButton(QStringLiteral("Login"), QColor::fromRgba(kGrey));
    row->addWidget(cancel);
    row->addWidget(login);
    layout->addLayout(row);
    ModalOverlay* overlay = device_controls::openModal(this, panel, true);
    QPointer<ModalOverlay> guard(overlay);
    connect(cancel, &QPushButton::clicked, overlay, [guard] {
        if (guard)
            guard->closeOverlay();
    });
    auto verify = [this, guard, field] {
        const bool ok = console_->verifyAdminPassword(field->text().toStdString());
        field->clear();  // the entry does not outlive the check
        if (guard)
            guard->closeOverlay();
        if (!ok) {
            showNotice(this, {"Incorrect password", WizardNotice::Kind::error, 4000});
            return;
        }
        showNotice(this, {"Admin mode activated", WizardNotice::Kind::plain, 4000});
        showAdminPanel();
    };
    connect(login, &QPushButton::clicked, overlay, verify);
    connect(field, &QLineEdit::returnPressed, overlay, verify);
    field->setFocus();
}

SheetExtent CommandConsoleScreen::adminPanelExtent(QSize window) {
    if (window.height() > window.width())
        return {.initial = 0.7, .minimum = 0.5, .maximum = 0.95};
    return {.initial = 0.8, .minimum = 0.6, .maximum = 0.95};
}

void CommandConsoleScreen::showAdminPanel() {
    QWidget* content = buildAdminContent();
    adminPanel_ = DraggableSheet::open(this, content, adminPanelExtent(window()->size()));
    adminPanel_->attachList(content->findChild<ScrollPage*>(QStringLiteral("adminList")));
    // The sheet wears the scoring screen's theme, and follows a switch while it is open.
    QPointer<DraggableSheet> sheet = adminPanel_;
    auto restyle = [sheet, content] {
        if (sheet)
            styleAdminPanel(sheet->panel(), content);
    };
    restyle();
    connect(&ThemeService::instance(), &ThemeService::changed, content, restyle);
}

void CommandConsoleScreen::adminButton(const console_admin::AdminCommand& command) {
    if (command.key.empty()) {
        launchCalibrationWizard();
        return;
    }
    if (adminPanel_)
        adminPanel_->closeSheet();
    const auto question = console_admin::questionFor(command.confirmation);
    if (!question) {
        console_->sendAdminCommand(command);
        return;
    }
    QPointer<CommandConsoleScreen> self(this);
    const QColor colour = QColor::fromRgba(
        command.confirmation == console_admin::Confirmation::factoryReset ? kRed : kGrey);
    askQuestion(this, qs(question->title), qs(question->text), qs(question->cancel),
                qs(question->confirm), colour, [self, command] {
                    if (self)
                        self->console_->sendAdminCommand(command);
                });
}

QWidget* CommandConsoleScreen::buildAdminContent() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("adminContent"));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 0, 16, 8);
    auto* header = new QHBoxLayout;
    header->addWidget(adminLabel(QStringLiteral("Admin Panel"), "title"));
    header->addStretch();
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("adminClose"));
    AppFonts::setGlyph(close, MaterialIcons::kClose, kAdminIconSize);
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(kAdminIconSize + 16, kAdminIconSize + 16);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (adminPanel_)
            adminPanel_->closeSheet();
    });
    header->addWidget(close);
    outer->addLayout(header);
    auto* scroll = new ScrollPage;
    scroll->setObjectName(QStringLiteral("adminList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 4, 0);
    list->setSpacing(10);
    scroll->setWidget(inner);
    // The sheet's own fill shows through the list.
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    std::string section;
    QGridLayout* buttons = nullptr;
    int index = 0;
    for (const auto& cmd : console_admin::kAdminCommands) {
        if (cmd.section != section) {
            if (!section.empty())
                list->addWidget(sectionDivider());
            section = std::string(cmd.section);
            list->addWidget(adminLabel(qs(section), "section"));
            buttons = new QGridLayout;
            buttons->setSpacing(8);
            list->addLayout(buttons);
            index = 0;
        }
        auto* b = styledAdminButton(qs(std::string(cmd.label)), adminFill(cmd.label),
                                    adminGlyph(cmd.label));
        if (cmd.key.empty())
            b->setEnabled(console_->canCalibrate());
        connect(b, &QPushButton::clicked, this, [this, cmd] { adminButton(cmd); });
        buttons->addWidget(b, index / 2, index % 2);
        ++index;
    }

    list->addWidget(sectionDivider());
    list->addWidget(adminLabel(QStringLiteral("Calibration Settings"), "section"));
    auto* angleRow = new QHBoxLayout;
    auto* angle = new QLineEdit(qs(console_->angleText));
    angle->setObjectName(QStringLiteral("angle"));
    angle->setPlaceholderText(QStringLiteral("Sensor Angle (degrees)"));
    keepPlaceholderReadable(angle);
    connect(angle, &QLineEdit::textChanged, this,
            [this](const QString& t) { console_->angleText = t.toStdString(); });
    auto* setAngle = styledAdminButton(QStringLiteral("Set Angle"), QColor::fromRgba(kGrey),
                                       MaterialIcons::kCheck);
    connect(setAngle, &QPushButton::clicked, this, [this, angle] {
        if (console_->setAngle(angle->text().toStdString()).clearField)
            angle->clear();
    });
    angleRow->addWidget(angle, 1);
    angleRow->addWidget(setAngle);
    list->addLayout(angleRow);
    list->addWidget(adminLabel(QStringLiteral("XY Axis Calibration"), "heading"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    int i = 0;
    for (auto keyView : console_admin::kOffsetKeys) {
        const std::string key(keyView);
        auto* field = new QLineEdit(qs(console_->offsetTexts[key]));
        field->setObjectName(qs(key));
        field->setPlaceholderText(qs(key));
        keepPlaceholderReadable(field);
        connect(field, &QLineEdit::textChanged, this,
                [this, key](const QString& t) { console_->offsetTexts[key] = t.toStdString(); });
        auto* send = new QToolButton;
        send->setObjectName(qs(key) + QStringLiteral("_send"));
        send->setProperty("adminRole", QStringLiteral("send"));
        AppFonts::setGlyph(send, MaterialIcons::kSend, kAdminIconSize);
        send->setCursor(Qt::PointingHandCursor);
        // As wide as its icon and its padding: a tool button's own hint adds two spaces of the
        // icon face, each as wide as a glyph.
        send->setFixedWidth(kAdminIconSize + 20);
        send->setToolTip(QStringLiteral("Send %1").arg(qs(key)));
        connect(send, &QToolButton::clicked, this,
                [this, key, field] { console_->sendOffset(key, field->text().toStdString()); });
        auto* cell = new QHBoxLayout;
        cell->addWidget(field, 1);
        cell->addWidget(send);
        grid->addLayout(cell, i / 2, i % 2);
        ++i;
    }
    list->addLayout(grid);

    list->addWidget(sectionDivider());
    list->addWidget(adminLabel(QStringLiteral("Target Name Configuration"), "section"));
    list->addWidget(adminLabel(QStringLiteral("Select a name for this target:")));
    auto* names = new NameDropdown;
    names->setObjectName(QStringLiteral("targetNames"));
    for (int n = 0; n <= console_admin::kMaxNameId; ++n)
        names->addItem(qs(console_admin::nameEntry(n)));
    names->setCurrentIndex(console_->selectedNameId());
    connect(names, &QComboBox::currentIndexChanged, this,
            [this](int n) { console_->setSelectedNameId(n); });
    list->addWidget(names);
    auto* setName = styledAdminButton(QStringLiteral("Set Target Name"), QColor::fromRgba(kGrey),
                                      MaterialIcons::kEdit);
    setName->setEnabled(console_->inputs().connected);
    connect(setName, &QPushButton::clicked, this,
            [this] { showNotice(this, console_->setTargetName()); });
    list->addWidget(setName, 0, Qt::AlignLeft);
    list->addWidget(adminLabel(
        QStringLiteral("Note: This setting will persist in the target device memory."), "note"));
    list->addWidget(adminLabel(
        QStringLiteral("• ID 0: KORVEX (Default)\n• ID 1-30: LANE01 through LANE30"), "help"));
    list->addStretch();
    return content;
}

void CommandConsoleScreen::launchCalibrationWizard() {
    if (adminPanel_)
        adminPanel_->closeSheet();
    if (auto refusal = console_->launchCalibrationWizard()) {
        showNotice(this, *refusal);
        return;
    }
    const ConsoleInputs& in = console_->inputs();
    auto build = [&in]() -> QWidget* {
        return new CalibrationWizardScreen(*in.eventType, *in.link, in.connected);
    };
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w)) {
            wizard_ = qobject_cast<CalibrationWizardScreen*>(nav->push(build));
            emit wizardOpened(wizard_);
            return;
        }
    }
    // Without a navigator the wizard covers the console until it leaves.
    wizard_ = static_cast<CalibrationWizardScreen*>(build());
    wizard_->setParent(this);
    wizard_->setGeometry(rect());
    wizard_->setAutoFillBackground(true);
    wizard_->show();
    wizard_->raise();
    emit wizardOpened(wizard_);
}

}  // namespace korvex
