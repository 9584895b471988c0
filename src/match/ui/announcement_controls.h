#pragma once

#include <QColor>
#include <QToolButton>
#include <functional>

#include "core/models/announcement_preferences.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QWidget;

namespace korvex {

class AnnouncementService;

// The speaker button of the scoring screen's app bar and its settings menu. Changes reach the
// announcer at once; the owner stores them in the player's preferences through the callbacks.
class AnnouncementControls : public QToolButton {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> onToggle;
        std::function<void()> onSettingsChanged;
        std::function<void(const VoicePreferences&)> onVoiceChange;
    };

    AnnouncementControls(AnnouncementService& service, bool isEnabled, VoicePreferences voice,
                         Callbacks callbacks, int iconSize = 24, QWidget* parent = nullptr);

    // The owner rebuilt the panel with new values.
    void setEnabledValue(bool enabled);
    void setVoicePreferences(const VoicePreferences& voice);

    bool isAnnouncing() const { return isEnabled_; }
    const std::string& selectedGender() const { return gender_; }
    const std::string& selectedAccent() const { return accent_; }
    // The icon's colour now: grey (off), orange (on, engine not ready), green (on and ready).
    QColor iconColor() const;
    bool iconShowsSpeakerOn() const;

    // The menu, built fresh each time it opens (tests open it with this).
    QMenu* buildMenu();

private:
    void refreshIcon();

    AnnouncementService& service_;
    bool isEnabled_;
    std::string gender_;
    std::string accent_;
    Callbacks callbacks_;
    int iconSize_;
};

}  // namespace korvex
