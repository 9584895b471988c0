#pragma once

#include <QWidget>
#include <functional>

#include "shadow/shadow_finals_service.h"

class QToolButton;

namespace korvex {

// The outcome of a finished Shadow Finals race: the verdict, both totals, where the opponent's
// final was shot, the closest the race came and the stage table, with Export PDF, History and a
// way back to the Academy. Stateless: everything comes from the result.
class ShadowFinalsResultScreen : public QWidget {
    Q_OBJECT
public:
    // An empty `onHistory` or `onExportPdf` shows its button dimmed and inert. `onBack` closes
    // the page.
    ShadowFinalsResultScreen(ShadowFinalsResult result, std::function<void()> onExportPdf,
                             std::function<void()> onHistory, std::function<void()> onBack,
                             QWidget* parent = nullptr);

    QToolButton* exportButton() const { return export_; }
    QToolButton* historyButton() const { return history_; }
    QToolButton* backButton() const { return back_; }

    // The outcome colours (the shooter's win, loss and a tie).
    static QColor winColor();
    static QColor lossColor();
    static QColor tieColor();

private:
    QToolButton* export_ = nullptr;
    QToolButton* history_ = nullptr;
    QToolButton* back_ = nullptr;
};

}  // namespace korvex
