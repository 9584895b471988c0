#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/date_time.h"
#include "core/models/player.h"
#include "players/selection_flow.h"

class QLabel;
class QPushButton;

namespace korvex {

class DatePicker;
class ImageFilePicker;

class RoundPhoto;

// "Date of Birth" with the picked date and the age; a tap opens the date picker within the
// bounds of plausible shooters' ages. A later change of the parent's date does not change it.
class DobPickerField : public QWidget {
    Q_OBJECT
public:
    DobPickerField(DatePicker* picker, std::optional<DateTime> initialDate,
                   std::function<void(DateTime)> onDateSelected, QWidget* parent = nullptr);
    const std::optional<DateTime>& selectedDate() const { return selected_; }
    QString displayText() const;
    void openDatePicker();

private:
    void refresh();
    DatePicker* picker_;
    std::optional<DateTime> initial_;
    std::optional<DateTime> selected_;
    std::function<void(DateTime)> onDateSelected_;
    QPushButton* button_;
};

// A player's round photo that picks a new picture on a tap and copies it into the documents
// folder as "player_photo_<ms>.jpg", handing the copy's path to its parent.
class PlayerPhotoPicker : public QWidget {
    Q_OBJECT
public:
    PlayerPhotoPicker(ImageFilePicker* picker, std::optional<std::string> photoPath, bool isMale,
                      std::function<void(std::string)> onPhotoSelected, int size,
                      QWidget* parent = nullptr);
    void setPhoto(std::optional<std::string> path, bool isMale);
    void setOnPhotoSelected(std::function<void(std::string)> callback) {
        onPhotoSelected_ = std::move(callback);
    }
    void pickImage();
    RoundPhoto* photo() const { return photo_; }

private:
    ImageFilePicker* picker_;
    std::function<void(std::string)> onPhotoSelected_;
    RoundPhoto* photo_;
};

// The coloured short code of an event.
QLabel* makeEventBadge(EventType event, QWidget* parent = nullptr);

// The event sheet's content: one tile per event of the player, then "Merge Another Profile".
class EventPickerContent : public QWidget {
    Q_OBJECT
public:
    EventPickerContent(const Player& player, std::function<void(EventPickerResult)> chosen,
                       QWidget* parent = nullptr);

    // As tall as its rows at the width it is shown at (the sheet's, once in one).
    QSize sizeHint() const override;
};

}  // namespace korvex
