/*
 * Redirects Qt's message output into a list for as long as an object lives, so a test can search
 * what was printed. Construction installs the handler and empties the list, and destruction puts
 * the earlier handler back.
 */
#pragma once

#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

namespace korvex::test {

// Collects what the code under test prints to the debug console while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() : previous_(qInstallMessageHandler(&ConsoleCapture::handle)) {
        lines().clear();
    }
    ~ConsoleCapture() { qInstallMessageHandler(previous_); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<std::string>& all() const { return lines(); }
    std::string joined() const {
        std::string out;
        for (const auto& l : lines())
            out += l + "\n";
        return out;
    }
    bool has(const std::string& fragment) const {
        for (const auto& l : lines())
            if (l.find(fragment) != std::string::npos)
                return true;
        return false;
    }

private:
    // Qt takes a plain function pointer with no user data, so the handler cannot reach an object
    // and the lines have to be static. All captures therefore share one list, and constructing
    // another empties it.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

}  // namespace korvex::test
