/*
 * Builds and paints the widgets of the scoring screen: the app bar, competition banner, toolbar,
 * immersive bar, scoring header, shot cards, focus pill and match-complete overlay. State comes in
 * through setters such as setContent, setPlan and setTexts, which compare it with what they hold
 * and return early when nothing changed. What the user does goes out as signals, so the owner
 * decides what happens next. Sliders and switches also signal when the code moves them, so their
 * handlers stay quiet while updating_ is set. Controls built elsewhere take the place of hidden
 * slot widgets, some of them found by object name.
 */
#include "home/ui/home_views.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/assets_dir.h"
#include "core/clock.h"
#include "core/theme/readable_colour.h"
#include "home/smart_zoom.h"
#include "home/ui/battery_status.h"
#include "home/ui/paint_util.h"
#include "ui/app_fonts.h"
#include "ui/button_glyph.h"
#include "ui/material_icons.h"
#include "ui/round_photo.h"
#include "ui/text_fit.h"
#include "ui/theme/theme_toggle_button.h"
#include "ui/unticked_box.h"

namespace korvex {

namespace {

const QColor kBarGrey(0xFF374151);
// The scoring header's total, before the window's title style is known.
constexpr int kTotalPixels = 26;

// A figure's tone on the header's palette: a verdict colour as the games give it, or the
// nearest shade of it that reads on the header (`minimum`: the contrast the text's size needs).
QColor headerToneColor(HeaderTone tone, const HomeScreenThemeColors& palette, double minimum) {
    // The theme is recognised by comparing the whole palette with the light one. Every other
    // palette counts as dark and is measured against the dark panel colour.
    const bool light = palette == HomeScreenThemeColors::light();
    // The right panel behind the header.
    const Argb background = light ? 0xFFFFFFFF : 0xFF2D2D2D;
    auto verdict = [&](Argb colour) {
        return QColor::fromRgba(readableOn(colour, background, minimum));
    };
    // The two text tones come straight from the palette and skip the contrast step. Only the three
    // verdict colours go through it, because they are fixed values that know nothing of the theme.
    switch (tone) {
        case HeaderTone::primary:
            return paint_util::color(palette.textPrimary);
        case HeaderTone::secondary:
            return paint_util::color(palette.textSecondary);
        case HeaderTone::green:
            return verdict(0xFF4CAF50);
        case HeaderTone::orange:
            return verdict(0xFFFF9800);
        case HeaderTone::red:
            return verdict(0xFFF44336);
    }
    // Reached only by a tone that none of the cases matches. It gives that tone the primary text
    // colour, so the function returns a value on every path.
    return paint_util::color(palette.textPrimary);
}

const QColor kChipGrey(0xFF6B7280);
// The app bar's icons until the screen gives the window's size (0.9 of the small icon size).
constexpr int kBarIconSize = 18;

QString sheet(const char* css) {
    return QString::fromLatin1(css);
}

// The translucent box of the toolbar's buttons.
constexpr const char* kBarButtonBox = "background:rgba(255,255,255,26);border:1px solid "
                                      "rgba(255,255,255,77);border-radius:6px;padding:2px 8px;";

// Makes a text-only white button in the shared translucent box; callers with an icon change the
// button style afterwards. The box text ends in a semicolon, so more properties can follow it in
// the same rule. Without focus policy the button takes no keyboard focus when clicked. The parent
// owns the result.
QToolButton* barButton(const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton{color:white;%1font-weight:600}"
                                    "QToolButton:disabled{color:rgba(255,255,255,80)}")
                         .arg(QLatin1String(kBarButtonBox)));
    return b;
}

// A white glyph of the icon font for a bar button; dimmed as the button's word is while the
// button is disabled.
QIcon barIcon(char16_t glyph, int pixelSize) {
    QIcon icon;
    // Alpha 80 for the disabled mode is the same figure barButton's sheet uses for disabled text.
    // Change both together, or the glyph and its word dim by different amounts.
    const std::pair<QIcon::Mode, int> kModes[] = {{QIcon::Normal, 255}, {QIcon::Disabled, 80}};
    for (const auto& [mode, alpha] : kModes) {
        QColor colour(Qt::white);
        colour.setAlpha(alpha);
        // Each glyph is asked for at twice the nominal size, 36 px for an 18 px icon, which leaves
        // detail to spare where the screen packs more device pixels into one logical pixel.
        icon.addPixmap(AppFonts::glyphIcon(glyph, pixelSize, colour).pixmap(pixelSize * 2), mode);
    }
    return icon;
}

// Plain text format keeps a name that holds angle brackets from being read as markup. The size and
// weight sit in the font, the colour and clear background in the style sheet. A caller that sets
// another sheet replaces this one whole, so it has to state the background again.
QLabel* whiteLabel(const QString& text, QWidget* parent, int px = 12, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(sheet("color:white;background:transparent"));
    return l;
}

// Lets callers push the same text on every refresh, a clock tick for example, without touching the
// label when the words are unchanged.
void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

}  // namespace

// Makes a hidden widget of zero size that holds a place in a layout until the real control
// arrives. The toolbar and the scoring header look such slots up by object name, so a name changed
// here but not in the lookup finds nothing and raises no error.
QWidget* makeSlot(const char* name, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedSize(0, 0);
    w->hide();
    return w;
}

// --- App bar -------------------------------------------------------------------------------------

AppBarRow::AppBarRow(HostBattery* battery, QWidget* parent)
    : QWidget(parent), hostBattery_(battery) {
    // A QWidget subclass paints no style sheet background of its own accord; WA_StyledBackground
    // turns that on. The sheet names the object in its selector so that the grey stays on the bar
    // and does not spread to its child widgets.
    setObjectName("appBar");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(sheet("#appBar{background:#374151}"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    mode_ = barButton(QStringLiteral("Mode"), this);
    mode_->setObjectName("modeButton");
    mode_->setIcon(barIcon(MaterialIcons::kSwapHoriz, kBarIconSize));
    mode_->setIconSize(QSize(kBarIconSize, kBarIconSize));
    mode_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Mode is blocked in two places during a competition: setCompetitionActive disables the
    // button, and this check drops a click that still comes through.
    connect(mode_, &QToolButton::clicked, this, [this] {
        if (!competition_)
            emit modeClicked();
    });
    row->addWidget(mode_);

    title_ = new PulsingTitle(this);
    connect(title_, &PulsingTitle::clicked, this, &AppBarRow::titleClicked);
    row->addWidget(title_, 1);
    // On the program's clock, as every time the screen shows: a clock held still holds the
    // title still.
    pulseStart_ = Clock::nowLocal();
    // Ten ticks a second drive the pulse. The timer starts here and runs on until
    // setPulseRunning(false) stops it; while the bar is hidden the ticks still come, but pulseTick
    // draws nothing.
    pulseTimer_.setInterval(100);
    connect(&pulseTimer_, &QTimer::timeout, this, &AppBarRow::pulseTick);
    pulseTimer_.start();

    badgeSlot_ = makeSlot("connectionBadgeSlot", this);
    row->addWidget(badgeSlot_);
    theme_ = new ThemeToggleButton(18, 6, Qt::white, nullptr, this);
    row->addWidget(theme_);
    help_ = barButton(QStringLiteral("Help"), this);
    help_->setObjectName("helpButton");
    help_->setToolTip(QStringLiteral("Help"));
    help_->setIcon(barIcon(MaterialIcons::kMenuBook, kBarIconSize));
    help_->setIconSize(QSize(kBarIconSize, kBarIconSize));
    help_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(help_, &QToolButton::clicked, this, &AppBarRow::helpClicked);
    row->addWidget(help_);
    clock_ = new QLabel(this);
    clock_->setObjectName("appBarClock");
    clock_->setTextFormat(Qt::PlainText);
    clock_->setStyleSheet(
        sheet("color:#374151;background:white;border-radius:6px;padding:2px 8px;font-weight:700"));
    // Wide enough for any date and time, so a tick never moves its neighbours.
    clock_->setMinimumWidth(clock_->fontMetrics().horizontalAdvance("00-00-0000  00:00:00") + 20);
    clock_->setAlignment(Qt::AlignCenter);
    row->addWidget(clock_);
    // With no battery source the bar carries no status widget, and setBatteryShown later does
    // nothing. The source is kept in hostBattery_ so the widget can be deleted and built again as
    // the setting changes.
    if (battery) {
        battery_ = new BatteryStatus(*battery, this);
        row->addWidget(battery_);
    }
    exit_ = barButton(QString(), this);
    exit_->setObjectName("exitButton");
    exit_->setIcon(barIcon(MaterialIcons::kClose, kBarIconSize));
    exit_->setIconSize(QSize(kBarIconSize, kBarIconSize));
    exit_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    exit_->setMinimumSize(2 * kBarIconSize, 2 * kBarIconSize);
    // Records the size the icons were just drawn at, so a first setIconMetrics call that rounds to
    // the same 18 px leaves them as they are.
    iconPixels_ = kBarIconSize;
    exit_->setToolTip(QStringLiteral("Exit App"));
    connect(exit_, &QToolButton::clicked, this, &AppBarRow::exitClicked);
    row->addWidget(exit_);
}

void AppBarRow::setIconMetrics(double iconSize, double cornerRadius) {
    theme_->setIconPixels(iconSize);
    theme_->setCornerRadius(cornerRadius);
    const int side = std::max(1, static_cast<int>(std::lround(iconSize)));
    if (side == iconPixels_)
        return;
    iconPixels_ = side;
    mode_->setIcon(barIcon(MaterialIcons::kSwapHoriz, side));
    mode_->setIconSize(QSize(side, side));
    exit_->setIcon(barIcon(MaterialIcons::kClose, side));
    exit_->setIconSize(QSize(side, side));
    // At least 1.8 small icons square: twice the icon (0.9 of one).
    const int least = static_cast<int>(std::ceil(2 * iconSize));
    exit_->setMinimumSize(least, least);
}

// The pulse is worked out from the time since pulseStart_, not from a count of ticks, so after a
// pause it goes on at the phase the clock has reached. Starting a running QTimer restarts its
// interval, so calls closer together than 100 ms would hold the next tick back.
void AppBarRow::setPulseRunning(bool running) {
    if (running)
        pulseTimer_.start();
    else
        pulseTimer_.stop();
}

void AppBarRow::pulseTick() {
    if (isVisible())
        title_->setPulse(home_texts::titlePulse(
            std::chrono::duration_cast<std::chrono::milliseconds>(
                Clock::nowLocal().difference(pulseStart_))
                .count()));
}

// The title starts with a 24 px logo. If the picture can't be loaded, source_ stays null,
// setLogoSize returns at once, and the paint centres the word alone.
PulsingTitle::PulsingTitle(QWidget* parent) : QWidget(parent) {
    setObjectName("title");
    setCursor(Qt::PointingHandCursor);
    source_ = QPixmap(assetsRoot() + QStringLiteral("/logotransparent.png"));
    setLogoSize(24);
}

// Scales from the full source each time, not from the last scaled logo, so going from large to
// small and back does not blur it. Sizes below 1 are raised to 1, and an unchanged height costs no
// scaling.
void PulsingTitle::setLogoSize(int pixels) {
    pixels = std::max(1, pixels);
    if (source_.isNull() || logo_.height() == pixels)
        return;
    logo_ = source_.scaledToHeight(pixels, Qt::SmoothTransformation);
    update();
}

QSize PulsingTitle::sizeHint() const {
    return {160, 32};
}

void PulsingTitle::setPulse(double v) {
    // A change too small to see is not drawn.
    if (std::abs(v - pulse_) < 0.02 && !(v == 0 && pulse_ != 0) && !(v == 1 && pulse_ != 1))
        return;
    pulse_ = v;
    update();
}

void PulsingTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A full pulse enlarges the title by 5 percent. The origin moves to the centre before the
    // scaling; the other way round, the title would drift from the corner as it grew. Word and
    // logo are laid out as one block about that origin: with an 80 px word and a 24 px logo the
    // total is 80 + 6 + 24 = 110, so the word starts at -55 and the logo at 31.
    const double scale = 1 + 0.05 * pulse_;
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    QFont f = paint_util::font(18, 700);
    p.setFont(f);
    const QString text = QStringLiteral("KORVEX");
    const double textWidth = QFontMetricsF(f).horizontalAdvance(text);
    const double total = textWidth + (logo_.isNull() ? 0 : 6 + logo_.width());
    p.setPen(Qt::white);
    p.drawText(QRectF(-total / 2, -height() / 2.0, textWidth, height()), Qt::AlignCenter, text);
    if (!logo_.isNull())
        p.drawPixmap(QPointF(-total / 2 + textWidth + 6, -logo_.height() / 2.0), logo_);
}

void PulsingTitle::mousePressEvent(QMouseEvent* e) {
    click_.press(*e);
}

void PulsingTitle::mouseReleaseEvent(QMouseEvent* e) {
    if (click_.release(*e, rect()))
        emit clicked();
}

// Does nothing when the bar already matches the request or when it was built with no battery
// source. Deleting the widget also takes it out of the layout. A new one goes in just before the
// exit button, which keeps exit last in the row.
void AppBarRow::setBatteryShown(bool shown) {
    if (shown == (battery_ != nullptr) || !hostBattery_)
        return;
    auto* row = static_cast<QHBoxLayout*>(layout());
    if (!shown) {
        delete battery_;
        battery_ = nullptr;
        return;
    }
    battery_ = new BatteryStatus(*hostBattery_, this);
    row->insertWidget(row->indexOf(exit_), battery_);
}

// The first call replaces the slot, later ones the badge before. The new badge goes in at the old
// one's index before the old one leaves, since the index is lost once it is gone. The old widget
// is deleted on the spot, so the caller must pass a new widget, not the badge already in place,
// and must not use the old one again.
void AppBarRow::setConnectionBadge(QWidget* badge) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    QWidget* old = badge_ ? badge_ : badgeSlot_;
    row->insertWidget(row->indexOf(old), badge);
    row->removeWidget(old);
    delete old;
    badgeSlot_ = nullptr;
    badge_ = badge;
}

void AppBarRow::setClockText(const QString& text) {
    setTextIfChanged(clock_, text);
}
QString AppBarRow::clockText() const {
    return clock_->text();
}

void AppBarRow::setCompetitionActive(bool active) {
    if (competition_ == active)
        return;
    competition_ = active;
    mode_->setEnabled(!active);
}

// The height is cut to whole pixels before it is compared and set, so 47.9 and 47.2 both mean 47
// and a resize within the same pixel starts no new layout. this-> is needed because the parameter
// hides the widget's own height().
void AppBarRow::setNarrow(bool narrow, double height) {
    // The book alone where the bar is narrow; the word beside it elsewhere.
    const Qt::ToolButtonStyle help = narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    if (help_->toolButtonStyle() != help)
        help_->setToolButtonStyle(help);
    if (this->height() != static_cast<int>(height))
        setFixedHeight(static_cast<int>(height));
}

// --- Competition banner --------------------------------------------------------------------------

namespace {
// The banner's shield and title spell this same orange as #FF9800 in their style sheets. A new
// shade has to be changed there as well.
const QColor kLaneOrange(0xFF, 0x98, 0x00);
}  // namespace

CompetitionBannerView::CompetitionBannerView(QWidget* parent) : QWidget(parent) {
    setObjectName("competitionBanner");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 12, 6);
    row->setSpacing(8);
    auto* shield = new QLabel(QString(QChar(MaterialIcons::kShield)), this);
    shield->setObjectName("competitionShield");
    shield->setFont(AppFonts::icons(18));
    shield->setStyleSheet(sheet("color:#FF9800;background:transparent"));
    row->addWidget(shield);
    title_ = whiteLabel(QString(), this, 14, true);
    title_->setObjectName("competitionTitle");
    // Starts from the label's current font, so the 14 px size and the bold weight given by
    // whiteLabel stay when the letter spacing is added.
    QFont f = title_->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    title_->setFont(f);
    title_->setStyleSheet(sheet("color:#FF9800;background:transparent"));
    row->addWidget(title_);
    row->addStretch(1);
    shooter_ = whiteLabel(QString(), this, 13);
    shooter_->setObjectName("competitionShooter");
    shooter_->setStyleSheet(sheet("color:rgba(255,255,255,180);background:transparent"));
    row->addWidget(shooter_);
    paused_ = whiteLabel(QStringLiteral("PAUSED"), this, 12, true);
    paused_->setObjectName("competitionPausedChip");
    // Red on its red chip, in the light shade of red that reads there.
    paused_->setStyleSheet(sheet("color:#FFCDD2;background:rgba(244,67,54,80);"
                                 "border-radius:4px;padding:1px 6px"));
    row->addWidget(paused_);
    // Both start hidden to agree with an empty banner: setContent returns early when given content
    // equal to the default, and would not hide them then.
    shooter_->hide();
    paused_->hide();
}

void CompetitionBannerView::setContent(const home_texts::CompetitionBanner& content) {
    if (content == content_)
        return;
    content_ = content;
    setTextIfChanged(title_, content.title);
    setTextIfChanged(shooter_, content.shooter);
    shooter_->setVisible(!content.shooter.isEmpty());
    paused_->setVisible(content.pausedChip);
}

void CompetitionBannerView::paintEvent(QPaintEvent*) {
    // The fills depend on their order. The first is opaque and hides whatever theme lies behind;
    // the orange goes over it at 40 of 255, about 16 percent; the last puts a stronger line, 0x66
    // or 40 percent, along the bottom pixel row.
    QPainter p(this);
    // The orange tint lies on the bars' dark grey, so the strip reads the same in both themes.
    p.fillRect(rect(), QColor(0xFF1F2937));
    QColor tint = kLaneOrange;
    tint.setAlpha(40);
    p.fillRect(rect(), tint);
    QColor rule = kLaneOrange;
    rule.setAlpha(0x66);
    p.fillRect(QRect(0, height() - 1, width(), 1), rule);
}

// --- Toolbar -------------------------------------------------------------------------------------

namespace {
// A thin upright rule between the toolbar's groups.
QWidget* verticalRule(QWidget* parent) {
    // Only the width is fixed here. The height comes from setPlan, which knows how tall the rules
    // should be for the window.
    auto* rule = new QWidget(parent);
    rule->setObjectName(QStringLiteral("toolbarRule"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setFixedWidth(1);
    rule->setStyleSheet(sheet("background:rgba(255,255,255,77)"));
    return rule;
}
}  // namespace

HomeToolbar::HomeToolbar(QWidget* announcementControls, QWidget* parent) : QWidget(parent) {
    setObjectName("toolbar");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(sheet("#toolbar{background:#374151}"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 3, 6, 3);
    // The three groups live in this inner box, not in the toolbar itself. The layout that holds
    // their stretch factors is therefore the box's, which is why setPlan reaches it through the
    // parent of zoomGroup_.
    auto* box = new QWidget(this);
    box->setObjectName("toolbarBox");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        sheet("#toolbarBox{background:rgba(255,255,255,26);border:1px solid rgba(255,255,255,77);"
              "border-radius:8px}"));
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    zoomGroup_ = new QWidget(box);
    auto* zoom = new QHBoxLayout(zoomGroup_);
    zoom->setContentsMargins(0, 0, 0, 0);
    // The zoom-in magnifier of the icon font (0xe8ff, zoom_in).
    auto* zoomIcon = whiteLabel(QString(QChar(0xe8ff)), zoomGroup_, 18);
    zoomIcon->setObjectName("zoomIcon");
    zoomIcon->setFont(AppFonts::icons(18));
    zoom->addWidget(zoomIcon);
    auto* sliderColumn = new QVBoxLayout;
    slider_ = new QSlider(Qt::Horizontal, zoomGroup_);
    slider_->setObjectName("zoomSlider");
    // The slider counts whole tenths, so 10 to 80 stands for a zoom of 1.0 to 8.0. The handler
    // divides by 10 and setZoom multiplies by 10; the range and both factors have to change
    // together.
    slider_->setRange(10, 80);  // 70 steps of 0.1
    slider_->setFocusPolicy(Qt::NoFocus);
    sliderColumn->addWidget(slider_);
    zoomLabel_ = whiteLabel(QStringLiteral("Zoom:"), zoomGroup_, 11);
    zoomLabel_->setObjectName("zoomLabel");
    zoomLabel_->setAlignment(Qt::AlignCenter);
    // Room is kept for the longest label, so the slider above does not change its width as the
    // figures change during a drag.
    zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance("Zoom: 8.8x") + 4);
    sliderColumn->addWidget(zoomLabel_);
    zoom->addLayout(sliderColumn, 1);
    auto* autoColumn = new QVBoxLayout;
    auto_ = barButton(QStringLiteral("A"), zoomGroup_);
    auto_->setObjectName("autoButton");
    autoColumn->addWidget(auto_);
    autoLabel_ = whiteLabel(QStringLiteral("Auto"), zoomGroup_, 10);
    autoLabel_->setAlignment(Qt::AlignCenter);
    autoColumn->addWidget(autoLabel_);
    zoom->addLayout(autoColumn);
    rule_ = new QWidget(zoomGroup_);
    rule_->setFixedWidth(1);
    rule_->setStyleSheet(sheet("background:rgba(255,255,255,77)"));
    zoom->addWidget(rule_);
    // The announcement controls are optional. When given, they are moved into the zoom group,
    // which owns them from then on.
    if (announcementControls) {
        announcementControls->setParent(zoomGroup_);
        zoom->addWidget(announcementControls);
    }
    // Reports only what the user does. Without the check, a zoom of 1.26 set by the screen would
    // put the slider on 13, and the handler would send back 1.3 as if the user had chosen it.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        if (!updating_)
            emit zoomMoved(v / 10.0);
    });
    connect(auto_, &QToolButton::clicked, this, &HomeToolbar::autoToggled);

    deviceGroup_ = new QWidget(box);
    auto* devices = new QHBoxLayout(deviceGroup_);
    devices->setContentsMargins(0, 0, 0, 0);
    // Without an action a button is disabled; the screen enables the ones it wires.
    const std::pair<const char*, char16_t> kButtons[] = {{"System", 0xea3c},    // construction
                                                         {"LED", 0xe0f0},       // lightbulb
                                                         {"Paper", 0xe8b0},     // receipt
                                                         {"Training", 0xeb43},  // fitness
                                                         {"Review", 0xe4fc}};   // analytics
    AppFonts::ensureLoaded();
    for (const auto& [name, glyph] : kButtons) {
        auto* b = barButton(QString::fromLatin1(name), deviceGroup_);
        b->setObjectName(QStringLiteral("toolbar") + QString::fromLatin1(name));
        // The glyph is drawn at 36 px on a 40 px canvas although it starts out shown at 18,
        // because setPlan may ask for larger icons later and an icon is not enlarged past its
        // picture.
        QPixmap icon(40, 40);
        icon.fill(Qt::transparent);
        {
            // The painter has a block of its own so that it has finished before the pixmap is
            // copied into the icon. A pixmap should not be copied while a painter is still open on
            // it.
            QPainter p(&icon);
            p.setFont(AppFonts::icons(36));
            p.setPen(Qt::white);
            p.drawText(icon.rect(), Qt::AlignCenter, QString(QChar(glyph)));
        }
        b->setIcon(QIcon(icon));
        b->setIconSize(QSize(18, 18));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Review is the one button with an action wired in this constructor, so it alone starts
        // enabled.
        b->setEnabled(QString::fromLatin1(name) == QStringLiteral("Review"));
        devices->addWidget(b);
        buttons_.push_back(b);
    }
    // Relies on Review being the last entry of kButtons. A button added after it would get the
    // review click instead, so new entries belong before it.
    connect(buttons_.back(), &QToolButton::clicked, this, &HomeToolbar::reviewClicked);

    // Holds the connection controls, a rule and the focus controls, in that order. The two slots
    // mark the sides of the rule until setConnectionControls and setFocusControls fill them.
    linkGroup_ = new QWidget(box);
    auto* link = new QHBoxLayout(linkGroup_);
    link->setContentsMargins(0, 0, 0, 0);
    link->addWidget(makeSlot("connectionControlsSlot", linkGroup_));
    halfRule_ = verticalRule(linkGroup_);
    link->addWidget(halfRule_, 0, Qt::AlignVCenter);
    link->addWidget(makeSlot("focusControlsSlot", linkGroup_));

    // These stretch factors hold until the first plan arrives. setPlan then replaces those of the
    // zoom and device groups, while the link group keeps its 4.
    row->addWidget(zoomGroup_, 7);
    groupRules_[0] = verticalRule(box);
    row->addWidget(groupRules_[0], 0, Qt::AlignVCenter);
    row->addWidget(deviceGroup_, 7);
    groupRules_[1] = verticalRule(box);
    row->addWidget(groupRules_[1], 0, Qt::AlignVCenter);
    row->addWidget(linkGroup_, 4);
}

// Finds a button by its visible text, exact to the letter, and gives null when none matches.
// Button texts therefore serve as keys too: renaming Training would leave setPlan unable to hide
// it.
QToolButton* HomeToolbar::button(const QString& label) const {
    for (QToolButton* b : buttons_)
        if (b->text() == label)
            return b;
    return nullptr;
}

QRect HomeToolbar::iconRect(const QToolButton* button) {
    // Within the box its style sheet gives it, Qt draws a button's icon over its text centred in
    // a band 4 px taller than the icon, and the text centred in what is left below.
    QStyleOptionButton box;
    box.initFrom(button);
    box.rect = button->rect();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &box, button);
    const QSize icon = button->iconSize();
    // The 2 is half of the 4 px by which the icon's band exceeds the icon. For contents that start
    // at (8, 2) and are 60 wide, an 18 px icon over text lands at left 8 + 42 / 2 = 29 and top 4.
    // With the icon alone it is centred in the full height instead.
    const int top = button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon
                        ? contents.top() + 2
                        : contents.top() + (contents.height() - icon.height()) / 2;
    return QRect(contents.left() + (contents.width() - icon.width()) / 2, top, icon.width(),
                 icon.height());
}

// Puts a live widget where a button's icon would be. An unknown label or a null overlay is
// ignored. The overlay becomes a child of the button and is owned by it; changing the parent hides
// a widget, so it has to be shown again. The event filter keeps it in place when the button later
// changes size or style.
void HomeToolbar::setIconOverlay(const QString& label, QWidget* overlay) {
    QToolButton* b = button(label);
    if (!b || !overlay)
        return;
    // A clear icon keeps the icon's room, so the label stays on the others' line. Drawn large,
    // as the others' are: an icon is drawn smaller than asked, never larger.
    QPixmap blank(64, 64);
    blank.fill(Qt::transparent);
    b->setIcon(QIcon(blank));
    overlay->setParent(b);
    overlay->show();
    iconOverlays_.emplace_back(b, overlay);
    b->installEventFilter(this);
    placeIconOverlays();
}

// Moves only those overlays whose place has changed, and passes over pairs where the button or the
// overlay is null.
void HomeToolbar::placeIconOverlays() {
    for (const auto& [b, overlay] : iconOverlays_)
        if (b && overlay && overlay->geometry() != iconRect(b))
            overlay->setGeometry(iconRect(b));
}

// The icon's place depends on the button's size and on the contents rectangle its style reports,
// so these three events call for placing again. The event is then passed on as usual, so the
// button still handles it itself.
bool HomeToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::Polish)
        placeIconOverlays();
    return QWidget::eventFilter(watched, event);
}

// Puts the controls at the slot's index, with stretch 1 so they take the free width. When the slot
// is already gone they go to index 0, which still leaves them left of the rule. The slot is
// removed through the event loop, and null controls leave everything as it was.
void HomeToolbar::setConnectionControls(QWidget* controls) {
    if (!controls)
        return;
    auto* row = static_cast<QHBoxLayout*>(linkGroup_->layout());
    QWidget* slot = linkGroup_->findChild<QWidget*>("connectionControlsSlot");
    controls->setParent(linkGroup_);
    row->insertWidget(slot ? row->indexOf(slot) : 0, controls, 1);
    if (slot)
        slot->deleteLater();
}

// Mirrors setConnectionControls for the other side of the rule: once the slot is gone, the
// controls go to the end of the row, not to its start.
void HomeToolbar::setFocusControls(QWidget* controls) {
    if (!controls)
        return;
    auto* row = static_cast<QHBoxLayout*>(linkGroup_->layout());
    QWidget* slot = linkGroup_->findChild<QWidget*>("focusControlsSlot");
    controls->setParent(linkGroup_);
    row->insertWidget(slot ? row->indexOf(slot) : row->count(), controls, 1);
    if (slot) {
        row->removeWidget(slot);
        slot->deleteLater();
    }
}

// planned_ lets the first plan through even when it equals the default one held in plan_; by
// comparison alone, the constructor's weights and sizes would stay.
void HomeToolbar::setPlan(const home_texts::ToolbarPlan& plan) {
    if (planned_ && plan == plan_)
        return;
    planned_ = true;
    plan_ = plan;

    auto* row = static_cast<QHBoxLayout*>(zoomGroup_->parentWidget()->layout());
    row->setStretchFactor(zoomGroup_, plan.zoomWeight);
    row->setStretchFactor(deviceGroup_, plan.deviceWeight);
    zoomLabel_->setVisible(plan.zoomLabels);
    autoLabel_->setVisible(plan.zoomLabels);
    rule_->setVisible(plan.zoomLabels);
    if (QToolButton* training = button(QStringLiteral("Training")))
        training->setVisible(plan.trainingButton);
    // Labels under the icons only outside narrow windows, where the buttons are larger too.
    for (QToolButton* b : buttons_) {
        b->setToolButtonStyle(plan.buttonLabels ? Qt::ToolButtonTextUnderIcon
                                                : Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(plan.iconSize, plan.iconSize));
        b->setMinimumSize(plan.buttonSide, plan.buttonSide);
    }
    // Comes after the loop because the icon size and the label style both move the icon's
    // rectangle. A change of icon size need not resize the button, so the event filter can't be
    // relied on to notice it.
    placeIconOverlays();
    for (QWidget* rule : groupRules_)
        rule->setFixedHeight(plan.groupRuleHeight);
    halfRule_->setFixedHeight(plan.halfRuleHeight);
    rule_->setFixedHeight(plan.halfRuleHeight);
}

// The slider gets the clamped zoom rounded to a tenth, while the label's text is made from the
// zoom as given. updating_ covers the slider change, so setting the zoom from outside does not
// come back as a zoomMoved signal.
void HomeToolbar::setZoom(double zoom, bool autoZoom) {
    updating_ = true;
    const int v = static_cast<int>(std::lround(clampZoom(zoom) * 10));
    if (slider_->value() != v)
        slider_->setValue(v);
    updating_ = false;
    setTextIfChanged(zoomLabel_, zoomDisplayText(autoZoom, zoom));
    // The bar's box stays under the colour: without it the white "A" stood on a white button.
    // On, the box's edge turns green and the "A" pale green: the green accent itself stood at
    // 4.1:1 on the box, short of a text's 4.5:1; this one stands at 4.8:1.
    const QString style =
        autoZoom ? QStringLiteral("QToolButton{color:#B9F6CA;%1border-color:#69F0AE;"
                                  "font-weight:700}")
                       .arg(QLatin1String(kBarButtonBox))
                 : QStringLiteral("QToolButton{color:white;%1font-weight:700}")
                       .arg(QLatin1String(kBarButtonBox));
    // The autoOn property remembers which sheet the button wears, as setting a sheet makes Qt work
    // out the style again. On the first call the property is not valid and reads as false, so
    // validity is tested too; otherwise a first call with auto off would set no sheet. In the
    // green sheet border-color has to follow the box's text, whose border shorthand would
    // otherwise reset the colour.
    if (auto_->property("autoOn").toBool() != autoZoom || !auto_->property("autoOn").isValid()) {
        auto_->setProperty("autoOn", autoZoom);
        auto_->setStyleSheet(style);
    }
}

// --- Immersive bar -------------------------------------------------------------------------------

ImmersiveBar::ImmersiveBar(QWidget* parent) : QWidget(parent) {
    setObjectName("immersiveBar");
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    dot_ = new QLabel(this);
    dot_->setFixedSize(6, 6);
    row->addWidget(dot_);
    name_ = whiteLabel(QStringLiteral("Disconnected"), this, 10);
    name_->setObjectName("immersiveName");
    row->addWidget(name_);
    row->addSpacing(8);
    // The page label between two inert chevrons of the icon face.
    const auto chevron = [this](char16_t glyph, const char* name) {
        QLabel* mark = whiteLabel(QString(QChar(glyph)), this);
        mark->setObjectName(QLatin1String(name));
        mark->setFont(AppFonts::icons(kChevronSize));
        return mark;
    };
    row->addWidget(chevron(MaterialIcons::kChevronLeft, "immersivePrevious"));
    page_ = whiteLabel(QStringLiteral("Series 1"), this, 11, true);
    page_->setObjectName("immersivePage");
    page_->setMinimumWidth(page_->fontMetrics().horizontalAdvance("Series 000") + 6);
    page_->setAlignment(Qt::AlignCenter);
    row->addWidget(page_);
    row->addWidget(chevron(MaterialIcons::kChevronRight, "immersiveNext"));
    auto_ = new QToolButton(this);
    auto_->setObjectName("immersiveAuto");
    auto_->setText(QStringLiteral("Auto"));
    auto_->setFocusPolicy(Qt::NoFocus);
    connect(auto_, &QToolButton::clicked, this, &ImmersiveBar::autoToggled);
    row->addWidget(auto_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("immersiveSlider");
    // The same 1.0 to 8.0 as the toolbar's slider, but in fifths: 5 / 5 is 1.0 and 40 / 5 is 8.0.
    // The handler's divisor and setZoom's factor belong to this range.
    slider_->setRange(5, 40);  // 35 steps of 0.2
    slider_->setFocusPolicy(Qt::NoFocus);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        if (!updating_)
            emit zoomMoved(v / 5.0);
    });
    row->addWidget(slider_, 1);
    zoom_ = whiteLabel(QStringLiteral("1.0x"), this, 11);
    zoom_->setMinimumWidth(zoom_->fontMetrics().horizontalAdvance("8.8x") + 4);
    row->addWidget(zoom_);
    row->addSpacing(6);
    clock_ = whiteLabel(QStringLiteral("00:00"), this, 11, true);
    clock_->setObjectName("immersiveClock");
    row->addWidget(clock_);
    // These two calls give the dot and the auto button their first style sheets, so they have to
    // come after all the labels and buttons exist. Both methods test for a property not yet set,
    // which is why they act here although the values equal the defaults.
    setLink(false, QStringLiteral("Disconnected"));
    setZoom(1, false);
}

// The name is set before the early return because it can change while the link state stays the
// same. The dot's set property marks that it has been styled once. The repaint is needed since the
// bar's background colour follows connected_ as well.
void ImmersiveBar::setLink(bool connected, const QString& name) {
    setTextIfChanged(name_, name);
    if (connected == connected_ && dot_->property("set").isValid())
        return;
    connected_ = connected;
    dot_->setProperty("set", true);
    dot_->setStyleSheet(connected ? sheet("background:#69F0AE;border-radius:3px")
                                  : sheet("background:#F44336;border-radius:3px"));
    update();
}

void ImmersiveBar::setPageLabel(const QString& text) {
    setTextIfChanged(page_, text);
}
QString ImmersiveBar::pageLabel() const {
    return page_->text();
}
QString ImmersiveBar::targetName() const {
    return name_->text();
}
void ImmersiveBar::setClockText(const QString& text) {
    setTextIfChanged(clock_, text);
}

void ImmersiveBar::setZoom(double zoom, bool autoZoom) {
    updating_ = true;
    // Coarser than the toolbar: a zoom of 2.5 gives 12.5, which rounds to 13, or 2.6 on the
    // slider. The label still shows the zoom as given, and updating_ keeps the 2.6 from being sent
    // back as a choice of the user.
    const int v = static_cast<int>(std::lround(clampZoom(zoom) * 5));
    if (slider_->value() != v)
        slider_->setValue(v);
    updating_ = false;
    setTextIfChanged(zoom_, zoomValueText(zoom));
    if (auto_->property("autoOn").isValid() && auto_->property("autoOn").toBool() == autoZoom)
        return;
    auto_->setProperty("autoOn", autoZoom);
    // On: white on the green fill, with a green edge (the green accent as the text stood at
    // 3.5:1 on the fill). The edge is there, clear, when off, so the button keeps its size.
    auto_->setStyleSheet(autoZoom ? sheet("QToolButton{color:white;background:rgba(76,175,80,"
                                          "100);border:1px solid #69F0AE;border-radius:4px;"
                                          "padding:0 6px}")
                                  : sheet("QToolButton{color:rgba(255,255,255,225);background:"
                                          "rgba(255,255,255,30);border:1px solid transparent;"
                                          "border-radius:4px;padding:0 6px}"));
}

// Takes a speed in pixels per second, positive when the finger moves down. The mouse handlers feed
// it, and home_texts decides which speed is enough to bring the bars back.
void ImmersiveBar::handleSwipe(double velocityDown) {
    if (home_texts::swipeShowsBars(velocityDown))
        emit showBarsRequested();
}

void ImmersiveBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Opaque: a see-through green over the light theme's page turned pale under white text.
    p.fillRect(rect(), connected_ ? QColor(0xFF1B5E20) : QColor(0xFF4A4A4A));
}

void ImmersiveBar::mousePressEvent(QMouseEvent* e) {
    pressPos_ = e->position();
    pressTime_ = QDateTime::currentMSecsSinceEpoch();
}

void ImmersiveBar::mouseReleaseEvent(QMouseEvent* e) {
    // The average speed over the whole press: 120 px down in 200 ms gives 120 * 1000 / 200 = 600,
    // and a move upward comes out negative. Raising the time to at least 1 ms keeps the division
    // from zero, also when the system clock is set back during the press.
    const double dt = std::max<qint64>(1, QDateTime::currentMSecsSinceEpoch() - pressTime_);
    handleSwipe((e->position().y() - pressPos_.y()) * 1000.0 / dt);
}

// --- Scoring header ------------------------------------------------------------------------------

ScoringHeader::ScoringHeader(QWidget* parent) : QWidget(parent) {
    setObjectName("scoringHeader");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 6);
    column->setSpacing(2);
    auto* switches = new QHBoxLayout;
    switches->addStretch(1);
    // Takes the member pointers by reference and fills both, so one call makes a complete pair.
    // The word is a label of its own to the left of the box, because a QCheckBox would put its own
    // text to the right.
    auto makeSwitch = [&](QLabel*& label, QCheckBox*& box, const QString& text) {
        label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        box = new QCheckBox(this);
        box->setFocusPolicy(Qt::NoFocus);
        switches->addWidget(label);
        switches->addWidget(box);
    };
    makeSwitch(decimalLabel_, decimal_, QStringLiteral("Decimal"));
    makeSwitch(totalsLabel_, totals_, QStringLiteral("Totals"));
    makeSwitch(analysisLabel_, analysis_, QStringLiteral("Analysis"));
    decimal_->setObjectName("decimalSwitch");
    totals_->setObjectName("totalsSwitch");
    analysis_->setObjectName("analysisSwitch");
    switches->addWidget(makeSlot("followThroughSlot", this));
    column->addLayout(switches);
    // toggled also fires when setContent calls setChecked. updating_ is set during that time, so
    // these three handlers pass on only changes made by the user.
    connect(decimal_, &QCheckBox::toggled, this, [this](bool on) {
        if (!updating_)
            emit decimalToggled(on);
    });
    connect(totals_, &QCheckBox::toggled, this, [this](bool on) {
        if (!updating_)
            emit totalsToggled(on);
    });
    connect(analysis_, &QCheckBox::toggled, this, [this](bool on) {
        if (!updating_)
            emit analysisToggled(on);
    });

    auto* main = new QHBoxLayout;
    // The row and the shooter's column are kept for later: fitTotal reads the row's spacing, and
    // setStatus adds its widget to the column.
    mainRow_ = main;
    photo_ = new RoundPhoto(48, this);
    main->addWidget(photo_);
    auto* who = new QVBoxLayout;
    who_ = who;
    name_ = new QLabel(this);
    name_->setObjectName("headerName");
    name_->setTextFormat(Qt::PlainText);
    QFont nf = name_->font();
    nf.setBold(true);
    nf.setItalic(true);
    nf.setPixelSize(16);
    name_->setFont(nf);
    // A long name must not push the total off the header: the label takes the room left and
    // shows as much of the name as fits.
    name_->setMinimumWidth(1);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's width is settled by the layout after setContent has run. The filter shortens the
    // name again on each resize or change of font.
    name_->installEventFilter(this);
    shots_ = new QLabel(this);
    shots_->setObjectName("headerShots");
    shots_->setTextFormat(Qt::PlainText);
    // More than a layout hint: fitTotal reads this minimum as the room the shooter's column must
    // keep whenever a shots line is shown.
    shots_->setMinimumWidth(shots_->fontMetrics().horizontalAdvance("Shots: 0000/0000") + 4);
    who->addWidget(name_);
    who->addWidget(shots_);
    main->addLayout(who, 1);
    auto* totals = new QVBoxLayout;
    total_ = new QLabel(this);
    total_->setObjectName("headerTotal");
    total_->setTextFormat(Qt::PlainText);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont tf = total_->font();
    tf.setBold(true);
    tf.setPixelSize(kTotalPixels);
    total_->setFont(tf);
    total_->setMinimumWidth(QFontMetrics(tf).horizontalAdvance("00000.0") + 4);
    caption_ = new QLabel(this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignRight);
    totals->addWidget(total_);
    totals->addWidget(caption_);
    main->addLayout(totals);
    column->addLayout(main);
}

// Takes ownership of the status and removes the one before through the event loop; null just
// clears it. fitTotal runs only once has_ is set, because until then content_ holds no real sizes
// to measure with.
void ScoringHeader::setStatus(QWidget* status) {
    if (status == status_)
        return;
    if (status_)
        status_->deleteLater();
    status_ = status;
    if (status) {
        status->setParent(this);
        // Under the name, as wide as it asks (its box no wider than its content).
        who_->addWidget(status, 0, Qt::AlignLeft);
        // What it shows changes its width (a stage's name, a longer streak): the total's room
        // is measured again.
        status->installEventFilter(this);
    }
    if (has_)
        fitTotal();
}

bool ScoringHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == status_ && (event->type() == QEvent::LayoutRequest ||
                               event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        if (has_)
            fitTotal();
        return QWidget::eventFilter(watched, event);
    }
    // No endless loop follows from changing the text in here: the label's horizontal policy is
    // Ignored, so a shorter text does not change its width and raises no further resize.
    if (watched == name_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitName();
    return QWidget::eventFilter(watched, event);
}

// Shortens from the full name in content_, not from the label's present text, so letters cut in a
// narrow window come back when it widens.
void ScoringHeader::fitName() {
    const QString& full = content_.name;
    const QString shown =
        name_->fontMetrics().elidedText(full, Qt::ElideRight, name_->contentsRect().width());
    setTextIfChanged(name_, shown);
    if (name_->toolTip() != full)
        name_->setToolTip(shown == full ? QString() : full);
}

void ScoringHeader::setContent(const HeaderContent& c) {
    if (has_ && c == content_)
        return;
    // Has to be worked out before content_ is overwritten, or the palette would be compared with
    // itself. On the first call it is true whatever the palette, so the colours are set at least
    // once.
    const bool paletteChanged = !has_ || !(c.palette == content_.palette);
    has_ = true;
    content_ = c;
    updating_ = true;
    // The switches' labels, the follow-through switch's among them (its slot hands its font
    // down), at the window's size; its weight is the label's own (bold while it is on).
    const int labelPixels = std::max(1, static_cast<int>(std::lround(c.switchLabelPixels)));
    // A font set in points reports a pixel size of -1, so the first pass normally sets the fonts;
    // later ones do so only when the window's size gives another figure.
    if (decimalLabel_->font().pixelSize() != labelPixels) {
        QFont lf = decimalLabel_->font();
        lf.setPixelSize(labelPixels);
        lf.setWeight(QFont::Medium);
        for (QLabel* l : {decimalLabel_, totalsLabel_, analysisLabel_})
            l->setFont(lf);
        if (auto* slot = findChild<QWidget*>(QStringLiteral("followThroughSlot"))) {
            slot->setFont(lf);
            // A label with a style sheet of its own (the follow-through label's colour and
            // weight) takes no font from a parent without one: it is given the size itself,
            // and polished again so that its sheet's weight stays on it.
            for (QLabel* l : slot->findChildren<QLabel*>()) {
                l->setFont(lf);
                if (!l->styleSheet().isEmpty())
                    l->setStyleSheet(l->styleSheet());
            }
        }
    }
    // The decimal and totals switches come and go together, while the analysis switch is left in
    // view. Their checked states are kept up to date below even while they are hidden.
    decimalLabel_->setVisible(c.showDecimalSwitches);
    decimal_->setVisible(c.showDecimalSwitches);
    totalsLabel_->setVisible(c.showDecimalSwitches);
    totals_->setVisible(c.showDecimalSwitches);
    setTextIfChanged(decimalLabel_, home_texts::decimalSwitchLabel(c.useDecimalScoring));
    if (decimal_->isChecked() != c.useDecimalScoring)
        decimal_->setChecked(c.useDecimalScoring);
    if (totals_->isChecked() != c.showTotals)
        totals_->setChecked(c.showTotals);
    if (analysis_->isChecked() != c.showAnalysis)
        analysis_->setChecked(c.showAnalysis);
    updating_ = false;
    // Without a player the photo is hidden, and fitTotal then sets no room aside for it, which
    // leaves more for the total.
    photo_->setVisible(c.hasPlayer);
    // Its size is fitTotal's: the window's, or less where a game's status needs the room.
    if (c.hasPlayer)
        photo_->setPhoto(c.photoPath, c.isMale);
    fitName();
    shots_->setVisible(c.shotsLine.has_value());
    setTextIfChanged(shots_, c.shotsLine.value_or(QString()));
    setTextIfChanged(total_, c.totalValue);
    setTextIfChanged(caption_, c.totalCaption);
    // Must come before the total's colour is chosen: fitTotal may shrink the figure, and the
    // contrast asked of a text depends on the size it ends up with.
    fitTotal();
    const int totalPixels = total_->font().pixelSize();
    const QString totalSheet = QStringLiteral("color:%1").arg(
        headerToneColor(c.totalTone, c.palette,
                        readableMinimum(totalPixels, true))
            .name(QColor::HexArgb));
    if (total_->styleSheet() != totalSheet)
        total_->setStyleSheet(totalSheet);
    // Weights from 600 up count as bold for the contrast rule. QFontInfo gives the caption's size
    // in real pixels even where its font was set in points and QFont would answer -1.
    const QString captionSheet = QStringLiteral("color:%1;font-weight:%2")
                                     .arg(headerToneColor(c.captionTone, c.palette,
                                                          readableMinimum(QFontInfo(caption_->font()).pixelSize(),
                                                                          c.captionWeight >= 600))
                                              .name(QColor::HexArgb))
                                     .arg(c.captionWeight);
    if (caption_->styleSheet() != captionSheet)
        caption_->setStyleSheet(captionSheet);
    // These colours depend on the palette alone, so they are left untouched when only scores or
    // names change, and no sheet is parsed again for each shot.
    if (paletteChanged) {
        const QString primary = paint_util::color(c.palette.textPrimary).name(QColor::HexArgb);
        const QString secondary = paint_util::color(c.palette.textSecondary).name(QColor::HexArgb);
        for (QLabel* l : {decimalLabel_, totalsLabel_, analysisLabel_, name_})
            l->setStyleSheet(QStringLiteral("color:%1").arg(primary));
        shots_->setStyleSheet(QStringLiteral("color:%1").arg(secondary));
        // The style's unticked box is lost on the light theme's white.
        for (QCheckBox* box : {decimal_, totals_, analysis_})
            outlineUntickedBox(box, paint_util::color(c.palette.textSecondary));
        update();
    }
}

// Divides the header's width between the photo, the shooter's column and the total. The order of
// giving way matters: with a status shown, the photo shrinks first, and only then is the total set
// in a smaller size. It runs after each change of content, width or status.
void ScoringHeader::fitTotal() {
    const QFont shown = total_->font();
    QFont f = shown;
    const int nominal =
        std::max(1, static_cast<int>(std::lround(content_.totalPixels * content_.totalScale)));
    f.setPixelSize(nominal);
    // A total keeps room for a few more digits, so the column does not move as it grows; a
    // game's figure, which can be wider, takes what its text needs.
    auto needed = [this](const QFont& font) {
        const QFontMetrics m(font);
        return std::max(m.horizontalAdvance(QStringLiteral("0000.0")),
                        m.horizontalAdvance(content_.totalValue)) +
               2;
    };
    // The room the main row leaves the total: the header less its margins, the photo and the
    // least the shooter's column needs (the shots line, else a few letters of the name).
    const QMargins margins = layout()->contentsMargins();
    const int gap = std::max(0, mainRow_->spacing());
    // An example with a width of 360, side margins of 8 and a gap of 6: 360 - 16 - 12 leaves 332,
    // a 48 px photo with its gap brings it to 278, and 110 for the shots line to 168. If the total
    // needs 200 at 40 px, it is set at 40 * 168 / 200 = 33.6, cut to 33.
    int room = width() - margins.left() - margins.right() - 2 * gap;
    int shooter = content_.shotsLine ? shots_->minimumWidth()
                                     : 6 * QFontMetrics(name_->font()).averageCharWidth();
    // A game's status under the name is not cut: the column keeps its whole width. Where the
    // row is too short for it beside the total column, the photo gives way, down to the size it
    // has in a narrow window.
    const bool status = status_ && status_->isVisibleTo(this);
    // isVisibleTo asks whether the status would show once the header does. Plain isVisible would
    // be false before the window opens, and the first layout would then ignore the status.
    if (status)
        shooter = std::max(shooter, status_->sizeHint().width());
    if (content_.hasPlayer) {
        int photo = static_cast<int>(content_.photoDiameter);
        if (status) {
            const int totals = std::max(needed(f), caption_->sizeHint().width());
            // What is left when photo, column and total all have their wish. With room 300, photo
            // 64, gap 6, column 170 and total 90 it is -30, so the photo drops to 34. At -50 it
            // would be 14, but half the wished size, 32, is the floor, and the total has to shrink
            // for the rest.
            const int spare = room - (photo + gap) - shooter - totals;
            if (spare < 0)
                photo = std::max(photo / 2, photo + spare);
        }
        photo_->setDiameter(photo);
        room -= photo + gap;
    }
    room -= shooter;
    // Too wide for the room: the size at which it fits (never below a caption's).
    if (room > 0 && needed(f) > room)
        f.setPixelSize(std::max(12, static_cast<int>(nominal * room / double(needed(f)))));
    // Set only when the size differs. This method also runs from resize events, and a needless
    // font change would ask the layout for another round.
    if (f.pixelSize() != shown.pixelSize())
        total_->setFont(f);
    const int width = needed(f);
    if (total_->minimumWidth() != width)
        total_->setMinimumWidth(width);
}

void ScoringHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (has_)
        fitTotal();
}

void ScoringHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(paint_util::color(content_.palette.border));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// --- Shot card -----------------------------------------------------------------------------------

ShotInfoCard::ShotInfoCard(QWidget* parent) : QWidget(parent) {
    setObjectName("shotInfoCard");
    setCursor(Qt::OpenHandCursor);
}

// has_ makes the first call count even if the texts equal the defaults. The card draws everything
// itself, so a change needs a repaint and no layout.
void ShotInfoCard::setContent(const shot_card::Texts& t, bool light, bool dragging) {
    if (has_ && light == light_ && dragging == dragging_ && t == texts_)
        return;
    has_ = true;
    texts_ = t;
    light_ = light;
    dragging_ = dragging;
    update();
}

// Kept apart from the texts because it depends on the window's size; it sets the size of the
// grip's dots on the waiting card.
void ShotInfoCard::setTinyPadding(double tinyPadding) {
    if (tinyPadding == tinyPadding_)
        return;
    tinyPadding_ = tinyPadding;
    update();
}

void ShotInfoCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const HomeScreenThemeColors& pal =
        light_ ? HomeScreenThemeColors::light() : HomeScreenThemeColors::dark();
    QColor fill = paint_util::color(texts_.waiting ? pal.shotCardWaiting : pal.shotCard);
    // Translucent, but dark and solid enough that its small white lines still read where the
    // card floats over white paper (the rings under it only darken what is behind them).
    fill.setAlphaF(dragging_ ? 0.95 : 0.9);
    // The outline is 2 px wide while the card is dragged and reaches 1 px beyond the path, so the
    // box is drawn 1 px inside the widget to keep that half from being cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(dragging_ ? QPen(QColor(255, 255, 255, 204), 2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 9, 9);
    const double w = width();
    // The running top edge of the next item. Each item that is drawn moves it down, and an empty
    // text leaves it alone, so the lines below close up. A 30 px headline takes it from 6 to 46.5,
    // and a 13 px line after it to 64.05.
    double y = 6;
    auto line = [&](const QString& text, double px, int weight, QColor color) {
        if (text.isEmpty())
            return;
        paint_util::drawFitted(p, QRectF(4, y, w - 8, px * 1.3), text, px, weight, color);
        y += px * 1.35;
    };
    const QColor white(Qt::white);
    // The shot count on a chip of white at 20 %, as wide as its text, centred on the card.
    auto chip = [&](const QString& text) {
        // Cleared before the test for empty text, so the rectangle of an earlier chip does not
        // outlive it.
        chipRect_ = {};
        if (text.isEmpty())
            return;
        constexpr double px = 11;
        constexpr double across = 6;
        // Measured as drawFitted fits it, so that the chip's text keeps its size.
        const double textWidth = QFontMetricsF(paint_util::font(px, 600)).horizontalAdvance(text);
        // The card's width less 8 is the limit. A 60 px text asks for 60 + 12 = 72 and gets it on
        // a 90 px card; on a 70 px card the chip is held to 62, and the text is fitted into 62 - 6
        // = 56.
        const double chipWidth = std::min(textWidth + 2 * across, w - 8);
        const double chipHeight = px * 1.3 + 4;
        chipRect_ = QRectF((w - chipWidth) / 2, y, chipWidth, chipHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 51));
        p.drawRoundedRect(chipRect_, chipHeight / 2, chipHeight / 2);
        // Half the padding kept clear: the text shrinks only where the card clamps the chip.
        paint_util::drawFitted(p, chipRect_.adjusted(across / 2, 0, -across / 2, 0), text, px,
                               600, white);
        y += chipHeight + 3;
    };
    if (texts_.waiting) {
        // The rectangles record what the last paint put where. Each branch empties those of the
        // parts it does not draw, so a card that goes from a shot to waiting keeps no clock or
        // arrow from before.
        clockRect_ = arrowRect_ = {};
        gripDots_.clear();
        if (!dragging_) {
            // The grip: three dots, each half the tiny padding across, a dot's width apart.
            const double d = tinyPadding_ / 2;
            // Three dots and the two spaces between them are five dot widths. With a tiny padding
            // of 8 a dot is 4 wide, so on a 100 px card the dots start at 40, 48 and 56, and the
            // last ends at 60. During a drag the grip is left out and the ring moves up into its
            // place.
            double x = (w - 5 * d) / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 153));
            for (int i = 0; i < 3; ++i, x += 2 * d) {
                gripDots_.emplace_back(x, y, d, d);
                p.drawEllipse(gripDots_.back());
            }
            y += d + 4;
        }
        constexpr double ring = 30;
        ringRect_ = QRectF((w - ring) / 2, y, ring, ring);
        p.setFont(AppFonts::icons(ring));
        p.setPen(white);
        p.drawText(ringRect_, Qt::AlignCenter,
                   QString(QChar(MaterialIcons::kRadioButtonUnchecked)));
        y += ring + 2;
        line(texts_.headline, 13, 600, white);
        chip(texts_.chip);
        if (!texts_.hint.isEmpty()) {
            QColor hint = white;
            hint.setAlphaF(0.9);
            // The card's smallest line, in the face the card draws in (the page's): no smaller
            // than where that face's capitals read (at 9 px they stood 6.2 px high).
            QFont hintFont = text_fit::legible(paint_util::font(9, 400).resolve(font()));
            hintFont.setItalic(true);
            const QRectF box(4, y, w - 8, hintFont.pixelSize() * 1.3);
            p.setFont(text_fit::fitted(hintFont, texts_.hint, box.size()));
            p.setPen(hint);
            p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, texts_.hint);
        }
        return;
    }
    gripDots_.clear();
    ringRect_ = {};
    // A game's block (a decimal score, a group against its limit) is a longer text: a little
    // smaller, and shrunk further by the fitting when the card is narrow.
    line(texts_.headline, texts_.gameScore ? 24 : 30, 700, QColor::fromRgba(texts_.headlineColour));
    line(texts_.subline, texts_.gameScore ? 11 : 13, texts_.gameScore ? 600 : 500, white);
    line(texts_.coordinates, 11, 400, white);
    if (texts_.directionIcons && !texts_.direction.isEmpty()) {
        // A clock icon, the hour and an arrow from the centre towards the shot, as one row
        // centred on the card and shrunk as a whole when the card is narrow.
        constexpr double px = 11;
        constexpr double gap = 3;
        const double icon = px * 1.3;
        const double text = QFontMetricsF(paint_util::font(px)).horizontalAdvance(texts_.direction);
        const double natural = icon + gap + text + gap + icon;
        // The row is reduced as a whole, and never enlarged. With a 30 px text it is 14.3 + 3 + 30
        // + 3 + 14.3 = 64.6 wide; a 60 px card offers 52, so everything is drawn at about 0.8 of
        // its size and starts 4 px from the edge.
        const double scale = std::min(1.0, (w - 8) / natural);
        const double s = icon * scale;
        double x = (w - natural * scale) / 2;
        clockRect_ = QRectF(x, y, s, s);
        p.setFont(AppFonts::icons(s));
        p.setPen(white);
        p.drawText(clockRect_, Qt::AlignCenter, QString(QChar(MaterialIcons::kSchedule)));
        x += s + gap * scale;
        paint_util::drawFitted(p, QRectF(x, y, text * scale, s), texts_.direction, px * scale,
                               400, white);
        x += (text + gap) * scale;
        arrowRect_ = QRectF(x, y, s, s);
        // The painter is moved to the arrow's centre and turned there, so the glyph is drawn about
        // the origin and rotates in place. Without the restore, the time and the chip below would
        // come out turned as well.
        p.save();
        p.translate(arrowRect_.center());
        // Stored y grows downward, as the painter's does: clockwise is towards the shot.
        p.rotate(texts_.arrowDegrees);
        p.setFont(AppFonts::icons(s));
        p.drawText(QRectF(-s / 2, -s / 2, s, s), Qt::AlignCenter,
                   QString(QChar(MaterialIcons::kArrowForward)));
        p.restore();
        // The same step a plain 11 px line takes, whatever the scale, so the shot time sits at one
        // height with or without the icons.
        y += px * 1.35;
    } else {
        clockRect_ = arrowRect_ = {};
        line(texts_.direction, 11, 400, white);
    }
    line(texts_.shotTime, 11, 400, white);
    chip(texts_.chip);
}

// Global positions are used because the card moves under the pointer during a drag, and local ones
// would move with it. The card only reports each step since the last event; placing it is left to
// whoever receives the signals.
void ShotInfoCard::mousePressEvent(QMouseEvent* e) {
    last_ = e->globalPosition();
    emit dragStarted();
}
void ShotInfoCard::mouseMoveEvent(QMouseEvent* e) {
    const QPointF now = e->globalPosition();
    emit dragMoved(now - last_);
    last_ = now;
}
void ShotInfoCard::mouseReleaseEvent(QMouseEvent*) {
    emit dragEnded();
}

CompactShotCard::CompactShotCard(QWidget* parent) : QWidget(parent) {
    setObjectName("compactShotCard");
    setFixedSize(static_cast<int>(shot_card::kFullscreenWidth),
                 static_cast<int>(shot_card::kFullscreenHeight) - 30);
}

void CompactShotCard::setTexts(const QString& title, const QString& score) {
    if (title == title_ && score == score_)
        return;
    title_ = title;
    score_ = score;
    update();
}

void CompactShotCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 0, 204));
    p.setPen(QPen(QColor(255, 255, 255, 77), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    paint_util::drawFitted(p, QRectF(4, 4, width() - 8, 18), title_, 13, 700, Qt::white);
    paint_util::drawFitted(p, QRectF(4, 24, width() - 8, height() - 28), score_, 30, 700,
                           Qt::white);
}

void CompactShotCard::mousePressEvent(QMouseEvent* e) {
    last_ = e->globalPosition();
    pressed_ = true;
}
// Moves count only between a press and a release on this card. Each step is measured from the last
// position, so the steps add up to the whole distance.
void CompactShotCard::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_)
        return;
    emit dragMoved(e->globalPosition() - last_);
    last_ = e->globalPosition();
}
void CompactShotCard::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
    emit dragEnded();
}

// --- Focus button --------------------------------------------------------------------------------

FocusCycleButton::FocusCycleButton(QWidget* parent) : QWidget(parent) {
    setObjectName("focusCycleButton");
    setLabel(QStringLiteral("Focus"));
}

QSize FocusCycleButton::sizeHint() const {
    return {104, 40};
}

// Resizes itself to its size hint at once, so the pill has its 104 by 40 even when no layout
// manages it. The constructor gets its first size in this way too.
void FocusCycleButton::setLabel(const QString& label) {
    if (label == label_)
        return;
    label_ = label;
    resize(sizeHint());
    update();
}

void FocusCycleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 0, 200));
    p.setPen(QPen(QColor(255, 255, 255, 100), 1.5));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
    // The label doubles as the state: the glyph is chosen by its exact text, and everything other
    // than Focus and Full gets the closing one. A reworded label would change the icon without any
    // warning.
    const char16_t glyph = label_ == QStringLiteral("Focus")  ? 0xe5d7   // unfold more
                           : label_ == QStringLiteral("Full") ? 0xf1ce   // open in full
                                                              : 0xf1cf;  // close fullscreen
    p.setFont(AppFonts::icons(20));
    p.setPen(Qt::white);
    p.drawText(QRectF(12, 0, 22, height()), Qt::AlignCenter, QString(QChar(glyph)));
    paint_util::drawFitted(p, QRectF(40, 0, width() - 50, height()), label_, 13, 600, Qt::white,
                           Qt::AlignVCenter | Qt::AlignLeft);
}

// click_ hears of every button and judges clicks; the drag state below is started by the left
// button alone.
void FocusCycleButton::mousePressEvent(QMouseEvent* e) {
    click_.press(*e);
    if (e->button() != Qt::LeftButton)
        return;
    press_ = last_ = e->globalPosition();
    dragged_ = false;
}
void FocusCycleButton::mouseMoveEvent(QMouseEvent* e) {
    // Only the left button drags it, as only the left button clicks it.
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPointF now = e->globalPosition();
    // Small tremors of the hand stay a click: 3 across and 2 down make 5 and are ignored, 4 and 2
    // make 6 and start a drag. last_ still holds the press position at that moment, so the first
    // step carries the whole distance and the pill does not lag behind the pointer.
    if (!dragged_ && (now - press_).manhattanLength() < 6)
        return;
    dragged_ = true;
    emit dragMoved(now - last_);
    last_ = now;
}
// The release is handed to click_ before dragged_ is looked at, so click_ hears of the end of the
// press even after a drag. dragged_ may be reset only once the click has been decided, and the
// signal goes out last, when the button's own state is settled.
void FocusCycleButton::mouseReleaseEvent(QMouseEvent* e) {
    // A drag moves the pill: it is no click, wherever it ends.
    const bool click = click_.release(*e, rect()) && !dragged_;
    if (e->button() == Qt::LeftButton)
        dragged_ = false;
    if (click)
        emit clicked();
}

// --- Match complete ------------------------------------------------------------------------------

MatchCompleteOverlay::MatchCompleteOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName("matchCompleteOverlay");
    // The timer is only set up here; showWith starts the countdown.
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &MatchCompleteOverlay::tick);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* card = new QWidget(this);
    card->setObjectName("completeCard");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        sheet("#completeCard{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
              "stop:0 #374151,stop:1 #1F2937);border-radius:18px}"));
    card->setMaximumWidth(460);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    // The amber trophy on a disc of white at 15 %.
    auto* trophy = whiteLabel(QString(QChar(MaterialIcons::kEmojiEvents)), card, 40);
    trophy->setObjectName("trophyDisc");
    trophy->setFont(AppFonts::icons(40));
    trophy->setStyleSheet(
        sheet("#trophyDisc{color:#FFC107;background:rgba(255,255,255,38);border-radius:36px}"));
    trophy->setAlignment(Qt::AlignCenter);
    // The fixed 72 px square and the 36 px corner radius in the sheet belong together: half the
    // side makes the disc round.
    trophy->setFixedSize(72, 72);
    column->addWidget(trophy, 0, Qt::AlignHCenter);
    auto* title = whiteLabel(QStringLiteral("MATCH COMPLETE!"), card, 26, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    name_ = whiteLabel(QString(), card, 16);
    name_->setAlignment(Qt::AlignCenter);
    column->addWidget(name_);
    auto* scoreBox = new QWidget(card);
    scoreBox->setObjectName("scoreBox");
    scoreBox->setAttribute(Qt::WA_StyledBackground);
    scoreBox->setStyleSheet(
        sheet("#scoreBox{background:rgba(255,255,255,38);border:2px solid "
              "rgba(255,255,255,77);border-radius:10px}"));
    auto* sb = new QVBoxLayout(scoreBox);
    auto* caption = whiteLabel(QStringLiteral("Final Score"), scoreBox, 13);
    caption->setAlignment(Qt::AlignCenter);
    sb->addWidget(caption);
    score_ = whiteLabel(QString(), scoreBox, 30, true);
    score_->setObjectName("completeScore");
    score_->setAlignment(Qt::AlignCenter);
    sb->addWidget(score_);
    column->addWidget(scoreBox);
    button_ = new QPushButton(card);
    button_->setObjectName("certificateButton");
    button_->setStyleSheet(
        sheet("QPushButton{background:white;color:#374151;font-weight:700;"
              "border-radius:8px;padding:8px 16px}"));
    constexpr int kArticlePixels = 20;
    const QColor label(0xFF374151);
    button_->setIcon(buttonGlyphIcon(MaterialIcons::kArticle, kArticlePixels, label,
                                     QColor::fromRgba(disabledGlyph(label.rgba()))));
    button_->setIconSize(buttonGlyphSize(kArticlePixels));
    connect(button_, &QPushButton::clicked, this, &MatchCompleteOverlay::certificateRequested);
    column->addWidget(button_);
    auto* congrats =
        whiteLabel(QStringLiteral("Congratulations on completing your match!"), card, 11);
    congrats->setStyleSheet(sheet("color:rgba(255,255,255,178);font-style:italic"));
    congrats->setAlignment(Qt::AlignCenter);
    column->addWidget(congrats);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    button_->setText(home_texts::certificateButton(countdown_));
}

// Fills the card and starts the countdown afresh, also when one is already running: the restarted
// timer gives the first figure a full second. It does not make the overlay visible; that is left
// to the caller.
void MatchCompleteOverlay::showWith(const QString& name, const QString& score) {
    name_->setText(name);
    setScore(score);
    countdown_ = kCountdownStart;
    button_->setText(home_texts::certificateButton(countdown_));
    timer_.start();
}

// Apart from showWith so that a score can be put right while the card is up without starting the
// countdown again.
void MatchCompleteOverlay::setScore(const QString& score) {
    setTextIfChanged(score_, score);
}
QString MatchCompleteOverlay::buttonText() const {
    return button_->text();
}
QString MatchCompleteOverlay::scoreText() const {
    return score_->text();
}

// Counts down to 0 and stops there. From 1, this tick makes it 0, stops the timer and still sets
// the button's text for 0. The first check keeps the figure from going below zero if a tick comes
// when it is already there.
void MatchCompleteOverlay::tick() {
    if (countdown_ > 0)
        --countdown_;
    if (countdown_ == 0)
        timer_.stop();
    button_->setText(home_texts::certificateButton(countdown_));
}

void MatchCompleteOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 204));
}

}  // namespace korvex
