#pragma once

#include <QCache>
#include <QImage>
#include <QStyledItemDelegate>

class QListView;

namespace korvex {

// The parts of a painted card a click can hit.
enum class CardPart {
    none,
    card,           // anywhere else on the card
    check,          // the selection mode's check box
    edit,           // "Edit Player"
    exportPlayer,   // "Export Player"
    deletePlayer,   // "Delete Player"
    deleteSession,  // "Delete Session"
    action,         // "Resume Session" / "View Details"
};

// Cards painted by a delegate instead of a widget per card: the view makes and paints only the
// rows on screen. A click is answered with the part it hit, on release over the part it was
// pressed on.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a part lies in a row of `view` (in the view's viewport), empty when the row has no
    // such part; tests click there.
    virtual QRect partRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                           CardPart part) const = 0;
    CardPart partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                    const QPoint& pos) const;
    // The same for a row of a view with this delegate.
    static QRect partRectIn(QListView* view, int row, CardPart part);

signals:
    void partClicked(int row, korvex::CardPart part);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    virtual QString toolTip(CardPart) const { return {}; }
    // The parts that may be hit, in the order they are looked for (the card last).
    virtual std::vector<CardPart> parts(const QModelIndex& index) const = 0;

private:
    CardPart pressed_ = CardPart::none;
    int pressedRow_ = -1;
};

// The player list's card: [check box] photo, name, category, best score, and (outside the
// selection mode) the edit, export and delete buttons.
class PlayerCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    using CardDelegate::CardDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect partRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                   CardPart part) const override;

protected:
    QString toolTip(CardPart part) const override;
    std::vector<CardPart> parts(const QModelIndex& index) const override;

private:
    const QImage& photo(const QString& path, int side) const;
    mutable QCache<QString, QImage> photos_{64};
};

// A session card of the resume screen: name and delete button, progress bar, counts and score,
// and the full-width "Resume Session" or "View Details" button.
class SessionCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    using CardDelegate::CardDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect partRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                   CardPart part) const override;

protected:
    QString toolTip(CardPart part) const override;
    std::vector<CardPart> parts(const QModelIndex& index) const override;
};

// The profile page's session rows: a mode's heading, or a session's score, start and status
// badge. A tap does nothing.
class ProfileSessionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kHeadingHeight = 34;
    static constexpr int kSessionHeight = 64;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace korvex
