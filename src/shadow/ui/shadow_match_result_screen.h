#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "shadow/shadow_match_service.h"

class QPushButton;

namespace korvex {

// Makes the head-to-head PDF of a finished Vovivi Rurad race. The page does not wait for it; a
// failure thrown from it is logged.
using ShadowMatchPdfExport = std::function<void(const ShadowMatchResult&)>;

// The outcome of a finished Vovivi Rurad race: the verdict, both totals with their inner tens and
// the series-by-series table, with Export PDF and a way back to the Academy. Stateless:
// everything comes from the result.
class ShadowMatchResultScreen : public QWidget {
    Q_OBJECT
public:
    // An empty `exportPdf` shows its button dimmed and inert. `onBack` closes the page.
    ShadowMatchResultScreen(ShadowMatchResult result, ShadowMatchPdfExport exportPdf,
                            std::function<void()> onBack, QWidget* parent = nullptr);

    QPushButton* exportButton() const { return export_; }
    QPushButton* backButton() const { return back_; }
    const ShadowMatchResult& result() const { return result_; }

    // The line a failed export leaves in the log ("ShadowMatch"); for exports that fail later.
    static void logExportFailure(const std::string& error);

    // The outcome colours: the shooter's win, a loss (and the opponent's winning figures, a
    // lighter red), a tie.
    static QColor winColor();
    static QColor lossColor();
    static QColor opponentWinColor();
    static QColor tieColor();

private:
    ShadowMatchResult result_;
    QPushButton* export_ = nullptr;
    QPushButton* back_ = nullptr;
};

}  // namespace korvex
