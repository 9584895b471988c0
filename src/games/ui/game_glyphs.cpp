/*
 * Gives the game widgets what they draw for an icon, a stage or an encouragement line. The first
 * two are plain lookups; symbolLine splits a line into code points, tries its last and then its
 * first against the known pictographs, and returns words and glyph apart. No state is kept between
 * calls.
 */
#include "games/ui/game_glyphs.h"

#include "ui/material_icons.h"

namespace korvex::games_ui {

char16_t glyph(GameIcon icon) {
    switch (icon) {
        case GameIcon::cancel:
            return MaterialIcons::kCancel;
        case GameIcon::school:
            return MaterialIcons::kSchool;
        case GameIcon::trendingUp:
            return MaterialIcons::kTrendingUp;
        case GameIcon::trendingDown:
            return MaterialIcons::kTrendingDown;
        case GameIcon::lockOpen:
            return MaterialIcons::kLockOpen;
        case GameIcon::stars:
            return MaterialIcons::kStars;
        case GameIcon::checkCircle:
            return MaterialIcons::kCheckCircle;
        case GameIcon::trophy:
            return MaterialIcons::kEmojiEvents;
        case GameIcon::replay:
            return MaterialIcons::kReplay;
        case GameIcon::timerOff:
            return MaterialIcons::kTimerOff;
        case GameIcon::warning:
            return MaterialIcons::kWarning;
    }
    // With no default in the switch, a compiler can warn about an icon that lacks a case; a value
    // outside the cases gets the info glyph.
    return MaterialIcons::kInfo;
}

QColor stageColour(GameStage stage) {
    return colour(stages::colour(stage));
}

}  // namespace korvex::games_ui

namespace korvex::games_ui {

namespace {

// Needs a whole code point, since all of these but 0x2B50 take two UTF-16 units in a QString.
std::optional<char16_t> pictograph(uint c) {
    switch (c) {
        case 0x1F3AF:  // direct hit
            return MaterialIcons::kTrackChanges;
        case 0x1F4AA:  // flexed biceps
            return MaterialIcons::kFitnessCenter;
        case 0x1F525:  // fire
            return MaterialIcons::kWhatshot;
        case 0x1F31F:  // glowing star
            return MaterialIcons::kAutoAwesome;
        case 0x2B50:  // star
            return MaterialIcons::kStar;
        case 0x1F3C6:  // trophy
            return MaterialIcons::kEmojiEvents;
        default:
            return std::nullopt;
    }
}

QString fromUcs4(const QList<uint>& chars) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

}  // namespace

SymbolLine symbolLine(const std::string& line) {
    const QString text = QString::fromStdString(line);
    QList<uint> chars = text.toUcs4();
    if (chars.isEmpty())
        return {};
    // The end goes first: with a pictograph at both ends, only the last is removed and the other
    // stays in the text.
    std::optional<char16_t> symbol = pictograph(chars.back());
    if (symbol) {
        chars.removeLast();
    } else if ((symbol = pictograph(chars.front()))) {
        chars.removeFirst();
    } else {
        return {text, std::nullopt};
    }
    // Trimming drops the space beside the removed symbol: "Well done " followed by 0x1F525 gives
    // "Well done" and kWhatshot.
    return {fromUcs4(chars).trimmed(), symbol};
}

}  // namespace korvex::games_ui
