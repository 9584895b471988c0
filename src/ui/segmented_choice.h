#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class QPushButton;

namespace korvex {

// A choice between a few segments side by side (Male / Female, Right / Left): the chosen one is
// filled dark grey with white text, the others clear with dark grey text. A click on a segment
// chooses it; the wheel never changes it.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kChosenFill = 0xFF374151;

    // Each segment's button is named `objectName + "_" + its text`.
    SegmentedChoice(const QString& objectName, const QStringList& segments, int current = 0,
                    QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    QPushButton* segment(int index) const;
    int count() const { return static_cast<int>(buttons_.size()); }

signals:
    // A segment was chosen by the user or the program (not emitted when it was chosen already).
    void currentIndexChanged(int index);

private:
    void restyle();

    std::vector<QPushButton*> buttons_;
    int current_ = 0;
};

}  // namespace korvex
