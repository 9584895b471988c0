/*
 * Holds the state behind a command console: lines from the subscribed source are stored in log_
 * and shown by model_ through filters_, while typed commands leave through the callbacks in
 * inputs_. The model has to be told of each change: refilter() after a filter changes,
 * lineAppended() after a line is added. The callbacks are optional and are tested before use.
 * changed() announces new settings or inputs, lineAdded() a new line.
 */
#include "calibration/command_console.h"

#include <QString>
#include <map>

namespace korvex {

namespace {
constexpr const char* kNotConnected = "Not connected to target";

// "  a b " gives b = 2 and e = 4, so 3 characters are kept, inner space included. Text of blanks
// alone gives an empty string.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

// The history is loaded and filtered before subscribing, so live lines follow it. The copy in
// inputs_ is then cleared, since log_ has taken over the lines.
CommandConsole::CommandConsole(ConsoleInputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), model_(log_, filters_) {
    log_.reset(inputs_.initialLines);
    inputs_.initialLines.clear();
    model_.refilter();
    subscribe();
}

void CommandConsole::subscribe() {
    if (!inputs_.subscribe)
        return;
    // The source keeps this callback, and the guarded pointer makes a call after the console's end
    // do nothing.
    QPointer<CommandConsole> self(this);
    subscription_ = inputs_.subscribe(this, [self](const std::string& line) {
        if (self)
            self->appendLine(line);
    });
}

// The sources are compared before inputs_ is overwritten. An unchanged source keeps its
// subscription, and a new one is subscribed only after the old is disconnected, so lines do not
// arrive from both. The log is kept either way, which is why the new initial lines are dropped.
void CommandConsole::updateInputs(ConsoleInputs inputs) {
    const bool newSource = inputs.lineSource != inputs_.lineSource;
    inputs.initialLines.clear();
    inputs_ = std::move(inputs);
    if (newSource) {
        QObject::disconnect(subscription_);
        subscribe();
    }
    emit changed();
}

void CommandConsole::appendLine(const std::string& line) {
    // The count from append() goes to the model so that its rows stay in step with the log.
    const std::size_t dropped = log_.append(line);
    model_.lineAppended(dropped);
    emit lineAdded();
}

void CommandConsole::setJsonMode(bool on) {
    jsonMode_ = on;
    emit changed();
}

void CommandConsole::setAutoScroll(bool on) {
    autoScroll_ = on;
    emit changed();
}

void CommandConsole::setGridView(bool on) {
    gridView_ = on;
    emit changed();
}

void CommandConsole::setShotsOnly(bool on) {
    filters_.shotsOnly = on;
    model_.refilter();
    emit changed();
}

void CommandConsole::setShowRawData(bool on) {
    filters_.showRawData = on;
    model_.refilter();
    emit changed();
}

void CommandConsole::setFormattedJson(bool on) {
    filters_.formattedJson = on;
    model_.refilter();
    emit changed();
}

void CommandConsole::setFilterText(const std::string& text) {
    // Unchanged text skips a refilter of the whole log and a needless signal.
    if (filters_.filterText == text)
        return;
    filters_.filterText = text;
    model_.refilter();
    emit changed();
}

// Toggles go through the setters so that the refilter and the signal still happen. "clear" empties
// the filter text, not the log, and an unknown value does nothing.
void CommandConsole::menuSelected(const std::string& value) {
    if (value == "toggle_raw")
        setShowRawData(!filters_.showRawData);
    else if (value == "toggle_json")
        setFormattedJson(!filters_.formattedJson);
    else if (value == "toggle_shots")
        setShotsOnly(!filters_.shotsOnly);
    else if (value == "toggle_autoscroll")
        setAutoScroll(!autoScroll_);
    else if (value == "clear")
        setFilterText({});
}

// The connection is tested first, so even a blank field gets the notice when not connected; when
// connected, a blank field gives an outcome without one. clearField is set only after the text has
// passed the checks, so a JSON error does not ask for the field to be cleared.
CommandConsole::SendOutcome CommandConsole::sendCustomCommand(const std::string& fieldText) {
    SendOutcome out;
    if (!inputs_.connected) {
        out.notice = WizardNotice{kNotConnected, WizardNotice::Kind::error, 4000};
        return out;
    }
    const std::string text = trimmed(fieldText);
    if (text.empty())
        return out;
    if (jsonMode_) {
        std::string error;
        std::optional<Json> value;
        // Malformed text throws, while [1,2] parses but is no object. Both fill error and end in
        // the same notice.
        try {
            value = json::parse(text);
            if (!value->is_object())
                error = "the value is not a JSON object";
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) {
            out.notice = WizardNotice{"Invalid JSON: " + error, WizardNotice::Kind::error, 4000};
            return out;
        }
        if (inputs_.sendMap)
            inputs_.sendMap(*value);
    } else if (inputs_.sendText) {
        inputs_.sendText(text);
    }
    out.clearField = true;
    return out;
}

// Reads log_ rather than the model, so lines hidden by the filters are copied too.
std::optional<std::string> CommandConsole::copyText() const {
    if (log_.lines().empty())
        return std::nullopt;
    return log_.joined();
}

WizardNotice CommandConsole::emptyCopyNotice() {
    return {"Console is empty — nothing to copy", WizardNotice::Kind::plain, 2000};
}

WizardNotice CommandConsole::copiedNotice(const std::string& copied, std::size_t lineCount) {
    // Counts UTF-16 units instead of the string's UTF-8 bytes: "é" counts as 1, not 2.
    const auto chars = QString::fromStdString(copied).size();
    return {"Copied " + std::to_string(lineCount) + " lines (" + std::to_string(chars) +
                " chars) to clipboard",
            WizardNotice::Kind::plain, 2000};
}

// Without a checker no entry is accepted.
bool CommandConsole::verifyAdminPassword(const std::string& entry) const {
    return inputs_.checkAdminPassword && inputs_.checkAdminPassword(entry);
}

bool CommandConsole::sendAdminCommand(const console_admin::AdminCommand& command) {
    if (command.key.empty() || !inputs_.sendText)
        return false;
    return inputs_.sendText(console_admin::commandText(command));
}

// Blank text does nothing, and text that is no number adds a message and leaves the field. A
// number asks for the field to be cleared even if the write fails; sent tells whether it was
// written.
CommandConsole::FieldOutcome CommandConsole::sendValue(const std::string& key,
                                                       const std::string& fieldText) {
    FieldOutcome out;
    if (trimmed(fieldText).empty())
        return out;
    // The value is read as a number and the object built around it: typed text never becomes
    // part of the command's JSON.
    const auto command = console_admin::valueCommand(key, fieldText);
    if (!command) {
        if (inputs_.addMessage)
            inputs_.addMessage("Error sending command: " + key + " must be a number");
        return out;
    }
    out.sent = inputs_.sendText && inputs_.sendText(json::dump(*command));
    out.clearField = true;
    return out;
}

CommandConsole::FieldOutcome CommandConsole::setAngle(const std::string& fieldText) {
    return sendValue("ANGLE", fieldText);
}

// Unlike the angle, an offset stays in its field after sending.
CommandConsole::FieldOutcome CommandConsole::sendOffset(const std::string& key,
                                                        const std::string& fieldText) {
    auto out = sendValue(key, fieldText);
    out.clearField = false;
    return out;
}

// An id without a name must not be stored, because setTargetName() dereferences the name lookup
// for the selected id.
void CommandConsole::setSelectedNameId(int id) {
    if (!console_admin::targetName(id))
        return;
    selectedNameId_ = id;
    emit changed();
}

WizardNotice CommandConsole::setTargetName() {
    const WizardNotice refused{kNotConnected, WizardNotice::Kind::error, 4000};
    if (!inputs_.connected || !inputs_.sendMap)
        return refused;
    Json m = Json::object();
    m["NAME_ID"] = selectedNameId_;
    // Success is reported only after the callback confirms the write.
    if (!inputs_.sendMap(m))
        return refused;
    return {"Target name changed to " + *console_admin::targetName(selectedNameId_),
            WizardNotice::Kind::success, 4000};
}

// An empty return means nothing stands in the way; opening the wizard is left to the caller. A
// missing connection is reported before the wrong mode, and the link is checked last because the
// wizard takes it by reference.
std::optional<WizardNotice> CommandConsole::launchCalibrationWizard() const {
    if (!canCalibrate())
        return WizardNotice{kNotConnected, WizardNotice::Kind::error, 4000};
    if (inputs_.matchMode != MatchMode::practice)
        return WizardNotice{"Calibration is only available in Practice mode",
                            WizardNotice::Kind::plain, 4000};
    if (!inputs_.link)
        return WizardNotice{kNotConnected, WizardNotice::Kind::error, 4000};
    return std::nullopt;
}

}  // namespace korvex
