#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <functional>

class QListWidget;
class QListWidgetItem;

namespace korvex {

class CompetitionDataService;

// What the KX Finals and the Championship Sim pickers share: the field that shows the chosen
// competition, the searchable sheet it is chosen in, the wait for the competition data and the
// start button's state. Each picker keeps its own data, rows and texts.
namespace competition_picker {

// A one-line plain-text label that shows as much of its full text as its width holds, cut with
// an ellipsis, and cuts it again on every resize: its width follows the layout, never its text.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString full_;
};

// The chosen competition's field: a button with the chosen name (and a caption line under it)
// or a dimmed hint, an optional icon before them and a drop-down arrow at its right end.
class CompetitionField : public QPushButton {
public:
    // The field's colours: its fill and outline, the name's colour and weight, and the dimmed
    // colour of the caption, the hint and the arrow.
    struct Look {
        QColor fill;
        QColor outline;
        QColor name;
        QColor dimmed;
        bool boldName = false;
    };
    // Dark text in a white box.
    static Look lightLook();
    // A dark filled field for the dark page: the name white and bold, the rest dimmed white.
    static Look darkLook();

    CompetitionField(int minimumHeight, const Look& look, QWidget* parent);

    // A dimmed hint in place of a choice ("Select a competition").
    void showHint(const QString& hint);
    // The chosen competition's name, and a caption line under it when `caption` is not empty.
    void showChoice(const QString& name, const QString& caption = {});
    // The icon before the texts; a null icon shows none.
    void setLeadingIcon(const QIcon& icon);
    void setArrowShown(bool shown);

    // The full lines: the hint, or the name and its caption.
    QStringList lines() const;
    // The lines as shown, each cut to the field's width.
    QStringList shownLines() const;
    QLabel* nameLabel() const { return name_; }
    QLabel* captionLabel() const { return caption_; }
    QLabel* arrowLabel() const { return arrow_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    Look look_;
    QLabel* icon_ = nullptr;
    ElidingLabel* name_ = nullptr;
    ElidingLabel* caption_ = nullptr;
    QLabel* arrow_ = nullptr;
};

// The pickers' text face at `pixelSize`: the program's default face, set on a control outright
// (a control a style sheet draws keeps the face it had when it was first shown, not the page's).
QFont pickerFont(int pixelSize, bool bold = false);
// The size of a field's or a drop-down list's main line.
inline constexpr int kFieldPixels = 15;

// A drop-down list drawn as the dark filled field the pickers' competition field is: the chosen
// entry in white on the field's fill, the field's outline and rounded corners, the drop-down
// arrow of the icon face at its right end; its open list on the same fill. Without entries it is
// put out of use (it has nothing to open) and shows so, dimmed.
class DarkDropdown : public QComboBox {
public:
    explicit DarkDropdown(int minimumHeight, QWidget* parent = nullptr);

    QLabel* arrowLabel() const { return arrow_; }
    // Puts the list out of use when it holds no entry, in use otherwise.
    void enableForEntries();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeArrow();
    QLabel* arrow_ = nullptr;
};

// The colours of a competition tile on the sheet's light surface: the chosen one tinted with its
// mark colour (faintly) and outlined in it, the others on a faint grey. The mark is taken a shade
// deeper where it would not stand out from the tile, the lines dark enough to read on it.
struct TileColours {
    QColor fill;
    QColor mark;  // the outline, the check and the tile's icons
    QColor name;
    QColor dimmed;
    QColor text;
};
TileColours tileColours(const QColor& mark, bool chosen);

// One line of a tile: plain text cut with an ellipsis at the tile's width, in `colour`.
ElidingLabel* tileLine(const QString& text, const QColor& colour, int pixelSize,
                       QFont::Weight weight, QWidget* tile, const char* name);

// A tile of the sheet (a list row's widget) in `c`'s fill, outlined in its mark when `chosen`,
// which then ends in a check mark of the icon face (named "tileCheck"); taps fall through to the
// list's row. `content` is the tile's own rows, laid out before the check.
QWidget* sheetTile(const TileColours& c, bool chosen, QLayout* content, QWidget* parent);

// Calls `show` once the competition data is ready (at once without data), unless `screen` is
// gone by then.
void whenLoaded(QWidget* screen, CompetitionDataService* data, std::function<void()> show);

// The searchable "Select Competition" sheet over `screen`: `fill` lists the rows matching a
// search text in the list, `picked` takes a tapped row, and the sheet closes. Neither is called
// once `screen` is gone. Returns its list.
QListWidget* openSheet(QWidget* screen, std::function<void(QListWidget*, const QString&)> fill,
                       std::function<void(QListWidgetItem*)> picked);

// The start button in the picker's colour when it can start, grey otherwise.
void setStartEnabled(QPushButton* button, bool enabled, const QColor& colour);

}  // namespace competition_picker
}  // namespace korvex
