#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QWidget>

#include "focus/focus_timeline_painter.h"

class QLabel;

namespace korvex {

// The card of one shot in the trimmed view: its number, score and focus level over the focus
// from 10 s before to 5 s after it, outlined in the colour of its focus.
class TrimmedShotCard : public QWidget {
    Q_OBJECT
public:
    TrimmedShotCard(int shotNumber, int score, bool isInnerTen, std::optional<double> focusLevel,
                    std::vector<FocusSample> samples, std::int64_t shotTimestamp,
                    QWidget* parent = nullptr);

    const TrimmedShotCardTexts& texts() const { return texts_; }
    QLabel* numberLabel() const { return number_; }
    QLabel* scoreLabel() const { return score_; }
    QLabel* focusLabel() const { return focus_; }
    // The mini chart, or none when the card says "No data".
    QWidget* chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TrimmedShotCardTexts texts_;
    MiniFocusPainter painter_;
    QLabel* number_ = nullptr;
    QLabel* score_ = nullptr;
    QLabel* focus_ = nullptr;
    QWidget* chart_ = nullptr;
};

}  // namespace korvex
