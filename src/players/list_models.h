#pragma once

#include <QAbstractListModel>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/session.h"

// The rows of the long player screens as item models: a view asks only for the rows it shows,
// so a list of a thousand entries costs what its visible rows cost. The models point at rows
// their screen owns (nothing is copied per row); a screen hands them new rows, or none, before
// it replaces what they point at.
namespace korvex {

// The player list's cards, in the order shown (after the search filter). The ticks of the
// selection mode are not kept here: the screen owns them and the model asks for each row.
class PlayerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        kCategoryRole = Qt::UserRole + 1,  // Player::categoryDisplay
        kBestScoreRole,                    // "Best Score: 0.0"
        kPhotoPathRole,                    // the stored photo path, empty without one
        kMaleRole,                         // picks the default avatar
        kSelectedRole,                     // ticked in selection mode
        kSelectionModeRole,                // the card shows a check box instead of its buttons
        kIdRole,
    };
    using IsSelected = std::function<bool(const std::string& playerId)>;

    explicit PlayerListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setPlayers(std::vector<const Player*> shown);
    // Selection mode and where the ticks are read from; every row is repainted.
    void setSelection(bool selectionMode, IsSelected isSelected);
    // The ticks changed outside the model: the rows are repainted with the new ones.
    void selectionChanged();

    const Player& player(int row) const { return *players_.at(static_cast<size_t>(row)); }
    bool selectionMode() const { return selectionMode_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    static QString bestScoreText(double bestScore);

private:
    std::vector<const Player*> players_;
    bool selectionMode_ = false;
    IsSelected isSelected_;
};

// The session cards of one tab of the resume screen.
class SessionCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        kFiredRole = Qt::UserRole + 1,  // required minus remaining, kept in 0..required
        kRequiredRole,                  // required shots of the screen's mode
        kRemainingRole,                 // "01:05:09", only on the in-progress tab (else empty)
        kScoreRole,                     // the score as the resume screen writes it
        kCompletedTabRole,  // the card offers "View Details" instead of "Resume Session"
        kIdRole,
    };

    explicit SessionCardModel(bool completedTab, QObject* parent = nullptr)
        : QAbstractListModel(parent), completedTab_(completedTab) {}

    // The tab's sessions in the order shown; names carry the player's name ("Player" without).
    void setSessions(std::vector<const Session*> sessions, std::optional<Player> player,
                     MatchMode screenMode);

    bool completedTab() const { return completedTab_; }
    const Session& session(int row) const { return *sessions_.at(static_cast<size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    bool completedTab_;
    std::vector<const Session*> sessions_;
    std::optional<Player> player_;
    MatchMode mode_ = MatchMode::practice;
};

// The profile page's sessions: per mode with sessions, a heading row ("MATCH60") followed by
// one row per session.
class ProfileSessionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        kHeadingRole = Qt::UserRole + 1,  // true on a mode's heading row
        kSubtitleRole,                    // the session's start, "2025-03-14 09:05:07"
        kCompleteRole,                    // green tick when complete, orange clock otherwise
    };

    explicit ProfileSessionModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    using Groups = std::vector<std::pair<MatchMode, const std::vector<Session>*>>;
    void setGroups(Groups groups);

    int headingCount() const { return headings_; }
    int sessionCount() const { return static_cast<int>(rows_.size()) - headings_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        int group;
        int session;  // -1 on the heading row
    };
    Groups groups_;
    std::vector<Row> rows_;
    int headings_ = 0;
};

}  // namespace korvex
