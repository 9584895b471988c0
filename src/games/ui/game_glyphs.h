#pragma once

#include <QColor>
#include <cstdint>

#include "games/game_dialogs.h"

namespace korvex::games_ui {

// The Material Icons glyph that draws a game icon.
char16_t glyph(GameIcon icon);

inline QColor colour(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

// The stage's colour (green, orange, blue, purple).
QColor stageColour(GameStage stage);

}  // namespace korvex::games_ui

#include <QString>
#include <optional>

namespace korvex::games_ui {

// A line that ends or starts with a pictograph the text face has no glyph for (the games'
// encouragements carry one): the words, and the Material Icons glyph drawn beside them.
struct SymbolLine {
    QString text;
    std::optional<char16_t> glyph;
};
SymbolLine symbolLine(const std::string& line);

}  // namespace korvex::games_ui
