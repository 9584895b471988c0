#pragma once

#include <QString>

namespace korvex {

// `text` as a button, check box, menu entry or tab shows it: Qt takes a lone "&" in those for a
// keyboard shortcut mark (it hides it and underlines the next letter), so each "&" is doubled.
// For texts from a user, a file or a target (a player's or a device's name); the program asks
// for no shortcut that way.
inline QString buttonText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace korvex
