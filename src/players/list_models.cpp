/*
 * Feeds three list views from data that their screens own. Each setter swaps in new rows between
 * beginResetModel and endResetModel, so a view drops its old indexes before it asks again, and
 * data then builds the text for one row and role on demand. The player and session card models map
 * a row straight to a pointer, while the profile model first flattens its groups into heading and
 * session rows. The pointed-at objects have to stay alive and in place until the next setter call.
 */
#include "players/list_models.h"

#include "core/format.h"
#include "players/player_texts.h"
#include "players/resume_formats.h"

namespace korvex {

namespace {
QString q(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

// ---- PlayerListModel ------------------------------------------------------------------------

void PlayerListModel::setPlayers(std::vector<const Player*> shown) {
    beginResetModel();
    players_ = std::move(shown);
    endResetModel();
}

// Both values are replaced before the signal, since a view may call data as soon as it hears it.
void PlayerListModel::setSelection(bool selectionMode, IsSelected isSelected) {
    selectionMode_ = selectionMode;
    isSelected_ = std::move(isSelected);
    selectionChanged();
}

void PlayerListModel::selectionChanged() {
    // An empty list has no first or last row to name in the signal. No roles are listed, which
    // tells the view that any of them may have changed.
    if (!players_.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

int PlayerListModel::rowCount(const QModelIndex& parent) const {
    // A list has no child rows, so a valid parent answers 0; otherwise a view could take the rows
    // for a tree.
    return parent.isValid() ? 0 : static_cast<int>(players_.size());
}

QString PlayerListModel::bestScoreText(double bestScore) {
    return QStringLiteral("Best Score: ") + q(format::fixed(bestScore, 1));
}

QVariant PlayerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Player& p = player(index.row());
    // The predicate may be unset, and calling an empty std::function throws, so it is tested
    // first. Outside selection mode it is not asked, and every row counts as unticked.
    const bool selected = selectionMode_ && isSelected_ && isSelected_(p.id);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return q(p.name);
        case kCategoryRole:
            return q(p.categoryDisplay());
        case kBestScoreRole:
            return bestScoreText(p.bestScore);
        case kPhotoPathRole:
            return p.photoPath ? q(*p.photoPath) : QString();
        case kMaleRole:
            return p.isMale;
        case kSelectedRole:
            return selected;
        case kSelectionModeRole:
            return selectionMode_;
        case Qt::CheckStateRole:
            // Only the selection mode has check boxes.
            return selectionMode_ ? QVariant(selected ? Qt::Checked : Qt::Unchecked) : QVariant();
        case kIdRole:
            return q(p.id);
        default:
            return {};
    }
}

// ---- SessionCardModel -----------------------------------------------------------------------

void SessionCardModel::setSessions(std::vector<const Session*> sessions,
                                   std::optional<Player> player, MatchMode screenMode) {
    beginResetModel();
    sessions_ = std::move(sessions);
    player_ = std::move(player);
    mode_ = screenMode;
    endResetModel();
}

int SessionCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sessions_.size());
}

QVariant SessionCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Session& s = session(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return q(resume_formats::formatSessionName(s, player_));
        case kFiredRole:
            return resume_formats::firedOf(s, mode_);
        case kRequiredRole:
            return resume_formats::requiredShotsFor(mode_);
        case kRemainingRole:
            // The completed tab answers an empty text here whatever time the session has stored.
            return completedTab_ ? QString() : q(resume_formats::formatRemaining(s.remainingTime));
        case kScoreRole:
            return q(resume_formats::formatScore(s, player_));
        case kCompletedTabRole:
            return completedTab_;
        case kIdRole:
            return q(s.id);
        default:
            return {};
    }
}

// ---- ProfileSessionModel --------------------------------------------------------------------

void ProfileSessionModel::setGroups(Groups groups) {
    beginResetModel();
    groups_ = std::move(groups);
    rows_.clear();
    headings_ = 0;
    for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
        const std::vector<Session>* sessions = groups_[static_cast<size_t>(g)].second;
        // A missing or empty session list gets no heading either, so each heading has at least one
        // session below it.
        if (!sessions || sessions->empty())
            continue;
        rows_.push_back({g, -1});
        ++headings_;
        for (int s = 0; s < static_cast<int>(sessions->size()); ++s)
            rows_.push_back({g, s});
    }
    endResetModel();
}

int ProfileSessionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ProfileSessionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    const auto& group = groups_[static_cast<size_t>(row.group)];
    // Heading rows have to be answered before the session lookup, because -1 is not a valid index
    // into the group's sessions.
    if (row.session < 0) {
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return q(player_texts::modeHeading(group.first));
            case kHeadingRole:
                return true;
            default:
                return {};
        }
    }
    // The index was taken from the list's size in setGroups; if the screen shortens that list, it
    // has to call setGroups again first.
    const Session& s = (*group.second)[static_cast<size_t>(row.session)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return q(player_texts::profileSessionTitle(s));
        case kHeadingRole:
            return false;
        case kSubtitleRole:
            return q(player_texts::profileSessionSubtitle(s));
        case kCompleteRole:
            return s.isComplete();
        default:
            return {};
    }
}

}  // namespace korvex
