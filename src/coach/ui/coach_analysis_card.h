#pragma once

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <functional>

#include "coach/veyra_service.h"

class QLabel;
class QWidget;

namespace korvex::coach {

// One technique error's title in its severity's colour, in a shade that reads on `card` (the
// colour the chip stands on).
class ErrorChip : public QLabel {
public:
    ErrorChip(const TechniqueError& error, QColor card = Qt::white, QWidget* parent = nullptr);
    static QColor colourOf(ErrorSeverity severity);
};

// The coach's verdict in the review: collapsed, the headline, the one-liner and the error chips;
// expanded, the report's sections, the chips and the action items. It only shows the answer.
class CoachAnalysisCard : public QFrame {
    Q_OBJECT
public:
    static constexpr unsigned kAccent = 0xFF0EA5E9;
    static constexpr unsigned kDarkCard = 0xFF1E293B;
    static constexpr unsigned kLightCard = 0xFFEFF6FF;

    // `sampleBaselines`: the comparison section names the shipped sample figures.
    CoachAnalysisCard(const CoachingResponse& response, bool dark, bool expanded = false,
                      bool sampleBaselines = false, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // Called after each tap with the new state.
    void setToggled(std::function<void(bool)> toggled) { toggled_ = std::move(toggled); }
    // The tap row.
    QWidget* toggleRow() const { return toggle_; }

private:
    void rebuild();
    QLabel* text(const QString& value, int px, bool bold, QColor colour);
    // The accent in the shade that reads on the card at `px` (the sky blue is too pale on the
    // light card).
    QColor accentFor(int px, bool bold, bool icon = false) const;

    CoachingResponse response_;
    bool dark_;
    bool expanded_;
    bool sample_;
    std::function<void(bool)> toggled_;
    QWidget* body_ = nullptr;
    QWidget* toggle_ = nullptr;
};

}  // namespace korvex::coach
