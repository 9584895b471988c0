/*
 * Builds one slide as a tree of widgets inside a scroll area, all of it in the constructor: head,
 * sections, dismiss row, buttons. Later changes only move or update these widgets. A resize and
 * naturalHeight both go through arrangeFor, so a measured height belongs to the same arrangement
 * the slide takes at that width. The dismiss state is held by the owner as well: the slide reports
 * a click through its action and takes the new state through setDismissChecked.
 */
#include "academy/ui/academy_slide_widget.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "players/ui/player_screens.h"
#include "ui/click_gesture.h"
#include "ui/material_icons.h"
#include "ui/tap_area.h"

namespace korvex {

using player_ui::glyphLabel;
using player_ui::plainLabel;
using player_ui::qs;

namespace {

const QColor kAccent(0xFFF59E0B);
const QColor kText(0xFFF9FAFB);
const QColor kMuted(0xFFD1D5DB);
const QColor kChip(0xFF374151);

// Sets the size and weight through the font and the colour through a style sheet. A caller that
// sets its own sheet afterwards replaces this one and must name the text colour again.
QLabel* styled(const QString& text, int px, bool bold, const QColor& colour, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

}  // namespace

// Compares the whole string, so an emoji with an extra code point does not match its plain form.
// Anything not listed gets the school glyph.
char16_t slideEmojiGlyph(const std::string& emoji) {
    using namespace MaterialIcons;
    if (emoji == "🎯")
        return kTrackChanges;
    if (emoji == "📐")
        return kStraighten;
    if (emoji == "🏃")
        return kDirectionsRun;
    if (emoji == "👥")
        return kPeople;
    if (emoji == "🏆")
        return kEmojiEvents;
    if (emoji == "📊")
        return kLeaderboard;
    // The two strings look alike, but the first carries an invisible variation selector after the
    // sign.
    if (emoji == "⚔️" || emoji == "⚔")
        return kMilitaryTech;
    return kSchool;
}

// The wording is made from the parameters because slide_ is initialised before stats_. The
// builders called from here read slide_ and stats_, so both must be set before the body runs.
AcademySlideWidget::AcademySlideWidget(const AcademySlide& slide, const AcademyStats& stats,
                                       Actions actions, bool dismissChecked, QWidget* parent)
    : QWidget(parent),
      slide_(academy_tour::worded(slide, stats)),
      stats_(stats),
      actions_(std::move(actions)),
      dismissChecked_(dismissChecked) {
    setObjectName(QStringLiteral("academySlide_") + qs(slide_.key));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("slideScroll");
    // The content takes the width of the viewport, so text wraps to it; with the horizontal bar
    // off, nothing could be scrolled sideways into view.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, #slideContent { background: transparent; }"));
    auto* content = new QWidget(scroll_);
    content->setObjectName("slideContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(16);
    column->addWidget(buildHead(content));

    auto* bodyHost = new QWidget(content);
    body_ = new QGridLayout(bodyHost);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setHorizontalSpacing(32);
    body_->setVerticalSpacing(16);
    // Each section is built once and kept in slide order; arrangeBody later moves these same
    // widgets between the columns.
    for (const AcademySlideSection& s : slide_.sections)
        sections_.push_back(buildSection(s, bodyHost));
    column->addWidget(bodyHost);
    // Gives the sections a first place in the grid before the width is known; the first resize
    // corrects the number of columns.
    arrangeBody(false);

    if (slide_.showDismissToggle) {
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #4B5563;"));
        column->addWidget(divider);
        // The toggle's row: a click anywhere on it flips the toggle.
        auto* row = new QWidget(content);
        dismissRow_ = row;
        row->setObjectName("dismissRow");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        dismissBox_ = new QCheckBox(row);
        dismissBox_->setObjectName("dismissBox");
        dismissBox_->setChecked(dismissChecked_);
        line->addWidget(dismissBox_);
        auto* text = styled(QStringLiteral("Don't show this popup again"), 14, false, kMuted, row);
        text->setObjectName("dismissText");
        line->addWidget(text, 1);
        if (actions_.onDismissChanged) {
            // Here Qt has already flipped the box, so the new state is passed on as it is.
            connect(dismissBox_, &QCheckBox::toggled, this, [this](bool on) {
                if (actions_.onDismissChanged)
                    actions_.onDismissChanged(on);
            });
            // A click on the row does not touch the box. It reports the opposite of the last known
            // state, and the box follows when the owner calls setDismissChecked.
            onClick(row, [this] {
                if (actions_.onDismissChanged)
                    actions_.onDismissChanged(!dismissChecked_);
            });
        } else {
            // Shown, but without an action: the box does not change.
            dismissBox_->setEnabled(false);
        }
        column->addWidget(row);
    }

    auto* ctaHost = new QWidget(content);
    ctaRow_ = new QBoxLayout(QBoxLayout::LeftToRight, ctaHost);
    ctaRow_->setContentsMargins(0, 4, 0, 0);
    ctaRow_->setSpacing(12);
    // Needs both a label and an action; with one of them missing primary_ stays null.
    if (slide_.ctaLabel && actions_.onPrimary) {
        primary_ = new QPushButton(qs(*slide_.ctaLabel), ctaHost);
        primary_->setObjectName("slidePrimaryButton");
        primary_->setCursor(Qt::PointingHandCursor);
        primary_->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: #111827; border: none; "
                           "border-radius: 8px; padding: 10px 20px; font-weight: bold; }")
                .arg(kAccent.name()));
        connect(primary_, &QPushButton::clicked, this, [this] {
            if (actions_.onPrimary)
                actions_.onPrimary();
        });
        ctaRow_->addWidget(primary_);
    }
    std::optional<QString> secondary;
    std::function<void()> secondaryAction;
    // A mode slide can be skipped to the next one and the intro can end the tour. Any other slide
    // with index 0 gets no secondary button, even when onNext is set.
    if (slide_.index >= 1 && actions_.onNext) {
        secondary = QStringLiteral("Skip → next mode");
        secondaryAction = actions_.onNext;
    } else if (slide_.key == "intro" && actions_.onSkipTour) {
        secondary = QStringLiteral("Skip tour");
        secondaryAction = actions_.onSkipTour;
    }
    if (secondary) {
        secondary_ = new QPushButton(*secondary, ctaHost);
        secondary_->setObjectName("slideSecondaryButton");
        secondary_->setFlat(true);
        secondary_->setCursor(Qt::PointingHandCursor);
        secondary_->setStyleSheet(
            QStringLiteral("QPushButton { color: #D1D5DB; border: none; padding: 10px 12px; }"));
        connect(secondary_, &QPushButton::clicked, this, [secondaryAction] { secondaryAction(); });
        ctaRow_->addWidget(secondary_);
    }
    ctaRow_->addStretch(1);
    column->addWidget(ctaHost);
    // Takes up spare height, so a short slide stays at the top instead of being spread out.
    column->addStretch(1);
    // Handed over after its layout is in place; Qt does not show a scroll area's content whose
    // layout is set later.
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
}

// Puts the chips in a row above the title and subtitle. The badge and the pressure chip are
// independent, so a slide may have both, one or neither.
QWidget* AcademySlideWidget::buildHead(QWidget* parent) {
    auto* head = new QWidget(parent);
    head->setObjectName("slideHead");
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    QString badge;
    // Index 3 gives "MODE 3 OF 8". Without a positive index just the intro gets a badge, and an
    // empty text means none is made.
    if (slide_.index > 0)
        badge = QStringLiteral("MODE %1 OF 8").arg(slide_.index);
    else if (slide_.key == "intro")
        badge = QStringLiteral("PRO FEATURE");
    if (!badge.isEmpty()) {
        auto* b = styled(badge, 11, true, QColor(0xFF111827), head);
        b->setObjectName("slideBadge");
        b->setWordWrap(false);
        // Replaces the sheet from styled(), so the text colour is given again here.
        b->setStyleSheet(QStringLiteral("QLabel { color: #111827; background: %1; "
                                        "border-radius: 4px; padding: 2px 8px; }")
                             .arg(kAccent.name()));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chips->addWidget(b);
    }
    // The emoji is drawn inside this chip, so a slide with an emoji but no pressure label shows no
    // glyph.
    if (slide_.pressureLabel) {
        auto* chip = new QWidget(head);
        chip->setObjectName("pressureChip");
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#pressureChip { background: %1; border-radius: 10px; }")
                                .arg(kChip.name()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 2, 10, 2);
        row->setSpacing(4);
        if (slide_.emoji) {
            auto* glyph = glyphLabel(slideEmojiGlyph(*slide_.emoji), 16, kAccent, chip);
            glyph->setObjectName("pressureGlyph");
            row->addWidget(glyph);
        }
        auto* label = styled(qs(*slide_.pressureLabel), 12, true, kText, chip);
        label->setObjectName("pressureLabel");
        label->setWordWrap(false);
        row->addWidget(label);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto* title = styled(qs(slide_.title), 30, true, kText, head);
    title->setObjectName("slideTitle");
    // Heavier than the bold styled() can give, so the font is taken back from the label, changed
    // and set again.
    QFont tf = title->font();
    tf.setWeight(QFont::Black);
    title->setFont(tf);
    column->addWidget(title);
    auto* subtitle =
        styled(qs(academy_tour::renderTemplate(slide_.subtitle, stats_)), 16, false, kAccent, head);
    subtitle->setObjectName("slideSubtitle");
    column->addWidget(subtitle);
    return head;
}

// Heading, body and table are each optional. An absent part adds no widget, so it leaves no gap in
// the column either.
QWidget* AcademySlideWidget::buildSection(const AcademySlideSection& s, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName("slideSection");
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!s.heading.empty()) {
        auto* heading = styled(qs(s.heading), 12, true, kAccent, w);
        heading->setObjectName("sectionHeading");
        column->addWidget(heading);
    }
    if (!s.body.empty()) {
        auto* body = styled(qs(academy_tour::renderTemplate(s.body, stats_)), 14, false, kMuted, w);
        body->setObjectName("sectionBody");
        column->addWidget(body);
    }
    if (s.table) {
        auto* table = new QWidget(w);
        table->setObjectName("sectionTable");
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, 4, 0, 0);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(4);
        // The first row is the table's head, bold and in the accent colour. Rows may differ in
        // length, as each is walked by its own size; a short one leaves its last grid cells empty.
        for (std::size_t r = 0; r < s.table->size(); ++r) {
            const auto& row = (*s.table)[r];
            for (std::size_t c = 0; c < row.size(); ++c) {
                auto* cell = styled(qs(academy_tour::renderTemplate(row[c], stats_)), 13, r == 0,
                                    r == 0 ? kAccent : kText, table);
                cell->setObjectName("tableCell");
                grid->addWidget(cell, static_cast<int>(r), static_cast<int>(c));
            }
        }
        column->addWidget(table);
    }
    return w;
}

// Spreads the sections over one or two columns, keeping their order down the left column and then
// down the right.
void AcademySlideWidget::arrangeBody(bool twoColumns) {
    // Saves relayouts while the width changes within one arrangement. arranged_ lets the very
    // first call through, since twoColumns_ already starts as false.
    if (arranged_ && twoColumns == twoColumns_)
        return;
    arranged_ = true;
    twoColumns_ = twoColumns;
    // Takes the widgets out of the grid without deleting them, so that each sits in one cell after
    // being added again.
    for (QWidget* s : sections_)
        body_->removeWidget(s);
    // Rounded up, so the left column gets the odd section: of 5, the first 3 go to rows 0 to 2 on
    // the left and the last 2 to rows 0 and 1 on the right.
    const std::size_t left = twoColumns ? (sections_.size() + 1) / 2 : sections_.size();
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const bool inLeft = i < left;
        const int row = static_cast<int>(inLeft ? i : i - left);
        body_->addWidget(sections_[i], row, inLeft ? 0 : 1, Qt::AlignTop);
    }
    body_->setColumnStretch(0, 1);
    // With one column the second gets no stretch, so the sections have the spare width to
    // themselves.
    body_->setColumnStretch(1, twoColumns ? 1 : 0);
}

// Brings the slide in line with the owner's state. The state is stored even on a slide without a
// box.
void AcademySlideWidget::setDismissChecked(bool checked) {
    dismissChecked_ = checked;
    if (dismissBox_ && dismissBox_->isChecked() != checked) {
        // Without the block the change would raise toggled and report back to the owner, which is
        // the one that called.
        const QSignalBlocker block(dismissBox_);
        dismissBox_->setChecked(checked);
    }
}

void AcademySlideWidget::arrangeFor(int width) {
    arrangeBody(width >= kTwoColumnWidth);
    // The buttons go under each other when the row is short.
    if (ctaRow_)
        ctaRow_->setDirection(width < 420 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Rearranges the slide as a side effect, since both the number of columns and the direction of the
// buttons change the height. The widget keeps that arrangement until the next measurement or
// resize.
int AcademySlideWidget::naturalHeight(int width) {
    arrangeFor(width);
    QWidget* content = scroll_->widget();
    const int frame = 2 * scroll_->frameWidth();
    const int inner = width - frame;
    // Wrapped text makes the height depend on the width, so the size hint serves just when the
    // layout has no such dependency. The frame is taken off the width first and added to the
    // height again.
    return (content->hasHeightForWidth() ? content->heightForWidth(inner)
                                         : content->sizeHint().height()) +
           frame;
}

void AcademySlideWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeFor(width());
}

}  // namespace korvex
