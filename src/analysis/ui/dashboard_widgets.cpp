/*
 * Draws the dashboard's building blocks: filter chips and bars, cards, folding sections, cached
 * charts and a spinner. The filter bars keep no changing selection of their own; a click goes out
 * through a callback, and the owner builds a new bar for the new state. A section makes its body
 * the first time it opens, then a timer moves one linear value between 0 and 1, from which the
 * body's height and the arrow's angle both follow. Text and icon sizes come from the responsive
 * helper, read when a widget is built or, for chips, whenever they are measured or painted.
 */
#include "analysis/ui/dashboard_widgets.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/theme/readable_colour.h"
#include "platform/date_range_picker.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"
#include "ui/tap_area.h"

namespace korvex {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Plain format is forced because QLabel otherwise guesses, and text that looks like markup would
// be rendered instead of shown literally.
QLabel* plain(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* glyphLabel(char16_t glyph, int px, const QColor& color, QWidget* parent) {
    auto* l = plain(QString(QChar(glyph)), parent);
    l->setFont(AppFonts::icons(px));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// Sets both text roles, so the colour holds whichever of the two a widget draws its text with.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// Flutter's ease-in-out: the cubic Bézier (0.42, 0) (0.58, 1).
const QEasingCurve& easeInOut() {
    // Built once, on the first call, and shared by the sections, since each animation step asks
    // for it again.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

// The header's arrow, turned by the section's eased value (half a turn when open).
class SectionArrow : public QWidget {
public:
    SectionArrow(const CollapsibleSection* section, int px, QWidget* parent)
        : QWidget(parent), section_(section), px_(px) {
        setFixedSize(px, px);
        // Clicks fall through to the header underneath, which does the toggling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre first, so the glyph turns about its own middle. An eased
        // value of 0.5 gives 90 degrees, and 1 gives the half turn.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(180.0 * section_->easedValue());
        p.setFont(AppFonts::icons(px_));
        p.setPen(QColor::fromRgba(kDashboardGrey));
        p.drawText(QRectF(-px_ / 2.0, -px_ / 2.0, px_, px_), Qt::AlignCenter,
                   QString(QChar(MaterialIcons::kExpandMore)));
    }

private:
    const CollapsibleSection* section_;
    int px_;
};

}  // namespace

char16_t dashboardGlyph(DashboardIcon icon) {
    using namespace MaterialIcons;
    switch (icon) {
        case DashboardIcon::list:
            return kList;
        case DashboardIcon::trendingUp:
            return kTrendingUp;
        case DashboardIcon::trendingFlat:
            return kTrendingFlat;
        case DashboardIcon::trendingDown:
            return kTrendingDown;
        case DashboardIcon::gpsFixed:
            return kGpsFixed;
        case DashboardIcon::timer:
            return kTimer;
        case DashboardIcon::batteryAlert:
            return kBatteryAlert;
        case DashboardIcon::sports:
            return kSports;
        case DashboardIcon::compareArrows:
            return kCompareArrows;
        case DashboardIcon::flag:
            return kFlag;
        case DashboardIcon::barChart:
            return kBarChart;
        case DashboardIcon::trophy:
            return kEmojiEvents;
        case DashboardIcon::centerFocus:
            return kCenterFocusStrong;
        case DashboardIcon::allInclusive:
            return kAllInclusive;
        case DashboardIcon::checkCircle:
            return kCheckCircle;
        case DashboardIcon::fitnessCenter:
            return kFitnessCenter;
        case DashboardIcon::warning:
            return kWarning;
        case DashboardIcon::remove:
            return kRemove;
        case DashboardIcon::arrowUp:
            return kArrowUpward;
        case DashboardIcon::northEast:
            return kNorthEast;
        case DashboardIcon::east:
            return kEast;
        case DashboardIcon::southEast:
            return kSouthEast;
        case DashboardIcon::arrowDown:
            return kArrowDownward;
    }
    // The switch has no default, which lets a compiler warn when a new icon is left out; this line
    // answers for a value outside the enumerators.
    return kRemove;
}

// ---- FilterChip ----

FilterChip::FilterChip(const QString& label, bool selected, char16_t glyph, QWidget* parent)
    : QAbstractButton(parent), selected_(selected), glyph_(glyph) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Shared by sizeHint() and paintEvent(), so the measured and the drawn text agree. Bold text is
// usually wider, so a selected chip can need more room than the same chip unselected.
QFont FilterChip::labelFont() const {
    QFont f = font();
    f.setPixelSize(wholePixels(responsiveUtilsFor(this).captionSize()));
    f.setWeight(selected_ ? QFont::Bold : QFont::Normal);
    return f;
}

QSize FilterChip::sizeHint() const {
    const QFontMetrics m(labelFont());
    // The icon takes a square as high as the text plus a gap of 4, and 28 is the padding of 14 on
    // both sides. With a text 50 wide and 16 high and an icon, the chip is 50 + 20 + 28 = 98 by
    // 30. paintEvent() repeats these numbers, so change them together.
    const int iconWidth = glyph_ ? m.height() + 4 : 0;
    return {m.horizontalAdvance(text()) + iconWidth + 28, m.height() + 14};
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline lands on whole pixels and is not cut off at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    p.setPen(QPen(QColor::fromRgba(selected_ ? kSelectedFill : kBorder), 1));
    p.setBrush(selected_ ? QColor::fromRgba(kSelectedFill) : QColor(Qt::white));
    p.drawRoundedRect(box, radius, radius);
    const QColor ink = selected_ ? QColor(Qt::white) : QColor::fromRgba(kUnselectedText);
    const QFont f = labelFont();
    const QFontMetrics m(f);
    int x = 14;
    if (glyph_) {
        p.setFont(AppFonts::icons(m.height()));
        p.setPen(ink);
        p.drawText(QRect(x, 0, m.height(), height()), Qt::AlignCenter, QString(QChar(glyph_)));
        // In the 98-wide example the text starts at 14 + 20 = 34, which leaves 98 - 34 - 14 = 50,
        // exactly its measured width.
        x += m.height() + 4;
    }
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRect(x, 0, width() - x - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(kSelectedFill), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The focus ring lies 2 pixels inside the outline, and its radius shrinks by the same 2 to
        // keep the curves parallel.
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }
}

// ---- TimeFilterBar ----

TimeFilterBar::TimeFilterBar(TimeFilter selected, std::optional<Range> customRange,
                             DateRangePicker* picker, std::function<void(TimeFilter)> onChanged,
                             std::function<void(Range)> onCustomRange, QWidget* parent)
    : QWidget(parent),
      selected_(selected),
      customRange_(std::move(customRange)),
      picker_(picker),
      onChanged_(std::move(onChanged)),
      onCustomRange_(std::move(onCustomRange)) {
    setObjectName("timeFilterBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // chip() uses the filter's enum value as an index into chips_, so this order, with the custom
    // chip added last, has to follow the order of the enumerators.
    for (TimeFilter f : {TimeFilter::days7, TimeFilter::days30, TimeFilter::allTime}) {
        auto* chip = new FilterChip(q(label(f)), f == selected_, 0, this);
        connect(chip, &QAbstractButton::clicked, this, [this, f] {
            if (onChanged_)
                onChanged_(f);
        });
        row->addWidget(chip);
        chips_.push_back(chip);
    }
    auto* custom = new FilterChip(q(customChipLabel(selected_, customRange_)),
                                  selected_ == TimeFilter::custom, MaterialIcons::kCalendarToday,
                                  this);
    custom->setObjectName("customChip");
    connect(custom, &QAbstractButton::clicked, this, [this] { openPicker(); });
    row->addWidget(custom);
    chips_.push_back(custom);
    row->addStretch(1);
}

FilterChip* TimeFilterBar::chip(TimeFilter filter) const {
    // The index is not checked: the filter must be one of the values the constructor made a chip
    // for.
    return chips_[static_cast<std::size_t>(filter)];
}

void TimeFilterBar::openPicker() {
    if (!picker_)
        return;
    // Stays empty when no range has been chosen, so the picker is given no starting selection.
    std::optional<DateRange> initial;
    if (customRange_) {
        const auto day = [](const DateTime& d) { return QDate(d.year(), d.month(), d.day()); };
        // Only the calendar days are passed on. An end stored as 23:59:59.999 therefore comes back
        // as that same day, not the next.
        initial = DateRange{day(customRange_->first), day(customRange_->second)};
    }
    const DateTime now = Clock::nowLocal();
    const QDate today(now.year(), now.month(), now.day());
    // The bar's callbacks outlive the bar itself: the dashboard rebuilds it on every change.
    auto onRange = onCustomRange_;
    auto onChanged = onChanged_;
    picker_->pickRange(this, firstPickableDay(), today, initial,
                       [onRange, onChanged](std::optional<DateRange> range) {
                           // Without a range, or with an invalid date at either end, neither
                           // callback runs and the current filter stays as it was.
                           if (!range || !range->start.isValid() || !range->end.isValid())
                               return;
                           // The range covers its last day to the end.
                           const DateTime start = DateTime::local(
                               range->start.year(), range->start.month(), range->start.day());
                           // Picking 3 to 5 May ends the range at 5 May 23:59:59.999, so a session
                           // from that evening still counts. A single picked day works too, with
                           // start and end on the same date.
                           const DateTime end = DateTime::local(range->end.year(),
                                                                range->end.month(),
                                                                range->end.day(), 23, 59, 59, 999);
                           // The range goes out before the filter, so its dates are already
                           // delivered when the receiver is told to switch to custom.
                           if (onRange)
                               onRange({start, end});
                           if (onChanged)
                               onChanged(TimeFilter::custom);
                       });
}

// ---- MatchTypeFilterBar ----

MatchTypeFilterBar::MatchTypeFilterBar(MatchTypeFilter selected,
                                       std::function<void(MatchTypeFilter)> onChanged,
                                       QWidget* parent)
    : QScrollArea(parent) {
    setObjectName("matchTypeFilterBar");
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip fills the visible width when there is room, where the stretch at its end keeps the
    // chips to the left; when the chips need more, the strip keeps its minimum width and scrolls.
    setWidgetResizable(true);
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // One function object shared by the seven chips' handlers, so they don't each hold a copy of
    // the callback and its captures.
    auto shared = std::make_shared<std::function<void(MatchTypeFilter)>>(std::move(onChanged));
    for (MatchTypeFilter f :
         {MatchTypeFilter::all, MatchTypeFilter::match40, MatchTypeFilter::match60,
          MatchTypeFilter::finals, MatchTypeFilter::kxAcademy, MatchTypeFilter::catchMe,
          MatchTypeFilter::practice}) {
        auto* chip = new FilterChip(q(label(f)), f == selected, 0, strip);
        connect(chip, &QAbstractButton::clicked, this, [shared, f] {
            if (*shared)
                (*shared)(f);
        });
        row->addWidget(chip);
        chips_.push_back(chip);
    }
    row->addStretch(1);
    setWidget(strip);
}

FilterChip* MatchTypeFilterBar::chip(MatchTypeFilter filter) const {
    // As in the time bar, the enum value is the index, so the list in the constructor must keep
    // the enumerators' order.
    return chips_[static_cast<std::size_t>(filter)];
}

QSize MatchTypeFilterBar::sizeHint() const {
    // Room for the scroll bar is counted even while it is hidden, so its appearance does not cover
    // the chips or change the bar's height: chips of 30 and a scroll bar of 14 give 44. The 30
    // stands in while there are no chips.
    const int chipHeight = chips_.empty() ? 30 : chips_.front()->sizeHint().height();
    return {QScrollArea::sizeHint().width(), chipHeight + horizontalScrollBar()->sizeHint().height()};
}

QSize MatchTypeFilterBar::minimumSizeHint() const {
    // The small width lets a layout squeeze the bar far below the width of its chips, which then
    // scroll, while the height is held.
    return {60, sizeHint().height()};
}

// ---- ElidedCaption ----

ElidedCaption::ElidedCaption(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // The horizontal size hint is ignored, so a long caption cannot widen its card; the full words
    // stay available in the tooltip.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setToolTip(text);
    setText(text);
}

QSize ElidedCaption::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedCaption::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Shortened from the full text each time, not from what is showing, so widening the label
    // brings the words back.
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width());
    // Setting a label's text asks for a new layout, so an unchanged text is left alone during a
    // resize.
    if (shown != text())
        setText(shown);
}

// ---- CardFrame ----

CardFrame::CardFrame(int radius, QWidget* parent) : QFrame(parent), radius_(radius) {
    // What is inside keeps off the edge.
    setContentsMargins(1, 1, 1, 1);
}

void CardFrame::paintEvent(QPaintEvent*) {
    const QColor edge(0xFFE5E7EB);
    const int w = width();
    const int h = height();
    const int r = radius_;
    QPainter p(this);
    const auto roundedCard = [&](const QRectF& box) {
        // The box and the radius both shrink by half a pixel, which keeps the one-pixel outline
        // sharp and inside the box.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    };
    // Too small for four separate corners plus a straight pixel between them, so the card is drawn
    // whole. With radius 12 this applies below 25 pixels in either direction.
    if (w < 2 * r + 1 || h < 2 * r + 1) {
        roundedCard(rect());
        return;
    }
    // The straight edges and the inside are filled; only the corners are drawn smooth, each from
    // a card just big enough to hold it (smoothing a card the size of a section costs more than
    // everything inside it).
    p.fillRect(QRect(1, r, w - 2, h - 2 * r), Qt::white);
    // For a card of 200 by 100 with radius 12, the middle covers rows 12 to 87, this strip rows 1
    // to 11 and the next one rows 88 to 98. Rows 0 and 99 are left to the edge lines.
    p.fillRect(QRect(r, 1, w - 2 * r, r - 1), Qt::white);
    p.fillRect(QRect(r, h - r, w - 2 * r, r - 1), Qt::white);
    p.fillRect(QRect(r, 0, w - 2 * r, 1), edge);
    p.fillRect(QRect(r, h - 1, w - 2 * r, 1), edge);
    p.fillRect(QRect(0, r, 1, h - 2 * r), edge);
    p.fillRect(QRect(w - 1, r, 1, h - 2 * r), edge);
    const int side = 2 * r + 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - r, 0), QPoint(0, h - r), QPoint(w - r, h - r)}) {
        p.save();
        p.setClipRect(QRect(corner, QSize(r, r)));
        // The small card is pushed into its corner and the clip keeps just that corner's square.
        // At width 200 and radius 12, the right-hand card starts at 175 and the clip shows columns
        // 188 to 199.
        roundedCard(QRectF(corner.x() == 0 ? 0 : w - side, corner.y() == 0 ? 0 : h - side, side, side));
        p.restore();
    }
}

// ---- SummaryCard ----

SummaryCard::SummaryCard(const SummaryCardContent& c, QWidget* parent) : CardFrame(10, parent) {
    setObjectName("summaryCard");
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    setMinimumWidth(static_cast<int>(r.responsiveWidth(0.14, 130, 90)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(2);
    // The card's greys and accents in the shades that read on its white: the pale grey of the
    // icon and the subtitle, and the gold or green of a figure, are too faint there.
    auto* icon = glyphLabel(dashboardGlyph(c.icon), wholePixels(r.iconSize()),
                            QColor::fromRgba(kDashboardGrey), this);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    value_ = plain(q(c.value), this);
    value_->setObjectName("cardValue");
    QFont vf = AppFonts::display(wholePixels(r.subtitleSize()));
    vf.setBold(true);
    value_->setFont(vf);
    value_->setAlignment(Qt::AlignCenter);
    // The contrast asked for depends on the figure's pixel size and bold weight, so the font has
    // to be settled before this. The arrow reuses the result and so matches the words.
    const QColor valueColour = QColor::fromRgba(readableOn(
        c.valueColor.value_or(kDashboardDark), 0xFFFFFFFF, readableMinimum(vf.pixelSize(), true)));
    setTextColor(value_, valueColour);
    if (c.valueArrow) {
        // The words and their arrow side by side, centred together.
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        line->addStretch(1);
        line->addWidget(value_);
        auto* arrow = glyphLabel(dashboardGlyph(*c.valueArrow), vf.pixelSize(), valueColour, this);
        arrow->setObjectName("cardValueArrow");
        line->addWidget(arrow);
        line->addStretch(1);
        column->addLayout(line);
    } else {
        column->addWidget(value_);
    }
    auto* title = new ElidedCaption(q(c.title), this);
    title->setObjectName("cardTitle");
    QFont tf = font();
    tf.setPixelSize(wholePixels(r.captionSize()));
    // ElidedCaption works out its shortening only when resized, so the font is set here, before
    // the card is first laid out; the subtitle does the same.
    title->setFont(tf);
    setTextColor(title, QColor::fromRgba(kDashboardGrey));
    column->addWidget(title);
    // Without a subtitle no row is added, not even an empty one.
    if (c.subtitle) {
        auto* sub = new ElidedCaption(q(*c.subtitle), this);
        sub->setObjectName("cardSubtitle");
        QFont sf = font();
        sf.setPixelSize(wholePixels(0.9 * r.captionSize()));
        sub->setFont(sf);
        setTextColor(sub, QColor::fromRgba(kDashboardGrey));
        column->addWidget(sub);
    }
}

// ---- CollapsibleSection ----

CollapsibleSection::CollapsibleSection(const QString& title, char16_t glyph,
                                       std::function<QWidget*()> makeChild,
                                       bool initiallyExpanded, QWidget* parent)
    : CardFrame(12, parent),
      makeChild_(std::move(makeChild)),
      title_(title),
      expanded_(initiallyExpanded),
      value_(initiallyExpanded ? 1.0 : 0.0) {
    setObjectName("collapsibleSection");
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new TapArea(this);
    header->setObjectName("sectionHeader");
    header->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto* icon = glyphLabel(glyph, wholePixels(r.iconSize()), QColor::fromRgba(kDashboardDark),
                            header);
    // The icon, the title and the arrow let the mouse through, so a press anywhere on the row
    // reaches the header button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* text = plain(title, header);
    text->setObjectName("sectionTitle");
    QFont tf = AppFonts::display(wholePixels(r.subtitleSize()));
    tf.setBold(true);
    text->setFont(tf);
    text->setWordWrap(true);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(text, QColor::fromRgba(kDashboardDark));
    row->addWidget(text, 1);
    arrow_ = new SectionArrow(this, wholePixels(r.iconSize()), header);
    row->addWidget(arrow_);
    header_ = header;
    column->addWidget(header);
    connect(header, &QAbstractButton::clicked, this, &CollapsibleSection::toggle);

    // Holds the divider and the body. The animation limits this widget's height and leaves the
    // body's own size settings untouched.
    clip_ = new QWidget(this);
    clip_->setObjectName("sectionBody");
    auto* body = new QVBoxLayout(clip_);
    body->setContentsMargins(14, 0, 14, 14);
    body->setSpacing(8);
    auto* divider = new QFrame(clip_);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    body->addWidget(divider);
    column->addWidget(clip_);

    timer_.setInterval(16);
    // Each tick passes the time really elapsed since the last one, so late ticks make bigger steps
    // instead of a slower animation.
    connect(&timer_, &QTimer::timeout, this, [this] { advanceAnimation(elapsed_.restart()); });
    if (expanded_)
        ensureChild();
    // Has to come after clip_ and arrow_ are created, since it uses both. It puts the section
    // straight into its open or closed state, without animation.
    applyValue();
}

// Makes the body at most once. Closing only hides it, so whatever state it holds is still there
// when the section opens again.
void CollapsibleSection::ensureChild() {
    if (child_ || !makeChild_)
        return;
    child_ = makeChild_();
    // Dropping the factory frees what it captured. It also means a factory that returned null is
    // not asked again, and the section shows just its divider.
    makeChild_ = nullptr;
    if (child_)
        clip_->layout()->addWidget(child_);
}

// value_ itself moves linearly and the easing is applied on reading, so reversing halfway needs no
// conversion. The curve is symmetrical: 0 gives 0, 0.5 gives 0.5 and 1 gives 1.
double CollapsibleSection::easedValue() const {
    return easeInOut().valueForProgress(std::clamp(value_, 0.0, 1.0));
}

void CollapsibleSection::toggle() {
    expanded_ = !expanded_;
    if (expanded_)
        ensureChild();
    // A tap during a running animation only flips the target. The timer and its clock carry on,
    // and the value turns back from where it stands instead of jumping.
    if (isAnimating() && !timer_.isActive()) {
        elapsed_.start();
        timer_.start();
    }
    applyValue();
}

// Moves the value towards its target by the share of kDurationMs that has passed. If a quarter has
// passed and the value is 0.9, opening stops at 1.0 and closing goes to 0.65. The limits make it
// land exactly on the target, and a negative time counts as zero.
void CollapsibleSection::advanceAnimation(qint64 ms) {
    const double target = expanded_ ? 1.0 : 0.0;
    const double step = static_cast<double>(std::max<qint64>(0, ms)) / kDurationMs;
    value_ = target > value_ ? std::min(target, value_ + step) : std::max(target, value_ - step);
    if (!isAnimating())
        timer_.stop();
    applyValue();
}

void CollapsibleSection::applyValue() {
    const double eased = easedValue();
    if (value_ <= 0) {
        // Hidden, not just given zero height, so a closed body takes no space in the layout and
        // cannot receive keyboard focus.
        clip_->setVisible(false);
    } else {
        clip_->setVisible(true);
        if (value_ >= 1) {
            // The limit is lifted once fully open; otherwise a body that grows later, or wraps to
            // more lines in a narrower window, would be cut off.
            clip_->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            // Wrapped text needs a height that depends on the width. The section's own width is
            // used because a body hidden until now may not have been laid out yet, and the minimum
            // of 1 covers a section without a size.
            const int natural = clip_->layout()->hasHeightForWidth()
                                    ? clip_->layout()->heightForWidth(std::max(1, width()))
                                    : clip_->sizeHint().height();
            // A body 300 high is limited to 150 at an eased value of 0.5.
            clip_->setMaximumHeight(static_cast<int>(std::lround(natural * eased)));
        }
    }
    arrow_->update();
}

// ---- ChartView ----

ChartView::ChartView(Paint paint, Size size, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)), size_(size) {
    setObjectName("chartView");
    applySize();
}

void ChartView::applySize() {
    const ResponsiveUtils r = responsiveUtilsFor(parentWidget() ? parentWidget() : this);
    // A square chart is fixed in both directions from the responsive width. Otherwise only the
    // height is fixed, and the chart stretches or shrinks with its column.
    if (size_.square) {
        const int side = static_cast<int>(r.responsiveWidth(size_.fraction, size_.hi, size_.lo));
        setFixedSize(side, side);
    } else {
        setFixedHeight(static_cast<int>(r.responsiveHeight(size_.fraction, size_.hi, size_.lo)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(0);
    }
}

void ChartView::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0 || !paint_)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The chart is drawn into a picture and redrawn only when the size in device pixels changes;
    // scrolling and exposure just copy it. A repaint at the same size therefore shows the old
    // picture even if the data behind paint_ has changed. A 200 by 100 view at a ratio of 1.5
    // needs 300 by 150 pixels.
    if (cache_.size() != pixels) {
        cache_ = QPixmap(pixels);
        // Set before the painter is opened, so paint_ works in the widget's own units while the
        // picture keeps the screen's full resolution.
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter cp(&cache_);
        cp.setRenderHint(QPainter::Antialiasing);
        paint_(cp, QSizeF(size()));
        ++paints_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
}

// ---- BusyIndicator ----

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName("loadingIndicator");
    setFixedSize(48, 48);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 50 milliseconds make one turn in 600 milliseconds, and the
        // remainder keeps the angle between 0 and 330.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    timer_.start();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kDashboardDark), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negative start makes
    // the arc turn clockwise. The span of 270 degrees leaves a quarter open, without which no
    // movement would show.
    p.drawArc(QRectF(6, 6, 36, 36), -angle_ * 16, 270 * 16);
}

}  // namespace korvex
