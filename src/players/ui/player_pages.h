#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/models/player.h"
#include "players/player_rules.h"
#include "players/selection_flow.h"
#include "players/ui/player_screens.h"

class QLineEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QCheckBox;

namespace korvex {

class PinVerifier;
class DobPickerField;
class ToggleSwitch;

// "Security Settings": the program-wide PIN requirement for match entry.
class SecuritySettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SecuritySettingsScreen(PlayerScreens screens, QWidget* parent = nullptr);
    bool isLoading() const { return loading_; }
    bool requirePin() const { return requirePin_; }
    void loadSettings();
    void toggleRequirePin(bool value);
signals:
    void backRequested();

private:
    PlayerScreens screens_;
    bool requirePin_ = true;
    bool loading_ = true;
    QWidget* body_;
    ToggleSwitch* switch_;
};

// "Complete Your Profile": the one-time completion of an older profile. Answers the updated
// Player through the navigator when saved.
class ProfileUpgradeScreen : public QWidget {
    Q_OBJECT
public:
    ProfileUpgradeScreen(PlayerScreens screens, Player player, QWidget* parent = nullptr);
    void submitProfile();
    QLineEdit* field(const char* name) const;
    void setDob(DateTime dob);
    void tickEvent(EventType event, bool ticked);
    QString dobError() const;

private:
    PlayerScreens screens_;
    Player player_;
    std::optional<DateTime> dob_;
    std::vector<EventType> extraEvents_;
    bool submitting_ = false;
    QLabel* dobError_;
    QPushButton* submit_;
};

// "Merge Profiles": choose a duplicate, prove it with its PIN, read the preview, merge.
class ProfileMergeScreen : public QWidget {
    Q_OBJECT
public:
    enum class Step { selectPlayer, verifyPin, preview, merging, done };
    ProfileMergeScreen(PlayerScreens screens, Player kept, QWidget* parent = nullptr);
    Step step() const { return step_; }
    const std::vector<Player>& candidates() const { return candidates_; }
    void loadPlayers();
    void onPlayerSelected(const Player& player);
    void verifyPin();
    void executeMerge();
    void finish();  // "Done"
    QLineEdit* pinField() const { return pinField_; }
    QString pinError() const;
    QStringList previewLines() const;

private:
    void render();
    QWidget* buildSelect();
    QWidget* buildVerify();
    QWidget* buildPreview();
    QWidget* buildMerging();
    QWidget* buildDone();

    PlayerScreens screens_;
    Player kept_;
    Step step_ = Step::selectPlayer;
    std::vector<Player> candidates_;
    bool loading_ = true;
    std::optional<Player> selected_;
    std::optional<std::string> pinError_;
    std::optional<Player> mergeResult_;
    QVBoxLayout* bodyLayout_;
    QWidget* body_ = nullptr;
    QLineEdit* pinField_ = nullptr;
    QStringList previewLines_;
};

// The add-player form in the window's modal layer. The form's values live in the list.
class AddPlayerDialog : public QWidget {
    Q_OBJECT
public:
    AddPlayerDialog(PlayerScreens screens, std::function<void()> added, QWidget* parent = nullptr);
    void handleAddPlayer();
    QLineEdit* field(const char* name) const;
    QString fieldError(const char* name) const;
    void setDob(DateTime dob);
    void setMainEvent(EventType event);
    void tickExtraEvent(EventType event, bool ticked);

private:
    void readForm();
    PlayerScreens screens_;
    std::function<void()> added_;
    player_rules::AddPlayerForm form_;
};

// Opens the event sheet for the player and answers its choice (nullopt when dismissed).
void showEventPickerSheet(QWidget* host, const Player& player,
                          std::function<void(std::optional<EventPickerResult>)> done);

}  // namespace korvex
