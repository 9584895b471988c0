#pragma once

#include <QFont>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPainter;
class QPushButton;

namespace korvex::focus_page {

// The colour as style sheets write it ("#AARRGGBB").
QString css(unsigned argb);
// `argb` with its alpha byte set to `alpha`.
unsigned withAlpha(unsigned argb, int alpha);
// The default face at `pixelSize` and `weight`.
QFont textFont(double pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false);

// A plain-text label in `font` and `colour` on a transparent background.
QLabel* label(const QString& text, const QFont& font, unsigned colour, QWidget* parent);
// A wrapping plain-text label.
QLabel* paragraph(const QString& text, const QFont& font, unsigned colour, QWidget* parent);
// A Material Icons glyph of `pixelSize` in `colour`.
QLabel* glyph(char16_t glyph, int pixelSize, unsigned colour, QWidget* parent);

// A scroll area on the dark pages: transparent, with a slim light scroll bar.
QString darkScrollAreaStyle();

// The dark app bar of the focus pages: a back arrow, the title and room for actions.
struct AppBar {
    QWidget* bar;
    QPushButton* back;
    QLabel* title;
    QHBoxLayout* actions;
};
AppBar appBar(const QString& title, unsigned background, QWidget* parent);

// A chart `height` high, as wide as its place, drawn by `paint` at its size. The charts place
// some labels past their own edges (centred on the plot's edge, or under the canvas); the
// `overflow` margins give those labels room around the chart's canvas inside the view.
class ChartView : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    ChartView(Paint paint, int height, QWidget* parent, QMargins overflow = {});
    // The canvas the chart is drawn on, in the view's coordinates.
    QRectF canvas() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Paint paint_;
    QMargins overflow_;
};

// A filled rounded box with an optional outline, for cards, chips and tiles.
class RoundedBox : public QWidget {
public:
    RoundedBox(unsigned fill, double radius, QWidget* parent, unsigned outline = 0,
               double outlineWidth = 1);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    unsigned fill_;
    double radius_;
    unsigned outline_;
    double outlineWidth_;
};

}  // namespace korvex::focus_page
