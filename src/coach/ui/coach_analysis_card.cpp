/*
 * Draws one coaching answer as a card that folds open and shut. The constructor builds what stays,
 * namely the header, an empty body and the tap row, and then calls rebuild, which fills body and
 * tap row from the stored response and expanded_. A tap flips expanded_, rebuilds and then tells
 * the callback; setExpanded takes the same path without the callback. Text colours that come from
 * the accent or a severity are first matched to the background they stand on, so a change to a
 * tint or card colour also changes the ink.
 */
#include "coach/ui/coach_analysis_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "coach/baseline_wording.h"
#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"
#include "ui/click_gesture.h"
#include "ui/wrap_layout.h"

namespace korvex::coach {

namespace {

// Code points from the private use area, which have no set meaning in a text font; they need the
// icon font that iconLabel sets.
constexpr char16_t kIconPsychology = 0xea4a;
constexpr char16_t kIconChevronRight = 0xe5cc;
constexpr char16_t kIconExpandMore = 0xe5cf;
constexpr char16_t kIconExpandLess = 0xe5ce;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString rgba(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha);
}

QLabel* iconLabel(char16_t glyph, int px, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(QString(QChar(glyph)), parent);
    l->setFont(AppFonts::icons(px));
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

// Out of the card at once (so nothing finds it), deleted once the event in progress is done:
// the tap that asked for the rebuild may still be on its way through one of them.
void discard(QWidget* w) {
    w->hide();
    // From here on no parent owns the widget, so deleteLater is what frees it.
    w->setParent(nullptr);
    w->deleteLater();
}

}  // namespace

QColor ErrorChip::colourOf(ErrorSeverity severity) {
    switch (severity) {
        case ErrorSeverity::mild:
            return QColor::fromRgba(0xFFFFC107);
        case ErrorSeverity::moderate:
            return QColor::fromRgba(0xFFFF9800);
        case ErrorSeverity::severe:
            return QColor::fromRgba(0xFFF44336);
    }
    // Reached only by a value outside the enumerators, which is shown as mild.
    return QColor::fromRgba(0xFFFFC107);
}

ErrorChip::ErrorChip(const TechniqueError& error, QColor card, QWidget* parent)
    : QLabel(qs(error.title), parent) {
    setObjectName("errorChip");
    setTextFormat(Qt::PlainText);
    // One colour serves three uses: at 0.1 as the fill, at 0.3 as the border, and as the starting
    // point for the ink.
    const QColor c = colourOf(error.severity);
    setProperty("severity", severityName(error.severity));
    // The chip's tint over the card is what its title stands on.
    QColor tint = c;
    // Must equal the alpha of the fill in the style sheet below; otherwise the ink is matched to a
    // background that is not the one drawn.
    tint.setAlphaF(0.1);
    const Argb behind = drawnOver(tint.rgba(), card.rgba());
    const QColor ink = QColor::fromRgba(readableOn(c.rgba(), behind, kReadableText));
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                                 "border-radius: 10px; padding: 3px 8px; font-size: 11px; "
                                 "font-weight: 600; }")
                      .arg(ink.name(), rgba(c, 0.1), rgba(c, 0.3)));
}

// The response is copied into the card, because each rebuild reads it again long after the
// constructor has returned.
CoachAnalysisCard::CoachAnalysisCard(const CoachingResponse& response, bool dark, bool expanded,
                                     bool sampleBaselines, QWidget* parent)
    : QFrame(parent),
      response_(response),
      dark_(dark),
      expanded_(expanded),
      sample_(sampleBaselines) {
    setObjectName("coachAnalysisCard");
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps fill and border on the card itself. Labels are frames too, so a rule
    // for QFrame would box each of them as well.
    setStyleSheet(QStringLiteral("#coachAnalysisCard { background: %1; border-radius: 12px; "
                                 "border: 1px solid %2; }")
                      .arg(QColor::fromRgba(dark ? kDarkCard : kLightCard).name(),
                           rgba(QColor::fromRgba(kAccent), 0.3)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 10);
    col->setSpacing(8);
    const QColor accent = QColor::fromRgba(kAccent);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(iconLabel(kIconPsychology, 20, accentFor(20, false, true), this));
    auto* title = text(QStringLiteral("Veyra"), 15, true, accentFor(15, true));
    title->setObjectName("coachTitle");
    header->addWidget(title);
    header->addStretch(1);
    auto* badge = new QLabel(QStringLiteral("INSTANT"), this);
    badge->setObjectName("coachBadge");
    QColor badgeTint = accent;
    // The same 0.1 as in the badge's style sheet, so that its ink is matched to the tint really
    // drawn over the card.
    badgeTint.setAlphaF(0.1);
    const Argb card = dark ? kDarkCard : kLightCard;
    const QColor badgeInk =
        QColor::fromRgba(readableOn(kAccent, drawnOver(badgeTint.rgba(), card)));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; "
                                        "padding: 2px 6px; font-size: 10px; font-weight: bold;")
                             .arg(badgeInk.name(), rgba(accent, 0.1)));
    header->addWidget(badge);
    col->addLayout(header);

    // A container of its own lets rebuild empty the changing part without touching the header or
    // the tap row.
    body_ = new QWidget(this);
    body_->setObjectName("coachBody");
    auto* bodyCol = new QVBoxLayout(body_);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    bodyCol->setSpacing(8);
    col->addWidget(body_);

    toggle_ = new QWidget(this);
    toggle_->setObjectName("coachToggle");
    toggle_->setCursor(Qt::PointingHandCursor);
    // The state flips before the rebuild, which reads it, and the callback comes last, so it meets
    // a card that already shows the new state. No callback need be set.
    onClick(toggle_, [this] {
        expanded_ = !expanded_;
        rebuild();
        if (toggled_)
            toggled_(expanded_);
    });
    auto* toggleRow = new QHBoxLayout(toggle_);
    toggleRow->setContentsMargins(0, 4, 0, 0);
    toggleRow->setSpacing(4);
    // This stretch stays at index 0 for the card's whole life; rebuild clears the row from index 1
    // on.
    toggleRow->addStretch(1);
    col->addWidget(toggle_);
    // Has to come last, as it works on the layouts of body_ and toggle_.
    rebuild();
}

QLabel* CoachAnalysisCard::text(const QString& value, int px, bool bold, QColor colour) {
    // Made without a parent: the layout it is added to hands it to the right widget, which lets
    // header, body, sections and tap row share this helper.
    auto* l = new QLabel(value);
    // Plain text also keeps characters such as < in these strings from being read as markup.
    l->setTextFormat(Qt::PlainText);  // the player's name and the session's texts
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: %2px; %3")
                         .arg(colour.name())
                         .arg(px)
                         .arg(bold ? "font-weight: bold;" : ""));
    return l;
}

// The contrast asked for depends on size, weight and whether it is an icon, so callers must pass
// the values they really draw with, or the shade is chosen for another case.
QColor CoachAnalysisCard::accentFor(int px, bool bold, bool icon) const {
    return QColor::fromRgba(
        readableOn(kAccent, dark_ ? kDarkCard : kLightCard, readableMinimum(px, bold, icon)));
}

void CoachAnalysisCard::setExpanded(bool expanded) {
    // An unchanged state costs no rebuild. The toggled callback is not called from here, since it
    // reports taps alone.
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    rebuild();
}

void CoachAnalysisCard::rebuild() {
    // The cast relies on the constructor having given body_ a QVBoxLayout.
    auto* col = static_cast<QVBoxLayout*>(body_->layout());
    // Taking an item out shifts the rest down, so index 0 is read until nothing is left. Deleting
    // a layout item does not delete its widget, hence the separate discard.
    while (QLayoutItem* item = col->takeAt(0)) {
        if (QWidget* w = item->widget())
            discard(w);
        delete item;
    }
    const QColor strong = dark_ ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27);
    const QColor soft = dark_ ? QColor(0xD1, 0xD5, 0xDB) : QColor(0x37, 0x41, 0x51);
    const auto& r = response_.report;

    auto* headline = text(qs(response_.headline), 16, true, strong);
    headline->setObjectName("coachHeadline");
    col->addWidget(headline);
    if (!expanded_) {
        auto* one = text(qs(response_.oneLiner), 13, false, soft);
        one->setObjectName("coachOneLiner");
        col->addWidget(one);
    } else {
        // The order here is the order on the card.
        const std::vector<std::pair<const char*, std::optional<std::string>>> sections = {
            {"Performance", r.scoreContext},
            {"Directional Analysis", r.clockAnalysis},
            {"Technique Finding", r.primaryFinding},
            {"Endurance", r.fatigueAnalysis},
            {"Shot Rhythm", r.rhythmAnalysis},
            {baselineWording(sample_).comparisonTitle.c_str(), r.comparisonInsight},
            {"Session Trends", r.crossSessionTrend}};
        for (const auto& [title, value] : sections) {
            // Tests whether a text is present, not whether it has content: an empty string would
            // still get its box.
            if (!value)
                continue;
            auto* box = new QFrame;
            box->setObjectName("coachSection");
            // Keeps the title as written above, while the label shows it in capitals.
            box->setProperty("sectionTitle", QString::fromLatin1(title));
            box->setStyleSheet(
                QStringLiteral("#coachSection { background: %1; border-radius: 8px; }")
                    .arg(dark_ ? "rgba(255, 255, 255, 0.05)" : "rgba(255, 255, 255, 0.7)"));
            auto* boxCol = new QVBoxLayout(box);
            boxCol->setContentsMargins(10, 8, 10, 8);
            boxCol->setSpacing(4);
            auto* t = text(QString::fromLatin1(title).toUpper(), 10, true, accentFor(10, true));
            // Appending works because text() writes bare declarations without a selector or
            // braces, the last one closed by a semicolon.
            t->setStyleSheet(t->styleSheet() + QStringLiteral(" letter-spacing: 1px;"));
            boxCol->addWidget(t);
            auto* body = text(qs(*value), 12, false, soft);
            body->setObjectName("coachSectionText");
            boxCol->addWidget(body);
            col->addWidget(box);
        }
    }
    // Shown in both states, unlike the sections and action items. Without errors no empty widget
    // is added, which would still take up the column's spacing.
    if (!response_.techniqueErrors.empty()) {
        auto* chips = new QWidget;
        chips->setObjectName("coachChips");
        auto* wrap = new WrapLayout(chips, 6);
        // Shows the first three in the order of the response; with two errors the bound is min(3,
        // 2) = 2. The type is spelled out because the literal 3 is an int and size() is not.
        for (std::size_t i = 0; i < std::min<std::size_t>(3, response_.techniqueErrors.size()); ++i)
            wrap->addWidget(new ErrorChip(response_.techniqueErrors[i],
                                          QColor::fromRgba(dark_ ? kDarkCard : kLightCard)));
        col->addWidget(chips);
    }
    if (expanded_ && !response_.actionItems.empty()) {
        for (std::size_t i = 0; i < std::min<std::size_t>(3, response_.actionItems.size()); ++i) {
            auto* row = new QWidget;
            row->setObjectName("coachActionItem");
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(4);
            auto* arrow = iconLabel(kIconChevronRight, 16, accentFor(16, false, true), row);
            // Aligned to the top, so the arrow stays beside the first line when a long item wraps;
            // the text takes the remaining width.
            rowLayout->addWidget(arrow, 0, Qt::AlignTop);
            rowLayout->addWidget(text(qs(response_.actionItems[i]), 12, false, soft), 1);
            col->addWidget(row);
        }
    }

    auto* toggleRow = static_cast<QHBoxLayout*>(toggle_->layout());
    // Removes icon, label and closing stretch of the previous state and leaves the leading
    // stretch. On the first call only that stretch is there, so the loop does nothing.
    while (toggleRow->count() > 1) {
        QLayoutItem* item = toggleRow->takeAt(1);
        if (QWidget* w = item->widget())
            discard(w);
        delete item;
    }
    toggleRow->addWidget(
        iconLabel(expanded_ ? kIconExpandLess : kIconExpandMore, 18, accentFor(18, false, true),
                  toggle_));
    auto* label =
        text(expanded_ ? QStringLiteral("Show Less") : QStringLiteral("View Full Analysis"), 12,
             true, accentFor(12, true));
    label->setObjectName("coachToggleText");
    // text() turns wrapping on, and between two stretches a wrapping label could be squeezed onto
    // several lines.
    label->setWordWrap(false);
    toggleRow->addWidget(label);
    // Together with the leading stretch this centres icon and label; it is added anew each time
    // because the loop above took the old one out.
    toggleRow->addStretch(1);
}

}  // namespace korvex::coach
