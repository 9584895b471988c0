#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

#include "core/models/shot.h"
#include "home/series_grid_model.h"
#include "home/shot_card.h"
#include "home/target_display_model.h"

namespace korvex {

// How a figure of the scoring header's total column is coloured. The header picks the shade of
// each verdict colour that reads on its palette.
enum class HeaderTone { primary, secondary, green, orange, red };

// What the screen hands a game for the header's total column.
struct HeaderTotalInputs {
    MatchMode mode = MatchMode::practice;
    std::optional<Shot> lastShot{};  // the shot the shot card shows (none before the first)
};

// A game's figure in the scoring header's total column, in place of the match total.
struct GameHeaderTotal {
    QString value;
    QString caption;
    HeaderTone valueTone = HeaderTone::primary;
    HeaderTone captionTone = HeaderTone::secondary;
    int captionWeight = 400;  // as QFont::Weight: 400 normal, 600 semi-bold, 700 bold
    double scale = 1.0;       // of the total's size
    bool operator==(const GameHeaderTotal&) const = default;
};

// What a running training game adds to the scoring screen's grid, target and shot card: the
// grid's game colours, the live group with its limit on the target and the fullscreen target, and
// the shot card's score block. The
// games' collaborator implements it; the screen asks on every rebuild and rebuilds when told.
class HomeGameViews {
public:
    virtual ~HomeGameViews() = default;
    virtual void fillGrid(SeriesGridInputs& inputs) const = 0;
    virtual void fillTarget(TargetDisplayInputs& inputs) const = 0;
    // The game's live panel under the scoring header (none: nothing there). Owned by `parent`;
    // it keeps itself up to date.
    virtual QWidget* makePanel(QWidget* parent, MatchMode mode) {
        (void)parent;
        (void)mode;
        return nullptr;
    }
    // The game's status in the scoring header, under the shooter's name (none: nothing there).
    // Owned by `parent`; it keeps itself up to date.
    virtual QWidget* makeHeaderStatus(QWidget* parent, MatchMode mode) {
        (void)parent;
        (void)mode;
        return nullptr;
    }
    // The shot card's score block for the last shot (none: the plain score).
    virtual std::optional<shot_card::GameScore> shotCardScore(const Shot& lastShot,
                                                              MatchMode mode) const {
        (void)lastShot;
        (void)mode;
        return std::nullopt;
    }
    // The scoring header's total column while the game puts its own figure there (none: the
    // match total and "Decimal" / "Integer").
    virtual std::optional<GameHeaderTotal> headerTotal(const HeaderTotalInputs& in) const {
        (void)in;
        return std::nullopt;
    }
    // Set by the screen: what the game shows changed.
    std::function<void()> onChanged;
};

}  // namespace korvex
