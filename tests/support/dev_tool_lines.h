#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

namespace korvex::test {

// The developer tool's run writes its lines on the debug console; this takes them in, from its
// own category only, for the object's lifetime. One at a time: the lines are kept in one place,
// as a message handler cannot carry an object.
class DevToolLines {
public:
    DevToolLines() : previous_(qInstallMessageHandler(&DevToolLines::handle)) {
        QLoggingCategory::setFilterRules(QStringLiteral("korvex.devtool.debug=true"));
        captured().clear();
    }
    ~DevToolLines() { qInstallMessageHandler(previous_); }
    DevToolLines(const DevToolLines&) = delete;
    DevToolLines& operator=(const DevToolLines&) = delete;

    // Every line so far, in order.
    const std::vector<std::string>& lines() const { return captured(); }
    // Every line after the start line.
    std::vector<std::string> afterStart() const {
        std::vector<std::string> out;
        for (const std::string& l : captured())
            if (l.rfind("[DevTool] Starting", 0) != 0)
                out.push_back(l);
        return out;
    }

private:
    static std::vector<std::string>& captured() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        // Only the run's own category: the log's echo of its entries comes by too.
        if (context.category && std::string(context.category) == "korvex.devtool")
            captured().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

}  // namespace korvex::test
