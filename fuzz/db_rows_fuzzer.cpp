// The readers of rows a damaged or foreign korvex.db can hold, JSON columns included: sessions
// and their save record (with the finals state), players and their events, Shadow Finals races
// (with their stage texts) and the record summed from them, the performance memory, and the
// three games' progress, sessions and certificates.
//
// Byte 0 picks the reader (low four bits) and, with bit 4 set, one of its JSON columns (bits 5
// to 7). The rest is the row as JSON; with bit 4 set, the text after the first 0x1E byte is put
// into the chosen JSON column as it is, so the fuzzer works on the column's own text. A row is
// an object of columns; a list or map in it stands for its JSON text, true and false for 1 and 0.
//
// Each reader refuses a row only with the exception it documents; what it reads, written back
// the way the program writes it, must read again.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "coach/rag_models.h"
#include "core/clock.h"
#include "core/date_time.h"
#include "core/models/player.h"
#include "core/models/session.h"
#include "core/models/session_metadata.h"
#include "fuzz_support.h"
#include "games/game_progress.h"
#include "games/game_sessions.h"
#include "games/kx_trainer_certificate.h"
#include "shadow/shadow_finals_history.h"

namespace {

using namespace korvex;

struct Reader {
    const char* name;
    std::vector<const char*> jsonColumns;
    void (*read)(const Json& row);
};

template <typename Exception, typename F>
void refusedWith(F&& f) {
    try {
        f();
    } catch (const Exception&) {
    }
}

const DateTime& now() {
    static const DateTime t = Clock::nowLocal();
    return t;
}

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"session", {"metadata"}, [](const Json& row) {
             refusedWith<std::invalid_argument>([&] { (void)Session::fromMap(row, {}); });
         }},
        {"session_metadata", {"finals_state"}, [](const Json& row) {
             refusedWith<std::invalid_argument>([&] {
                 const SessionMetadata m = SessionMetadata::fromMap(row);
                 if (m.finalsState && !m.finalsState->is_object())
                     fuzz::finding("a finals state that is not a map");
                 (void)m.toString();
             });
         }},
        {"player", {"trainingPreferences", "hardwarePreferences", "announcementPreferences"},
         [](const Json& row) {
             refusedWith<std::invalid_argument>([&] {
                 const Player p = Player::fromMap(row);
                 (void)Player::fromMap(p.toMap());
             });
             refusedWith<std::invalid_argument>([&] {
                 const PlayerEvent e = PlayerEvent::fromMap(row);
                 (void)PlayerEvent::fromMap(e.toMap());
             });
         }},
        {"shadow_race", {"stageResultsJson"}, [](const Json& row) {
             const ShadowFinalsRace race = ShadowFinalsRace::fromRow(row);
             (void)race.badge();
             (void)race.marginText();
             for (const ShadowFinalsStageScore& s :
                  ShadowFinalsHistory::readStages(race.stageResultsJson)) {
                 (void)ShadowFinalsHistory::stageLabel(s.stageIndex);
                 (void)ShadowFinalsHistory::stageText(s.stageIndex);
             }
             ShadowFinalsHistory history;
             history.setRows({row, row});
             const ShadowFinalsTrackRecord record = ShadowFinalsTrackRecord::fromJson(row);
             (void)record.winPercentText();
             (void)record.bestWinText();
             (void)record.closestLossText();
         }},
        {"performance_memory",
         {"universal_stats", "mode_stats", "recent_sessions", "lifetime_stats", "expected_target",
          "milestones"},
         [](const Json& row) {
             refusedWith<coach::RagFormatError>([&] {
                 const coach::PlayerRag rag = coach::PlayerRag::fromDbMap(row);
                 try {
                     (void)coach::PlayerRag::fromDbMap(rag.toDbMap());
                 } catch (const coach::RagFormatError& e) {
                     fuzz::finding("the performance memory it wrote does not read back");
                 }
             });
         }},
        {"game_progress", {"stageWins", "stageUnlockDates", "bestStreakPerStage", "bestStreakDates"},
         [](const Json& row) {
             refusedWith<std::invalid_argument>([&] {
                 const auto p = KXTrainerProgress::fromMap(row, now());
                 (void)p.toString();
                 (void)KXTrainerProgress::fromMap(p.toMap(), now());
             });
             refusedWith<std::invalid_argument>([&] {
                 const auto p = KXSpreadProgress::fromMap(row, now());
                 (void)p.toString();
                 (void)KXSpreadProgress::fromMap(p.toMap(), now());
             });
             refusedWith<std::invalid_argument>([&] {
                 const auto p = CatchMeProgress::fromMap(row, now());
                 (void)p.toString();
                 (void)CatchMeProgress::fromMap(p.toMap(), now());
             });
         }},
        {"game_session", {"metadata", "shotScores", "shotResults"}, [](const Json& row) {
             refusedWith<std::invalid_argument>([&] {
                 const KXTrainerSession s = KXTrainerSession::fromMap(row);
                 (void)s.toString();
                 (void)s.scoreThreshold();
                 (void)KXTrainerSession::fromMap(s.toMap());
             });
         }},
        {"certificate", {"journeyDates"}, [](const Json& row) {
             refusedWith<std::invalid_argument>([&] {
                 const KXTrainerCertificate c = KXTrainerCertificate::fromMap(row);
                 (void)KXTrainerCertificate::fromMap(c.toMap());
             });
         }},
    };
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const Reader& reader = readers()[(data[0] & 0x0f) % readers().size()];
    std::string_view rest = fuzz::text(data + 1, size - 1);
    std::optional<std::string> column;
    if (data[0] & 0x10) {
        const std::size_t cut = rest.find('\x1e');
        if (cut != std::string_view::npos) {
            column = std::string(rest.substr(cut + 1));
            rest = rest.substr(0, cut);
        }
    }
    std::optional<Json> row = json::tryParse(rest);
    if (!row || !row->is_object())
        return 0;
    // A row holds what a column can: null, a number or a text. A list or map in the input
    // stands for its JSON text in a text column, true and false for 1 and 0.
    for (auto& [name, value] : row->items()) {
        if (value.is_structured())
            value = json::dump(value);
        else if (value.is_boolean())
            value = value.get<bool>() ? 1 : 0;
        else if (value.is_number_unsigned() &&
                 value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            value = value.get<double>();  // beyond an integer column: stored as a real
    }
    if (column)
        (*row)[reader.jsonColumns[(data[0] >> 5) % reader.jsonColumns.size()]] = *column;
    reader.read(*row);
    return 0;
}
