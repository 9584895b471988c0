/*
 * Draws the 25 m controls as views over a flow: a strip that mirrors its state, a start dialog and
 * a stage transition dialog. When the flow emits changed, the strip computes a fresh plan and
 * repaints from it; its buttons call back into the flow. Dialogs open on the flow's request
 * signals. The start dialog edits its own model and hands it to the flow on START, while the
 * transition dialog reports the pressed button by signal and the strip makes the call. Choice rows
 * are rebuilt from the model after a choice, so pointers to them last until the next rebuild.
 */
#include "match/ui/range25_widgets.h"

#include <QColor>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/readable_colour.h"
#include "home/ui/timer_widgets.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"

namespace korvex {

namespace {

// The dark card the 25 m dialogs are drawn on in the window's layer, and its outlined buttons.
const QString kDarkCard = QStringLiteral(
    "QDialog { background: #1F2937; border-radius: 12px; } QLabel { color: white; }");
const QString kOutlinedButton = QStringLiteral(
    "QPushButton { background: transparent; color: white; border: 1px solid #6B7280;"
    " border-radius: 4px; padding: 6px 14px; font-weight: 600; }"
    "QPushButton:hover, QPushButton:pressed { background: #374151; }");


// Lays its items out in rows, each row centred, wrapping onto another row when the width runs
// out.
class CentredWrapLayout : public QLayout {
public:
    // Passing the parent on to QLayout installs this as that widget's layout. The one spacing
    // value serves both between items in a row and between rows.
    explicit CentredWrapLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {}
    // QLayout does not free the items of a subclass, so they are taken and deleted here. Deleting
    // an item leaves its widget alone, as the widget belongs to its parent widget.
    ~CentredWrapLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    // Takes ownership of the item; addWidget() wraps its widget in an item and ends up here, so
    // the order of the calls is the order on screen.
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // give null and not fail.
    QLayoutItem* itemAt(int i) const override {
        return i >= 0 && i < count() ? items_[static_cast<std::size_t>(i)] : nullptr;
    }
    // Hands ownership to the caller. The later items move down by one, which is why repeated
    // takeAt(0) empties the layout and then returns null.
    QLayoutItem* takeAt(int i) override {
        if (i < 0 || i >= count())
            return nullptr;
        QLayoutItem* item = items_[static_cast<std::size_t>(i)];
        items_.erase(items_.begin() + i);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // The height depends on how many rows the width allows, so Qt has to ask heightForWidth()
    // instead of relying on sizeHint() alone.
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the placement: nothing moves, and the zero height does no harm because place()
    // reads just the position and width of the area.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        // The base class stores the rectangle that geometry() reports; the items are moved by
        // place() afterwards.
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    // The preferred size is everything on a single row. Items 50 and 40 wide with a gap of 6 add
    // up to 56 + 46 = 102; taking off the gap after the last gives 96, plus the margins. With
    // nothing visible the sum would be -6, so it is held at 0.
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            const QSize s = item->sizeHint();
            w += s.width() + gap_;
            h = std::max(h, s.height());
        }
        const QMargins m = contentsMargins();
        return QSize(std::max(0, w - gap_) + m.left() + m.right(), h + m.top() + m.bottom());
    }
    // The narrowest usable width is that of the widest single item, because the rows can break
    // down to one item each. The height here covers one row; the wrapped height comes from
    // heightForWidth().
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty())
                s = s.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Measuring and placing share this one routine, so the height Qt reserves matches the rows
    // drawn. Items are first sorted into rows and then positioned, since a row can be centred only
    // once its full width is known. Returns the total height with margins.
    int place(const QRect& rect, bool apply) const {
        const QRect area = rect.marginsRemoved(contentsMargins());
        // Starts with one empty row so that rows.back() is valid from the first item on.
        std::vector<std::vector<QLayoutItem*>> rows(1);
        int used = 0;
        for (QLayoutItem* item : items_) {
            // A hidden widget counts as empty and takes neither room nor a gap, so the row closes
            // up and centres again when a button is hidden.
            if (item->isEmpty())
                continue;
            const int w = item->sizeHint().width();
            // Breaks before an item that would overflow, but never in an empty row: an item wider
            // than the area gets a row of its own instead of leaving a blank one above. With 200
            // available, a gap of 6 and widths 90, 80 and 60, the row reaches 176; the third would
            // make 242 and starts a new row.
            if (!rows.back().empty() && used + gap_ + w > area.width()) {
                rows.emplace_back();
                used = 0;
            }
            used += (rows.back().empty() ? 0 : gap_) + w;
            rows.back().push_back(item);
        }
        int y = area.y();
        for (const auto& row : rows) {
            int width = 0, height = 0;
            for (QLayoutItem* item : row) {
                width += item->sizeHint().width();
                height = std::max(height, item->sizeHint().height());
            }
            width += gap_ * std::max(0, static_cast<int>(row.size()) - 1);
            // Half the spare width goes to the left: a row of 176 in 200 starts 12 in. A row wider
            // than the area starts at its left edge instead of at a negative offset.
            int x = area.x() + std::max(0, (area.width() - width) / 2);
            for (QLayoutItem* item : row) {
                const QSize s = item->sizeHint();
                // Items keep their preferred size and are centred in the row's height, so a 20
                // high item in a 30 high row sits 5 down. When measuring, x and y still advance
                // but no geometry is set.
                if (apply)
                    item->setGeometry(QRect(QPoint(x, y + (height - s.height()) / 2), s));
                x += s.width() + gap_;
            }
            y += height + gap_;
        }
        const QMargins m = contentsMargins();
        // The loop leaves y one gap below the last row, so that gap comes off again. One row of 24
        // with margins of 2 and a gap of 6 gives 2 + 24 + 6 = 32, then 32 - 6 + 2 = 28. With no
        // visible items just the top and bottom margins remain.
        return y - gap_ - rect.y() + m.bottom();
    }

    // Owned from addItem() until takeAt() gives them away, in display order.
    std::vector<QLayoutItem*> items_;
    int gap_;
};

// Material Icons glyphs of these controls.
constexpr char16_t kEye = 0xe8f4;
constexpr char16_t kPlay = 0xe037;
constexpr char16_t kStop = 0xe047;
constexpr char16_t kTimer = 0xe425;
constexpr char16_t kFlash = 0xe3e7;
// The precision stages' machine symbol.
constexpr char16_t kPrecision = MaterialIcons::kPrecisionManufacturing;
constexpr char16_t kTune = 0xe429;
constexpr char16_t kInfinity = 0xeb3d;
constexpr char16_t kFlag = 0xe153;

constexpr Argb kGreyRow = 0xFF374151;
constexpr Argb kGreyChip = 0xFF4B5563;
constexpr Argb kBlue = 0xFF3B82F6;
constexpr Argb kGreen = 0xFF10B981;
constexpr Argb kStartGreen = 0xFF16A34A;
constexpr Argb kStopRed = 0xFFDC2626;

// Writes the colour as #rrggbb and drops its alpha, so 0xFF3B82F6 becomes #3b82f6. A translucent
// colour must be blended with its background before it comes here, as rowFill() does.
QString css(Argb c) {
    return QColor::fromRgba(c).name(QColor::HexRgb);
}

// The precision case leaves the switch and shares the final return, so each path yields an icon.
char16_t iconOf(StageType25m stage) {
    switch (stageIcon(stage)) {
        case StageIcon::timer:
            return kTimer;
        case StageIcon::flash:
            return kFlash;
        case StageIcon::precision:
            break;
    }
    return kPrecision;
}

// A one-character label in the icon font. The font also marks it as an icon: labelTexts()
// recognises it by its family and leaves it out.
QLabel* glyph(char16_t code, Argb color, int size, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(code)), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(size));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return l;
}

QIcon glyphIcon(char16_t code, Argb color) {
    QPixmap pm(24, 24);
    // A new pixmap has undefined content, so it must be cleared before the glyph is drawn or stray
    // pixels would show around it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(AppFonts::icons(20));
    p.setPen(QColor::fromRgba(color));
    p.drawText(pm.rect(), Qt::AlignCenter, QString(QChar(code)));
    return QIcon(pm);
}

// Plain text format keeps a label from reading markup into its text. Without a style of its own,
// the label takes its look from the sheets of the widgets around it.
QLabel* plain(const QString& text, QWidget* parent, const QString& style = {}) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

// The length is passed on because a string_view need not end in a null character.
QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QPushButton* colouredButton(const QString& label, char16_t icon, Argb background, QWidget* parent) {
    auto* b = new QPushButton(glyphIcon(icon, 0xFFFFFFFF), label, parent);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                    " border-radius: 6px; padding: 4px 10px; }")
                         // White text and icon: the fill darkens as far as they need to read.
                         .arg(css(readableOn(background, 0xFFFFFFFF))));
    return b;
}

// What a row is filled with on the dialog's dark card: its colour's tint when chosen, else grey.
Argb rowFill(bool selected, Argb color) {
    // The colour's own alpha is cleared before 38 of 255, about 15 %, is put in: blue 0xFF3B82F6
    // becomes 0x263B82F6 and is then blended over the card. The base 0xFF1F2937 must stay equal to
    // the background in kDarkCard, or the fill and the contrast worked out from it no longer fit
    // the dialog.
    return selected ? drawnOver((color & 0x00FFFFFF) | (Argb(38) << 24), 0xFF1F2937) : kGreyRow;
}

// The sheet is tied to the object name because an unscoped one would pass on to the labels inside,
// and each would get its own border and background.
void styleRow(Range25OptionRow* row, bool selected, Argb color) {
    row->setSelected(selected);
    row->setObjectName(QStringLiteral("optionRow"));
    row->setStyleSheet(
        selected
            ? QStringLiteral("#optionRow { background: %1; border: 2px solid %2; "
                             "border-radius: 8px; }")
                  .arg(css(rowFill(true, color)), css(color))
            : QStringLiteral("#optionRow { background: %1; border: none; border-radius: 8px; }")
                  .arg(css(kGreyRow)));
}

// Radio mark, icon, name and the coloured value on the right, each in the shade of its colour
// that reads on the row. The mark is the icon face's radio button, as large as the stage icon
// beside it: a ring, with a dot in it when the row is chosen.
QHBoxLayout* rowLine(Range25OptionRow* row, bool selected, char16_t icon, Argb color,
                     const QString& name, const QString& value) {
    // Must be the same fill that styleRow() paints, since the shades below are chosen to read
    // against it. The mark and the icon are held to kReadableLarge, the texts to the function's
    // default.
    const Argb fill = rowFill(selected, color);
    const QString ink = css(readableOn(color, fill));
    const QString grey = css(readableOn(0xFF9CA3AF, fill));
    auto* line = new QHBoxLayout;
    QLabel* mark = glyph(selected ? MaterialIcons::kRadioButtonChecked
                                  : MaterialIcons::kRadioButtonUnchecked,
                         selected ? readableOn(color, fill, kReadableLarge)
                                  : readableOn(0xFF9CA3AF, fill, kReadableLarge),
                         20, row);
    mark->setObjectName(QStringLiteral("radioMark"));
    line->addWidget(mark);
    line->addWidget(glyph(icon, readableOn(color, fill, kReadableLarge), 20, row));
    // The stretch of 1 gives the name all spare width, which pushes the value to the right edge.
    line->addWidget(plain(name, row,
                          selected ? QStringLiteral("color: white; font-weight: bold; "
                                                    "background: transparent;")
                                   : QStringLiteral("color: %1; font-weight: normal; "
                                                    "background: transparent;")
                                         .arg(grey)),
                    1);
    line->addWidget(plain(
        value, row,
        QStringLiteral("color: %1; font-weight: bold; background: transparent;").arg(ink)));
    return line;
}

// Searches all levels below the root, hidden labels included, and skips empty and icon labels.
// Button captions are not labels and do not appear. Widgets that rebuild() has detached are no
// longer below the root, so old texts do not turn up.
QStringList labelTexts(const QWidget* root) {
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->font().family() != AppFonts::iconFamily())
            out << l->text();
    return out;
}

}  // namespace

// --- Option row ------------------------------------------------------------------------------

Range25OptionRow::Range25OptionRow(QWidget* parent) : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
}

void Range25OptionRow::mousePressEvent(QMouseEvent* e) {
    click_.press(*e);
}

// The release is judged against the row's rectangle in the row's own coordinates, and clicked()
// goes out only when the gesture accepts it.
void Range25OptionRow::mouseReleaseEvent(QMouseEvent* e) {
    if (click_.release(*e, rect()))
        emit clicked();
}

// --- Start dialog -----------------------------------------------------------------------------

Range25StartDialog::Range25StartDialog(Range25Flow& flow, bool isSighting, QWidget* parent)
    : QDialog(parent), flow_(flow), model_(flow, isSighting) {
    setModal(true);
    setWindowTitle(model_.title());
    setStyleSheet(kDarkCard);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(glyph(isSighting ? kEye : kPlay, 0xFFFFFFFF, 24, this));
    title_ = plain(model_.title(), this, QStringLiteral("font-weight: bold; font-size: 18px;"));
    head->addWidget(title_, 1);
    layout->addLayout(head);
    // The part that rebuild() replaces. The heading and the buttons sit outside it and live as
    // long as the dialog.
    content_ = new QWidget(this);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel_->setStyleSheet(kOutlinedButton);
    start_ = colouredButton(model_.startLabel(), kPlay, kStartGreen, this);
    buttons->addWidget(cancel_);
    buttons->addWidget(start_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(start_, &QPushButton::clicked, this, &Range25StartDialog::onStart);
    // Comes last because rebuild() fills contentLayout_ and sets the text of start_, so both must
    // exist.
    rebuild();
}

// Closing first means that the dialog is out of the way when the flow reacts to the start. model_
// is read after accept(), so whatever handles the closing must not delete the dialog at once;
// deleteLater() is fine.
void Range25StartDialog::onStart() {
    accept();
    model_.start(flow_);
}

// Covers the replaceable part, without the heading.
QStringList Range25StartDialog::contentTexts() const {
    return labelTexts(content_);
}

// Draws the whole content from the model, so a handler changes the model first and then asks for
// this. The constructor calls it directly; the click handlers queue it.
void Range25StartDialog::rebuild() {
    // The old content goes at once, so the rows found afterwards are the new ones.
    stageRows_.clear();
    // The pointers are cleared before the widgets go, so the accessors never hand out an old one.
    // The minus and plus buttons and the time chips exist only while custom timing is open, and
    // otherwise the accessors give null or an empty list.
    timeChips_.clear();
    freeRow_ = customRow_ = nullptr;
    minus_ = plus_ = nullptr;
    // deleteLater() alone would leave the old widgets as children of content_ until the event loop
    // runs, still visible and still found by contentTexts(). Hiding and detaching them removes
    // them now. The layout item is separate from its widget and is freed directly.
    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    auto add = [&](QWidget* w) { contentLayout_->addWidget(w); };
    // Either the shooter picks from rows, or the stage is already settled and a single box shows
    // it without anything to click.
    if (model_.timingChoiceOpen()) {
        add(plain(QStringLiteral("Select timing:"), content_));
        if (model_.offersFreeAndCustom()) {
            add(freeRowWidget());
            add(customRowWidget());
            add(plain(QStringLiteral("ISSF Stages:"), content_));
        }
        for (StageType25m s : model_.stageRows())
            add(stageRow(s));
    } else {
        auto* box = new QFrame(content_);
        box->setObjectName(QStringLiteral("stageBox"));
        box->setStyleSheet(
            QStringLiteral("#stageBox { background: %1; border-radius: 8px; }").arg(css(kGreyRow)));
        auto* v = new QVBoxLayout(box);
        if (!model_.isSighting())
            v->addWidget(plain(model_.seriesLine(), box));
        auto* line = new QHBoxLayout;
        const StageType25m stage = model_.currentStage();
        line->addWidget(glyph(iconOf(stage), stageColor(stage), 22, box));
        line->addWidget(plain(text(displayName(stage)), box, QStringLiteral("font-weight: bold;")),
                        1);
        v->addLayout(line);
        v->addWidget(plain(model_.stageLine(), box));
        add(box);
    }
    auto* hint = plain(model_.hint(), content_,
                       QStringLiteral("background: #1E3A5F; border-radius: 6px; padding: 6px;"));
    hint->setWordWrap(true);
    add(hint);
    // The START button lies outside the replaced content, so its caption has to be brought in line
    // with the model here.
    start_->setText(model_.startLabel());
}

Range25OptionRow* Range25StartDialog::stageRow(StageType25m stage) {
    auto* row = new Range25OptionRow(content_);
    const bool selected = model_.isStageSelected(stage);
    styleRow(row, selected, stageColor(stage));
    row->setLayout(rowLine(row, selected, iconOf(stage), stageColor(stage),
                           text(displayName(stage)),
                           QString::number(greenTimeSeconds(stage)) + QStringLiteral("s")));
    // The stage is captured by value, so the handler does not depend on the loop that built the
    // rows.
    connect(row, &Range25OptionRow::clicked, this, [this, stage] {
        model_.selectStage(stage);
        // Queued because the signal comes from inside this row's own mouse handler, and a direct
        // rebuild would pull the row out of the dialog while it is still handling the release. If
        // the dialog is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(this, &Range25StartDialog::rebuild, Qt::QueuedConnection);
    });
    stageRows_.emplace_back(stage, row);
    return row;
}

// Has no details to open: choosing it changes the timing in the model, and the next rebuild draws
// it as selected.
Range25OptionRow* Range25StartDialog::freeRowWidget() {
    auto* row = new Range25OptionRow(content_);
    const bool selected = model_.timing() == Range25Flow::Timing::free;
    styleRow(row, selected, kGreen);
    row->setLayout(rowLine(row, selected, kInfinity, kGreen, QStringLiteral("Free Practice"),
                           QStringLiteral("No timer")));
    connect(row, &Range25OptionRow::clicked, this, [this] {
        model_.selectFree();
        QMetaObject::invokeMethod(this, &Range25StartDialog::rebuild, Qt::QueuedConnection);
    });
    freeRow_ = row;
    return row;
}

// Shows just its line until custom timing is chosen; then the times and the shot count open inside
// the same row.
Range25OptionRow* Range25StartDialog::customRowWidget() {
    auto* row = new Range25OptionRow(content_);
    const bool selected = model_.timing() == Range25Flow::Timing::custom;
    styleRow(row, selected, kBlue);
    auto* v = new QVBoxLayout(row);
    v->addLayout(
        rowLine(row, selected, kTune, kBlue, QStringLiteral("Custom"), model_.customText()));
    // Captures this alone, so the copies held by the handlers stay valid after this function
    // returns.
    auto rebuildLater = [this] {
        QMetaObject::invokeMethod(this, &Range25StartDialog::rebuild, Qt::QueuedConnection);
    };
    if (selected) {
        v->addWidget(
            plain(QStringLiteral("Time:"), row, QStringLiteral("background: transparent;")));
        // The times scroll sideways inside the row, so a long list of chips does not force the
        // dialog wider.
        auto* scroll = new QScrollArea(row);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* chips = new QWidget(scroll);
        auto* h = new QHBoxLayout(chips);
        h->setContentsMargins(0, 0, 0, 0);
        for (int seconds : Range25StartDialogModel::customTimes()) {
            auto* chip = new QPushButton(QString::number(seconds) + QStringLiteral("s"), chips);
            chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                               "border-radius: 10px; padding: 2px 8px; }")
                                    .arg(css(seconds == model_.customTime() ? kBlue : kGreyChip)));
            connect(chip, &QPushButton::clicked, this, [this, seconds, rebuildLater] {
                // The chip changes the model alone; its blue fill moves when the rebuild compares
                // each time with customTime() again.
                model_.setCustomTime(seconds);
                rebuildLater();
            });
            h->addWidget(chip);
            timeChips_.emplace_back(seconds, chip);
        }
        scroll->setWidget(chips);
        v->addWidget(scroll);
        auto* shots = new QHBoxLayout;
        shots->addWidget(
            plain(QStringLiteral("Shots:"), row, QStringLiteral("background: transparent;")));
        // The icon face's minus and plus, not the text's signs.
        minus_ = new QPushButton(row);
        AppFonts::setGlyph(minus_, MaterialIcons::kRemove, 18);
        minus_->setToolTip(QStringLiteral("One shot fewer"));
        plus_ = new QPushButton(row);
        AppFonts::setGlyph(plus_, MaterialIcons::kAdd, 18);
        plus_->setToolTip(QStringLiteral("One shot more"));
        // The model sets the limits. A disabled button emits no click, so the handlers below can
        // step by one without checking the range themselves.
        minus_->setEnabled(model_.canDecreaseShots());
        plus_->setEnabled(model_.canIncreaseShots());
        // The count is fixed when the row is built: at 5, plus stores 6, and the rebuilt button
        // then stores 7. The handlers therefore rely on the rebuild that follows each step.
        const int n = model_.customShots();
        connect(minus_, &QPushButton::clicked, this, [this, n, rebuildLater] {
            model_.setCustomShots(n - 1);
            rebuildLater();
        });
        connect(plus_, &QPushButton::clicked, this, [this, n, rebuildLater] {
            model_.setCustomShots(n + 1);
            rebuildLater();
        });
        shots->addWidget(minus_);
        shots->addWidget(plain(QString::number(n), row,
                               QStringLiteral("background: transparent; font-weight: bold;")));
        shots->addWidget(plus_);
        shots->addStretch(1);
        v->addLayout(shots);
    }
    // A click on the background of the open panel also reaches the row. It stops here when custom
    // timing is already chosen, as a rebuild would change nothing and would lose the scroll
    // position of the times.
    connect(row, &Range25OptionRow::clicked, this, [this, rebuildLater] {
        if (model_.timing() == Range25Flow::Timing::custom)
            return;
        model_.selectCustom();
        rebuildLater();
    });
    customRow_ = row;
    return row;
}

// --- Stage transition dialog --------------------------------------------------------------------

Range25StageTransitionDialog::Range25StageTransitionDialog(StageType25m finished, StageType25m next,
                                                           double stageScore, QWidget* parent)
    : QDialog(parent), texts_(stageTransitionTexts(finished, next, stageScore)) {
    setModal(true);
    setWindowTitle(texts_.title);
    setStyleSheet(kDarkCard);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(glyph(kFlag, 0xFFFFFFFF, 24, this));
    head->addWidget(
        plain(texts_.title, this, QStringLiteral("font-weight: bold; font-size: 18px;")), 1);
    layout->addLayout(head);
    // The name serves as both object name and selector, so "scoreBox" gets the rule #scoreBox and
    // its background stays off the labels inside.
    auto box = [&](const QString& name) {
        auto* f = new QFrame(this);
        f->setObjectName(name);
        f->setStyleSheet(
            QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(name, css(kGreyRow)));
        layout->addWidget(f);
        return f;
    };
    QFrame* scoreBox = box(QStringLiteral("scoreBox"));
    auto* s = new QHBoxLayout(scoreBox);
    s->addWidget(plain(QStringLiteral("Stage Score:"), scoreBox), 1);
    s->addWidget(plain(texts_.score, scoreBox, QStringLiteral("font-weight: bold;")));
    QFrame* nextBox = box(QStringLiteral("nextBox"));
    auto* n = new QVBoxLayout(nextBox);
    n->addWidget(plain(QStringLiteral("NEXT STAGE"), nextBox,
                       QStringLiteral("color: #9CA3AF; font-weight: bold;")));
    n->addWidget(plain(texts_.nextName, nextBox, QStringLiteral("font-weight: bold;")));
    n->addWidget(plain(texts_.nextLine, nextBox));
    auto* hint = plain(texts_.hint, this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    sighting_ = new QPushButton(glyphIcon(kEye, 0xFFFFFFFF), QStringLiteral("SIGHTING"), this);
    sighting_->setStyleSheet(kOutlinedButton);
    start_ = colouredButton(texts_.startLabel, kPlay, kStartGreen, this);
    buttons->addWidget(sighting_);
    buttons->addWidget(start_);
    layout->addLayout(buttons);
    // Closes before it signals, so this dialog is gone from view when the strip calls the flow and
    // the flow asks for the next one. Closing by any other route emits neither signal, and the
    // flow is not called.
    connect(sighting_, &QPushButton::clicked, this, [this] {
        accept();
        emit sightingChosen();
    });
    connect(start_, &QPushButton::clicked, this, [this] {
        accept();
        emit startChosen();
    });
}

// Unlike the start dialog's list, this one covers the whole dialog and so includes the heading.
QStringList Range25StageTransitionDialog::contentTexts() const {
    return labelTexts(this);
}

// --- Timer strip
// ------------------------------------------------------------------------------------

Range25TimerStrip::Range25TimerStrip(Range25Flow& flow, QWidget* parent)
    : QWidget(parent), flow_(flow) {
    // The order in which widgets are added below is their order on the strip. Start and stop both
    // have a place, and a hidden one takes no room.
    auto* row = new CentredWrapLayout(this, 6);
    row->setContentsMargins(4, 2, 4, 2);
    phase_ = new PhaseIndicatorCompact(this);
    row->addWidget(phase_);
    countdownChip_ = new QFrame(this);
    countdownChip_->setObjectName(QStringLiteral("countdownChip"));
    auto* c = new QHBoxLayout(countdownChip_);
    c->setContentsMargins(8, 2, 8, 2);
    c->addWidget(glyph(kTimer, 0xFFFFFFFF, 16, countdownChip_));
    countdown_ = plain(QString(), countdownChip_);
    // Fixed-width figures: the chip keeps its width as the seconds count down.
    QFont mono = AppFonts::mono(QFontInfo(countdown_->font()).pixelSize());
    mono.setBold(true);
    countdown_->setFont(mono);
    c->addWidget(countdown_);
    row->addWidget(countdownChip_);
    const QString chip = QStringLiteral(
        "background: #374151; color: white; border-radius: 6px; padding: 2px 8px; font-weight: "
        "bold;");
    series_ = plain(QString(), this, chip);
    shots_ = plain(QString(), this, chip);
    row->addWidget(series_);
    row->addWidget(shots_);
    start_ = colouredButton(QString(), kPlay, kStartGreen, this);
    stop_ = colouredButton(QStringLiteral("STOP"), kStop, kStopRed, this);
    row->addWidget(start_);
    row->addWidget(stop_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // One button serves two roles, so the plan is read at the moment of the click and not when the
    // connection is made. This matches the caption and icon that refresh() last set.
    connect(start_, &QPushButton::clicked, this, [this] {
        if (plan_.button == Range25StripPlan::Button::sighting)
            flow_.start25mSighting();
        else
            flow_.start25mSeries();
    });
    connect(stop_, &QPushButton::clicked, this, [this] { flow_.stop25m(); });
    connect(&flow_, &Range25Flow::changed, this, &Range25TimerStrip::refresh);
    connect(&flow_, &Range25Flow::startDialogRequested, this, &Range25TimerStrip::openStartDialog);
    connect(&flow_, &Range25Flow::stageTransitionRequested, this,
            &Range25TimerStrip::openTransitionDialog);
    // They stand in the window's layer, above the match-complete view: they go unanswered.
    connect(&flow_, &Range25Flow::matchEnded, this, &Range25TimerStrip::closeDialogs);
    // Fills the labels that were created empty and shows the right button at once, without waiting
    // for the flow's first change.
    refresh();
}

// Lands after the stop button. Adding it to the layout also makes the strip its parent, so the
// strip deletes it with its other children.
void Range25TimerStrip::addTrailing(QWidget* widget) {
    layout()->addWidget(widget);
}

// The plan is stored before anything is drawn from it, because the start button's handler and
// plan() read the stored copy between refreshes.
void Range25TimerStrip::refresh() {
    plan_ = planRange25Strip(flow_);
    phase_->setPhase(plan_.phase);
    countdown_->setText(plan_.countdown);
    countdownChip_->setStyleSheet(
        QStringLiteral("#countdownChip { background: %1; border-radius: 6px; } QLabel { color: "
                       "white; background: transparent; }")
            .arg(css(plan_.countdownColor)));
    series_->setText(plan_.seriesText);
    shots_->setText(plan_.shotsText);
    // At most one of the two buttons is visible. A plan with none of these three button values
    // hides both.
    const bool startShown = plan_.button == Range25StripPlan::Button::sighting ||
                            plan_.button == Range25StripPlan::Button::series;
    start_->setVisible(startShown);
    // While hidden, the button keeps its old caption and icon; they are set again before it
    // matters, in the same pass that shows it.
    if (startShown) {
        start_->setText(plan_.buttonText);
        start_->setIcon(glyphIcon(plan_.button == Range25StripPlan::Button::sighting ? kEye : kPlay,
                                  0xFFFFFFFF));
    }
    stop_->setVisible(plan_.button == Range25StripPlan::Button::stop);
}

// Either pointer may be null, as a QPointer clears itself when its dialog is deleted. Rejecting
// does not run onStart() or emit a chosen signal, so closing this way starts nothing. The casts
// give the two dialog types one common type for the list.
void Range25TimerStrip::closeDialogs() {
    for (QDialog* d : {static_cast<QDialog*>(startDialog_.data()),
                       static_cast<QDialog*>(transitionDialog_.data())})
        if (d)
            d->reject();
}

// Closes a dialog from an earlier request first, so two start dialogs do not stand open together.
// The pointer then moves to the new one, which is built afresh so that its model reflects the flow
// as it is now.
void Range25TimerStrip::openStartDialog(bool isSighting) {
    if (startDialog_)
        startDialog_->close();
    auto* d = new Range25StartDialog(flow_, isSighting, this);
    startDialog_ = d;
    // In the window's layer; a press outside leaves it open, as CANCEL is the way back.
    openDialogInLayer(d, this, false);
}

void Range25TimerStrip::openTransitionDialog(StageType25m finished, StageType25m next,
                                             double score) {
    if (transitionDialog_)
        transitionDialog_->close();
    auto* d = new Range25StageTransitionDialog(finished, next, score, this);
    // The dialog does not know the flow; the strip turns each of its signals into the matching
    // call, the same calls its own start button makes.
    connect(d, &Range25StageTransitionDialog::sightingChosen, this,
            [this] { flow_.start25mSighting(); });
    connect(d, &Range25StageTransitionDialog::startChosen, this,
            [this] { flow_.start25mSeries(); });
    transitionDialog_ = d;
    // In the window's layer; a press outside does not close it.
    openDialogInLayer(d, this, false);
}

}  // namespace korvex
