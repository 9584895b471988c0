/*
 * Turns a session_metadata row into a SessionMetadata and gives that record its copy, text,
 * equality and hash. fromMap reads the plain fields through the shared record readers, whose
 * errors reach the caller, while the finals state goes through a local reader that catches its
 * own. Equality and hashCode work over the same nine fields: a field that is hashed must also be
 * compared, or equal records could hash apart.
 */
#include "core/models/session_metadata.h"

#include <exception>

#include "core/format.h"
#include "core/models/record_fields.h"

namespace korvex {

namespace {

// Decodes in two steps: the column must hold a string, and that string must parse to a JSON map. A
// failed check throws into the catch below, so a bad value costs the finals state alone and the
// rest of the row still loads.
std::optional<Json> readFinalsState(const Json& map) {
    try {
        const Json* v = records::present(map, "finals_state");
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            records::fail("finals_state", "JSON text", v);
        const auto& text = v->get_ref<const std::string&>();
        // Empty text counts as no state and returns before parsing, without a debug line.
        if (text.empty())
            return std::nullopt;
        Json decoded = json::parse(text);
        if (!decoded.is_object())
            records::fail("finals_state", "the text of a JSON map", &decoded);
        return decoded;
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error decoding finals state: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace

SessionMetadata SessionMetadata::copyWith(int newSeriesCompleted, int newShotsFired,
                                          int newTimeElapsed, int newTimeRemaining) const {
    // Starting from a full copy means a field added later is carried along without a change here.
    SessionMetadata m = *this;
    m.seriesCompleted = newSeriesCompleted;
    m.shotsFired = newShotsFired;
    m.timeElapsed = newTimeElapsed;
    m.timeRemaining = newTimeRemaining;
    return m;
}

SessionMetadata SessionMetadata::fromMap(const Json& map) {
    if (!map.is_object())
        records::fail("session metadata", "a map", &map);
    SessionMetadata m;
    m.finalsState = readFinalsState(map);
    m.id = records::optionalText(map, "id").value_or("");
    m.sessionId = records::optionalText(map, "sessionId").value_or("");
    m.seriesCompleted = records::integerOr(map, "seriesCompleted", 0);
    m.shotsFired = records::integerOr(map, "shotsFired", 0);
    m.timeElapsed = records::integerOr(map, "timeElapsed", 0);
    m.timeRemaining = records::integerOr(map, "timeRemaining", 0);
    m.targetSettings = records::optionalText(map, "targetSettings");
    m.lastSavedPosition = records::optionalText(map, "lastSavedPosition");
    m.notes = records::optionalText(map, "notes");
    m.undoSystemActive = records::isNumberOne(json::child(map, "undo_system_active"));
    m.simulatedShots = records::isNumberOne(json::child(map, "simulated_shots"));
    return m;
}

std::string SessionMetadata::toString() const {
    return "SessionMetadata(id: " + id + ", sessionId: " + sessionId +
           ", seriesCompleted: " + format::integer(seriesCompleted) +
           ", shotsFired: " + format::integer(shotsFired) +
           ", timeElapsed: " + format::integer(timeElapsed) +
           ", timeRemaining: " + format::integer(timeRemaining) + ")";
}

bool SessionMetadata::operator==(const SessionMetadata& o) const {
    return id == o.id && sessionId == o.sessionId && seriesCompleted == o.seriesCompleted &&
           shotsFired == o.shotsFired && timeElapsed == o.timeElapsed &&
           timeRemaining == o.timeRemaining && targetSettings == o.targetSettings &&
           lastSavedPosition == o.lastSavedPosition && notes == o.notes;
}

std::size_t SessionMetadata::hashCode() const {
    const std::hash<std::string> text;
    const std::hash<int> number;
    // An absent text adds 0 to the mix in place of a text hash.
    auto optionalText = [&](const std::optional<std::string>& v) { return v ? text(*v) : 0; };
    std::size_t h = 0;
    // The shifts make the result depend on order, so two records with elapsed and remaining time
    // swapped generally hash apart.
    for (std::size_t v : {text(id), text(sessionId), number(seriesCompleted), number(shotsFired),
                          number(timeElapsed), number(timeRemaining), optionalText(targetSettings),
                          optionalText(lastSavedPosition), optionalText(notes)})
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace korvex
