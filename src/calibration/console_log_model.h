#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <vector>

#include "calibration/console_log.h"

namespace korvex::console_view {

// The console's log view as a list model: one row per held line that the switches and the
// filter let through, so the view lays out only the rows it shows, however many lines are held.
class ConsoleLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // int of ConsoleRow::Kind
        PrefixRole,                   // formatted JSON: the text before the JSON
        JsonRole,                     // formatted JSON: the indented JSON
        ReceivedRole,                 // formatted JSON: a received line (green-toned block)
    };

    ConsoleLogModel(const ConsoleLog& log, const ConsoleFilters& filters,
                    QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The log appended one line and dropped `dropped` of its oldest ones.
    void lineAppended(std::size_t dropped);
    // The switches or the filter changed, or the log was replaced.
    void refilter();
    // The held line of a row.
    const std::string& lineAt(int row) const;

private:
    const ConsoleLog& log_;
    const ConsoleFilters& filters_;
    std::vector<std::uint64_t> shown_;  // line numbers of the shown lines, oldest first
};

}  // namespace korvex::console_view
