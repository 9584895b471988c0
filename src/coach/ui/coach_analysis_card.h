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

// One technique error's title in its severity's colour.
class ErrorChip : public QLabel {
public:
    ErrorChip(const TechniqueError& error, QWidget* parent = nullptr);
    static QColor colourOf(ErrorSeverity severity);
};

// The coach's verdict in the review: collapsed, the headline, the one-liner and the error chips;
// expanded, the report's sections, the chips and the action items. It only shows the answer.
class CoachAnalysisCard : public QFrame {
    Q_OBJECT
public:
    static constexpr unsigned kAccent = 0xFF0EA5E9;

    // `sampleBaselines`: the comparison section names the shipped sample figures.
    CoachAnalysisCard(const CoachingResponse& response, bool dark, bool expanded = false,
                      bool sampleBaselines = false, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // Called after each tap with the new state.
    void setToggled(std::function<void(bool)> toggled) { toggled_ = std::move(toggled); }
    // The tap row.
    QWidget* toggleRow() const { return toggle_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QLabel* text(const QString& value, int px, bool bold, QColor colour);

    CoachingResponse response_;
    bool dark_;
    bool expanded_;
    bool sample_;
    std::function<void(bool)> toggled_;
    QWidget* body_ = nullptr;
    QWidget* toggle_ = nullptr;
};

}  // namespace korvex::coach
