#pragma once

#include <QWidget>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "shadow/shadow_finals_browser.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;

namespace korvex {

class DraggableSheet;
class BrowserListModel;

// The content of the opponent browser sheet: one tier's gold medallists, searched, sorted, with
// favourites first; a tap selects, the star toggles a favourite through the picker, and RACE
// closes the sheet with the selected entry's index in the tier's list.
class ShadowFinalsBrowserSheet : public QWidget {
    Q_OBJECT
public:
    // Answers whether the change was stored; the picker's set then holds it.
    using ToggleFavorite = std::function<bool(const std::string& name, bool makeFavorite)>;

    ShadowFinalsBrowserSheet(std::vector<FinalsEntry> goldMedalists, const QString& tierLabel,
                             const std::set<std::string>* favoriteNames,
                             ToggleFavorite onToggleFavorite, QWidget* parent = nullptr);

    // Opens the sheet over `host` (0.85 of the height, dragged between 0.5 and 0.95); its
    // `finished` value is the chosen index, or invalid.
    static DraggableSheet* open(QWidget* host, ShadowFinalsBrowserSheet* content);

    const ShadowFinalsBrowser& browser() const { return browser_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* raceButton() const { return race_; }

    // What a tap on list row `row` does (a tile selects its entry; a header nothing), and a tap
    // on its star.
    void tapRow(int row);
    void tapStar(int row);
    void setSortMode(ShadowFinalsBrowser::Sort mode);

private:
    void refresh();

    ShadowFinalsBrowser browser_;
    ToggleFavorite toggle_;
    BrowserListModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* byScore_ = nullptr;
    QPushButton* byDate_ = nullptr;
    QStackedLayout* listStack_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* race_ = nullptr;
};

}  // namespace korvex
