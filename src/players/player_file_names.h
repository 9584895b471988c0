#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "core/models/player.h"

namespace korvex {

// Names of player data files and photo copies. Every part taken from data goes through
// fileNameForm, so a name can never reach outside the folder it is built for.
namespace player_files {

// Longest name part taken from a player's name, so that a whole file name stays well under
// the 255 characters file systems allow.
inline constexpr int kMaxNameChars = 80;
// Player ids read from files are at most this long (and only [A-Za-z0-9_-]).
inline constexpr int kMaxIdChars = 64;

// Each run of characters that are neither ASCII letters or digits, "_" nor the blank becomes
// one "_" (other white space too); then the common safe-name rule (no trailing blank or dot,
// never empty) and the length cut.
QString fileNameForm(const std::string& text, int maxChars = kMaxNameChars);

// "<name>_<event>_<id>.kxplayer" for exports.
QString exportFileName(const Player& player);
// "<name>_<id>.kxplayer" for automatic backups.
QString backupFileName(const Player& player);
// "player_<id>_photo.jpg": the photo copy beside a player file and in the export folder.
QString photoCopyName(const std::string& playerId);
// "player_<id>_photo_<ms>.jpg": an imported photo in <documents>/player_photos.
QString importedPhotoName(const std::string& playerId, std::int64_t ms);

// Whether a photo name read from a file is a bare file name this program could have written
// (letters, digits, "_", "-", ".", blank; no folder part, no "..").
bool isBarePhotoName(const std::string& name);

}  // namespace player_files
}  // namespace korvex
