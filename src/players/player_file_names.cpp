/*
 * Turns player data into file names: each text is reduced to ASCII letters, digits, "_" and
 * blanks, then joined with fixed text. The name builders all go through fileNameForm, while
 * isBarePhotoName works the other way and judges a finished name without changing it. Both rest on
 * keptInName.
 */
#include "players/player_file_names.h"

#include "core/safe_file_name.h"

namespace korvex::player_files {

namespace {

bool keptInName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ' ';
}

}  // namespace

QString fileNameForm(const std::string& text, int maxChars) {
    // Works on the UTF-8 bytes: every byte of a non-ASCII character is outside the kept set, so
    // a character of any length becomes part of one run.
    std::string out;
    out.reserve(text.size());
    // Only a kept byte ends a run, and a "_" in the text is itself kept: "a--é b" gives "a_ b",
    // but "_-" gives "__".
    bool inRun = false;
    for (unsigned char c : text) {
        if (keptInName(c)) {
            out.push_back(static_cast<char>(c));
            inRun = false;
        } else if (!inRun) {
            out.push_back('_');
            inRun = true;
        }
    }
    return safeFileNamePart(QString::fromStdString(out), maxChars);
}

QString exportFileName(const Player& player) {
    // With the cuts at 80, 20 and 64, two joining "_" and the nine-character ending, the name has
    // at most 175 characters.
    return fileNameForm(player.name) + QLatin1Char('_') + fileNameForm(player.eventDisplay(), 20) +
           QLatin1Char('_') + fileNameForm(player.id, kMaxIdChars) + QStringLiteral(".kxplayer");
}

QString backupFileName(const Player& player) {
    return fileNameForm(player.name) + QLatin1Char('_') + fileNameForm(player.id, kMaxIdChars) +
           QStringLiteral(".kxplayer");
}

QString photoCopyName(const std::string& playerId) {
    return QStringLiteral("player_") + fileNameForm(playerId, kMaxIdChars) +
           QStringLiteral("_photo.jpg");
}

QString importedPhotoName(const std::string& playerId, std::int64_t ms) {
    return QStringLiteral("player_") + fileNameForm(playerId, kMaxIdChars) +
           QStringLiteral("_photo_") + QString::number(ms) + QStringLiteral(".jpg");
}

bool isBarePhotoName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
        name.find("..") != std::string::npos)
        return false;
    // "/", "\" and ":" fail here, which rules out folder parts and drive letters.
    for (unsigned char c : name) {
        if (!(keptInName(c) || c == '-' || c == '.'))
            return false;
    }
    return true;
}

}  // namespace korvex::player_files
