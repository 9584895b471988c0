/*
 * Draws the safety notice, carries the user's input to the SafetyGate and brings its answers back
 * to the controls. Scroll positions go in through onScroll(), ticks through onAcceptClicked() and
 * the last click through onContinueClicked(); refreshControls() copies the gate's state to the box
 * and the button. Separately, applyMetrics() turns the window's size into margins, gaps and fonts
 * on show and resize, finding the guideline labels by the role makeLabel() stored on them. The
 * constructor must create the widgets and spacers before it calls refreshControls() or
 * applyMetrics(), since both use them unchecked.
 */
#include "ui/screens/safety_guidelines_screen.h"

#include "ui/app_fonts.h"
#include "ui/responsive.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

namespace korvex {

namespace {

// A window whose shorter side is below this gets the compact layout.
constexpr double kCompactBelowShortestSide = 600;
constexpr double kLargeTitleFactor = 1.3;
constexpr double kTitleLetterSpacing = 0.12;  // of the title's size

// Roles of the labels, so a new window size can restyle them.
constexpr const char* kRoleProperty = "safetyRole";
// The numbers are also written into kStyle, as safetyRole 2 for bullet and 3 for
// disclaimerHeading, so putting a new value ahead of those would move their colours to other
// labels.
enum class Role { sectionHeading, ruleTitle, bullet, disclaimerHeading, disclaimerText };

// The role is set before the label is first shown, so the sheet's safetyRole selectors match when
// it is styled; changing the property later would not restyle the label by itself.
QLabel* makeLabel(const QString& text, Role role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty(kRoleProperty, static_cast<int>(role));
    return label;
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName("safetyDivider");
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

// The object names and role numbers must match those set in the code. The disclaimer's heading
// matches several colour rules, and its role rule wins because the attribute makes it more
// specific. The disclaimer's text has no role rule and takes #FECACA, which beats the general
// white by coming later.
const char* kStyle = R"(
#safetyScreen { background: #212121; }
#safetyScreen QLabel { color: #FFFFFF; background: transparent; }
#safetyCard, #safetyAcceptCard { background: #2C2C2C; border: 1px solid #424242; border-radius: 12px; }
#safetyGuidelines { background: transparent; }
#safetyDivider { background: #424242; border: none; }
#safetyDisclaimer { background: rgba(239, 68, 68, 0.12); border: 1px solid #EF4444; border-radius: 8px; }
#safetyDisclaimer QLabel { color: #FECACA; }
#safetyScreen QLabel[safetyRole="3"] { color: #FCA5A5; }
#safetyScreen QLabel[safetyRole="2"] { color: #E5E7EB; }
#safetyScreen QCheckBox { color: #FFFFFF; background: transparent; }
#safetyScreen QCheckBox:disabled { color: #757575; }
#safetyScreen QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; }
#safetyScreen QScrollBar::handle:vertical { background: #616161; border-radius: 3px; min-height: 32px; }
#safetyScreen QScrollBar::add-line, #safetyScreen QScrollBar::sub-line { height: 0; }
#safetyScreen QScrollBar::add-page, #safetyScreen QScrollBar::sub-page { background: transparent; }
#safetyContinue { background: #10B981; color: #FFFFFF; border: none; border-radius: 8px; }
#safetyContinue:disabled { background: #424242; color: #9E9E9E; }
)";

}  // namespace

SafetyGuidelinesScreen::SafetyGuidelinesScreen(std::function<void()> storeAcceptance,
                                               QWidget* parent)
    : QWidget(parent), gate_(std::move(storeAcceptance)) {
    setObjectName("safetyScreen");
    // A QWidget subclass does not paint its style sheet background without this attribute, so the
    // #safetyScreen colour would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(kStyle);

    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(0);

    title_ = new QLabel(QString::fromUtf8(safety_text::kTitle), this);
    title_->setObjectName("safetyTitle");
    title_->setAlignment(Qt::AlignCenter);
    layout_->addWidget(title_);
    // Starts with no height and belongs to the layout; the pointer is kept so that applyMetrics()
    // can resize the gap.
    gapAfterTitle_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addSpacerItem(gapAfterTitle_);

    auto* card = new QFrame(this);
    card->setObjectName("safetyCard");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(2, 2, 2, 2);
    area_ = new QScrollArea(card);
    area_->setObjectName("safetyGuidelinesArea");
    // Fits the content to the viewport's width, so the labels wrap and the text overflows
    // downwards only. That overflow is the extent onScroll() reports to the gate.
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidget(buildGuidelines());
    // Keeps the viewport from painting its own background over the card's colour.
    area_->viewport()->setAutoFillBackground(false);
    cardLayout->addWidget(area_);
    // The one item here with a stretch factor, so the card takes the height the others leave.
    layout_->addWidget(card, 1);
    gapAfterGuidelines_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addSpacerItem(gapAfterGuidelines_);

    auto* acceptCard = new QFrame(this);
    acceptCard->setObjectName("safetyAcceptCard");
    auto* acceptLayout = new QVBoxLayout(acceptCard);
    acceptBox_ = new QCheckBox(QString::fromUtf8(safety_text::kAcceptLabel), acceptCard);
    acceptBox_->setObjectName("safetyAccept");
    acceptLayout->addWidget(acceptBox_);
    layout_->addWidget(acceptCard);
    gapAfterAcceptance_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addSpacerItem(gapAfterAcceptance_);

    continueButton_ = new QPushButton(QString::fromUtf8(safety_text::kContinue), this);
    continueButton_->setObjectName("safetyContinue");
    continueButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout_->addWidget(continueButton_);

    QScrollBar* bar = area_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { onScroll(); });
    // A new extent comes while the layout settles; judge it once the layout is done.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { onScrollLater(); });
    // Uses clicked() and not toggled(), because refreshControls() calls setChecked(): clicked()
    // comes from the user alone, so writing the gate's state back cannot call the handler again.
    connect(acceptBox_, &QCheckBox::clicked, this, &SafetyGuidelinesScreen::onAcceptClicked);
    connect(continueButton_, &QPushButton::clicked, this,
            &SafetyGuidelinesScreen::onContinueClicked);

    // Puts the gate's starting state on the box and the button, which Qt creates enabled.
    refreshControls();
    applyMetrics();
}

SafetyGuidelinesScreen::~SafetyGuidelinesScreen() {
    // The scroll bar outlives this object's members while the children are deleted.
    disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
}

// Returns a widget without a parent; the scroll area takes ownership in setWidget(). The sections
// and rules are also made without one and get theirs when a layout adds them.
QWidget* SafetyGuidelinesScreen::buildGuidelines() {
    auto* content = new QWidget;
    content->setObjectName("safetyGuidelines");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const auto& sections = safetySections();
    // Dividers go between sections only, so three sections get two, and none stands between the
    // last section and the disclaimer.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            column->addWidget(makeDivider(content));
        column->addWidget(buildSection(sections[i]));
    }
    column->addWidget(buildDisclaimer());
    column->addStretch(1);
    return content;
}

QWidget* SafetyGuidelinesScreen::buildSection(const SafetySection& section) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeLabel(section.heading, Role::sectionHeading, box));
    for (const auto& rule : section.rules)
        column->addWidget(buildRule(rule));
    return box;
}

QWidget* SafetyGuidelinesScreen::buildRule(const SafetyRule& rule) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeLabel(rule.title, Role::ruleTitle, box));
    for (const auto& line : rule.lines) {
        QLabel* bullet =
            makeLabel(QString::fromUtf8(safety_text::kBullet) + line, Role::bullet, box);
        // Indents the whole label, so wrapped lines keep the same left edge as the first.
        bullet->setIndent(16);
        column->addWidget(bullet);
    }
    return box;
}

// Stands at the end of the scrolled content, so its height counts in the distance the user has to
// scroll.
QWidget* SafetyGuidelinesScreen::buildDisclaimer() {
    auto* box = new QFrame;
    box->setObjectName("safetyDisclaimer");
    auto* column = new QVBoxLayout(box);
    column->setSpacing(6);
    QLabel* heading =
        makeLabel(QString::fromUtf8(safety_text::kDisclaimerHeading), Role::disclaimerHeading, box);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* text =
        makeLabel(QString::fromUtf8(safety_text::kDisclaimerText), Role::disclaimerText, box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return box;
}

void SafetyGuidelinesScreen::onScroll() {
    // Before the screen is shown the card has no real size and its extent means nothing.
    if (!area_->isVisible())
        return;
    const QScrollBar* bar = area_->verticalScrollBar();
    // The gate gets the raw position and its maximum, and a maximum of 0 means that everything
    // fits without scrolling. The controls are touched only when the gate answers true.
    if (gate_.onScrollMetrics(bar->value(), bar->maximum()))
        refreshControls();
}

// The queued call runs from the event loop, after the current event is handled. It carries no
// numbers: onScroll() reads the bar when it runs, so several waiting calls all see the latest
// extent.
void SafetyGuidelinesScreen::onScrollLater() {
    QMetaObject::invokeMethod(this, &SafetyGuidelinesScreen::onScroll, Qt::QueuedConnection);
}

// The gate is told first and the box is then set from it, so the box shows what the gate holds,
// not merely what was clicked.
void SafetyGuidelinesScreen::onAcceptClicked(bool checked) {
    gate_.setAccepted(checked);
    refreshControls();
}

// The gate has the last word even though the button is disabled when it may not be used:
// continued() goes out only if continueNow() returns true.
void SafetyGuidelinesScreen::onContinueClicked() {
    if (gate_.continueNow())
        emit continued();
}

// Copies in one direction, from the gate to the widgets. Call it after whatever may have changed
// the gate, or the controls show an old state.
void SafetyGuidelinesScreen::refreshControls() {
    acceptBox_->setEnabled(gate_.canTick());
    acceptBox_->setChecked(gate_.accepted());
    continueButton_->setEnabled(gate_.canContinue());
}

void SafetyGuidelinesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyMetrics();
}

void SafetyGuidelinesScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyMetrics();
    // Extents reported while the screen was hidden were ignored by onScroll(), and if the extent
    // no longer changes the bar sends no new signal. Without this call a text that fits without
    // scrolling might not be judged at all.
    onScrollLater();
}

// Works out the sizes first, returns if they are those already applied, and otherwise sets them on
// the layout and the widgets. It can be called as often as events come.
void SafetyGuidelinesScreen::applyMetrics() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    // A shorter side of 599 gives the compact layout and 600 the roomy one. Compact uses the tiny
    // padding for the margin and all three gaps and leaves the title unscaled; in the roomy one a
    // title size of 20 becomes 26.
    const bool roomy = r.shortestSide() >= kCompactBelowShortestSide;
    const double titleSize = roomy ? kLargeTitleFactor * r.titleSize() : r.titleSize();
    const double gapTitle = roomy ? r.mediumPadding() : r.tinyPadding();
    const double gapGuidelines = roomy ? r.largePadding() : r.tinyPadding();
    const double gapAcceptance = roomy ? r.smallPadding() : r.tinyPadding();
    const double margin = roomy ? r.mediumPadding() : r.tinyPadding();

    // Nothing to do when this size gives the same values (most landscape desktop sizes do).
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
                            .arg(titleSize)
                            .arg(gapTitle)
                            .arg(gapGuidelines)
                            .arg(gapAcceptance)
                            .arg(margin)
                            .arg(r.subtitleSize())
                            .arg(r.bodySize())
                            .arg(r.buttonHeight())
                            .arg(r.smallTextSize());
    // The key has to hold each size used below that can vary on its own. One left out would keep
    // its old value whenever it changed alone, because this return would skip it.
    if (key == appliedStyleKey_)
        return;
    appliedStyleKey_ = key;

    const int m = wholePixels(margin);
    layout_->setContentsMargins(m, m, m, m);
    gapAfterTitle_->changeSize(0, wholePixels(gapTitle), QSizePolicy::Minimum, QSizePolicy::Fixed);
    gapAfterGuidelines_->changeSize(0, wholePixels(gapGuidelines), QSizePolicy::Minimum,
                                    QSizePolicy::Fixed);
    gapAfterAcceptance_->changeSize(0, wholePixels(gapAcceptance), QSizePolicy::Minimum,
                                    QSizePolicy::Fixed);

    // The typewriter look of a printed notice, in the shipped face with Courier's metrics.
    QFont titleFont = AppFonts::typewriter(wholePixels(titleSize));
    titleFont.setBold(true);
    // The spacing is absolute, in pixels, so it is worked out from the title's size to keep its
    // proportion: a size of 20 gives 2.4.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, titleSize * kTitleLetterSpacing);
    title_->setFont(titleFont);

    const QFont base = font();
    for (QLabel* label : area_->widget()->findChildren<QLabel*>()) {
        const QVariant role = label->property(kRoleProperty);
        if (!role.isValid())
            continue;
        // Starts from a fresh copy of the screen's font for each label, so the scaling and weights
        // of an earlier pass do not add up.
        QFont f = base;
        switch (static_cast<Role>(role.toInt())) {
            case Role::sectionHeading:
                f.setPixelSize(wholePixels(r.subtitleSize()));
                f.setBold(true);
                break;
            case Role::ruleTitle:
                f.setPixelSize(wholePixels(r.bodySize()));
                f.setWeight(QFont::DemiBold);
                break;
            case Role::bullet:
                f.setPixelSize(wholePixels(r.bodySize() * 0.9));
                break;
            case Role::disclaimerHeading:
                // Replaces the copied font altogether, so the disclaimer does not follow the
                // screen's own family; the text below does the same.
                f = AppFonts::serif(wholePixels(r.bodySize() * 1.1));
                f.setBold(true);
                break;
            case Role::disclaimerText:
                f = AppFonts::printedSans(wholePixels(r.bodySize() * 0.9));
                f.setItalic(true);
                break;
        }
        label->setFont(f);
    }

    QFont acceptFont;
    acceptFont.setFamilies({AppFonts::shippedFamilyFor(QStringLiteral("Verdana"))});
    acceptFont.setPixelSize(wholePixels(r.bodySize()));
    acceptBox_->setFont(acceptFont);
    // The tick box grows with its label; restyling also makes the box measure itself anew.
    // Unticked, the style would draw the box in the card's own colour (the sheet's transparent
    // background reaches its fill and outline), so only the label would show and nothing would
    // say where to tick: an outline in the label's grey marks it, ahead of being ticked too
    // (dimmer, still at 3:1 on the card). The outline sits inside the box's size, so ticking it
    // does not move the label.
    const int box = wholePixels(r.bodySize());
    // The outline is a tenth of the box but at least 2 pixels. Sheet widths leave out the border,
    // so the unticked box is made smaller by it on both sides: a box of 30 has an outline of 3 and
    // an inside of 24, which add up to 30 again, and a box of 14 has 2 and 10.
    const int outline = std::max(2, box / 10);
    acceptBox_->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: %1px; } QCheckBox::indicator { width: %2px; height: "
                       "%2px; } QCheckBox::indicator:unchecked { width: %3px; height: %3px; "
                       "border: %4px solid #BDBDBD; border-radius: 3px; background: transparent; "
                       "} QCheckBox::indicator:unchecked:disabled { border-color: #808080; }")
            .arg(wholePixels(r.bodySize() * 0.5))
            .arg(box)
            .arg(box - 2 * outline)
            .arg(outline));

    QFont buttonFont;
    buttonFont.setFamilies({AppFonts::shippedFamilyFor(QStringLiteral("Impact"))});
    buttonFont.setPixelSize(wholePixels(r.bodySize()));
    buttonFont.setWeight(QFont::DemiBold);
    buttonFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    continueButton_->setFont(buttonFont);
    // Fixes the height outright, so only the button's width follows the window.
    continueButton_->setFixedHeight(wholePixels(r.buttonHeight()));

    // A layout does not notice changeSize() on a spacer it already holds, so without this the new
    // gaps could wait for some other change to take effect.
    layout_->invalidate();
}

}  // namespace korvex
