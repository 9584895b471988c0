/*
 * Presents the log's visible lines to Qt views as a flat list. shown_ holds the ids of those lines
 * in rising order, not their positions, so dropping old lines does not renumber the rest. Row
 * contents are not stored: data builds them again from the line and the current filters. After
 * each append to the log, lineAppended must be told how many lines were dropped; after a filter
 * change or a log reset, refilter is needed.
 */
#include "calibration/console_log_model.h"

#include <QColor>
#include <algorithm>

namespace korvex::console_view {

ConsoleLogModel::ConsoleLogModel(const ConsoleLog& log, const ConsoleFilters& filters,
                                 QObject* parent)
    : QAbstractListModel(parent), log_(log), filters_(filters) {
    refilter();
}

int ConsoleLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

const std::string& ConsoleLogModel::lineAt(int row) const {
    return log_.lines()[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)] -
                                                 log_.firstLineId())];
}

QVariant ConsoleLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const ConsoleRow row = buildRow(lineAt(index.row()), filters_);
    switch (role) {
        case Qt::DisplayRole:
            if (row.kind == ConsoleRow::Kind::formattedJson) {
                const auto& f = row.formatted;
                return QString::fromStdString(f.prefix.empty() ? f.json : f.prefix + "\n" + f.json);
            }
            return QString::fromStdString(row.text);
        case Qt::ForegroundRole:
            return QColor::fromRgba(row.color);
        case Qt::BackgroundRole:
            if (row.kind != ConsoleRow::Kind::formattedJson)
                return {};
            // The same green and grey as the text colours, with a low alpha so the block is only
            // tinted.
            return QColor::fromRgba(row.received ? 0x1A10B981 : 0x146B7280);
        case KindRole:
            return static_cast<int>(row.kind);
        case PrefixRole:
            return QString::fromStdString(row.formatted.prefix);
        case JsonRole:
            return QString::fromStdString(row.formatted.json);
        case ReceivedRole:
            return row.received;
        default:
            return {};
    }
}

// Removal comes first and happens even if the new line is hidden, since rows for dropped lines
// would point at nothing.
void ConsoleLogModel::lineAppended(std::size_t dropped) {
    if (dropped > 0) {
        // The dropped lines are the oldest: the shown ones among them lead the row list.
        const auto firstKept = std::lower_bound(shown_.begin(), shown_.end(), log_.firstLineId());
        const int gone = static_cast<int>(firstKept - shown_.begin());
        if (gone > 0) {
            // Qt takes an inclusive range, hence the test for zero. With ids 3, 5 and 9 shown and
            // 6 now the oldest held, rows 0 to 1 go.
            beginRemoveRows({}, 0, gone - 1);
            shown_.erase(shown_.begin(), firstKept);
            endRemoveRows();
        }
    }
    if (log_.lines().empty())
        return;
    const std::string& line = log_.lines().back();
    if (buildRow(line, filters_).kind == ConsoleRow::Kind::hidden)
        return;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    // The newest line has the highest id, so adding it at the end keeps shown_ sorted for the
    // binary search above.
    shown_.push_back(log_.firstLineId() + log_.lines().size() - 1);
    endInsertRows();
}

void ConsoleLogModel::refilter() {
    beginResetModel();
    shown_.clear();
    std::uint64_t id = log_.firstLineId();
    for (const auto& line : log_.lines()) {
        if (buildRow(line, filters_).kind != ConsoleRow::Kind::hidden)
            shown_.push_back(id);
        // Counts hidden lines too, because ids belong to log lines and not to rows.
        ++id;
    }
    endResetModel();
}

}  // namespace korvex::console_view
