#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/player.h"

namespace korvex {

// The PIN step of exporting several players at once: with the PIN requirement on, each
// selected player's PIN is asked in turn before anything is written. Cancel ends the whole
// export ("Export cancelled"); a wrong PIN leaves that player out, reported as
// "Error: PIN not verified".
class BatchExportPins {
public:
    enum class Answer { matched, wrong, cancelled };
    using Verify = std::function<void(const Player&, std::function<void(Answer)>)>;

    struct Outcome {
        std::optional<QString> error;                          // "Export cancelled"
        std::vector<Player> toExport;                          // in the given order
        std::vector<std::pair<std::string, QString>> refused;  // id -> "Error: PIN not verified"
    };

    // done is called once. Without the requirement every player goes through unasked.
    static void run(std::vector<Player> players, bool pinRequired, Verify verify,
                    std::function<void(Outcome)> done);
};

}  // namespace korvex
