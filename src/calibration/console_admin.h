#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace korvex::console_admin {

// What an admin button asks before it sends.
enum class Confirmation { none, factoryReset, storedSettings };

struct AdminCommand {
    std::string_view section;
    std::string_view label;
    std::string_view key;  // empty: "Calibrate Target", which opens the wizard
    int value;
    Confirmation confirmation;
};

inline constexpr std::array<AdminCommand, 9> kAdminCommands{{
    {"System Diagnostics", "Run Full Diagnostics", "TEST", 1, Confirmation::none},
    {"System Diagnostics", "Sensor Test", "TEST", 1, Confirmation::none},
    {"System Diagnostics", "Paper Test", "TEST", 6, Confirmation::none},
    {"System Diagnostics", "LED Test", "TEST", 14, Confirmation::none},
    {"Advanced Configuration", "Reset Settings", "RESET", 1, Confirmation::storedSettings},
    {"Advanced Configuration", "Factory Reset", "FACTORY_RESET", 1, Confirmation::factoryReset},
    {"Advanced Configuration", "Calibrate Target", "", 0, Confirmation::none},
    {"Advanced Configuration", "Backup Settings", "NONVOL_BACKUP", 0, Confirmation::none},
    {"Advanced Configuration", "Restore Settings", "NONVOL_RESTORE", 0,
     Confirmation::storedSettings},
}};

// The command text of a button: {"TEST":1}.
std::string commandText(const AdminCommand& command);

// The questions asked before the commands that change what the target stores.
struct Question {
    std::string title;
    std::string text;
    std::string cancel;
    std::string confirm;
};
std::optional<Question> questionFor(Confirmation confirmation);

// The eight offset keys, in the order of their fields.
inline constexpr std::array<std::string_view, 8> kOffsetKeys = {
    "NORTH_X", "NORTH_Y", "SOUTH_X", "SOUTH_Y", "EAST_X", "EAST_Y", "WEST_X", "WEST_Y"};

// A typed field as a number: whole numbers stay whole ("3" -> 3), decimals stay decimal
// ("1.5" -> 1.5); blanks around it are ignored; anything else (text, JSON, non-finite) is none.
std::optional<Json> readNumber(std::string_view text);

// The command of a typed value, built as an object: {"ANGLE":1.5}. None when the text is not
// a number.
std::optional<Json> valueCommand(std::string_view key, std::string_view text);

inline constexpr int kMaxNameId = 30;
// "KORVEX" for 0, "LANE07" for 7; none outside 0..30.
std::optional<std::string> targetName(int nameId);
// The drop-down's entry: "0 - KORVEX (Default)", "7 - LANE07".
std::string nameEntry(int nameId);

}  // namespace korvex::console_admin
