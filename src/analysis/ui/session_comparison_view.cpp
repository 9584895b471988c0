/*
 * Lets the user pick sessions from a checklist and compares them in a table, a shot overlay and a
 * legend. The comparison object holds the inputs and the selection. A click, Space, a quick button
 * or new inputs change it first; then selectionChanged decides what is visible and refills the
 * widgets, and updateSizes fits them to the window. build must run before both, since they use its
 * widgets without checking them. Resizing or showing the view runs updateSizes without touching
 * the selection.
 */
#include "analysis/ui/session_comparison_view.h"

#include <algorithm>
#include <exception>

#include <QFontMetrics>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "analysis/ui/session_comparison_parts.h"
#include "core/date_time.h"
#include "core/logging/app_logger.h"
#include "ui/app_fonts.h"
#include "ui/app_typography.h"
#include "ui/responsive.h"
#include "ui/wrap_layout.h"

namespace korvex {

using comparison_ui::ChecklistDelegate;
using comparison_ui::ChecklistModel;
using comparison_ui::ChecklistView;
using comparison_ui::OverlayCanvas;
using comparison_ui::OverlayLegend;
using comparison_ui::TableCanvas;

namespace {

// Material Icons "picture_as_pdf".
constexpr char16_t kPdfGlyph = 0xe415;

constexpr QRgb kText = 0xFF374151;
constexpr QRgb kGrey = 0xFF6B7280;

// The order matters: build connects its handlers by position in this list. quickButton finds a
// button by the same text.
const char* const kQuickTexts[] = {"Latest vs PB", "Last 3", "Last 5", "All"};

}  // namespace

SessionComparisonView::SessionComparisonView(std::vector<SessionDataPoint> sessions,
                                             EventType eventType, bool useDecimal,
                                             ExportCallback onExport, QWidget* parent)
    : QWidget(parent),
      comparison_(std::move(sessions), useDecimal),
      eventType_(eventType),
      onExport_(std::move(onExport)) {
    AppFonts::ensureLoaded();
    // The widgets must exist before selectionChanged fills them and updateSizes measures them.
    build();
    selectionChanged();
    updateSizes();
}

SessionComparisonView::~SessionComparisonView() {
    // The window belongs to someone else, so the filter that showEvent installed on it is taken
    // off here.
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    // The list view reads the model until it goes: let it go first.
    delete checklist_;
    // Members such as model_ are destroyed before the QWidget destructor deletes the remaining
    // children, which would be too late for the list.
    checklist_ = nullptr;
}

// Creates the widget tree once; later changes just show, hide and refill it. The empty text and
// the controls are alternatives in the same column, and the results sit inside the controls, so
// hiding the controls hides the results too.
void SessionComparisonView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    emptyText_ = new QLabel(QString::fromLatin1(kEmptyText), this);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setWordWrap(true);
    column->addWidget(emptyText_);

    controls_ = new QWidget(this);
    auto* inner = new QVBoxLayout(controls_);
    inner->setContentsMargins(0, 0, 0, 0);
    column->addWidget(controls_);

    // Quick selections.
    auto* quick = new QWidget(controls_);
    auto* flow = new WrapLayout(quick, 8);
    for (const char* text : kQuickTexts) {
        auto* button = new QPushButton(QString::fromLatin1(text), quick);
        button->setCursor(Qt::PointingHandCursor);
        flow->addWidget(button);
        quickButtons_.push_back(button);
    }
    // Each selection call returns a bool that applyQuick takes as "something changed", so pressing
    // a button whose selection already stands refreshes nothing.
    connect(quickButtons_[0], &QPushButton::clicked, this,
            [this] { applyQuick(comparison_.selectLatestVsPB()); });
    connect(quickButtons_[1], &QPushButton::clicked, this,
            [this] { applyQuick(comparison_.selectLastN(3)); });
    connect(quickButtons_[2], &QPushButton::clicked, this,
            [this] { applyQuick(comparison_.selectLastN(5)); });
    connect(quickButtons_[3], &QPushButton::clicked, this,
            [this] { applyQuick(comparison_.selectAll()); });
    inner->addWidget(quick);

    // The checklist.
    model_ = std::make_unique<ChecklistModel>(comparison_);
    auto* list = new ChecklistView(controls_);
    checklist_ = list;
    // A view does not take ownership of its model; model_ keeps it alive.
    list->setModel(model_.get());
    // The list is the delegate's parent and so frees it. updateSizes casts the item delegate back
    // to this type without a check, so a delegate of another type must not be set here.
    list->setItemDelegate(new ChecklistDelegate(list));
    list->setUniformItemSizes(true);
    // The selection is kept in the comparison and drawn by the delegate as a check box. Qt's own
    // selection stays off so the two cannot disagree; clicked is still emitted.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setStyleSheet(
        QStringLiteral("QListView { border: 1px solid #E0E0E0; border-radius: "
                       "6px; background: white; }"));
    // Mouse and keyboard share this handler, so both follow the same rules. The sign is checked
    // before the cast because -1 would turn into a huge index, and a false from the comparison
    // leaves the widgets as they are.
    const auto toggle = [this](int row) {
        if (row >= 0 && comparison_.toggle(static_cast<std::size_t>(row)))
            selectionChanged();
    };
    connect(list, &QListView::clicked, this, [toggle](const QModelIndex& i) { toggle(i.row()); });
    connect(list, &ChecklistView::toggleRequested, this, toggle);
    inner->addWidget(list);

    hint_ = new QLabel(QString::fromLatin1(kHintText), controls_);
    hint_->setTextFormat(Qt::PlainText);
    inner->addWidget(hint_);

    // The comparison: table, overlay with legend, export.
    results_ = new QWidget(controls_);
    auto* res = new QVBoxLayout(results_);
    res->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(results_);

    tableBox_ = new QScrollArea(results_);
    // The table fixes its own size, so the scroll area must not stretch it to the viewport.
    tableBox_->setWidgetResizable(false);
    tableBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableBox_->setFrameShape(QFrame::NoFrame);
    tableBox_->setStyleSheet(QStringLiteral(
        "QScrollArea { border: 1px solid #E0E0E0; border-radius: 6px; background: white; }"));
    // Made without a parent because setWidget on the next line hands it to the scroll area.
    table_ = new TableCanvas();
    tableBox_->setWidget(table_);
    auto* tableRow = new QHBoxLayout();
    tableRow->addWidget(tableBox_, 1);
    // The box takes the row's width up to the maximum that updateSizes sets; this spacer takes the
    // rest, so a narrow table stays at the left.
    tableRow->addStretch(0);
    res->addLayout(tableRow);

    overlayBox_ = new QWidget(results_);
    auto* ov = new QVBoxLayout(overlayBox_);
    ov->setContentsMargins(0, 0, 0, 0);
    overlayTitle_ = new QLabel(QStringLiteral("Shot Overlay"), overlayBox_);
    overlayTitle_->setTextFormat(Qt::PlainText);
    ov->addWidget(overlayTitle_);
    overlay_ = new OverlayCanvas(overlayBox_);
    overlay_->setObjectName(QStringLiteral("shotOverlay"));
    overlay_->setEvent(eventType_);
    // The canvas is a fixed square, so it is centred instead of filling the width.
    ov->addWidget(overlay_, 0, Qt::AlignHCenter);
    legend_ = new OverlayLegend(overlayBox_);
    ov->addWidget(legend_);
    res->addWidget(overlayBox_);

    export_ = new QPushButton(QStringLiteral("Export Comparison"), results_);
    export_->setCursor(Qt::PointingHandCursor);
    connect(export_, &QPushButton::clicked, this, [this] { exportSelection(); });
    auto* exportRow = new QHBoxLayout();
    exportRow->addStretch(1);
    exportRow->addWidget(export_);
    res->addLayout(exportRow);
    // Takes up spare height, so the content stays at the top when the view is taller than it
    // needs.
    column->addStretch(1);
}

void SessionComparisonView::setInputs(std::vector<SessionDataPoint> sessions, EventType eventType,
                                      bool useDecimal) {
    // The comparison changes first, because the model reads through it and its reset makes the
    // list ask for the new rows. The event goes to the overlay before selectionChanged hands over
    // the groups, since the shot painter is built with the event set at that time.
    comparison_.setInputs(std::move(sessions), useDecimal);
    model_->reload();
    if (eventType != eventType_) {
        eventType_ = eventType;
        overlay_->setEvent(eventType);
    }
    selectionChanged();
}

void SessionComparisonView::applyQuick(bool changed) {
    if (changed)
        selectionChanged();
}

// Brings the widgets in line with the comparison. Table, overlay and legend are refilled from
// scratch, not patched, so this can be called after whatever change to the selection or inputs.
void SessionComparisonView::selectionChanged() {
    const bool can = comparison_.canCompare();
    emptyText_->setVisible(!can);
    controls_->setVisible(can);
    hint_->setVisible(comparison_.showsHint());
    // The list repaints even when no comparison follows, because ticks and enabled rows may have
    // changed.
    model_->selectionChanged();
    const bool compare = comparison_.showsComparison();
    results_->setVisible(compare);
    if (!compare) {
        // Nothing of a former comparison is kept for painting.
        table_->setColumns({});
        overlay_->setGroups({});
        legend_->setEntries({});
        // Still needed here: the height of the checklist depends on the number of rows, which new
        // inputs may have changed.
        updateSizes();
        return;
    }

    const auto& rows = comparison_.selectedRows();
    const auto& eligible = comparison_.eligible();
    const bool decimal = comparison_.useDecimal();
    // The first selected row is the reference that the other columns are coloured against. front()
    // needs at least one selected row, which showsComparison has to ensure.
    const SessionDataPoint& reference = eligible[rows.front()];
    // A metric can be without a value for a session, hence the optionals; they are passed on to
    // cellColour as they are.
    std::array<std::optional<double>, 5> referenceValues;
    for (std::size_t m = 0; m < 5; ++m)
        referenceValues[m] =
            SessionComparison::metricValue(kComparisonMetrics[m], reference, decimal);
    std::vector<TableCanvas::Column> columns;
    columns.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SessionDataPoint& s = eligible[rows[i]];
        TableCanvas::Column c;
        c.header = QString::fromStdString(formatDate(s.date, "MMM d"));
        for (std::size_t m = 0; m < 5; ++m) {
            const ComparisonMetric metric = kComparisonMetrics[m];
            c.texts[m] = SessionComparison::metricText(metric, s, decimal);
            // The last argument marks the reference's own column, the one for i = 0.
            c.colours[m] = SessionComparison::cellColour(
                metric, SessionComparison::metricValue(metric, s, decimal), referenceValues[m],
                i == 0);
        }
        columns.push_back(std::move(c));
    }
    table_->setColumns(std::move(columns));

    auto groups = comparison_.overlayGroups();
    // Asked before the groups are moved away below. When no group has a point, the whole overlay
    // box is hidden and both its parts are emptied.
    const bool any = SessionComparison::anyPoint(groups);
    overlayBox_->setVisible(any);
    // The legend must come first: it copies colours and labels out of the groups, while the next
    // line moves them into the overlay and leaves nothing to read.
    legend_->setEntries(any ? groups : std::vector<SessionShotGroup>{});
    overlay_->setGroups(any ? std::move(groups) : std::vector<SessionShotGroup>{});
    // The number of columns sets the width of the table, so a new selection needs new sizes.
    updateSizes();
}

// Works out sizes from the window, not from this view, except for the check whether the table has
// to scroll. It runs on each resize, show and selection change, so the costly part, the style
// sheets, is skipped while the window keeps its size.
void SessionComparisonView::updateSizes() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double width = r.width();
    const double height = r.height();
    const QSize windowSize(static_cast<int>(width), static_cast<int>(height));
    if (windowSize != styledFor_) {
        styledFor_ = windowSize;
        applyStyles(r);
    }

    // The checklist grows with its rows up to a share of the window, then scrolls.
    auto* delegate = static_cast<ChecklistDelegate*>(checklist_->itemDelegate());
    // The sizes go in first because rowHeight is derived from the body size. With 32 px rows, five
    // sessions and a 1 px frame, the list wants 160 + 4 = 164 px unless the cap is lower.
    delegate->setSizes(r.smallTextSize(), r.captionSize(), r.smallPadding());
    const int rowsHeight = delegate->rowHeight() * static_cast<int>(comparison_.eligible().size());
    const int frame = 2 * checklist_->frameWidth() + 2;
    checklist_->setFixedHeight(std::min(
        rowsHeight + frame, static_cast<int>(SessionComparison::checklistMaxHeight(height))));

    // The table: as wide as its columns, in a box that scrolls sideways when wider than the view.
    const auto geometry = SessionComparison::tableGeometry(width, r.smallPadding(), r.tinyPadding(),
                                                           comparison_.selectedRows().size());
    // This resizes the table at once, and the lines below depend on its new width and height.
    table_->setMetrics(geometry, r.tinyPadding(), r.captionSize());
    const int viewWidth = std::max(1, this->width());
    // The 2 px are the box's border, 1 px on each side. In a view of 480 px a table of 478 still
    // fits, while one of 479 scrolls and the box grows by the height of the scroll bar, which
    // would otherwise cover the last row.
    const bool scrolls = table_->width() > viewWidth - 2;
    tableBox_->setMaximumWidth(table_->width() + 2);
    tableBox_->setFixedHeight(
        table_->height() + 2 +
        (scrolls ? tableBox_->horizontalScrollBar()->sizeHint().height() : 0));

    const int side = static_cast<int>(SessionComparison::overlaySide(width, height));
    overlay_->setFixedSize(side, side);
    legend_->setFontSize(r.captionSize());
}

void SessionComparisonView::applyStyles(const ResponsiveUtils& r) {
    emptyText_->setStyleSheet(
        AppTypography::getBodyStyle(r.bodySize(), {}, QColor::fromRgba(kGrey)).styleSheet());
    TextStyle hint = AppTypography::getBodyStyle(r.captionSize(), {}, QColor::fromRgba(kGrey));
    hint.italic = true;
    hint_->setStyleSheet(hint.styleSheet());

    // Round at the ends up to 14 px: no more than half the button's height (its text's line,
    // 4 px of padding and 1 px of border above and below), or Qt draws its corners square.
    QFont quickFont = font();
    quickFont.setPixelSize(wholePixels(r.captionSize()));
    // A text line of 16 px gives (16 + 10) / 2 = 13; one of 20 px would give 15 and is held at 14.
    const int quickRadius = std::min(14, (QFontMetrics(quickFont).height() + 10) / 2);
    // arg fills the lowest numbered marker first, so the font size goes to %1 and the radius to %2
    // although %2 stands earlier in the text.
    for (auto* button : quickButtons_)
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: white; color: #374151; border: 1px "
                           "solid #E0E0E0; border-radius: %2px; padding: 4px 12px; "
                           "font-size: %1px; }"
                           "QPushButton:hover { background: #F3F4F6; }")
                .arg(wholePixels(r.captionSize()))
                .arg(quickRadius));
    overlayTitle_->setStyleSheet(
        AppTypography::getBodyStyle(r.bodySize(), AppTypography::kBold, QColor::fromRgba(kText))
            .styleSheet());
    const int icon = wholePixels(r.smallIconSize());
    export_->setIcon(AppFonts::glyphIcon(kPdfGlyph, icon, Qt::white));
    export_->setIconSize(QSize(icon, icon));
    export_->setStyleSheet(
        QStringLiteral("QPushButton { background: #374151; color: white; border: none; "
                       "border-radius: 6px; padding: 8px 14px; font-size: %1px; "
                       "font-weight: 600; }"
                       "QPushButton:hover { background: #1F2937; }")
            .arg(wholePixels(r.bodySize())));
}

// Hands the selected sessions to the owner's callback. An empty callback is skipped, since calling
// it would throw. Exceptions end here in the log, because Qt does not support them passing out of
// a slot through its event loop.
void SessionComparisonView::exportSelection() {
    if (!onExport_ || !comparison_.showsComparison())
        return;
    try {
        onExport_(comparison_.selectedSessions());
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Comparison export failed: ") + e.what(), "Analysis",
                       LogLevel::error, e.what());
    } catch (...) {
        // What was thrown is not a std::exception, so there is no message to pass on.
        AppLogger::log("Comparison export failed", "Analysis", LogLevel::error, "unknown error");
    }
}

bool SessionComparisonView::eventFilter(QObject* watched, QEvent* event) {
    // The window can change size, its height for instance, while this view keeps its own, so
    // resizeEvent alone would miss it. The event is just observed and goes on to the window.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        updateSizes();
    return QWidget::eventFilter(watched, event);
}

void SessionComparisonView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* w = window();
    // The window is known for certain when the view is shown, and it may differ from the last time
    // if the view was moved to another one; the filter then moves along. A view that is its own
    // window needs no filter, as its resizeEvent covers it.
    if (w != watchedWindow_ && w != this) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = w;
        w->installEventFilter(this);
    }
    updateSizes();
}

void SessionComparisonView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateSizes();
}

// ---- Parts the tests look at ----------------------------------------------------------------

QAbstractButton* SessionComparisonView::quickButton(const QString& text) const {
    // Compares the exact button text, such as "Last 3", and gives null when none matches.
    for (auto* b : quickButtons_)
        if (b->text() == text)
            return b;
    return nullptr;
}

QAbstractButton* SessionComparisonView::exportButton() const {
    return export_;
}

QWidget* SessionComparisonView::table() const {
    return table_;
}

// Row 0 is the header and column 0 the labels, so the first session is column 1; a cell outside
// the table gives an empty rectangle.
QRect SessionComparisonView::tableCellRect(int row, int column) const {
    return table_->cellRect(row, column);
}

QWidget* SessionComparisonView::overlay() const {
    return overlay_;
}

QWidget* SessionComparisonView::legend() const {
    return legend_;
}

bool SessionComparisonView::showsEmptyText() const {
    // isHidden reports the view's own choice even before the window is on screen, when isVisible
    // would still be false.
    return !emptyText_->isHidden();
}

bool SessionComparisonView::showsHint() const {
    // A child's hidden flag does not change when its parent is hidden, so the controls are checked
    // as well.
    return !controls_->isHidden() && !hint_->isHidden();
}

bool SessionComparisonView::showsComparison() const {
    // The results sit inside the controls, so both flags have to be clear for the comparison to
    // show.
    return !controls_->isHidden() && !results_->isHidden();
}

}  // namespace korvex
