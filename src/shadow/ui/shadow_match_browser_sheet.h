#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/competition_records.h"
#include "shadow/shadow_match_browser.h"
#include "shadow/ui/shadow_match_look.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QStackedLayout;

namespace korvex {

class DraggableSheet;

// The rows of the browser as a list model: the view asks only for the rows it shows.
class ShadowMatchBrowserModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kKindRole = Qt::UserRole + 1;
    static constexpr int kSortedRole = Qt::UserRole + 2;

    explicit ShadowMatchBrowserModel(ShadowMatchBrowser& browser, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The browser's lists changed.
    void reset();

private:
    ShadowMatchBrowser& browser_;
};

// Paints a heading, an opponent's tile or the "Show more" row; a click on a tile's star asks for
// the favourite change, elsewhere on a tile selects it, on "Show more" shows the next page.
class ShadowMatchBrowserDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ShadowMatchBrowserDelegate(const ShadowMatchBrowser& browser, QObject* parent = nullptr);
    void setSizes(const shadow_match_look::Sizes& sizes) { sizes_ = sizes; }
    // How far the selected row's background has come in (0 to 1), and the row it leaves.
    void setSelectionFade(std::optional<std::size_t> previous, double progress) {
        previous_ = previous;
        progress_ = progress;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where a tile's star lies in a row's rectangle.
    QRect starRect(const QRect& row) const;

signals:
    void starClicked(std::size_t sorted);
    void tileClicked(std::size_t sorted);
    void showMoreClicked();

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintTile(QPainter* p, const QRect& r, std::size_t sorted) const;

    const ShadowMatchBrowser& browser_;
    shadow_match_look::Sizes sizes_;
    int pressedRow_ = -1;
    std::optional<std::size_t> previous_;
    double progress_ = 1.0;
};

// The Vovivi Rurad opponent browser: every opponent of the picker's level, best total first,
// with a search, region chips, the favourites listed first and the others 100 at a time. Its
// confirm button closes the sheet with the chosen opponent.
class OpponentBrowserSheet : public QWidget {
    Q_OBJECT
public:
    // Stores a favourite change and applies it to the picker's set; false when it failed.
    using ToggleFavorite = std::function<bool(const std::string& name, bool makeFavorite)>;

    OpponentBrowserSheet(std::shared_ptr<const std::vector<CompetitorResult>> opponents,
                         std::shared_ptr<const std::set<std::string>> favoriteNames,
                         ToggleFavorite onToggleFavorite, QWidget* parent = nullptr);
    ~OpponentBrowserSheet() override;

    // Opens a browser in a draggable sheet over `host`'s window (85 % of its height, dragged
    // between 50 % and 95 %). `done` runs once with the chosen opponent, or none when the sheet
    // was dismissed.
    static DraggableSheet* open(QWidget* host,
                                std::shared_ptr<const std::vector<CompetitorResult>> opponents,
                                std::shared_ptr<const std::set<std::string>> favoriteNames,
                                ToggleFavorite onToggleFavorite,
                                std::function<void(std::optional<CompetitorResult>)> done);

    const ShadowMatchBrowser& browser() const { return browser_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* chip(const QString& region) const;
    QPushButton* confirmButton() const { return confirm_; }
    ShadowMatchBrowserDelegate* delegate() const { return delegate_; }

    // What a tap does (the delegate's signals end here; tests call them too).
    void selectRow(std::size_t sorted);
    void toggleFavourite(std::size_t sorted);
    void showMore();
    void confirm();

signals:
    // The confirm button: the chosen opponent.
    void chosen(const CompetitorResult& opponent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void filtersChanged();
    // The browser's rows changed: the list asks again (keeping its scroll where asked).
    void rowsChanged(bool keepScroll);
    // The count, the empty view, the chips and the confirm button.
    void updateChrome();
    void applySizes();
    void pressChip(QPushButton* chip);

    ShadowMatchBrowser browser_;
    ToggleFavorite onToggleFavorite_;
    ShadowMatchBrowserModel* model_ = nullptr;
    ShadowMatchBrowserDelegate* delegate_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    // The field's value the filters were last applied to.
    QString appliedText_;
    int appliedCursor_ = 0;
    QAction* clearAction_ = nullptr;
    shadow_match_look::Sizes sizes_;
    QScrollArea* chipScroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    std::vector<QPushButton*> chips_;
    QStackedLayout* listStack_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QVariantAnimation* selectionFade_ = nullptr;
};

}  // namespace korvex
