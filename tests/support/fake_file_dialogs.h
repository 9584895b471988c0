#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/file_dialogs.h"

namespace korvex {

// File dialogs that answer at once with what the test set, and remember what they were asked.
// A save dialog takes the next of saveAnswers when there is one, else the path in saveIntoFolder
// with the suggested name, else saveAnswer (none: a cancel).
class FakeFileDialogs : public FileDialogs {
public:
    std::optional<QString> saveAnswer;
    std::deque<std::optional<QString>> saveAnswers;
    std::optional<QString> saveIntoFolder;
    std::optional<QString> folderAnswer;
    QStringList openAnswer;
    std::vector<FileDialogRequest> requests;

    void saveFile(QWidget*, const FileDialogRequest& r,
                  std::function<void(std::optional<QString>)> done) override {
        requests.push_back(r);
        if (!saveAnswers.empty()) {
            const std::optional<QString> answer = saveAnswers.front();
            saveAnswers.pop_front();
            done(answer);
        } else if (saveIntoFolder) {
            done(*saveIntoFolder + QLatin1Char('/') + r.suggestedName);
        } else {
            done(saveAnswer);
        }
    }
    void openFiles(QWidget*, const FileDialogRequest& r,
                   std::function<void(QStringList)> done) override {
        requests.push_back(r);
        done(openAnswer);
    }
    void pickFolder(QWidget*, const FileDialogRequest& r,
                    std::function<void(std::optional<QString>)> done) override {
        requests.push_back(r);
        done(folderAnswer);
    }
};

}  // namespace korvex
