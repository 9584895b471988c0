/*
 * Shows a row of checkable buttons of which one is the choice. The constructor builds the buttons
 * and sends their clicks to setCurrentIndex, the same path the program uses. That method stores
 * the index, has restyle rewrite the checked state and style sheet of the whole row from it, and
 * then announces a real change.
 */
#include "ui/segmented_choice.h"

#include <QColor>
#include <algorithm>
#include <QHBoxLayout>
#include <QPushButton>

namespace korvex {

SegmentedChoice::SegmentedChoice(const QString& objectName, const QStringList& segments,
                                 int current, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        auto* b = new QPushButton(segments[i], this);
        b->setObjectName(objectName + QLatin1Char('_') + segments[i]);
        b->setCheckable(true);
        // In a dialog, a push button with auto-default would take the Enter key; a segment must
        // leave it to the dialog.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        // The segments fill the height the choice is given (a form row's field height).
        b->setSizePolicy(b->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        connect(b, &QPushButton::clicked, this, [this, i] { setCurrentIndex(i); });
        row->addWidget(b, 1);
        buttons_.push_back(b);
    }
    // Out-of-range starts move to the nearest segment: 5 among three gives 2, and -3 gives 0. The
    // empty list is handled first because std::clamp needs its upper bound not below its lower
    // one. No signal goes out for this first choice.
    current_ = segments.isEmpty() ? -1 : std::clamp(current, 0, int(segments.size()) - 1);
    restyle();
}

QPushButton* SegmentedChoice::segment(int index) const {
    return index >= 0 && index < count() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

void SegmentedChoice::setCurrentIndex(int index) {
    if (index < 0 || index >= count())
        return;
    // Compared before current_ is overwritten; the signal follows restyle, so a receiver finds the
    // buttons and currentIndex() already in the new state.
    const bool changed = index != current_;
    current_ = index;
    // A click toggles the button; the choice, not the click, decides what is checked.
    restyle();
    if (changed)
        emit currentIndexChanged(index);
}

void SegmentedChoice::restyle() {
    const QString dark = QColor::fromRgba(kChosenFill).name();
    for (int i = 0; i < count(); ++i) {
        QPushButton* b = buttons_[static_cast<std::size_t>(i)];
        const bool chosen = i == current_;
        b->setChecked(chosen);
        const QString corners =
            i == 0 ? QStringLiteral("border-top-left-radius: 8px; border-bottom-left-radius: 8px;")
            : i == count() - 1
                ? QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;")
                : QString();
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; %4 "
                           "padding: 6px 12px; font-weight: %5; }")
                .arg(chosen ? dark : QStringLiteral("transparent"),
                     chosen ? QStringLiteral("white") : dark, dark, corners,
                     chosen ? QStringLiteral("600") : QStringLiteral("400")));
    }
}

}  // namespace korvex
