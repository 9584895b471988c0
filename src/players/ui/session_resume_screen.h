#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "core/models/player.h"
#include "players/session_resume_model.h"
#include "players/ui/player_screens.h"

class QListView;
class QTabWidget;

namespace korvex {

class SessionCardModel;
enum class CardPart;

// The stored sessions of one player in one mode: resume one in progress, open a finished one
// in its report, delete one, or clear out those without a shot.
class SessionResumeScreen : public QWidget {
    Q_OBJECT
public:
    SessionResumeScreen(PlayerScreens screens, std::optional<Player> player, MatchMode mode,
                        QWidget* parent = nullptr);
    void loadAllSessions();
    void cleanEmptySessions();
    void deleteSession(const Session& session);
    void resume(const Session& session);
    void viewDetails(const Session& session);
    const SessionResumeModel& model() const { return *model_; }
    bool isLoading() const { return loading_; }
    // The cards of a tab (0 in progress, 1 completed): one painted row per session.
    QListView* listView(int tab) const { return views_[tab]; }

private:
    void render();
    QWidget* buildMessage(bool completedTab);
    void cardClicked(bool completedTab, int row, CardPart part);
    // The confirmed part of a clean: the empty sessions deleted one after another under a
    // progress dialog, then the list read again.
    void deleteEmptySessions(const std::vector<Session>& empty);

    PlayerScreens screens_;
    std::unique_ptr<SessionResumeModel> model_;
    bool loading_ = true;
    QTabWidget* tabs_;
    QWidget* tabPages_[2] = {nullptr, nullptr};
    QWidget* tabContent_[2] = {nullptr, nullptr};
    SessionCardModel* cards_[2] = {nullptr, nullptr};
    QListView* views_[2] = {nullptr, nullptr};
};

}  // namespace korvex
