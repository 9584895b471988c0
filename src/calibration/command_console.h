#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calibration/calibration_wizard.h"
#include "calibration/console_admin.h"
#include "calibration/console_log.h"
#include "calibration/console_log_model.h"
#include "core/enums.h"
#include "core/json.h"

namespace korvex {

class ConnectionHandler;

// What the home screen gives the console when it opens it.
struct ConsoleInputs {
    bool connected = false;
    std::vector<std::string> initialLines;  // the message log, oldest first
    // Delivers every later line of the message log to `receiver` until it is destroyed or the
    // returned connection is cut.
    std::function<QMetaObject::Connection(QObject* receiver,
                                          std::function<void(const std::string&)> onLine)>
        subscribe;
    // The object whose lines `subscribe` delivers: a console given new inputs subscribes again
    // only when this changes.
    const QObject* lineSource = nullptr;
    std::function<bool(const Json&)> sendMap;            // true when the link wrote it
    std::function<bool(const std::string&)> sendText;    // true when the link wrote it
    std::function<void(const std::string&)> addMessage;  // a line of the message log
    std::function<bool(const std::string&)> checkAdminPassword;
    std::optional<EventType> eventType;
    ConnectionHandler* link = nullptr;
    MatchMode matchMode = MatchMode::practice;
};

// The command console's state and decisions: the held lines and cards, the switches, the
// command field, copying and the administration panel. The screen renders it.
class CommandConsole : public QObject {
    Q_OBJECT
public:
    explicit CommandConsole(ConsoleInputs inputs, QObject* parent = nullptr);

    const ConsoleInputs& inputs() const { return inputs_; }
    const console_view::ConsoleLog& log() const { return log_; }
    console_view::ConsoleLogModel& logModel() { return model_; }
    const console_view::ConsoleFilters& filters() const { return filters_; }

    // A new line of the message log.
    void appendLine(const std::string& line);
    // The page was built again: the new flag, event, mode and senders apply from now on; the
    // held lines stay and the new initial lines are not read.
    void updateInputs(ConsoleInputs inputs);

    // --- Switches -------------------------------------------------------------------------------
    bool jsonMode() const { return jsonMode_; }
    void setJsonMode(bool on);
    bool autoScroll() const { return autoScroll_; }
    void setAutoScroll(bool on);
    bool gridView() const { return gridView_; }
    void setGridView(bool on);
    void setShotsOnly(bool on);
    void setShowRawData(bool on);
    void setFormattedJson(bool on);
    void setFilterText(const std::string& text);
    // Menu values: "toggle_raw", "toggle_json", "toggle_shots", "toggle_autoscroll", "clear".
    void menuSelected(const std::string& value);

    // --- Command field
    // ----------------------------------------------------------------------------
    struct SendOutcome {
        std::optional<WizardNotice> notice;
        bool clearField = false;
    };
    SendOutcome sendCustomCommand(const std::string& fieldText);

    // --- Copy
    // ------------------------------------------------------------------------------------- None
    // (and the "empty" notice) when nothing is held.
    std::optional<std::string> copyText() const;
    static WizardNotice emptyCopyNotice();
    static WizardNotice copiedNotice(const std::string& copied, std::size_t lineCount);

    // --- Administration
    // ---------------------------------------------------------------------------
    bool verifyAdminPassword(const std::string& entry) const;
    // Hands a button's command to the text sender; true when it was written.
    bool sendAdminCommand(const console_admin::AdminCommand& command);
    struct FieldOutcome {
        bool sent = false;
        bool clearField = false;
    };
    // "Set Angle": the field as a number; the field is emptied after a hand-over.
    FieldOutcome setAngle(const std::string& fieldText);
    // An offset field's send icon: the field keeps its text.
    FieldOutcome sendOffset(const std::string& key, const std::string& fieldText);
    int selectedNameId() const { return selectedNameId_; }
    void setSelectedNameId(int id);
    WizardNotice setTargetName();
    bool canCalibrate() const { return inputs_.connected && inputs_.eventType.has_value(); }
    // None: open the wizard. Else the reason it does not open.
    std::optional<WizardNotice> launchCalibrationWizard() const;

    // The offset and angle field texts live as long as the console.
    std::string angleText;
    std::map<std::string, std::string> offsetTexts;

signals:
    void lineAdded();
    void changed();

private:
    void subscribe();
    FieldOutcome sendValue(const std::string& key, const std::string& fieldText);

    ConsoleInputs inputs_;
    console_view::ConsoleLog log_;
    console_view::ConsoleFilters filters_;
    console_view::ConsoleLogModel model_;
    bool jsonMode_ = true;
    bool autoScroll_ = true;
    bool gridView_ = true;
    int selectedNameId_ = 0;
    QMetaObject::Connection subscription_;
};

}  // namespace korvex
