#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/models/shot.h"
#include "review/pdf/pdf_page_kit.h"

class QWidget;

// The pieces both head-to-head reports (Shadow Finals and Vovivi Rurad) are drawn with: landscape
// A4 pages with a title row and a footer, the two players side by side, target pictures with
// their captions, the comparison table and the players' score blocks.
namespace korvex {

// A finished head-to-head report: the document and the name the save dialog suggests.
struct HeadToHeadReport {
    QByteArray bytes;
    QString suggestedName;
    int pageCount = 0;
};

// The texts every page of one report repeats.
struct HeadToHeadPageTexts {
    QString title;       // left of the title row
    QString eventLabel;  // right of the title row
    QString reportDate;  // "dd MMM yyyy", in the footer
};

// One player's part of the score block: name, a second line, and the total in a box that is
// tinted for the winner.
struct HeadToHeadPlayer {
    QString name;
    QString secondLine;
    QString total;
    bool isWinner = false;
};

// The middle of the score block: "VS", the outcome and the margin line.
struct HeadToHeadVerdict {
    QString outcome;     // "WIN", "TIE" or "LOSS"
    QString marginLine;  // "Margin: +1.4 pts"
};

// One cell of the comparison table.
struct HeadToHeadCell {
    QString text;
    bool bold = false;
};

// One side of a side-by-side row: its target picture (null: "No data") and its caption.
struct HeadToHeadTarget {
    QImage image;
    QString caption;
};

class HeadToHeadKit {
public:
    static constexpr double kMargin = 40;
    static constexpr double kColumnGap = 20;  // between the two sides
    static constexpr QRgb kOpponentShotColour = 0xFF42A5F5;
    static constexpr int kSeriesImageSize = 400;
    static constexpr int kAllShotsImageSize = 500;

    HeadToHeadKit(pdf::PdfCanvas& canvas, HeadToHeadPageTexts texts);

    pdf::PdfCanvas& canvas() { return canvas_; }
    QRectF content() const { return canvas_.contentRect(kMargin); }
    // The pages of the report: each begins with the title row and ends with the footer.
    pdf::PageFlow pages();

    // The title row, 6 points and a divider; returns the y below the divider.
    double drawHeader(const QRectF& content);
    // The footer at the foot of the content area: a divider, 4 points and the generated line.
    void drawFooter(const QRectF& content);
    double footerHeight() const;

    // The two captions over the two sides (the shooter's and the opponent's), at flow's y.
    void sideBySideHeading(pdf::PageFlow& flow, const QString& left, const QString& right);
    // A page title line (bold 11) at flow's y.
    void pageTitle(pdf::PageFlow& flow, const QString& title);
    // Rows that share what the page leaves below flow's y (less `bottomSpace`), `gap` apart:
    // each a title, 2 points, and the two sides' target cells.
    struct SideBySideRow {
        QString title;
        HeadToHeadTarget left;
        HeadToHeadTarget right;
    };
    void sideBySideRows(pdf::PageFlow& flow, const std::vector<SideBySideRow>& rows, double gap,
                        double bottomSpace);
    // A target picture (square, scaled to fit, centred; "No data" when null) over its caption.
    void targetCell(const QRectF& cell, const HeadToHeadTarget& target);

    // The bordered score block: the two players with the verdict between them, then any further
    // centred lines (bold first, then regular).
    struct ExtraLine {
        QString text;
        bool bold = false;
    };
    void scoreBlock(pdf::PageFlow& flow, const HeadToHeadPlayer& left,
                    const HeadToHeadVerdict& verdict, const HeadToHeadPlayer& right,
                    const std::vector<ExtraLine>& extraLines = {});
    double playerBlockHeight() const;
    void playerBlock(const QRectF& column, const HeadToHeadPlayer& player);

    // A centred section heading (bold 12) at flow's y.
    void sectionHeading(pdf::PageFlow& flow, const QString& text);
    // A comparison table of fixed column widths, centred on the page: the heading and total rows
    // on a grey band in bold; a row that starts a following page brings the heading row along.
    void table(pdf::PageFlow& flow, const std::vector<double>& widths,
               const std::vector<QString>& heading,
               const std::vector<std::vector<HeadToHeadCell>>& rows,
               const std::vector<QString>& total);
    double tableRowHeight() const;
    // One row at (x, y); the first column left-aligned, the others centred.
    void tableRow(double x, double y, const std::vector<double>& widths,
                  const std::vector<HeadToHeadCell>& cells, const QColor& fill);

private:
    pdf::PdfCanvas& canvas_;
    HeadToHeadPageTexts texts_;
};

// The picture of one side's shots on the event's face, size x size pixels, framed around the
// group: the shooter's in the face's own colours, the opponent's all blue; each shot numbered by
// its place in the list. A coordinate or score that is not a finite number draws as 0. A null
// image when it cannot be drawn.
QImage renderHeadToHeadTarget(const std::vector<Shot>& shots, EventType event, int size,
                              bool isOpponent);

// "<prefix><name>.pdf": the name's blanks become "_", then the one safe-file-name rule;
// dots, hyphens and accented letters stay.
QString headToHeadFileName(const QString& prefix, const std::string& opponentName);

// A number that is not finite counts as 0.
double headToHeadFinite(double value);

}  // namespace korvex
