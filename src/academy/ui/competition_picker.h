#pragma once

#include <QPushButton>
#include <QStringList>
#include <functional>

class QColor;
class QListWidget;
class QListWidgetItem;

namespace korvex {

class CompetitionDataService;

// What the KX Finals and the Championship Sim pickers share: the field that shows the chosen
// competition, the searchable sheet it is chosen in, the wait for the competition data and the
// start button's state. Each picker keeps its own data, rows and texts.
namespace competition_picker {

// The chosen competition's field: a button that shows its lines, each cut with an ellipsis at
// the width the field has now and again on every resize, never at a width taken before the page
// was laid out.
class CompetitionField : public QPushButton {
public:
    CompetitionField(int minimumHeight, QWidget* parent);

    // The full lines; shown whole where they fit.
    void setLines(const QStringList& lines);
    const QStringList& lines() const { return lines_; }
    // The width a line has inside the field's frame, padding and icon.
    int lineWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QStringList lines_;
};

// Calls `show` once the competition data is ready (at once without data), unless `screen` is
// gone by then.
void whenLoaded(QWidget* screen, CompetitionDataService* data, std::function<void()> show);

// The searchable "Select Competition" sheet over `screen`: `fill` lists the rows matching a
// search text in the list, `picked` takes a tapped row, and the sheet closes. Neither is called
// once `screen` is gone. Returns its list.
QListWidget* openSheet(QWidget* screen, std::function<void(QListWidget*, const QString&)> fill,
                       std::function<void(QListWidgetItem*)> picked);

// The start button in the picker's colour when it can start, grey otherwise.
void setStartEnabled(QPushButton* button, bool enabled, const QColor& colour);

}  // namespace competition_picker
}  // namespace korvex
