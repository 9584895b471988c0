/*
 * Builds the floating focus panel, its alert settings card and the host that puts the panel over a
 * screen. The service's signals set target values, a timer eases the shown values towards them,
 * and metrics and blinks are read from the service again when they change. Drags, resizes,
 * minimizing and a resized screen all end in place(), which turns position_ and size_ into
 * geometry. The card keeps its own copy of the settings and hands over the full set after a
 * change. The host decides whether a panel exists and, separately, whether it is hidden for now.
 */
#include "focus/ui/floating_focus_widget.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/theme/home_screen_theme_colors.h"
#include "focus/ui/focus_icons.h"
#include "focus/ui/focus_page_parts.h"
#include "focus/ui/lumivo_controls.h"
#include "ui/modal_overlay.h"
#include "ui/app_fonts.h"
#include "ui/text_fit.h"
#include "ui/responsive.h"

namespace korvex {

using namespace lumivo_ui;

namespace {
// Style sheets read the eight-digit form as alpha first, so the alpha survives: 0xFF2196F3 becomes
// "#ff2196f3".
QString css(unsigned argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

// Plain text keeps characters such as "<" from being read as markup. The caller's style follows
// the background rule, so it can override it.
QLabel* text(const QString& s, QWidget* parent, const QString& style = {}) {
    auto* l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet("background: transparent; " + style);
    return l;
}

// The captions on the dark panel, in the dark theme's secondary text colour (plain "grey" is too
// dim to read at 11 px on it).
QString captionStyle() {
    return QStringLiteral("color: %1;").arg(
        QColor::fromRgba(HomeScreenThemeColors::dark().textSecondary).name());
}

// The colour lives in the style sheet, and setting a new sheet replaces the old one whole. Code
// that recolours an icon later must therefore repeat the transparent background.
QLabel* icon(char16_t g, int size, unsigned colour, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(g)), parent);
    l->setFont(AppFonts::icons(size));
    l->setStyleSheet("background: transparent; color: " + css(colour) + ";");
    return l;
}

QToolButton* iconButton(char16_t g, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    AppFonts::setGlyph(b, g, 18);
    b->setFixedSize(28, 28);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return b;
}

// Paints the two bars.
class BarsView : public QWidget {
public:
    explicit BarsView(QWidget* parent) : QWidget(parent) { setFixedHeight(180); }
    // Builds a candidate and takes it over only if the painter says it would look different, so
    // equal values cost no repaint.
    void setValues(double focus, double distraction) {
        FocusBarPainter next = painter_;
        next.focusValue = focus;
        next.distractionValue = distraction;
        if (next.shouldRepaint(painter_)) {
            painter_ = next;
            update();
        }
    }
    FocusBarPainter painter_;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 77));
        // The font sizes are read at each paint rather than stored by setValues(), so they follow
        // the responsive sizes in force at that moment.
        const ResponsiveUtils r = responsiveUtilsFor(this);
        painter_.labelFontSize = r.captionSize();
        painter_.valueFontSize = r.bodySize();
        painter_.titleFontSize = r.smallTextSize();
        painter_.paint(p, size());
    }
};
}  // namespace

// ---- Settings card ----------------------------------------------------------------------------

FocusSettingsCard::FocusSettingsCard(bool enabled, double threshold, FocusAlertMode mode, int cooldownMs,
                                     std::function<void(const TrainingPreferences&)> onChanged, QWidget* parent)
    : QFrame(parent), enabled_(enabled), threshold_v_(threshold), mode_(mode), cooldownMs_(cooldownMs),
      onChanged_(std::move(onChanged)) {
    // The icons below are glyphs of an app font, so the fonts have to be loaded before the first
    // one is made.
    AppFonts::ensureLoaded();
    setObjectName(QStringLiteral("focusSettingsCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    header->addWidget(icon(FocusIcons::kPsychology, 20, 0xFF9FA8DA, this));
    header->addWidget(text(QStringLiteral("Focus Threshold Alert"), this, QStringLiteral("color: white; font-weight: bold;")), 1);
    switch_ = new QCheckBox(this);
    switch_->setChecked(enabled_);
    switch_->setToolTip(QStringLiteral("Focus alert on or off"));
    header->addWidget(switch_);
    column->addLayout(header);

    settings_ = new QWidget(this);
    auto* s = new QVBoxLayout(settings_);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(text(QStringLiteral("Alert when focus drops below:"), settings_, QStringLiteral("color: #BDBDBD;")));
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(text(QStringLiteral("20%"), settings_, QStringLiteral("color: grey;")));
    threshold_ = new QSlider(Qt::Horizontal, settings_);
    // The slider counts steps, not percent: 20 / 5 = 4 up to 80 / 5 = 16. That way it can only
    // stop on multiples of 5.
    threshold_->setRange(kThresholdMin / kThresholdStep, kThresholdMax / kThresholdStep);
    // Clamped, then rounded to the nearest step: 42 / 5 = 8.4 puts the handle on step 8, which is
    // 40%. threshold_v_ itself keeps 42 until the slider moves.
    threshold_->setValue(static_cast<int>(std::lround(std::clamp(threshold_v_, double(kThresholdMin), double(kThresholdMax)) / kThresholdStep)));
    thresholdRow->addWidget(threshold_, 1);
    thresholdRow->addWidget(text(QStringLiteral("80%"), settings_, QStringLiteral("color: grey;")));
    s->addLayout(thresholdRow);
    thresholdText_ = text(QString(), settings_, QStringLiteral("color: white; font-size: 24px; font-weight: bold;"));
    thresholdText_->setAlignment(Qt::AlignCenter);
    s->addWidget(thresholdText_);
    s->addWidget(text(QStringLiteral("Alert type:"), settings_, QStringLiteral("color: #BDBDBD;")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    const char16_t glyphs[] = {FocusIcons::kRecordVoiceOver, FocusIcons::kMusicNote, FocusIcons::kVibration};
    // The index is the FocusAlertMode value, so the glyphs above must stay in the order of the
    // enum.
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QPushButton(settings_);
        chip->setObjectName("chip" + modeLabel(static_cast<FocusAlertMode>(i)));
        chip->setText(modeLabel(static_cast<FocusAlertMode>(i)));
        chip->setIcon(AppFonts::glyphIcon(glyphs[i], 18, Qt::gray));
        chip->setMinimumHeight(44);
        // A click on the chip already selected redraws and notifies as well.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            mode_ = static_cast<FocusAlertMode>(i);
            redraw();
            notifyChanged();
        });
        chips_[static_cast<std::size_t>(i)] = chip;
        chips->addWidget(chip, 1);
    }
    s->addLayout(chips);
    cooldownText_ = text(QString(), settings_, QStringLiteral("color: #BDBDBD;"));
    s->addWidget(cooldownText_);
    auto* cooldownRow = new QHBoxLayout;
    cooldownRow->addWidget(text(QStringLiteral("2s"), settings_, QStringLiteral("color: grey;")));
    cooldown_ = new QSlider(Qt::Horizontal, settings_);
    cooldown_->setRange(kCooldownMinMs / kCooldownStepMs, kCooldownMaxMs / kCooldownStepMs);
    // Whole seconds, cut rather than rounded: 5500 ms puts the handle on 5. cooldownMs_ keeps the
    // 5500 until the slider moves.
    cooldown_->setValue(std::clamp(cooldownMs_, kCooldownMinMs, kCooldownMaxMs) / kCooldownStepMs);
    cooldownRow->addWidget(cooldown_, 1);
    cooldownRow->addWidget(text(QStringLiteral("15s"), settings_, QStringLiteral("color: grey;")));
    s->addLayout(cooldownRow);
    column->addWidget(settings_);

    // Connected only after the controls have their first values, so building the card does not
    // report a change that nobody made.
    connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
        enabled_ = on;
        redraw();
        notifyChanged();
    });
    connect(threshold_, &QSlider::valueChanged, this, [this](int step) {
        threshold_v_ = step * kThresholdStep;
        redraw();
        notifyChanged();
    });
    connect(cooldown_, &QSlider::valueChanged, this, [this](int step) {
        cooldownMs_ = step * kCooldownStepMs;
        redraw();
        notifyChanged();
    });
    // Fills the labels created empty above and hides the settings if the alert starts switched
    // off.
    redraw();
}

// Brings the look in line with the fields. It does not read the controls or call the callback, so
// the handlers set their field first, then redraw, then notify.
void FocusSettingsCard::redraw() {
    // The rule names the card by its object name; otherwise the border would also reach the labels
    // inside it.
    setStyleSheet(QStringLiteral("#focusSettingsCard { background: #2A2A2A; border-radius: 12px; border: 1px solid %1; }")
                      .arg(enabled_ ? "rgba(63,81,181,80)" : "rgba(158,158,158,40)"));
    // Only the part below the header is hidden, so the switch stays in reach to turn the alert on
    // again.
    settings_->setVisible(enabled_);
    thresholdText_->setText(thresholdText(threshold_v_));
    threshold_->setToolTip(thresholdText(threshold_v_));
    cooldownText_->setText(lumivo_ui::cooldownLine(cooldownMs_));
    cooldown_->setToolTip(cooldownLabel(cooldownMs_));
    for (int i = 0; i < 3; ++i) {
        const bool selected = static_cast<int>(mode_) == i;
        chips_[static_cast<std::size_t>(i)]->setStyleSheet(
            selected ? QStringLiteral("background: rgba(63,81,181,40); border: 1px solid rgba(63,81,181,120); color: white; font-weight: bold; border-radius: 8px;")
                     : QStringLiteral("background: transparent; border: 1px solid rgba(158,158,158,40); color: grey; border-radius: 8px;"));
    }
}

// Sends all four alert settings whichever one changed. Other fields of the preferences keep their
// starting values, so the receiver should take over only these four.
void FocusSettingsCard::notifyChanged() {
    if (!onChanged_)
        return;
    TrainingPreferences p;
    p.focusAlertEnabled = enabled_;
    p.focusAlertThreshold = threshold_v_;
    p.focusAlertMode = mode_;
    p.focusAlertCooldownMs = cooldownMs_;
    onChanged_(p);
}

// ---- Floating panel ---------------------------------------------------------------------------

FloatingFocusWidget::FloatingFocusWidget(LumivoService& service, std::function<void()> onClose, QWidget* parent,
                                         QPointF initialPosition, QSizeF initialSize)
    : QWidget(parent), service_(service), onClose_(std::move(onClose)), position_(initialPosition),
      size_(initialSize) {
    AppFonts::ensureLoaded();
    setObjectName(QStringLiteral("floatingFocusWidget"));
    setAttribute(Qt::WA_StyledBackground, false);
    // The labels must exist before updateMetrics() writes to them further down.
    buildExpanded();
    // Only the targets are stored here. onTick() moves the shown values, so a burst of readings
    // does not cause a burst of redraws.
    connect(&service_, &LumivoService::focusChanged, this, [this](double focus, double distraction) {
        targetFocus_ = focus;
        targetDistraction_ = distraction;
    });
    // The flag only changes the border, which paintEvent() draws.
    connect(&service_, &LumivoService::alertActiveChanged, this, [this](bool active) {
        alertActive_ = active;
        update();
    });
    connect(&service_, &LumivoService::sessionMetricsChanged, this, [this] { updateMetrics(); });
    connect(&service_, &LumivoService::blinkCountChanged, this, [this] { updateMetrics(); });
    ticker_.setInterval(kFrameMs);
    connect(&ticker_, &QTimer::timeout, this, &FloatingFocusWidget::onTick);
    ticker_.start();
    // Shows what the service already holds, without waiting for its next signal.
    updateMetrics();
    place();
}

// No tick may arrive once the panel is being taken down.
FloatingFocusWidget::~FloatingFocusWidget() { ticker_.stop(); }

// Builds both faces, the full panel and the minimized bar, in one layout. setMinimized() later
// shows one and hides the other, so the child widgets live as long as the panel.
void FloatingFocusWidget::buildExpanded() {
    auto* outer = new QVBoxLayout(this);
    // The margin leaves the outermost pixels to the border that paintEvent() draws, which the
    // children would otherwise cover.
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);

    expanded_ = new QWidget(this);
    auto* column = new QVBoxLayout(expanded_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QWidget(expanded_);
    header_->setFixedHeight(40);
    header_->setStyleSheet(QStringLiteral("background: rgba(33,150,243,51);"));
    // The filter turns presses on the header into drags. Its labels pass mouse events up to it,
    // while the buttons keep their own clicks.
    header_->installEventFilter(this);
    auto* h = new QHBoxLayout(header_);
    h->setContentsMargins(8, 0, 4, 0);
    h->addWidget(icon(FocusIcons::kPsychology, 20, kBlue, header_));
    auto* title = text(QStringLiteral("Lumivo Focus Tracker"), header_, QStringLiteral("color: white;"));
    // Sized to fit beside the three buttons down to the narrowest panel (280).
    QFont titleFont = text_fit::legible(AppFonts::display(14));
    titleFont.setBold(true);
    title->setFont(titleFont);
    // With no minimum width and an ignored size hint the title takes what the buttons leave, and
    // cannot force the panel wider.
    title->setMinimumWidth(0);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(title, 1);
    settings_ = iconButton(FocusIcons::kSettings, QStringLiteral("Focus alert settings"), header_);
    minimize_ = iconButton(FocusIcons::kRemove, QStringLiteral("Minimize"), header_);
    close_ = iconButton(FocusIcons::kClose, QStringLiteral("Close"), header_);
    h->addWidget(settings_);
    h->addWidget(minimize_);
    h->addWidget(close_);
    connect(settings_, &QToolButton::clicked, this, [this] { showFocusAlertSettings(); });
    connect(minimize_, &QToolButton::clicked, this, [this] { setMinimized(true); });
    // Only tells the owner. The panel neither hides nor deletes itself, so without a callback the
    // button does nothing.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    column->addWidget(header_);

    auto* scroll = new QScrollArea(expanded_);
    // Keeps the content as wide as the view, which the switched-off horizontal bar relies on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The dark pages' scroll style: a bare "background" rule reached the scroll bars too and
    // drew them as Qt's hatched fallback. The metrics wrap to the panel's width; only they
    // scroll, up and down.
    scroll->setStyleSheet(focus_page::darkScrollAreaStyle());
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(10, 10, 10, 10);
    bars_ = new BarsView(content);
    c->addWidget(bars_);
    c->addWidget(text(QStringLiteral("Session Metrics"), content, QStringLiteral("color: white; font-weight: bold;")));
    auto* grid = new QGridLayout;
    // Each label is also the key under which updateMetrics() finds the value, so a label renamed
    // here must be renamed there too.
    const struct {
        const char* label;
        unsigned colour;
    } items[] = {{"Highest", kGreen},
                 // The figures in the light shades of red and purple: the full shades are too
                 // dark to read on the panel.
                 {"Lowest", 0xFFE57373},
                 {"Average", kBlue},
                 {"Stability", 0xFFBA68C8},
                 {"High Focus", kAmber},
                 {"Duration", kCyan}};
    // Two cells to a row, filled left to right: item 3, "Stability", lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(0);  // a label and its value read as one item
        cell->addWidget(text(items[i].label, content, captionStyle() + QStringLiteral("font-size: 11px;")));
        auto* value = text(QString(), content, "color: " + css(items[i].colour) + "; font-weight: bold;");
        metricValues_[items[i].label] = value;
        cell->addWidget(value);
        grid->addLayout(cell, i / 2, i % 2);
    }
    c->addLayout(grid);
    // The blink counter scrolls with the metrics, after them: kept below the scrolling area it
    // took the height the metrics' last row needed, which the default size then hid.
    auto* blinkBar = new QWidget(content);
    auto* blinkRow = new QHBoxLayout(blinkBar);
    blinkRow->setContentsMargins(0, 6, 0, 0);
    auto* eye = icon(FocusIcons::kVisibility, 22, kAmber, blinkBar);
    // Replaces the sheet that icon() set, which is why the colour is given again.
    eye->setStyleSheet(QStringLiteral("background: rgba(255,193,7,40); color: #FFC107; border-radius: 6px; padding: 4px;"));
    blinkRow->addWidget(eye);
    auto* blinkTexts = new QVBoxLayout;
    blinkTexts->addWidget(text(QStringLiteral("Eye Blinks Detected"), blinkBar, captionStyle()));
    blinkCount_ = text(QStringLiteral("0"), blinkBar,
                       QStringLiteral("color: #FFC107; font-weight: bold; font-size: 18px;"));
    blinkCount_->setObjectName(QStringLiteral("blinkCount"));
    blinkTexts->addWidget(blinkCount_);
    blinkRow->addLayout(blinkTexts, 1);
    reset_ = iconButton(FocusIcons::kRefresh, QStringLiteral("Reset Session"), blinkBar);
    // Only asks the service. The texts here change when its metrics and blink signals arrive.
    connect(reset_, &QToolButton::clicked, this, [this] { service_.resetSession(); });
    blinkRow->addWidget(reset_);
    c->addWidget(blinkBar);
    // Takes up the spare height in a tall panel, so the rows stay together at the top.
    c->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    auto* handleRow = new QHBoxLayout;
    handleRow->addStretch(1);
    resizeHandle_ = icon(FocusIcons::kOpenInFull, 14, kSlate, expanded_);
    resizeHandle_->setCursor(Qt::SizeFDiagCursor);
    // Watched like the header, but eventFilter() turns its drags into resizes.
    resizeHandle_->installEventFilter(this);
    handleRow->addWidget(resizeHandle_);
    column->addLayout(handleRow);
    outer->addWidget(expanded_);

    // The small face of the panel: dragging moves it, a plain click brings the full panel back.
    minimizedBar_ = new QWidget(this);
    minimizedBar_->installEventFilter(this);
    auto* m = new QHBoxLayout(minimizedBar_);
    m->setContentsMargins(8, 0, 8, 0);
    m->addWidget(icon(FocusIcons::kPsychology, 20, kBlue, minimizedBar_));
    auto* name = text(QStringLiteral("Lumivo"), minimizedBar_, QStringLiteral("color: white;"));
    QFont nameFont = AppFonts::display(16);
    nameFont.setBold(true);
    name->setFont(nameFont);
    m->addWidget(name, 1);
    minimizedValue_ = text(QStringLiteral("0%"), minimizedBar_);
    m->addWidget(minimizedValue_);
    m->addWidget(icon(FocusIcons::kExpandMore, 18, 0xFFFFFFFF, minimizedBar_));
    minimizedBar_->hide();
    outer->addWidget(minimizedBar_);
}

// Rewrites all the figures and the blink count together, whichever of the two signals came.
void FloatingFocusWidget::updateMetrics() {
    const MetricTexts t = metricTexts(service_.sessionMetrics());
    metricValues_["Highest"]->setText(t.highest);
    metricValues_["Lowest"]->setText(t.lowest);
    metricValues_["Average"]->setText(t.average);
    metricValues_["Stability"]->setText(t.stability);
    metricValues_["High Focus"]->setText(t.highFocus);
    metricValues_["Duration"]->setText(t.duration);
    blinkCount_->setText(QString::number(service_.blinkCount()));
}

// Looks the label up with find(), so an unknown one gives an empty string and adds no entry to the
// map.
QString FloatingFocusWidget::metricText(const QString& label) const {
    const auto it = metricValues_.find(label);
    return it == metricValues_.end() ? QString() : it->second->text();
}

QString FloatingFocusWidget::blinkText() const { return blinkCount_->text(); }

void FloatingFocusWidget::onTick() {
    const auto next = easeStep(shownFocus_, targetFocus_, shownDistraction_, targetDistraction_);
    // Once the values have settled, a tick ends here, so no text or style sheet is set again frame
    // after frame.
    if (!next)
        return;
    shownFocus_ = next->first;
    shownDistraction_ = next->second;
    // The cast holds because buildExpanded() stores a BarsView in bars_. The bars and the
    // minimized value are both updated even while hidden, so switching faces needs no refresh.
    static_cast<BarsView*>(bars_)->setValues(shownFocus_, shownDistraction_);
    minimizedValue_->setText(focusLabel(shownFocus_));
    minimizedValue_->setStyleSheet("background: transparent; font-weight: bold; color: " +
                                   css(focusBandColor(shownFocus_)) + ";");
}

// size_ is left alone, so the panel comes back as large as it was.
void FloatingFocusWidget::setMinimized(bool minimized) {
    isMinimized_ = minimized;
    expanded_->setVisible(!minimized);
    minimizedBar_->setVisible(minimized);
    place();
}

void FloatingFocusWidget::dragBy(QPointF delta) {
    // The raw sum of the drags is kept and only the corner derived from it is held inside the
    // view. A panel pushed 30 px past an edge during a drag therefore moves again once the pointer
    // has come back those 30 px.
    position_ += delta;
    place();
}

void FloatingFocusWidget::resizeBy(QPointF delta) {
    // Here the limited size is stored, unlike the position, so a drag back from a limit takes
    // effect at once.
    size_ = resizePanel(size_, delta);
    place();
}

// Sets the geometry from the wanted position, the size and the parent's current size. Call it
// after any of them changes, as nothing else here moves the panel.
void FloatingFocusWidget::place() {
    // Without a parent the view is just the panel's own size, which leaves the corner at 0, 0.
    const QSizeF view = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(size_);
    // The full size counts even when minimized, so restoring never pushes the panel over the edge.
    // In a view 1000 wide a panel of 300 stops at x = 700, and so does its 200 wide bar.
    const QPointF corner = placePanel(position_, size_, view);
    const QSizeF shown = isMinimized_ ? kMinimizedSize : size_;
    setGeometry(QRect(corner.toPoint(), shown.toSize()));
    // Siblings added to the parent later would otherwise lie on top of the panel.
    raise();
}

void FloatingFocusWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = 0.75 * responsiveUtilsFor(this).cardRadius();
    QPainterPath path;
    // Drawn 1 px inside the edge, because half of the 2 px alert border falls outside the path and
    // would be cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    p.fillPath(path, QColor::fromRgba(kPanelBackground));
    if (alertActive_)
        p.setPen(QPen(QColor(0xF4, 0x43, 0x36, 200), 2));
    else
        p.setPen(QPen(QColor(0x21, 0x96, 0xF3, 77), 1));
    p.drawPath(path);
}

// Handles the mouse for the header, the resize handle and the minimized bar. A press starts a
// drag, moves apply it step by step, and the release ends it or counts as a click. Events taken
// here return true and do not reach the watched widget; the rest go to the base class.
bool FloatingFocusWidget::eventFilter(QObject* watched, QEvent* event) {
    const bool handle = watched == resizeHandle_;
    if (watched != header_ && watched != minimizedBar_ && !handle)
        return QWidget::eventFilter(watched, event);
    // Paint, resize and other events of the watched widgets also pass through here and are handed
    // on.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The left button alone drags, resizes or restores, as it alone clicks.
        barClick_.press(*mouse);
        if (mouse->button() != Qt::LeftButton)
            return true;
        // Global coordinates, because the panel moves under the pointer and local ones would shift
        // with it.
        dragStart_ = mouse->globalPosition();
        dragging_ = true;
        moved_ = false;
        if (handle) {
            isResizing_ = true;
            resizeHandle_->setStyleSheet("background: transparent; color: " + css(kBlue) + ";");
        }
        return true;
    case QEvent::MouseMove:
        if (dragging_) {
            const QPointF delta = mouse->globalPosition() - dragStart_;
            // The start moves along, so each delta is one step: pointer x 100, 110, 125 gives 10,
            // then 15.
            dragStart_ = mouse->globalPosition();
            // Stays set until the next press, so a pointer that wanders off and returns still
            // counts as a drag.
            moved_ = moved_ || !delta.isNull();
            handle ? resizeBy(delta) : dragBy(delta);
        }
        return true;
    case QEvent::MouseButtonRelease: {
        // Letting go of another button does not end a drag with the left one.
        if (mouse->button() != Qt::LeftButton)
            return true;
        // The minimized bar opens only if the pointer has not moved and barClick_ accepts the
        // release as a click, so dropping the bar after a drag leaves it minimized.
        const bool clicked = barClick_.release(*mouse, static_cast<QWidget*>(watched)->rect());
        dragging_ = false;
        if (handle) {
            isResizing_ = false;
            resizeHandle_->setStyleSheet("background: transparent; color: " + css(kSlate) + ";");
        } else if (watched == minimizedBar_ && !moved_ && clicked) {
            setMinimized(false);
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

QDialog* FloatingFocusWidget::showFocusAlertSettings() {
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("focusAlertSettingsDialog"));
    auto* layout = new QVBoxLayout(dialog);
    // Read once when the dialog opens; the card does not follow changes made elsewhere while it is
    // up.
    const LumivoService::AlertSettings s = service_.alertSettings();
    // The callback holds the service rather than this widget, so the service must outlive the
    // dialog.
    LumivoService* service = &service_;
    layout->addWidget(new FocusSettingsCard(s.enabled, s.threshold, s.mode, s.cooldownMs,
                                            [service](const TrainingPreferences& p) {
                                                // Each change in the card is applied at once, so the
                                                // dialog needs no button to confirm.
                                                service->configureFocusAlerts(p.focusAlertEnabled, p.focusAlertThreshold,
                                                                              static_cast<int>(p.focusAlertMode),
                                                                              p.focusAlertCooldownMs);
                                            },
                                            dialog));
    dialog->setFixedWidth(360);
    // In the window's layer over the dimmed screen; a tap outside closes it. The card draws its
    // own surface. It goes with this widget.
    openDialogInLayer(dialog, this, true);
    return dialog;
}

// ---- Host on the scoring screen ---------------------------------------------------------------

FocusPanelHost::FocusPanelHost(LumivoService& service, QWidget* screen, std::function<std::string()> sessionId,
                               std::function<void()> onStateChanged)
    : QObject(screen), service_(service), screen_(screen), sessionId_(std::move(sessionId)) {
    // The filter tells the host when the screen is resized. As the screen's child, the host is
    // deleted along with it.
    screen_->installEventFilter(this);
    if (onStateChanged)
        connect(&service_, &LumivoService::connectionStateChanged, this,
                [onStateChanged = std::move(onStateChanged)] { onStateChanged(); });
}

LumivoControls* FocusPanelHost::makeControls(QWidget* parent) {
    // The callbacks hold this host, so it must still exist whenever the controls call them.
    return new LumivoControls(service_,
                              {.onDisconnect = [this] { onDisconnect(); },
                               .onConnected = [this] { onConnected(); },
                               .onToggleOverlay = [this] { onToggleOverlay(); }},
                              parent);
}

void FocusPanelHost::setPanelShown(bool shown) {
    // Asking for the state it already has does nothing, so a second connect does not create a
    // second panel.
    if (shown == panelShown())
        return;
    if (shown) {
        // A new panel each time, so position, size and eased values start afresh. Its Close button
        // comes back here to remove it.
        panel_ = new FloatingFocusWidget(service_, [this] { setPanelShown(false); }, screen_);
        // While suppressed the panel exists but stays hidden, and setSuppressed(false) shows it
        // later.
        panel_->setVisible(!suppressed_);
    } else {
        // Hidden at once but deleted later, because the call may come from the panel's own Close
        // button, which must survive its click signal.
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
}

// Hides the panel without destroying it, so position, size and minimized state are kept. The flag
// is remembered even without a panel and applies to the next one.
void FocusPanelHost::setSuppressed(bool suppressed) {
    if (suppressed == suppressed_)
        return;
    suppressed_ = suppressed;
    if (!panel_)
        return;
    panel_->setVisible(!suppressed);
    // Where it stood, fitted to the screen as it is now, over whatever the screen laid since.
    if (!suppressed)
        panel_->place();
}

void FocusPanelHost::onConnected() {
    setPanelShown(true);
    // The id is asked for at the moment of connecting. If there is none the panel still shows, but
    // no recording starts.
    const std::string id = sessionId_ ? sessionId_() : std::string();
    if (!id.empty())
        service_.startRecording(id);
}

void FocusPanelHost::onDisconnect() {
    setPanelShown(false);
    // Called whether or not onConnected() had an id to start a recording with.
    service_.stopRecording();
}

bool FocusPanelHost::eventFilter(QObject* watched, QEvent* event) {
    // The resize event comes after the screen has its new size, so place() already fits the panel
    // to it. The event is then passed on as usual.
    if (watched == screen_ && event->type() == QEvent::Resize && panel_)
        panel_->place();
    return QObject::eventFilter(watched, event);
}

}  // namespace korvex
