#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

#include "analysis/analysis_models.h"
#include "analysis/dashboard_content.h"
#include "core/date_time.h"

class QPainter;

namespace korvex {

class DateRangePicker;

// The glyph of a picture the dashboard names.
char16_t dashboardGlyph(DashboardIcon icon);

// One filter chip: a rounded box with its label (and an optional icon before it), filled dark
// when selected, white with a light border otherwise. Painted; its text is the label.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QRgb kSelectedFill = 0xFF374151;
    static constexpr QRgb kBorder = 0xFFE0E0E0;
    static constexpr QRgb kUnselectedText = 0xFF6B7280;

    FilterChip(const QString& label, bool selected, char16_t glyph = 0, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    bool selected_;
    char16_t glyph_;
};

// "Last 7d", "Last 30d", "All Time" and the custom chip. Keeps nothing: the owner passes the
// filter and range in force and rebuilds the bar when they change.
class TimeFilterBar : public QWidget {
    Q_OBJECT
public:
    using Range = std::pair<DateTime, DateTime>;
    TimeFilterBar(TimeFilter selected, std::optional<Range> customRange,
                  DateRangePicker* picker, std::function<void(TimeFilter)> onChanged,
                  std::function<void(Range)> onCustomRange, QWidget* parent = nullptr);
    FilterChip* chip(TimeFilter filter) const;
    // The first and last day the picker offers: 1 January 2020 and today.
    static QDate firstPickableDay() { return QDate(2020, 1, 1); }

private:
    void openPicker();
    TimeFilter selected_;
    std::optional<Range> customRange_;
    DateRangePicker* picker_;
    std::function<void(TimeFilter)> onChanged_;
    std::function<void(Range)> onCustomRange_;
    std::vector<FilterChip*> chips_;
};

// One chip per match type in the type's order, in a row that scrolls sideways when narrow.
class MatchTypeFilterBar : public QScrollArea {
    Q_OBJECT
public:
    MatchTypeFilterBar(MatchTypeFilter selected, std::function<void(MatchTypeFilter)> onChanged,
                       QWidget* parent = nullptr);
    FilterChip* chip(MatchTypeFilter filter) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::vector<FilterChip*> chips_;
};

// A centred one-line caption cut with an ellipsis when its box is too narrow (the full text
// stays in its tool tip).
class ElidedCaption : public QLabel {
    Q_OBJECT
public:
    ElidedCaption(const QString& text, QWidget* parent = nullptr);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString full_;
};

// A statistic: icon, the value large, the title and an optional subtitle, centred in a card.
// A white card with a pale one-pixel edge and rounded corners. Painted, not styled: a style
// sheet on the card would put everything inside it under the slower style-sheet style.
class CardFrame : public QFrame {
public:
    explicit CardFrame(int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int radius_;
};

class SummaryCard : public CardFrame {
    Q_OBJECT
public:
    SummaryCard(const SummaryCardContent& content, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }

private:
    QLabel* value_;
};

// A card whose header (icon, title, an arrow) opens and closes its body, animated over 250 ms
// with an ease-in-out curve; a tap while it runs turns it back from where it stands. The body is
// made when the section first opens (a closed section of a long history costs nothing).
class CollapsibleSection : public CardFrame {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 250;
    CollapsibleSection(const QString& title, char16_t glyph, std::function<QWidget*()> makeChild,
                       bool initiallyExpanded, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    // The controller's value, 0 closed to 1 open, and its eased form (height factor, arrow turn).
    double controllerValue() const { return value_; }
    double easedValue() const;
    bool isAnimating() const { return value_ != (expanded_ ? 1.0 : 0.0); }
    QString title() const { return title_; }
    QAbstractButton* header() const { return header_; }
    QWidget* child() const { return child_; }

    void toggle();
    // Moves the animation on by `ms` (the section's timer calls it with the time that passed).
    void advanceAnimation(qint64 ms);

private:
    void applyValue();
    void ensureChild();
    std::function<QWidget*()> makeChild_;
    QString title_;
    QAbstractButton* header_;
    QWidget* arrow_;
    QWidget* clip_;
    QWidget* child_ = nullptr;
    bool expanded_;
    double value_;
    QTimer timer_;
    QElapsedTimer elapsed_;
};

// A chart (or face) drawn by a function, at a height from the window's size: f × the window's
// height within lo..hi, or a square of f × the window's width within lo..hi. Draws nothing at a
// size with no room. The picture is kept until the size changes.
class ChartView : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    struct Size {
        double fraction = 0.25;
        double lo = 160;
        double hi = 360;
        bool square = false;
    };
    ChartView(Paint paint, Size size, QWidget* parent = nullptr);
    // Sizes the view again from its window (the dashboard calls it when the window resizes).
    void applySize();
    int paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent*) override;
    // A section's body is built before it joins the window: sized again once it is shown.
    void showEvent(QShowEvent*) override { applySize(); }

private:
    Paint paint_;
    Size size_;
    QPixmap cache_;
    int paints_ = 0;
};

// A spinning ring: the dashboard's loading body.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace korvex
