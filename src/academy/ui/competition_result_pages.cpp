/*
 * Builds the result pages for three kinds of competition as dark Qt widgets and opens them on a
 * navigator. Each page owns its result and stacks the shooter's total and place, the field, three
 * cards, and the PDF and back buttons. Two pages list the field through QualificationTableModel in
 * a table view, where UserRowFrame paints the shooter's frame and the cut line; the third lays
 * labels in a StandingsBody grid that draws the frame itself. The cut line is a model row with no
 * result behind it, so rowAt() translates row numbers before the stored rows are read. Back runs a
 * callback from the opener, which asks the navigator to pop that page.
 */
#include "academy/ui/competition_result_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "academy/kx_finals_result_rows.h"
#include "academy/pdf/kx_finals_pdf_generator.h"
#include "academy/pdf/qualification_pdf.h"
#include "academy/ui/kx_finals_standings_dialog.h"
#include "academy/ui/nation_cell.h"
#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"

namespace korvex {

using namespace player_ui;

namespace {

// These literals are QRgb values. QColor's constructor for them ignores the top byte, so the
// colours are opaque whatever stands there.
const QColor kPage(0xFF111827);
const QColor kPanel(0xFF1F2937);
const QColor kGrey(0xFF9CA3AF);
const QColor kWhite(0xFFF9FAFB);
const QColor kAmberText(result_rows::kAmber);
const QColor kCutGreen(result_rows::kGreen);
// Room beside a table cell's text (the cell's margins and the header's padding).
constexpr int kCellPadding = 14;
// Room between the cut line's text and the rules beside it.
constexpr int kCutRuleGap = 10;
// A code point in the icon face, which pdfButton() turns into an icon. In a text face it would
// have no useful shape.
constexpr char16_t kPictureAsPdf = 0xe415;
// The shooter's row is framed in its amber: the outline's width, and how far the frame stands
// out from the row's cells where they sit in a grid (into the spacing around them).
constexpr int kFrameWidth = 2;
// The standings grid takes its margins and row spacing from these two. Raising them widens the
// gaps along with the frame, so the frame does not run into the neighbouring rows.
constexpr int kFrameOutsetX = 8;
constexpr int kFrameOutsetY = 3;
// How far a table's first and last columns keep their texts in from the row's ends, where the
// shooter's frame runs.
constexpr int kEdgeInset = kFrameWidth + 3;
// The digital face's figures in the ranking: its capitals and digits stand lower than the plain
// face's at one size, so a size that lines them up with the names beside them.
constexpr int kTableFigurePixels = 18;

// Decodes the bytes as UTF-8, which is how fromStdString() reads them, so accented names survive
// the step from the result structs to the widgets.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Shared by the pages' text lines. `figures` swaps the label's own face for the digital one; size
// and weight are then set on whichever face was chosen. The colour goes in by name(), which writes
// red, green and blue without alpha, so a translucent colour would come out opaque.
QLabel* label(const QString& t, QWidget* parent, int pixelSize, const QColor& colour,
              bool bold = false, bool figures = false) {
    auto* l = plainLabel(t, parent);
    QFont f = figures ? AppFonts::display(pixelSize) : l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

// An icon and a value on one line, the label below.
QWidget* statCard(char16_t icon, const QColor& iconColour, const QString& value,
                  const QColor& valueColour, const QString& caption, const char* name) {
    // Has no parent yet. It gets one when the row of cards it is added to joins the page's column,
    // and from then on the page deletes it.
    auto* card = new QWidget;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the card's object name, so its fill and rounded corners stay off the
    // labels inside. `name` therefore has to work as a style sheet identifier as well as an object
    // name.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                            .arg(QString::fromLatin1(name), kPanel.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(glyphLabel(icon, 20, iconColour, card));
    auto* v = label(value, card, 24, valueColour, true, true);
    v->setObjectName("statValue");
    line->addWidget(v);
    line->addStretch(1);
    column->addLayout(line);
    auto* c = label(caption, card, 12, kGrey);
    c->setObjectName("statLabel");
    c->setAlignment(Qt::AlignCenter);
    column->addWidget(c);
    return card;
}

// Paints each cell, then the shooter's row's part of its frame: the top and bottom edge of each
// of its cells, the left edge of the first and the right edge of the last, one outline round
// the row. The first and last columns keep their texts clear of that frame in every row (so a
// column's figures stay in line). The cut line's text stands between two thin rules of its
// green across the row.
class UserRowFrame : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // rankingView() spans the cut row over every column, so the view asks for one wide cell
        // here. The base class draws its centred text, then the rules are added at either side,
        // without the inset or the frame.
        if (index.data(QualificationTableModel::kCutRowRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            paintCutRules(painter, option, index);
            return;
        }
        // The row's band across the whole cell; the text within the inset.
        const QBrush band = qvariant_cast<QBrush>(index.data(Qt::BackgroundRole));
        // The model answers with a QColor for the shooter's row, which QVariant converts to a
        // solid brush. Other rows answer with an empty variant, which casts to a default brush of
        // style NoBrush, and nothing is filled.
        if (band.style() != Qt::NoBrush)
            painter->fillRect(option.rect, band);
        // The base class lays text out inside option.rect, so a copy with a narrower rect moves
        // the text while the band and the frame still use the full cell.
        QStyleOptionViewItem inset = option;
        inset.rect = insetRect(option.rect, index);
        QStyledItemDelegate::paint(painter, inset, index);
        if (!index.data(QualificationTableModel::kUserRowRole).toBool())
            return;
        const QRect r = option.rect;
        const QColor colour = kAmberText;
        // The strips are drawn after the text and inside the cell, so adjoining cells join into an
        // unbroken line. QRect's bottom() is top + height - 1, hence the + 1: a cell with top 0
        // and height 30 has bottom 29, and its lower strip starts at 28 and covers 28 and 29.
        painter->fillRect(QRect(r.left(), r.top(), r.width(), kFrameWidth), colour);
        painter->fillRect(QRect(r.left(), r.bottom() + 1 - kFrameWidth, r.width(), kFrameWidth),
                          colour);
        if (index.column() == 0)
            painter->fillRect(QRect(r.left(), r.top(), kFrameWidth, r.height()), colour);
        // The last column is asked of the model, not fixed, because the table has one shape with
        // the qualification mark and another without it.
        if (index.column() == index.model()->columnCount() - 1)
            painter->fillRect(QRect(r.right() + 1 - kFrameWidth, r.top(), kFrameWidth, r.height()),
                              colour);
    }

    // Columns sized to their contents take their width from here. The end columns ask for
    // kEdgeInset more, 2 + 3 = 5 pixels, which is what paint() takes away again; without it their
    // longest text would be cut. A table of a single column would get both insets.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int last = index.model()->columnCount() - 1;
        size.rwidth() += (index.column() == 0 ? kEdgeInset : 0) +
                         (index.column() == last ? kEdgeInset : 0);
        return size;
    }

protected:
    // The base paint() calls this to fill its option from the model, so the brush can be cleared
    // after that call and before drawing. Left in place, the translucent band would be laid a
    // second time over the inset part of the end cells and look stronger there than at the edge.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // paint() lays the band across the whole cell itself.
        if (!index.data(QualificationTableModel::kCutRowRole).toBool())
            option->backgroundBrush = Qt::NoBrush;
    }

private:
    // Narrows the first column from the left and the last from the right; cells between come back
    // unchanged. The amounts must match those sizeHint() adds.
    static QRect insetRect(const QRect& cell, const QModelIndex& index) {
        const int last = index.model()->columnCount() - 1;
        return cell.adjusted(index.column() == 0 ? kEdgeInset : 0, 0,
                             index.column() == last ? -kEdgeInset : 0, 0);
    }

    static void paintCutRules(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
        QFont font = option.font;
        const QVariant asked = index.data(Qt::FontRole);
        // The model's font sets nothing but bold. Resolving it against the option's font fills in
        // face and size the way the base class does when it draws, so the width measured below is
        // the width of the text on screen.
        if (asked.canConvert<QFont>())
            font = asked.value<QFont>().resolve(option.font);
        const int text = QFontMetrics(font).horizontalAdvance(index.data().toString());
        const QRect r = option.rect.adjusted(kCellPadding / 2, 0, -kCellPadding / 2, 0);
        const int middle = r.center().x();
        const int y = r.center().y();
        // Leaves kCutRuleGap on both sides of the centred text; (text + 1) / 2 gives an odd pixel
        // to the right half. In a cell from 0 to 399 the usable span is 7 to 392 and the middle
        // 199; a text 81 wide puts textLeft at 199 - 40 - 10 = 149 and textRight at 199 + 41 + 10
        // = 250.
        const int textLeft = middle - text / 2 - kCutRuleGap;
        const int textRight = middle + (text + 1) / 2 + kCutRuleGap;
        // In a cell too narrow for text and gap a rule would get a zero or negative width, so that
        // side is left out.
        if (textLeft > r.left())
            painter->fillRect(QRect(r.left(), y, textLeft - r.left(), 1), kCutGreen);
        if (r.right() > textRight)
            painter->fillRect(QRect(textRight, y, r.right() - textRight, 1), kCutGreen);
    }
};

// The KX Finals standings' grid, whose shooter's row is framed round its cells.
class StandingsBody : public QWidget {
public:
    using QWidget::QWidget;

    // Keeps one row at a time: a later call replaces the earlier one. `row` is a row of the grid,
    // where the headings take row 0, and a negative number means no frame.
    void frameRow(int row, const QColor& colour) {
        framedRow_ = row;
        frameColour_ = colour;
        update();
    }

protected:
    // Runs before the child labels paint themselves, so they lie on top. The frame stays visible
    // because it runs in the spacing around the cells, and the labels' backgrounds are
    // transparent.
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid || framedRow_ < 0)
            return;
        // The row's cells as its widgets fill them (cellRect() is not to be trusted once the
        // scroll area has asked the grid for a height for its width).
        QRect row;
        // Starts from a null rectangle, which united() ignores, and grows it over the cells that
        // exist in the row. A row with no cells leaves it invalid and nothing is drawn.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QLayoutItem* item = grid->itemAtPosition(framedRow_, c))
                row = row.united(item->geometry());
        if (!row.isValid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(frameColour_, kFrameWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the pen's width to keep the
        // line within the outset. Cells at (10, 40) sized 300 x 20 give an outer box at (2, 37) of
        // 316 x 26 and a path at (3, 38) of 314 x 24.
        const double inset = kFrameWidth / 2.0;
        painter.drawRoundedRect(QRectF(row.adjusted(-kFrameOutsetX, -kFrameOutsetY,
                                                    kFrameOutsetX, kFrameOutsetY))
                                    .adjusted(inset, inset, -inset, -inset),
                                6, 6);
    }

private:
    int framedRow_ = -1;
    QColor frameColour_;
};

QTableView* rankingView(QualificationTableModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    // A view does not take ownership of its delegate, so the delegate is made the view's child to
    // be deleted with it.
    view->setItemDelegate(new UserRowFrame(view));
    view->setObjectName("rankingTable");
    // Has to come before the header calls below that name a column: the header has no sections
    // until a model supplies them. The view does not own the model either; the page is its parent.
    view->setModel(model);
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QTableView { background: %1; color: %2; border: none; } "
                                       "QHeaderView::section { background: %3; color: %2; "
                                       "border: none; padding: 4px; }")
                            .arg(kPage.name(), kGrey.name(), kPanel.name()));
    auto* header = view->horizontalHeader();
    // Sets the mode for the whole header, so it must precede the two single-column modes, which it
    // would otherwise overwrite. The name column stretches and so takes up what the others leave.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(QualificationTableModel::name, QHeaderView::Stretch);
    header->setMinimumSectionSize(28);
    // The nation column keeps a code's width: a country written out in full (a player's own)
    // is cut with an ellipsis in its row rather than pushing every name aside.
    QFont bold = view->font();
    // The shooter's own nation is shown in bold, which tends to run wider, so the code is measured
    // in bold to fit in that row too.
    bold.setBold(true);
    // The wider of a code and the heading decides. With a code of 36 pixels and a heading of 30,
    // the column becomes 36 + 14 = 50 wide.
    const int width =
        std::max(nation_cell::codeWidth(bold),
                 QFontMetrics(header->font()).horizontalAdvance(QStringLiteral("NOC"))) +
        kCellPadding;
    header->setSectionResizeMode(QualificationTableModel::nation, QHeaderView::Fixed);
    header->resizeSection(QualificationTableModel::nation, width);
    // Without a cut line cutRow() is -1 and no span is set. The span is fixed to this row number,
    // so it relies on the model keeping its rows as they were when the view was built.
    const int cut = model->cutRow();
    if (cut >= 0)
        view->setSpan(cut, 0, 1, model->columnCount());
    return view;
}

QWidget* backButton(std::function<void()> back, QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("Back to Academy"), parent);
    b->setObjectName("backToAcademyButton");
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid "
                                    "#4B5563; border-radius: 8px; padding: 10px 16px; }")
                         .arg(kPanel.name()));
    // `parent` is the connection's context, so the connection ends when the page is destroyed. An
    // empty callback is accepted and makes the press do nothing.
    QObject::connect(b, &QPushButton::clicked, parent, [back] {
        if (back)
            back();
    });
    return b;
}

// Starts one export with what the page hands over: the window that hosts the save dialog and
// what a failure shows.
using StartPdf = std::function<void(QWidget* host, AcademyPdfFailed onFailed)>;

// "PDF": each press builds and saves again. The dialog may outlive the page (the press keeps its
// own copy of everything it exports), so a failure is shown in the window, if that still
// stands.
QPushButton* pdfButton(StartPdf start, QWidget* page) {
    auto* b = new QPushButton(QStringLiteral("PDF"), page);
    b->setObjectName("pdfButton");
    b->setIcon(AppFonts::glyphIcon(kPictureAsPdf, 20, Qt::white));
    b->setIconSize(QSize(20, 20));
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid "
                                    "#4B5563; border-radius: 8px; padding: 10px 16px; }")
                         .arg(kPanel.name()));
    QObject::connect(b, &QPushButton::clicked, page, [start = std::move(start), page] {
        // The captured `start` lives in the connection and goes with the page. The local copy
        // keeps the function, and the result held inside it, alive for the length of the call even
        // if the page is closed meanwhile.
        const StartPdf run = start;
        // Looked up at the press and not when the button is made, since the page is built before
        // the navigator has placed it in a window. The QPointer turns null when the window is
        // destroyed, which the failure callback checks before showing anything.
        const QPointer<QWidget> window(page->window());
        run(window, [window](const QString& error) {
            if (window)
                showTransientMessage(window, QStringLiteral("PDF export failed: ") + error, true);
        });
    });
    return b;
}

// The page's last line: "PDF" beside "Back to Academy".
QHBoxLayout* actionRow(StartPdf start, std::function<void()> back, QWidget* page) {
    // Returned without a parent; the page's column takes it over in addLayout(). The buttons are
    // already the page's children, so the layout arranges them but does not own them.
    auto* row = new QHBoxLayout;
    QWidget* pdf = pdfButton(std::move(start), page);
    QWidget* backTo = backButton(std::move(back), page);
    // The icon makes "PDF" the taller; the two stand as one line.
    const int height = std::max(pdf->sizeHint().height(), backTo->sizeHint().height());
    pdf->setMinimumHeight(height);
    backTo->setMinimumHeight(height);
    row->addWidget(pdf, 1);
    row->addWidget(backTo, 1);
    return row;
}

// The page's object name must be set before this call, because the selector is built from it once.
// The selector keeps the page's fill from spreading to its children.
void darkPage(QWidget* page) {
    // A QWidget subclass does not necessarily paint a style sheet background by itself; this
    // attribute makes it do so.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(
        QStringLiteral("#%1 { background: %2; }").arg(page->objectName(), kPage.name()));
}

}  // namespace

// --- QualificationTableModel -----------------------------------------------------------------

QualificationTableModel::QualificationTableModel(result_rows::Table table, bool showQualified,
                                                 QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)), showQualified_(showQualified) {}

// The cut line counts as a row of its own: 40 results with a cut give 41 rows. A valid parent
// means a question about a cell's children, and a flat table has none.
int QualificationTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return static_cast<int>(table_.rows.size()) + (table_.cutBefore ? 1 : 0);
}

// Without the mark, the count is the mark column's own index, which leaves that column off the
// end. This works as long as qualifiedMark stays the last entry before kColumns.
int QualificationTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return showQualified_ ? Column::kColumns : Column::qualifiedMark;
}

// cutBefore is the index of the first result below the line. The line takes that position in the
// model and pushes the results from there on down by one.
int QualificationTableModel::cutRow() const {
    return table_.cutBefore ? static_cast<int>(*table_.cutBefore) : -1;
}

// Turns a model row into a stored result. With the cut at 8, row 7 reads rows[7], row 8 is the
// line and gives null, and row 9 reads rows[8]. Null also stands for a row out of range, so data()
// compares with cutRow() to tell the two apart. The pointer refers into table_ and is not the
// caller's to delete.
const result_rows::Row* QualificationTableModel::rowAt(int row) const {
    const int cut = cutRow();
    if (row == cut)
        return nullptr;
    const int i = cut >= 0 && row > cut ? row - 1 : row;
    if (i < 0 || i >= static_cast<int>(table_.rows.size()))
        return nullptr;
    return &table_.rows[static_cast<std::size_t>(i)];
}

// Settles the cut line first, since it has no result to read from; past that block `row` is not
// null. Roles without an answer get an empty variant, which leaves the choice to the view and the
// delegate.
QVariant QualificationTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const result_rows::Row* row = rowAt(index.row());
    if (!row) {
        if (index.row() != cutRow())
            return {};
        switch (role) {
        case kCutRowRole:
            return true;
        case Qt::DisplayRole:
            // The text sits in column 0 because the span shows its top-left cell across the whole
            // width.
            return index.column() == 0 ? QStringLiteral("FINALS CUT") : QVariant();
        case Qt::ForegroundRole:
            return kCutGreen;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    const int column = index.column();
    // Answered for the whole row whatever the column, since the delegate asks each cell whether it
    // belongs to the frame.
    if (role == kUserRowRole)
        return row->isUser;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Column::rank:
            return row->rank;
        case Column::nation:
            return text(row->nation);
        case Column::name:
            return text(row->name);
        case Column::total:
            return text(row->totalText);
        case Column::qualifiedMark:
            return row->qualified ? QStringLiteral("Q") : QString();
        default:
            // The columns left over are the series, numbered in a run from s1, so s1 reads
            // series[0] and the fourth one series[3]. The index is not checked here: a new column
            // needs its own case above, or it would be read as a series.
            return text(row->series[static_cast<std::size_t>(column - Column::s1)]);
        }
    case Qt::ToolTipRole:
        // The whole of a nation cut to a code's width.
        return column == Column::nation && row->nation.size() > 3 ? text(row->nation) : QVariant();
    case Qt::ForegroundRole:
        // The order decides where cases overlap: the mark stays green even in the shooter's row,
        // and the shooter's amber comes before the white of a qualified row. White also needs the
        // mark column to be shown; in a table without it the other rows are all grey.
        if (column == Column::qualifiedMark)
            return kCutGreen;
        if (row->isUser)
            return kAmberText;
        return showQualified_ && row->qualified ? kWhite : kGrey;
    case Qt::BackgroundRole:
        if (row->isUser) {
            QColor band = kAmberText;
            // 40 of 255 is about 16 percent, a tint that lets the page's dark colour through and
            // keeps the amber text legible on it.
            band.setAlpha(40);
            return band;
        }
        return {};
    case Qt::FontRole:
        // The figures (rank, series, total) in the digital face, as the page's header and cards
        // show theirs; the nation, name and mark in the plain one.
        if (column == Column::rank || column == Column::total ||
            (column >= Column::s1 && column <= Column::s6)) {
            QFont f = AppFonts::display(kTableFigurePixels);
            f.setBold(row->isUser);
            return f;
        }
        // A default QFont with just bold set leaves its other attributes open, so the cell keeps
        // the view's face and size and gains the weight.
        if (row->isUser || column == Column::qualifiedMark) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column == Column::name)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == Column::total)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

// Vertical headings get no answer; the view hides that header. Alignment is handled before the
// text roles and follows data(), so a change to one column's alignment belongs in both places.
QVariant QualificationTableModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole) {
        // Each heading stands as its column's texts do.
        if (section == Column::name)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (section == Column::total)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Column::rank:
        return QStringLiteral("Rk");
    case Column::nation:
        return QStringLiteral("NOC");
    case Column::name:
        return QStringLiteral("Name");
    case Column::total:
        return QStringLiteral("Total");
    case Column::qualifiedMark:
        return QString();
    default:
        // Series are headed by number, counted from one: s1 gives 1 and s6 gives 6.
        return QString::number(section - Column::s1 + 1);
    }
}

// --- Revi Va ---------------------------------------------------------------------------------

RankMeResultPage::RankMeResultPage(RankMeResult result, std::function<void()> back,
                                   QWidget* parent)
    : QWidget(parent), result_(std::move(result)) {
    // The name comes first because darkPage() builds its selector from it.
    setObjectName("RankMeResultPage");
    darkPage(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    // The rank's colour depends on the rank within the field's size, so the same rank can be
    // coloured differently in a larger field.
    const QColor standing(result_rows::rankMeColour(result_.rank, result_.fieldSize));
    auto* chip = label(text(result_.tier) + QStringLiteral(" Tier  \u2022  ") +
                           text(result_.eventName),
                       this, 13, kAmberText, true);
    chip->setObjectName("tierChip");
    chip->setAlignment(Qt::AlignCenter);
    column->addWidget(chip);

    auto* header = new QHBoxLayout;
    auto* user = new QVBoxLayout;
    auto* total = label(text(result_.userTotalDisplay()), this, 40, kWhite, true, true);
    total->setObjectName("userTotal");
    user->addWidget(total);
    auto* name = label(text(result_.playerName), this, 14, kGrey);
    name->setObjectName("playerName");
    user->addWidget(name);
    // The stretch gives the left block the spare width, which pushes the place to the right edge.
    header->addLayout(user, 1);
    auto* place = new QVBoxLayout;
    auto* rank = label(QStringLiteral("#") + QString::number(result_.rank), this, 40, standing,
                       true, true);
    rank->setObjectName("rankValue");
    rank->setAlignment(Qt::AlignRight);
    place->addWidget(rank);
    auto* of = label(QStringLiteral("of ") + QString::number(result_.fieldSize), this, 14, kGrey);
    of->setObjectName("fieldLine");
    of->setAlignment(Qt::AlignRight);
    place->addWidget(of);
    header->addLayout(place);
    column->addLayout(header);

    // std::nullopt means no cut line, so model rows and results share their numbers, and `false`
    // leaves out the mark column. The model copies nothing back to result_; it works on its own
    // rows and is deleted with the page.
    model_ = new QualificationTableModel(
        result_rows::Table{result_rows::rankMeRows(result_), std::nullopt}, false, this);
    column->addWidget(rankingView(model_, this), 1);

    auto* cards = new QHBoxLayout;
    cards->addWidget(statCard(MaterialIcons::kMilitaryTech, kAmberText,
                              QStringLiteral("#") + QString::number(result_.rank), kWhite,
                              QStringLiteral("Rank"), "rankCard"));
    cards->addWidget(statCard(MaterialIcons::kPeople, QColor(result_rows::kBlue),
                              text(result_rows::percentText(result_rows::rankMeBeaten(result_))),
                              kWhite, QStringLiteral("Beaten"), "beatenCard"));
    cards->addWidget(statCard(MaterialIcons::kGroup, kGrey, QString::number(result_.fieldSize),
                              kWhite, QStringLiteral("Field"), "fieldCard"));
    column->addLayout(cards);
    // The closure captures a copy of result_ and not the page itself, so an export can finish
    // after the page is gone.
    column->addLayout(actionRow(
        [result = result_](QWidget* host, AcademyPdfFailed failed) {
            const RankMeResult copy = result;
            RankMePdfGenerator::shareRankMePdf(copy, host, std::move(failed));
        },
        std::move(back), this));
}

// --- Championship Sim ------------------------------------------------------------------------

ChampionshipResultPage::ChampionshipResultPage(ChampSimResult result, std::function<void()> back,
                                               QWidget* parent)
    : QWidget(parent), result_(std::move(result)) {
    setObjectName("ChampionshipResultPage");
    darkPage(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    result_rows::Table table = result_rows::championshipTable(result_);
    // Starts from the result's own place, then takes the rank of the shooter's row if the table
    // has one. The header thus shows the same number as the framed row below it.
    int shownPlace = result_.place;
    for (const auto& row : table.rows)
        if (row.isUser)
            shownPlace = row.rank;

    auto* head = new QWidget(this);
    head->setObjectName("resultHeader");
    head->setAttribute(Qt::WA_StyledBackground);
    // Green for a place in the finals, indigo otherwise. headTo serves again below as the
    // background that the place and badge colours are matched against.
    const QColor headFrom(result_.madeFinals ? 0xFF065F46 : 0xFF3730A3);
    const QColor headTo(result_.madeFinals ? 0xFF047857 : 0xFF4338CA);
    head->setStyleSheet(
        QStringLiteral("#resultHeader { border-radius: 12px; background: qlineargradient(x1:0, "
                       "y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(headFrom.name(), headTo.name()));
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(16, 12, 16, 12);
    auto* competition = label(text(result_.competitionName), head, 13, kWhite);
    competition->setObjectName("competitionName");
    competition->setAlignment(Qt::AlignCenter);
    headColumn->addWidget(competition);
    auto* event = label(text(result_.eventCode) + QStringLiteral("  -  Qualification"), head, 13,
                        kWhite, true);
    event->setObjectName("eventLine");
    event->setAlignment(Qt::AlignCenter);
    headColumn->addWidget(event);
    auto* figures = new QHBoxLayout;
    auto* user = new QVBoxLayout;
    auto* total = label(text(result_.userTotalDisplay()), head, 40, kWhite, true, true);
    total->setObjectName("userTotal");
    user->addWidget(total);
    auto* name = label(text(result_.playerName), head, 14, kWhite);
    name->setObjectName("playerName");
    user->addWidget(name);
    figures->addLayout(user, 1);
    auto* placeBox = new QVBoxLayout;
    // The colour is fitted to headTo, the stop where the diagonal gradient ends at the lower
    // right, because the place stands on that side. kReadableLarge is passed for these 40-pixel
    // figures, while the smaller badge text uses the default.
    auto* place = label(QStringLiteral("#") + QString::number(shownPlace), head, 40,
                        QColor::fromRgba(readableOn(result_rows::placeColour(result_),
                                                    headTo.rgba(), kReadableLarge)),
                        true, true);
    place->setObjectName("placeValue");
    place->setAlignment(Qt::AlignRight);
    placeBox->addWidget(place);
    auto* of = label(QStringLiteral("of ") + QString::number(result_.fieldSize), head, 14, kWhite);
    of->setObjectName("fieldLine");
    of->setAlignment(Qt::AlignRight);
    placeBox->addWidget(of);
    figures->addLayout(placeBox);
    headColumn->addLayout(figures);
    // The trophy and its text take the same fitted amber and are centred by a stretch on either
    // side. Without a place in the finals the row is not created, so the header is shorter.
    if (result_.madeFinals) {
        auto* badge = new QHBoxLayout;
        badge->addStretch(1);
        const QColor amber = QColor::fromRgba(readableOn(kAmberText.rgba(), headTo.rgba()));
        badge->addWidget(glyphLabel(MaterialIcons::kEmojiEvents, 18, amber, head));
        auto* qualified = label(QStringLiteral("FINALS QUALIFIED"), head, 13, amber, true);
        qualified->setObjectName("finalsBadge");
        badge->addWidget(qualified);
        badge->addStretch(1);
        headColumn->addLayout(badge);
    }
    column->addWidget(head);

    // Must come before the next statement, which moves the table into the model and leaves nothing
    // dependable to read here.
    std::vector<LeaderboardPdfEntry> pdfEntries = ChampionshipPdfGenerator::entriesFrom(table);
    // `true` adds the mark column and with it the white text of qualified rows. The cut line
    // appears if the table carries a cutBefore.
    model_ = new QualificationTableModel(std::move(table), true, this);
    column->addWidget(rankingView(model_, this), 1);

    auto* cards = new QHBoxLayout;
    cards->addWidget(statCard(MaterialIcons::kTrendingUp, QColor(result_rows::gapColour(result_)),
                              text(result_rows::gapText(result_)),
                              QColor(result_rows::gapColour(result_)),
                              QStringLiteral("Gap to Finals"), "gapCard"));
    cards->addWidget(statCard(MaterialIcons::kPeople, QColor(result_rows::kBlue),
                              text(result_rows::percentText(result_.percentBeaten)), kWhite,
                              QStringLiteral("Beaten"), "beatenCard"));
    cards->addWidget(statCard(MaterialIcons::kGroup, kGrey, QString::number(result_.fieldSize),
                              kWhite, QStringLiteral("Field"), "fieldCard"));
    column->addLayout(cards);
    // Exports the entries taken from the table on screen, so the PDF's rows and the page's come
    // from one source. Both captures are copied again at each press and can serve any number of
    // exports.
    column->addLayout(actionRow(
        [result = result_, entries = std::move(pdfEntries)](QWidget* host,
                                                            AcademyPdfFailed failed) {
            const ChampSimResult copy = result;
            const std::vector<LeaderboardPdfEntry> rows = entries;
            ChampionshipPdfGenerator::shareQualificationPdf(rows, copy, host, std::move(failed));
        },
        std::move(back), this));
}

// --- KX Finals --------------------------------------------------------------------------------

KXFinalsResultPage::KXFinalsResultPage(KXFinalsResult result, std::function<void()> back,
                                       QWidget* parent)
    : QWidget(parent), result_(std::move(result)) {
    setObjectName("KXFinalsResultPage");
    darkPage(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    auto* event = label(QStringLiteral("KX Finals  \u2022  ") + text(result_.eventName()), this,
                        13, kAmberText, true);
    event->setObjectName("eventLine");
    event->setAlignment(Qt::AlignCenter);
    column->addWidget(event);
    // `final` is an ordinary name here; C++ gives the word its special meaning only in certain
    // places of a declaration.
    auto* final = label(text(result_.competitionName) + QStringLiteral("  -  ") +
                            text(result_.competitionCity),
                        this, 13, kWhite);
    final->setObjectName("competitionLine");
    final->setAlignment(Qt::AlignCenter);
    column->addWidget(final);

    auto* header = new QHBoxLayout;
    auto* user = new QVBoxLayout;
    auto* total =
        label(text(format::fixed(result_.userTotal, 1)), this, 40, kWhite, true, true);
    total->setObjectName("userTotal");
    user->addWidget(total);
    auto* name = label(text(result_.userName), this, 14, kGrey);
    name->setObjectName("playerName");
    user->addWidget(name);
    header->addLayout(user, 1);
    const QColor placeColour(kx_result_rows::placeColour(result_.placement));
    // An empty text means a placement without a medal. The badge then shows the ordinal and the
    // trophy beside it is left out, so this one string decides both.
    const std::string medal = kx_result_rows::medal(result_.placement);
    if (!medal.empty())
        header->addWidget(glyphLabel(MaterialIcons::kEmojiEvents, 28, placeColour, this));
    auto* badge = label(medal.empty() ? text(ordinal(result_.placement)) : text(medal), this, 28,
                        placeColour, true, true);
    badge->setObjectName("medalBadge");
    header->addWidget(badge);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("standingsScroll");
    // Lets the body follow the viewport's width, which gives the name column spare room to stretch
    // into.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #standingsBody { background: %1; }")
                              .arg(kPage.name()));
    auto* body = new StandingsBody(scroll);
    body->setObjectName("standingsBody");
    auto* grid = new QGridLayout(body);
    // Room round the cells for the shooter's frame: beside the row, and between the rows.
    grid->setContentsMargins(kFrameOutsetX + 2, kFrameOutsetY + 2, kFrameOutsetX + 2,
                             kFrameOutsetY + 2);
    grid->setHorizontalSpacing(16);
    // Twice the outset: of the 6 pixels between two rows the frame uses 3 on its side, and so
    // stops halfway to the next row.
    grid->setVerticalSpacing(2 * kFrameOutsetY);
    const QStringList headings{"Rk", "NOC", "Name", "Total", "Status"};
    // The heading's position is also its grid column, and the cells below use the same numbers 0
    // to 4. The alignments are chosen to match: totals to the right, status centred, the rest to
    // the left.
    for (int c = 0; c < headings.size(); ++c) {
        auto* h = label(headings[c], body, 12, kGrey, true);
        h->setAlignment(c == 3 ? Qt::AlignRight | Qt::AlignVCenter
                               : c == 4 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(h, 0, c);
    }
    // Grid row 0 holds the headings, so the first entry goes in row 1. `r` counts grid rows and is
    // separate from the position shown in the cell.
    int r = 1;
    for (const auto& row : kx_result_rows::rows(result_)) {
        // The rows keep their standing's colour; an eliminated grey is lifted to a shade that
        // reads on the dark page.
        const QColor colour = QColor::fromRgba(readableOn(row.colour, kPage.rgba()));
        // Takes `r` by reference and so fills the current grid row. The object names come from row
        // and column: the name of the third entry is standing3_2. Strikeout is limited to column
        // 2, so a struck entry still shows its figures plainly.
        auto cell = [&](const QString& t, int c, Qt::Alignment align, const QColor& col) {
            auto* l = label(t, body, 14, col, row.isUser);
            l->setObjectName(QStringLiteral("standing%1_%2").arg(r).arg(c));
            QFont f = l->font();
            f.setStrikeOut(row.struck && c == 2);
            l->setFont(f);
            l->setAlignment(align | Qt::AlignVCenter);
            grid->addWidget(l, r, c);
        };
        cell(QString::number(row.position), 0, Qt::AlignLeft, colour);
        cell(text(row.nation), 1, Qt::AlignLeft,
             row.isUser ? colour.lighter(130) : colour);
        // Fetches the label that the call above has just placed, so it has to follow that call.
        // The cast holds because cell() puts nothing but labels into the grid.
        nation_cell::fitToCode(static_cast<QLabel*>(grid->itemAtPosition(r, 1)->widget()));
        cell(text(row.name), 2, Qt::AlignLeft, colour);
        cell(text(row.totalText), 3, Qt::AlignRight, colour);
        cell(text(row.status), 4, Qt::AlignHCenter,
             QColor::fromRgba(readableOn(row.statusColour, kPage.rgba())));
        // The frame takes the row's fitted colour, so it matches the text inside it. It must be
        // set before `r` moves on.
        if (row.isUser)
            body->frameRow(r, colour);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    // After the loop `r` is one past the last entry. This empty row takes the spare height, so a
    // short list stays together at the top instead of spreading over the page.
    grid->setRowStretch(r, 1);
    // Called once the body has its layout, as QScrollArea requires for the widget to be shown. The
    // scroll area owns the body from here on.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* cards = new QHBoxLayout;
    // Placements 1, 2 and 3 share gold on this card and 4 onwards is blue, while the badge above
    // takes its colour from placeColour().
    const QColor placementColour(result_.placement <= 3 ? kx_result_rows::kGold
                                                        : kx_result_rows::kBlue);
    cards->addWidget(statCard(MaterialIcons::kEmojiEvents, placementColour,
                              text(result_.medalText()), placementColour,
                              QStringLiteral("Placement"), "placementCard"));
    cards->addWidget(statCard(MaterialIcons::kTrendingUp, QColor(kx_result_rows::kScoreGreen),
                              text(format::fixed(result_.userTotal, 1)),
                              QColor(kx_result_rows::kScoreGreen), QStringLiteral("Score"),
                              "scoreCard"));
    cards->addWidget(statCard(MaterialIcons::kGroup, QColor(kx_result_rows::kBelowPodium),
                              QString::number(result_.standings.size()),
                              QColor(kx_result_rows::kBelowPodium), QStringLiteral("Field"),
                              "fieldCard"));
    column->addLayout(cards);
    column->addLayout(actionRow(
        [result = result_](QWidget* host, AcademyPdfFailed failed) {
            const KXFinalsResult copy = result;
            KXFinalsPdfGenerator::shareKXFinalsPdf(copy, host, std::move(failed));
        },
        std::move(back), this));
}

// --- The pages on a navigator ----------------------------------------------------------------

void NavigatorCompetitionPages::openRankMeResult(const RankMeResult& result, Closed closed) {
    // The closures below hold the navigator's address rather than `this`, so they do not depend on
    // this object still existing. The navigator itself must outlive them.
    Navigator* nav = &navigator_;
    navigator_.pushForResult(
        [nav, result]() -> QWidget* {
            // The back callback is needed to construct the page, yet it must name that page to the
            // navigator. The shared holder bridges this: it is empty during construction and
            // filled right after. As a QPointer it turns null when the page is destroyed, so a
            // late call does nothing.
            auto self = std::make_shared<QPointer<QWidget>>();
            auto* page = new RankMeResultPage(result, [nav, self] {
                if (*self)
                    nav->popWithResult({}, *self);
            });
            *self = page;
            return page;
        },
        [closed](const std::any&) {
            if (closed)
                closed();
        });
}

void NavigatorCompetitionPages::openChampionshipResult(const ChampSimResult& result,
                                                       Closed closed) {
    Navigator* nav = &navigator_;
    // The factory captures the result by value, since the caller's reference need not last until
    // the navigator builds the page.
    navigator_.pushForResult(
        [nav, result]() -> QWidget* {
            auto self = std::make_shared<QPointer<QWidget>>();
            auto* page = new ChampionshipResultPage(result, [nav, self] {
                if (*self)
                    nav->popWithResult({}, *self);
            });
            *self = page;
            return page;
        },
        [closed](const std::any&) {
            if (closed)
                closed();
        });
}

void NavigatorCompetitionPages::openKXFinalsResult(const KXFinalsResult& result, Closed closed) {
    Navigator* nav = &navigator_;
    navigator_.pushForResult(
        [nav, result]() -> QWidget* {
            auto self = std::make_shared<QPointer<QWidget>>();
            auto* page = new KXFinalsResultPage(result, [nav, self] {
                if (*self)
                    nav->popWithResult({}, *self);
            });
            *self = page;
            return page;
        },
        [closed](const std::any&) {
            // The page pops with an empty std::any, so the value is ignored and the callback
            // merely reports the closing. A caller that passes no `closed` is accepted.
            if (closed)
                closed();
        });
}

void NavigatorCompetitionPages::showKXFinalsStandings(const KXFinalsBreakStandings& standings,
                                                      Closed closed) {
    // The standings open over the navigator's top page. With no page to host them, the request
    // goes to logged_ instead, callback included; `closed` is moved in one branch or the other,
    // never in both.
    QWidget* host = navigator_.top();
    if (!host) {
        logged_.showKXFinalsStandings(standings, std::move(closed));
        return;
    }
    KXFinalsStandingsPanel::open(host, standings, std::move(closed));
}

}  // namespace korvex
