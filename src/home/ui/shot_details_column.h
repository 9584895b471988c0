#pragma once

#include <QWidget>

#include "home/shot_details_model.h"

class QScrollArea;

namespace korvex {

// The panel beside the target: one row per shot of the page shown and the group statistics.
class ShotDetailsColumn : public QWidget {
    Q_OBJECT
public:
    explicit ShotDetailsColumn(QWidget* parent = nullptr);

    void setShots(std::vector<Shot> shots, bool isKXSpreadMode, bool showFocus);
    const ShotDetailsModel& model() const { return model_; }
    // The panel's full width for the window it is in.
    int fullWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ShotRowsWidget;
    void relayout();
    bool large() const;

    ShotDetailsModel model_{{}, false, false};
    QScrollArea* scroll_;
    QWidget* rows_;
};

}  // namespace korvex
