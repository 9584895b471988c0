#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <memory>
#include <vector>

#include "analysis/analysis_models.h"

namespace korvex {

// The loaded sessions, newest first, as list rows. Shares the dashboard's list; copies nothing
// per row. `limit` keeps only the first rows (the section's preview).
class SessionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    SessionListModel(std::shared_ptr<const std::vector<SessionDataPoint>> newestFirst, int limit,
                     bool useDecimal, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const SessionDataPoint& session(int row) const { return (*sessions_)[static_cast<std::size_t>(row)]; }
    bool useDecimal() const { return useDecimal_; }

private:
    std::shared_ptr<const std::vector<SessionDataPoint>> sessions_;
    int rows_;
    bool useDecimal_;
};

// One session row, painted: the status dot, the date and the match mode's label, the status
// badge, the score and a chevron, with a thin rule under it. The whole row is one tap target.
class SessionListTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the row lays out its badge and its score (tests look at the pixels there).
    static QRect badgeRect(const QRect& row, const SessionDataPoint& session, const QFont& font);
    static QRect scoreRect(const QRect& row, double windowWidth);
    static int rowHeight(const QFont& font);
};

// A list of session rows. `fitContents` makes it as tall as its rows, without a scroll bar (the
// section's own list); otherwise it scrolls (the show-all sheet). Emits sessionTapped with the
// session of a clicked row.
class SessionListView : public QListView {
    Q_OBJECT
public:
    SessionListView(SessionListModel* model, bool fitContents, QWidget* parent = nullptr);
    SessionListModel* sessionModel() const { return model_; }
    // The rectangle of a row, in the viewport.
    QRect rowRect(int row) const { return visualRect(model_->index(row)); }

signals:
    void sessionTapped(const korvex::SessionDataPoint& session);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    SessionListModel* model_;
    bool fit_;
};

}  // namespace korvex
