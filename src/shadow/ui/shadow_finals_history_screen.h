#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "shadow/shadow_finals_history.h"

class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;
class QHBoxLayout;

namespace korvex {

class DatabaseHelper;
class DraggableSheet;
class RaceListModel;

// One shooter's Shadow Finals track record and stored races, newest first, filtered by result
// and event code; a race opens a sheet with its stage-by-stage scores. The race list is a view
// over a model: only the rows in view are painted, however many races are stored.
class ShadowFinalsHistoryScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        DatabaseHelper* database = nullptr;
        std::function<void()> back;
    };

    ShadowFinalsHistoryScreen(Services services, std::string playerId, QWidget* parent = nullptr);

    const ShadowFinalsHistory& history() const { return history_; }
    QListView* raceList() const { return list_; }
    QWidget* eventFilterRow() const { return eventRow_; }
    QPushButton* resultChip(ShadowFinalsHistory::ResultFilter filter) const;
    // The event chip of `code` ("" for "All Events"), or null.
    QPushButton* eventChip(const std::string& code) const;

    void setResultFilter(ShadowFinalsHistory::ResultFilter filter);
    void setEventFilter(std::optional<std::string> code);
    // Race tiles painted since the page was made: a first paint paints only those in view.
    long long paintedTiles() const { return paintedTiles_; }

    // The detail sheet of the filtered race at `row`.
    DraggableSheet* showDetail(int row);

private:
    void load();
    void buildRecord();
    void buildEventChips();
    void refreshFilters();

    Services services_;
    std::string playerId_;
    ShadowFinalsHistory history_;
    QStackedLayout* stack_ = nullptr;
    QLabel* failure_ = nullptr;
    QWidget* recordCard_ = nullptr;
    std::map<ShadowFinalsHistory::ResultFilter, QPushButton*> resultChips_;
    QWidget* eventRow_ = nullptr;
    QHBoxLayout* eventChipsLayout_ = nullptr;
    std::map<std::string, QPushButton*> eventChips_;
    QStackedLayout* listStack_ = nullptr;
    RaceListModel* model_ = nullptr;
    QListView* list_ = nullptr;
    long long paintedTiles_ = 0;
};

}  // namespace korvex
