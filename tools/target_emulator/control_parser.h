#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "discovery_responder.h"
#include "firmware_receiver.h"
#include "target_emulator.h"

namespace korvex::emulator {

// The addresses "network range" and "network lan" report when none is given: lane 5 of a range
// network and of the targets' wired network.
inline constexpr const char* kDefaultRangeAddress = "192.168.1.105";
inline constexpr const char* kDefaultWiredAddress = "10.10.10.105";

// What one line of the control language asks for. Lines come from a script file, from stdin or
// from the control port; the parser knows nothing of the emulator's state, so a table of lines
// and their actions tests it whole.
enum class Verb {
    Send,          // message: exact bytes to write
    SendIdentity,  // the identity reply as the emulator would answer ECHO now
    SendName,      // the name reply of the current identity
    Identity,      // identityChanges (and markerValue)
    ShowIdentity,
    ResetIdentity,
    SetMarker,     // markerMode (markerValue for the value mode)
    MarkerKey,     // text
    ChallengeKey,  // text
    Join,          // on
    Flush,
    Split,  // offsets, or number (every n bytes), both empty: off
    Gap,    // number (ms), or on: manual pacing
    Step,
    Silent,     // on
    SetAnswer,  // answer, on
    Close,
    Abort,
    Accept,  // on
    Connections,
    Commands,  // number (how many, most recent)
    Clear,
    Sleep,        // number (ms)
    WaitConnect,  // number (time limit in ms, 0 none)
    WaitCommand,  // text (key or relay type), number (time limit in ms, 0 none)
    Watch,        // on
    Ota,          // fault, number (chunk)
    OtaStatus,
    OtaReset,
    DiscoveryListen,  // on, number (port; 0: the default 10902)
    DiscoveryShow,
    DiscoverySilent,  // on
    DiscoveryReply,   // replyText (nullopt: back to the fields)
    DiscoveryFields,  // discoveryFields
    Help,
    Quit,
    Range25,  // text: on | off | scale | shot | status; values: the scale, or x and y
    TrainingAuto,  // number (ms; 0: off)
    Calibration,  // text: empty shows what the target keeps; a default Doppler value or "model"
    Controller,   // text: empty shows the range controller's session; "reset" forgets it
};

struct ControlAction {
    Verb verb = Verb::Help;
    int connection = TargetEmulator::kAllConnections;  // "@N" in front of the line
    QByteArray message;
    QString label;  // the verb as written, for replies
    bool on = false;
    int number = 0;
    QList<int> offsets;
    QString text;
    MarkerMode markerMode = MarkerMode::Absent;
    std::optional<QString> markerValue;
    Answer answer = Answer::Echo;
    FirmwareReceiver::Fault fault = FirmwareReceiver::Fault::None;
    std::optional<QString> replyText;
    // Discovery reply fields to set (nullopt: the target's own value).
    std::vector<std::pair<DiscoveryResponder::Field, std::optional<QString>>> discoveryFields;
    // Identity members to set (nullopt: remove), in the order given.
    std::vector<std::pair<std::string, std::optional<Json>>> identityChanges;
    // Numbers of a range25 line.
    std::vector<double> values;
};

struct ParsedLine {
    bool blank = false;  // empty or a comment: nothing to do
    std::optional<ControlAction> action;
    QString error;  // set when the line is malformed
    bool ok() const { return blank || action.has_value(); }
};

ParsedLine parseControlLine(const QString& line);

// Splits a line at blanks; a JSON string, object or array stays one word whatever blanks it
// holds. nullopt with an error for an unterminated string or unbalanced brackets.
std::optional<QStringList> splitWords(const QString& line, QString* error);

// The help text, one line per command.
QStringList controlHelp();

// Checks every line of a script; returns "<source>:<line>: <error>" for each malformed one.
QStringList validateScript(const QStringList& lines, const QString& source);

}  // namespace korvex::emulator
