/*
 * Builds the pages of the session review as Qt widgets. ReviewPageBuilder::build picks the kind of
 * page by index; the page takes its wording from review_texts and its data from the request and
 * the statistics, and is returned without a parent, so the caller owns it. Small helpers give
 * cards and labels their shared look, while SquareBox, FaceAndTable and OverviewPage rearrange
 * their content on resize. Targets are drawn by ReviewTargetView, which asks the face factory for
 * a painter at each paint. A finished overview page can still have its coach's card replaced or
 * removed through setOverviewCoachCard.
 */
#include "review/ui/review_pages.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "faces/target_auto_zoom.h"
#include "faces/target_faces.h"
#include "faces/target_overlays.h"
#include "review/review_layout.h"
#include "review/review_texts.h"
#include "ui/app_fonts.h"
#include "ui/click_gesture.h"
#include "ui/material_icons.h"
#include "ui/round_photo.h"

namespace korvex {

namespace {

// Lays its one child out as the largest square that fits, centred across and at the top: a face
// drawn into a narrow or flat box would be scaled to one side and cut on the other.
class SquareBox : public QWidget {
public:
    SquareBox(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
        // The pages create the child without a parent; taking it over here makes this box
        // responsible for deleting it.
        child_->setParent(this);
    }
    QSize sizeHint() const override { return child_->sizeHint(); }
    // The child's explicit minimum is the floor for the box: a ReviewTargetView asks for 80 by 80,
    // so a layout keeps at least that much room.
    QSize minimumSizeHint() const override { return child_->minimumSize(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int side = std::min(width(), height());
        // A box of 300 by 200 gives side 200 and x = 50, so the child spans 50 to 250. A box of
        // 200 by 300 also gives 200, with the spare 100 left below.
        child_->setGeometry((width() - side) / 2, 0, side, side);
    }

private:
    QWidget* child_;
};

// A series card's face and shot table: side by side where that leaves the face the larger square,
// else the face above the table (a tall narrow card).
class FaceAndTable : public QWidget {
public:
    FaceAndTable(QWidget* face, QWidget* table, QWidget* parent)
        : QWidget(parent), box_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
        box_->setContentsMargins(0, 0, 0, 0);
        box_->addWidget(face);
        box_->addWidget(table);
        // The layout already runs left to right, but its stretches are still 0, which is what lets
        // this first call past the early return in arrange.
        arrange(QBoxLayout::LeftToRight);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Works out the side the face would get in both arrangements. At 700 by 400 that is
        // min(400, 300) = 300 beside the table and min(700, 240) = 240 above it, so they stand
        // side by side. At 300 by 600 it is about 129 against 300, so the face goes on top. A tie
        // stays side by side.
        const double beside = std::min<double>(height(), width() * kFaceShareBeside);
        const double above = std::min<double>(width(), height() * kFaceShareAbove);
        arrange(above > beside ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        QWidget::resizeEvent(event);
    }

private:
    // The shares below are these stretches as fractions, 3 / (3 + 4) and 3 / (3 + 2). Change them
    // together, or resizeEvent decides by sizes the layout does not give.
    static constexpr int kFaceStretchBeside = 3, kTableStretchBeside = 4;
    static constexpr int kFaceStretchAbove = 3, kTableStretchAbove = 2;
    static constexpr double kFaceShareBeside = 3.0 / 7.0;
    static constexpr double kFaceShareAbove = 3.0 / 5.0;

    void arrange(QBoxLayout::Direction direction) {
        // Most resize steps keep the direction, and the layout is then left alone. The stretch
        // test is there for the first call, when the direction already matches but no stretch is
        // set.
        if (box_->direction() == direction && box_->stretch(0) != 0)
            return;
        box_->setDirection(direction);
        const bool aboveTable = direction == QBoxLayout::TopToBottom;
        // Index 0 is the face and 1 the table, in the order the constructor added them.
        box_->setStretch(0, aboveTable ? kFaceStretchAbove : kFaceStretchBeside);
        box_->setStretch(1, aboveTable ? kTableStretchAbove : kTableStretchBeside);
    }

    QBoxLayout* box_;
};

// Colours are written 0xAARRGGBB; the leading FF makes them opaque.
constexpr QRgb kInk = 0xFF1F2937;
constexpr QRgb kMuted = 0xFF6B7280;
// The muted grey is too pale on a tinted card: a shade darker reads there.
constexpr QRgb kMutedOnTint = 0xFF4B5563;
constexpr QRgb kCardBorder = 0xFFE5E7EB;
constexpr QRgb kPendingTint = 0xFFEFF6FF;
constexpr QRgb kShade = 0xFFF9FAFB;
constexpr QRgb kQuickGreen = 0xFF16A34A;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Gives the form style sheets take: 0xFF1F2937 becomes #1f2937. The alpha is dropped, so a
// translucent colour has to be written as rgba(), as positionBreakdown does.
QString rgb(QRgb c) {
    return QColor::fromRgba(c).name(QColor::HexRgb);
}

// Every text here may carry a name from a profile or a file: plain text only.
QLabel* label(const QString& text, QWidget* parent, int pixelSize = 13, bool bold = false,
              QRgb color = kInk) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    // The colour lives in the label's own style sheet. A caller that sets another sheet replaces
    // this one and has to name the text colour again, as the chips do.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgb(color)));
    return l;
}

// One line of text cut with an ellipsis where its box ends (long or hostile names).
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A width of 1 lets a layout squeeze the label below its text; QLabel's own hint would hold
    // the row as wide as the whole name. The height stays QLabel's, so the line is not cut
    // vertically.
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        // The ink comes from the palette, which is why elided sets WindowText there, where label
        // writes a style sheet.
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect();
        // The cut is made anew at each paint against the current width, so it follows a resize
        // while text() keeps the full string. TextSingleLine keeps a name containing a line break
        // on one line.
        p.drawText(r, static_cast<int>(alignment()) | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

QLabel* elided(const QString& text, QWidget* parent, int pixelSize, bool bold, QRgb color) {
    auto* l = new ElidedLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(color));
    l->setPalette(pal);
    l->setToolTip(text);
    return l;
}

// The style rule is bound to the object name, so the border does not spread to the labels inside,
// which are QFrames too. Renaming a card would lose its look; that is why callers put titles into
// properties such as "sectionTitle" instead.
QFrame* card(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName("reviewCard");
    f->setStyleSheet(QStringLiteral("#reviewCard { background: white; border: 1px solid %1; "
                                    "border-radius: 8px; }")
                         .arg(rgb(kCardBorder)));
    return f;
}

QFrame* sectionWidget(const review_texts::Section& section, QWidget* parent) {
    auto* f = card(parent);
    f->setProperty("sectionTitle", qs(section.title));
    auto* col = new QVBoxLayout(f);
    col->addWidget(label(qs(section.title), f, 16, true));
    auto* line = new QFrame(f);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(kCardBorder)));
    col->addWidget(line);
    for (const auto& l : section.lines) {
        auto* row = new QHBoxLayout;
        auto* name = label(qs(l.label), f, 13, false, kMuted);
        row->addWidget(name);
        // The stretch takes the free width, pushing the caption to the left edge and the value to
        // the right.
        row->addStretch(1);
        auto* valueCol = new QVBoxLayout;
        auto* value = label(qs(l.value), f, l.score ? 18 : 13, true);
        // Value and subtitle are named after the line's label, so a lookup by object name can
        // reach them. Two lines with the same label in one section would share a name.
        value->setObjectName(QStringLiteral("value:") + qs(l.label));
        value->setAlignment(Qt::AlignRight);
        valueCol->addWidget(value);
        if (l.subtitle) {
            auto* sub = label(qs(*l.subtitle), f, 12, false, kMuted);
            sub->setObjectName(QStringLiteral("subtitle:") + qs(l.label));
            sub->setAlignment(Qt::AlignRight);
            valueCol->addWidget(sub);
        }
        row->addLayout(valueCol);
        col->addLayout(row);
    }
    // Spare height gathers below the last line, so the rows stay together at the top when a
    // neighbouring card is taller.
    col->addStretch(1);
    return f;
}

// Room between a position's average and its inner-ten count.
constexpr int kStatColumnGap = 16;

// A figure over its caption, centred in a column as wide as `widest` written as the figure.
QVBoxLayout* statColumn(const char* name, const QString& value, const QString& caption,
                        const QString& widest, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    QLabel* figure = label(value, parent, 14, true);
    figure->setObjectName(QLatin1String(name));
    QLabel* under = label(caption, parent, 11, false, kMutedOnTint);
    // The value is measured along with `widest`, so a longer figure widens its own column instead
    // of being cut. The columns of different rows line up as long as no value is wider than the
    // sample: with "00", a count of 7 fits, while 100 pushes its own column wider.
    const int width = std::max({QFontMetrics(figure->font()).horizontalAdvance(widest),
                                QFontMetrics(figure->font()).horizontalAdvance(value),
                                QFontMetrics(under->font()).horizontalAdvance(caption)});
    for (QLabel* l : {figure, under}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(width);
        column->addWidget(l);
    }
    return column;
}

// Builds a tinted box for each position with chip, totals, average and inner tens. The chips are
// collected on the way, because their common width is known only once the last row exists.
QFrame* positionBreakdown(const ReviewRequest& r, QWidget* parent) {
    auto* f = card(parent);
    f->setProperty("sectionTitle", QStringLiteral("Position Breakdown"));
    auto* col = new QVBoxLayout(f);
    col->addWidget(label(QStringLiteral("Position Breakdown"), f, 16, true));
    std::vector<QLabel*> chips;
    for (const auto& p : review_texts::positionBreakdown(r)) {
        QColor tint = QColor::fromRgba(p.color);
        // 26 of 255 is about a tenth. The style sheet below writes the same alpha, and drawnOver
        // needs it in the colour to work out the shade that results on the white card; change both
        // together.
        tint.setAlpha(26);
        auto* box = new QFrame(f);
        box->setObjectName(QStringLiteral("position:") + qs(p.chip));
        // The rule names this box, so the labels inside do not take the tint a second time. A
        // colon in a selector would start a pseudo-state, so it is replaced by an underscore here
        // and then in the object name itself; the two have to stay equal for the rule to match.
        box->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(%2,%3,%4,26); "
                                          "border-radius: 6px; }")
                               .arg(box->objectName().replace(u':', u'_'))
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue()));
        box->setObjectName(box->objectName().replace(u':', u'_'));
        auto* row = new QHBoxLayout(box);
        // The position's colour in the shades that read: as the chip's fill under white text,
        // and as the total's ink on the box's tint of the white card.
        const Argb behind = drawnOver(tint.rgba(), 0xFFFFFFFF);
        auto* chip = label(qs(p.chip), box, 12, true, 0xFFFFFFFF);
        // Replaces the sheet that label set, so the white text is stated again along with the
        // fill.
        chip->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 4px; "
                                           "padding: 2px 6px;")
                                .arg(rgb(readableOn(p.color, 0xFFFFFFFF))));
        chip->setObjectName("positionChip");
        row->addWidget(chip);
        chips.push_back(chip);
        auto* totals = new QVBoxLayout;
        QLabel* total = label(qs(p.totalText()), box, 16, true,
                              readableOn(p.color, behind, readableMinimum(16, true)));
        total->setObjectName("positionTotal");
        totals->addWidget(total);
        totals->addWidget(label(qs(p.shotsText()), box, 11, false, kMutedOnTint));
        row->addLayout(totals);
        row->addStretch(1);
        // The average and the inner tens stand in columns of their own, as wide in every row
        // (the widest figure each can show), centred over their captions and well apart.
        row->addLayout(statColumn("positionAverage", qs(p.averageText()), QStringLiteral("Avg"),
                                  QStringLiteral("10.90"), box));
        row->addSpacing(kStatColumnGap);
        row->addLayout(statColumn("positionInnerTens",
                                  QString::fromStdString(format::integer(p.innerTens)),
                                  QStringLiteral("X"), QStringLiteral("00"), box));
        col->addWidget(box);
    }
    // The chips share the widest one's width, so the totals after them start on one line.
    int chipWidth = 0;
    for (QLabel* chip : chips) {
        // Polishing applies the style sheet, so the size hint below counts the chip's padding. A
        // hint taken earlier could come out too narrow.
        chip->ensurePolished();
        chipWidth = std::max(chipWidth, chip->sizeHint().width());
    }
    for (QLabel* chip : chips) {
        chip->setAlignment(Qt::AlignCenter);
        chip->setMinimumWidth(chipWidth);
    }
    col->addStretch(1);
    return f;
}

// The Overview page: sections side by side in a landscape window whose short side is at least
// 600 pixels, else one column.
class OverviewPage : public QWidget {
public:
    OverviewPage(const ReviewRequest& r, const SessionStats& s) {
        setObjectName("overviewPage");
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        // Top band: photo, name, category | event.
        auto* band = new QFrame(this);
        band->setObjectName("overviewBand");
        band->setStyleSheet("#overviewBand { background: #1F2937; }");
        auto* bandRow = new QHBoxLayout(band);
        // The player's photo, or the default avatar without a player or a readable photo.
        auto* avatar = new RoundPhoto(48, band);
        avatar->setObjectName("avatar");
        avatar->unsetCursor();  // nothing to open from here
        if (r.player)
            avatar->setPhoto(r.player->photoPath, r.player->isMale);
        bandRow->addWidget(avatar);
        auto* names = new QVBoxLayout;
        auto* name = elided(qs(review_texts::playerNameText(r.player)), band, 22, true, 0xFFFFFFFF);
        name->setObjectName("playerName");
        QFont display = AppFonts::display(24);
        display.setBold(true);
        // Takes the place of the 22 pixel font elided set; the cut follows, since ElidedLabel
        // measures with its current font when it paints.
        name->setFont(display);
        name->setMinimumWidth(1);
        names->addWidget(name);
        auto* sub = label(
            qs(review_texts::categoryText(r) + " | " + review_texts::eventText(r)),
            band, 13, false, 0xFFD1D5DB);
        sub->setObjectName("playerCategory");
        // An explicit minimum overrides the label's own size hint, so a long category and event
        // text cannot force the window wider.
        sub->setMinimumWidth(1);
        names->addWidget(sub);
        bandRow->addLayout(names, 1);
        // Shots of the developer tool are no shooter's result: said where the page begins.
        if (const auto mark = review_texts::simulatedShotsMark(r)) {
            auto* chip = label(qs(*mark), band, 13, true, 0xFF1F2937);
            chip->setObjectName("simulatedShotsMark");
            chip->setStyleSheet(
                QStringLiteral("color: #1F2937; background: #FBBF24; "
                               "border-radius: 4px; padding: 4px 8px;"));
            bandRow->addWidget(chip, 0, Qt::AlignVCenter);
        }
        outer->addWidget(band);

        auto* scroll = new QScrollArea(this);
        // The body takes the width of the viewport and scrolls once its sections need more height
        // than there is. The band was added to the outer layout, so it stays in view.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget;
        auto* bodyCol = new QVBoxLayout(body);
        bodyCol->setContentsMargins(0, 0, 0, 0);
        bodyCol->setSpacing(0);
        // The coach's card comes first, above every section in both layouts; the slot takes no
        // room while there is no card.
        coachSlot_ = new QWidget(body);
        coachSlot_->setObjectName("coachCardSlot");
        auto* slotCol = new QVBoxLayout(coachSlot_);
        // There is no bottom margin here, because setCoachCard adds the gap below together with
        // the card.
        slotCol->setContentsMargins(9, 9, 9, 0);
        slotCol->setSpacing(0);
        bodyCol->addWidget(coachSlot_);
        grid_ = new QGridLayout;
        bodyCol->addLayout(grid_, 1);
        // The sections are built once and kept in display order. Later changes of layout only move
        // these widgets between grid cells, so nothing is rebuilt when the window turns.
        for (const auto& section : review_texts::overviewSections(r, s))
            sections_.push_back(sectionWidget(section, body));
        if (review_texts::showsPositionBreakdown(r))
            sections_.push_back(positionBreakdown(r, body));
        if (r.notes)
            notes_ = notesCard(*r.notes, body);
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);
        // sideBySide_ is already false, but the grid is still empty, so arrange does not return
        // early and places the sections for the first time.
        arrange(false);
    }
    bool sideBySide() const { return sideBySide_; }
    // Puts the coach's card (or nothing) in its place, replacing the one shown before.
    void setCoachCard(QWidget* card) {
        // The cast holds because the constructor gives the slot a QVBoxLayout. The page takes
        // ownership of the card; pass a new one each time, since the card already shown is queued
        // for deletion below.
        auto* col = static_cast<QVBoxLayout*>(coachSlot_->layout());
        while (QLayoutItem* item = col->takeAt(0)) {
            // Out of the page at once; deleted once the event that asked for the new card is done.
            if (QWidget* w = item->widget()) {
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            // takeAt hands the layout item over to the caller, and deleting it leaves its widget
            // alone. The spacing below the card is an item without a widget, so it is simply
            // dropped.
            delete item;
        }
        // Emptying the slot would not be enough: its top margin would still take 9 pixels. A
        // hidden widget takes no room in the layout.
        coachSlot_->setVisible(card != nullptr);
        if (!card)
            return;
        card->setParent(coachSlot_);
        col->addWidget(card);
        col->addSpacing(8);
        // A widget added to a shown page would only be shown on a later turn of the event loop,
        // and the page would be painted once without it.
        card->show();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Judged by the whole window, not by this page, which may be smaller than it. 1024 by 768
        // goes side by side; 768 by 1024, 800 by 800 and 1024 by 599 stay in one column.
        const QWidget* w = window();
        const QSize sz = w ? w->size() : size();
        arrange(sz.width() > sz.height() && std::min(sz.width(), sz.height()) >= 600);
    }

private:
    void arrange(bool side) {
        // Resize events come in quick succession while a window is dragged, and only a change of
        // layout needs the grid refilled. The count lets the first call from the constructor
        // through.
        if (side == sideBySide_ && grid_->count() > 0)
            return;
        sideBySide_ = side;
        // Taking a widget out of the grid neither deletes nor hides it; it stays a child of the
        // scroll body and only loses its cell. All leave before the first is put back, so no old
        // cell remains in use.
        for (QWidget* w : sections_)
            grid_->removeWidget(w);
        for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
            if (side)
                grid_->addWidget(sections_[i], 0, i);
            else
                grid_->addWidget(sections_[i], i, 0);
        }
        // The note runs the whole width below the sections.
        if (notes_) {
            grid_->removeWidget(notes_);
            // With three sections the note takes row 1 across columns 0 to 2, or row 3 of the
            // single column. The span is held at 1 or more for a page without sections.
            const int n = static_cast<int>(sections_.size());
            if (side)
                grid_->addWidget(notes_, 1, 0, 1, std::max(n, 1));
            else
                grid_->addWidget(notes_, n, 0);
        }
        // Columns 0 to 3 are set on each change, so stretches left from the other layout are
        // cleared. Three sections side by side give 1, 1, 1, 0; one column gives 0 throughout.
        for (int i = 0; i < 4; ++i) {
            grid_->setColumnStretch(i, side && i < static_cast<int>(sections_.size()) ? 1 : 0);
        }
        // Makes the current layout readable through a plain QWidget pointer, as the class itself
        // is local to this source.
        setProperty("sideBySide", side);
    }
    static QFrame* notesCard(const std::string& text, QWidget* parent) {
        auto* f = card(parent);
        f->setProperty("sectionTitle", QStringLiteral("Notes"));
        auto* col = new QVBoxLayout(f);
        col->addWidget(label(QStringLiteral("Notes"), f, 16, true));
        auto* body = label(qs(text), f, 13);
        body->setObjectName("sessionNotes");
        // Wrapping lets a long note grow downwards in the scrolling body instead of widening the
        // page.
        body->setWordWrap(true);
        col->addWidget(body);
        return f;
    }
    QGridLayout* grid_;
    QWidget* coachSlot_ = nullptr;
    // These pointers do not own: the widgets are children of the scroll body and go with it.
    std::vector<QWidget*> sections_;
    QFrame* notes_ = nullptr;
    bool sideBySide_ = false;
};

// The direction arrow of a table row: from the centre towards the shot as drawn.
class ArrowView : public QWidget {
public:
    // The fixed 12 by 12 leaves room for the arrow at any angle, since its strokes stay within 4
    // pixels of the centre, plus the pen.
    ArrowView(double radians, QWidget* parent) : QWidget(parent), radians_(radians) {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        // The arrow is drawn pointing right and then turned. QPainter takes degrees and, with y
        // running down, turns clockwise: 0 stays right, and pi / 2 becomes 90 and points down.
        p.rotate(radians_ * 180.0 / M_PI);
        p.setPen(QPen(QColor::fromRgba(kInk), 1.5));
        p.drawLine(QPointF(-4, 0), QPointF(4, 0));
        p.drawLine(QPointF(4, 0), QPointF(1, -3));
        p.drawLine(QPointF(4, 0), QPointF(1, 3));
    }

private:
    double radians_;
};

}  // namespace

// The zoom is worked out once from the stored shots, not from the parameter, which has been moved
// from by then. Members are initialised in declaration order, so shots_ has to stay declared
// before zoom_. Without an event the zoom is 1.0.
ReviewTargetView::ReviewTargetView(std::vector<Shot> shots, std::optional<EventType> event,
                                   TargetType target, bool groupOverlay, QWidget* parent)
    : QWidget(parent),
      shots_(std::move(shots)),
      event_(event),
      target_(target),
      overlay_(groupOverlay),
      zoom_(event ? TargetAutoZoom::calculate(shots_, *event) : 1.0) {
    setObjectName("reviewTarget");
    setMinimumSize(80, 80);
}

void ReviewTargetView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    const QSizeF size(width(), height());
    // With an event the face is chosen by it; without one the target type alone decides. The
    // painter is made for this call and released at its end.
    const auto face = event_ ? TargetPainterFactory::createPainter(*event_, shots_, zoom_)
                             : TargetPainterFactory::createLegacyPainterFromMatchEnums(
                                   false, shots_, target_, zoom_);
    face->paint(p, size);
    // The group overlay is given the same face and size and is painted second, so it lies on top
    // of the shots.
    if (overlay_)
        GroupAnalysisPainter(shots_, *face).paint(p, size);
}

ReviewPageBuilder::ReviewPageBuilder(const ReviewRequest& request, const SessionStats& stats,
                                     int totalPages, std::function<void()> openFocus)
    : r_(request), s_(stats), totalPages_(totalPages), openFocus_(std::move(openFocus)) {}

// Each call builds a new page without a parent, which the caller has to place or delete. An index
// whose kind matches no case gives an empty widget, not null.
QWidget* ReviewPageBuilder::build(int pageIndex) const {
    switch (review_layout::pageKind(pageIndex, totalPages_)) {
        case review_layout::PageKind::overview:
            return overviewPage();
        case review_layout::PageKind::targetAnalysis:
            return targetAnalysisPage();
        case review_layout::PageKind::series:
            return seriesPage(pageIndex);
        case review_layout::PageKind::analysis:
            return analysisPage();
    }
    return new QWidget;
}

// Takes ownership of the card in either case. OverviewPage is known only inside this source, so
// callers hold a plain QWidget; for another kind of page, or null, the card is deleted here rather
// than leaked.
void setOverviewCoachCard(QWidget* overviewPage, QWidget* card) {
    if (auto* page = dynamic_cast<OverviewPage*>(overviewPage))
        page->setCoachCard(card);
    else
        delete card;
}

QWidget* ReviewPageBuilder::overviewPage() const {
    auto* page = new OverviewPage(r_, s_);
    // The card's factory is optional. Calling setCoachCard with null still matters, because that
    // is what hides the empty slot.
    page->setCoachCard(coachCard_ ? coachCard_(page) : nullptr);
    // Filled in the review's own colour, on the screen and in a capture alike: the page lies on
    // the application's themed page, whose colour is not the review's.
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kReviewPageColour));
    page->setPalette(palette);
    // The palette alone paints nothing on a child widget; this makes the page fill itself with the
    // Window colour. The scroll body inherits the palette and shows the same colour, as
    // QScrollArea::setWidget turns on its filling too.
    page->setAutoFillBackground(true);
    return page;
}

QWidget* ReviewPageBuilder::targetAnalysisPage() const {
    auto* page = new QWidget;
    page->setObjectName("targetAnalysisPage");
    auto* row = new QHBoxLayout(page);
    auto* left = card(page);
    auto* leftLayout = new QVBoxLayout(left);
    // The view is created without a parent and passes to the SquareBox. Only the match shots are
    // drawn here, with the group overlay on, unlike the faces of the series cards.
    leftLayout->addWidget(new SquareBox(
        new ReviewTargetView(s_.matchShots(), r_.eventType, r_.targetType, true, nullptr), left));
    row->addWidget(left, 1);
    review_texts::Section analysis{"Shot Analysis", review_texts::shotAnalysisLines(r_, s_)};
    row->addWidget(sectionWidget(analysis, page), 1);
    return page;
}

QWidget* ReviewPageBuilder::seriesPage(int pageIndex) const {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("seriesPage%1").arg(pageIndex));
    auto* row = new QHBoxLayout(page);
    // A page shows up to two series. With five series and first = 4, only the first test holds,
    // and the single card takes the whole width. Past the last series the page stays empty.
    const int first = review_layout::firstSeriesOfPage(pageIndex);
    const int count = static_cast<int>(r_.series.size());
    if (first < count)
        row->addWidget(seriesCard(first), 1);
    if (first + 1 < count)
        row->addWidget(seriesCard(first + 1), 1);
    return page;
}

// The index has to be within the request's series, because it is used below without a check;
// seriesPage tests it before calling. The card has no parent until the page's layout takes it in.
QWidget* ReviewPageBuilder::seriesCard(int seriesIndex) const {
    const auto model = review_texts::seriesCard(r_, s_, seriesIndex);
    auto* f = card(nullptr);
    f->setProperty("seriesTitle", qs(model.title));
    auto* col = new QVBoxLayout(f);
    auto* header = new QHBoxLayout;
    header->addWidget(label(qs(model.title), f, 16, true));
    auto* total = label(qs(model.total), f, 14, true, 0xFFFFFFFF);
    total->setObjectName("seriesTotal");
    total->setStyleSheet(
        "color: white; background: #1F2937; border-radius: 10px; padding: 2px 8px;");
    header->addWidget(total);
    // The colour is read without a test of its own, so a model that sets focusChip has to set
    // focusChipColor as well.
    if (model.focusChip) {
        auto* fo = label(qs(*model.focusChip), f, 12, true, 0xFFFFFFFF);
        fo->setObjectName("focusChip");
        fo->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 10px; "
                                         "padding: 2px 8px;")
                              .arg(rgb(*model.focusChipColor)));
        header->addWidget(fo);
    }
    header->addStretch(1);
    col->addLayout(header);

    const Series& series = r_.series[static_cast<std::size_t>(seriesIndex)];
    // Neither the view nor the box has a parent yet; FaceAndTable's layout adopts the box further
    // down.
    auto* face = new SquareBox(
        new ReviewTargetView(series.shots, r_.eventType, r_.targetType, false, nullptr), nullptr);

    auto* table = new QWidget;
    table->setObjectName("shotTable");
    table->setAttribute(Qt::WA_StyledBackground);
    // QScrollArea makes the widget it is given fill its background, so white is stated here to
    // keep the palette's window colour out. The rule is bound to the name and does not reach the
    // cells.
    table->setStyleSheet("#shotTable { background: white; }");
    auto* grid = new QGridLayout(table);
    // Without gaps the row shades meet and read as unbroken stripes.
    grid->setSpacing(0);
    int column = 0;
    struct Col {
        QString header;
        int stretch;
    };
    // This order is the contract for the rows below, which count their cells with x and test the
    // same two flags. With Fo shown and Shot T not, there are five columns and Time lands in
    // column 4. A new column has to be added in both places.
    std::vector<Col> cols{{"#", 2}, {"Score", 3}, {"Pos", 3}};
    if (model.showFocusColumn)
        cols.push_back({"Fo", 2});
    if (model.showShotTimeColumn)
        cols.push_back({"Shot T", 2});
    cols.push_back({"Time", 3});
    for (const Col& c : cols) {
        grid->addWidget(label(c.header, table, 12, true, kMuted), 0, column);
        grid->setColumnStretch(column, c.stretch);
        ++column;
    }
    for (std::size_t i = 0; i < model.rows.size(); ++i) {
        const auto& row = model.rows[i];
        // Row 0 holds the headers, so shot i stands in grid row i + 1.
        const int y = static_cast<int>(i) + 1;
        auto* shade = new QWidget(table);
        const QRgb bg = row.pending ? kPendingTint : (i % 2 == 1 ? kShade : 0xFFFFFFFF);
        shade->setStyleSheet(QStringLiteral("background: %1;").arg(rgb(bg)));
        // The shade spans the whole row and is added before the cells, so they are stacked above
        // it; their transparent backgrounds let it show through. A pending shot's tint takes
        // precedence over the striping, which greys the second, fourth and later even rows.
        grid->addWidget(shade, y, 0, 1, static_cast<int>(cols.size()));
        int x = 0;
        // A shot still to come sits on the blue tint, where the muted grey is too pale.
        const QRgb muted = row.pending ? kMutedOnTint : kMuted;
        grid->addWidget(label(qs(row.number), table, 12, false, row.pending ? kMutedOnTint : kInk),
                        y, x++);
        auto* score = label(qs(row.score), table, 12, !row.pending);
        score->setObjectName("scoreCell");
        grid->addWidget(score, y, x++);
        // A row without a clock hour gets a dash, so the cell is still filled and x still
        // advances; otherwise the cells after it would slip one column to the left.
        if (row.clockHour) {
            auto* pos = new QWidget(table);
            auto* posRow = new QHBoxLayout(pos);
            posRow->setContentsMargins(0, 0, 0, 0);
            posRow->addWidget(label(QString::number(*row.clockHour), pos, 12));
            posRow->addWidget(new ArrowView(row.arrowRadians, pos));
            // Keeps the arrow next to its number instead of drifting across a wide column.
            posRow->addStretch(1);
            grid->addWidget(pos, y, x++);
        } else {
            grid->addWidget(label("-", table, 12, false, muted), y, x++);
        }
        if (model.showFocusColumn)
            grid->addWidget(
                label(qs(row.focus), table, 12, false, row.focusColor ? *row.focusColor : muted),
                y, x++);
        if (model.showShotTimeColumn)
            grid->addWidget(
                label(qs(row.shotTime), table, 12, false, row.shotTimeQuick ? kQuickGreen : kInk),
                y, x++);
        auto* time =
            label(qs(row.time), table, 12, false, row.pending ? kMutedOnTint : row.timeColor);
        time->setObjectName("timeCell");
        grid->addWidget(time, y, x++);
    }
    // The empty row after the last shot takes all spare height. With ten shots that is row 11, and
    // rows 0 to 10 stay packed at the top.
    grid->setRowStretch(static_cast<int>(model.rows.size()) + 1, 1);
    auto* scroll = new QScrollArea(f);
    // The table fills the width it is given and scrolls when its rows need more height, so a long
    // series does not squeeze the face.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(table);
    col->addWidget(new FaceAndTable(face, scroll, f), 1);
    return f;
}

QWidget* ReviewPageBuilder::analysisPage() const {
    auto* page = new QWidget;
    page->setObjectName("analysisPage");
    auto* col = new QVBoxLayout(page);
    auto* c = card(page);
    auto* columns = new QHBoxLayout(c);
    // Both distributions share one form: a title across three columns, then label, count and share
    // for each row. Capturing by reference is fine because the lambda is used only within this
    // call. The title also becomes the object name.
    auto addColumn = [&](const QString& title,
                         const std::vector<review_texts::DistributionRow>& rows) {
        auto* w = new QWidget(c);
        w->setObjectName(title);
        auto* grid = new QGridLayout(w);
        grid->addWidget(label(title, w, 15, true), 0, 0, 1, 3);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int y = static_cast<int>(i) + 1;
            grid->addWidget(label(qs(rows[i].label), w, 12), y, 0);
            grid->addWidget(label(qs(rows[i].count), w, 12, true), y, 1);
            grid->addWidget(label(qs(rows[i].share), w, 12, false, kMuted), y, 2);
        }
        columns->addWidget(w, 1);
    };
    addColumn(QStringLiteral("Score Distribution"), review_texts::scoreDistributionRows(s_));
    addColumn(QStringLiteral("Group Analysis"), review_texts::clockDistributionRows(s_));
    col->addWidget(c, 1);

    const auto focus = review_texts::focusCard(s_);
    auto* fc = new QFrame(page);
    fc->setObjectName("focusCard");
    fc->setCursor(Qt::PointingHandCursor);
    // The click belongs to the whole card; the "Learn More" text below gets no handler of its own.
    onClick(fc, openFocus_);
    fc->setStyleSheet("#focusCard { background: #EEF2FF; border-radius: 8px; }");
    auto* fcol = new QVBoxLayout(fc);
    fcol->addWidget(label(qs(focus.title), fc, 15, true));
    auto* line = elided(qs(focus.line), fc, 12, false, kMutedOnTint);
    line->setObjectName("focusLine");
    line->setMinimumWidth(1);
    fcol->addWidget(line);
    // The invitation appears only while there is no focus data; otherwise the card ends with the
    // line above.
    if (!focus.hasFocusData) {
        // "Learn More" and the icon face's forward arrow after it, in the link's blue.
        auto* more = new QHBoxLayout;
        more->setSpacing(4);
        more->addWidget(label(QStringLiteral("Learn More"), fc, 12, true, 0xFF2563EB));
        QLabel* arrow = label(QString(QChar(MaterialIcons::kArrowForward)), fc, 14, false,
                              0xFF2563EB);
        arrow->setObjectName("learnMoreArrow");
        // The arrow is a character of the icon font, so the text font that label set has to be
        // replaced for the glyph to appear.
        arrow->setFont(AppFonts::icons(14));
        more->addWidget(arrow);
        more->addStretch(1);
        fcol->addLayout(more);
    }
    col->addWidget(fc);
    return page;
}

}  // namespace korvex
