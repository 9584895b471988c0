#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "platform/dialog_opener.h"

class QWidget;

namespace korvex {

// The platform's calendar date picker: first and last selectable day and the preselected one.
// Answers the confirmed date, or nullopt when cancelled; answers at most once.
class DatePicker {
public:
    virtual ~DatePicker() = default;
    virtual void pickDate(QWidget* host, QDate first, QDate last, QDate initial,
                          std::function<void(std::optional<QDate>)> done) = 0;
};

// A picture from the user's files: the open-file dialog limited to image files. Answers the
// chosen path, or nullopt when nothing was chosen.
class ImageFilePicker {
public:
    // The filter the dialog offers.
    static constexpr const char* kFilter =
        "Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)";
    virtual ~ImageFilePicker() = default;
    virtual void pickImage(QWidget* host, std::function<void(std::optional<QString>)> done) = 0;
};

// Closing the whole application on the user's request.
class AppExit {
public:
    virtual ~AppExit() = default;
    virtual void exitApplication() = 0;
};

// The Qt forms of the three.
class QtDatePicker : public DatePicker {
public:
    // `open` puts the dialog before the user (see DialogOpener).
    explicit QtDatePicker(DialogOpener open = {}) : open_(std::move(open)) {}
    void pickDate(QWidget* host, QDate first, QDate last, QDate initial,
                  std::function<void(std::optional<QDate>)> done) override;

private:
    DialogOpener open_;
};
class QtImageFilePicker : public ImageFilePicker {
public:
    void pickImage(QWidget* host, std::function<void(std::optional<QString>)> done) override;
};
class QtAppExit : public AppExit {
public:
    void exitApplication() override;
};

// The documents folder every player file and photo copy is made in: the platform's documents
// location unless a test or a packaged layout points it elsewhere.
QString documentsFolder();
void setDocumentsFolderOverride(const QString& folder);  // empty: the platform's again

}  // namespace korvex
