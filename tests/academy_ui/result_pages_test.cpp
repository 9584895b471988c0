/*
 * Builds the two competition result pages from hand-made results and checks them at three levels:
 * labels found by object name, cells of the table model, and what the shown table paints.
 * tieAtEighth() and rankMe() supply the data, so the expected ranks, totals and row numbers below
 * follow from their values. The tests that grab the table show the page, call flush(), scroll to
 * the row in question and call flush() again before they take the picture. The last test opens
 * both pages through a Navigator and counts the closing callbacks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "academy/ui/competition_result_pages.h"
#include "pixel_check.h"
#include "support/painted_items.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// Each round also sends the deferred deletions by hand, because processEvents() alone does not
// carry out deleteLater() when no event loop is running. Later rounds pick up events that the
// earlier ones posted, such as a layout that follows a show.
void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The cards share the object name "statValue" for their figure, so the search has to start inside
// the named card; from the page it could return another card's figure.
QString cardValue(QWidget* root, const char* card) {
    auto* c = root->findChild<QWidget*>(card);
    return c ? labelText(c, "statValue") : QStringLiteral("<none>");
}

// The total is cut to whole rings for the text: 590 with 20 inner tens becomes "590-20x". The six
// series are the same for every competitor and add up to 576 whatever the total is, so totals
// cannot be checked against them.
CompetitorResult competitor(const std::string& name, double total, int innerTens) {
    CompetitorResult c;
    c.name = name;
    c.nation = "ARM";
    c.totalNumeric = total;
    c.total = std::to_string(static_cast<int>(total)) + "-" + std::to_string(innerTens) + "x";
    c.innerTens = innerTens;
    c.series = {96, 97, 95, 96, 97, 95};
    return c;
}

// Seven ahead of the shooter's 575 and the eighth equal with more inner tens: in the final by
// total, but ninth in the table.
ChampSimResult tieAtEighth() {
    // The field holds the nine others only, with totals 590 down to 584, then 575 and 560. The
    // shooter is kept in the user fields and makes the tenth, hence fieldSize 10. The shooter's
    // own series do add up to 575.
    ChampSimResult r;
    for (int i = 0; i < 7; ++i)
        r.field.push_back(competitor("Ahead " + std::to_string(i + 1), 590 - i, 20));
    r.field.push_back(competitor("Eighth", 575, 25));
    r.field.push_back(competitor("Behind", 560, 10));
    r.fieldSize = 10;
    r.userTotal = 575;
    r.userInnerTens = 21;
    r.finalsGap = 0;
    // One of the nine others is beaten: 100 / 9 = 11.11, which the card shows as "11.1%".
    r.percentBeaten = 100.0 / 9;
    // Place by total alone, where the tie counts as eighth. The page is expected to show "#9"
    // instead, the shooter's standing in the table once inner tens split the tie.
    r.place = 8;
    r.madeFinals = true;
    r.isAirPistol = true;
    r.playerName = "Ana";
    r.playerCountry = "XYZ";
    r.userSeries = {96, 95, 96, 96, 96, 96};
    r.competitionName = "Sample Cup";
    r.eventCode = "APM";
    return r;
}

TEST(ChampionshipResultPage, TieAtEighthShowsTheBadgeWhileTheRowStandsBelowTheCut) {
    ChampionshipResultPage page(tieAtEighth(), {});
    page.resize(1024, 768);
    page.show();
    flush();
    EXPECT_EQ(labelText(&page, "eventLine"), "APM  -  Qualification");
    EXPECT_EQ(labelText(&page, "userTotal"), "575-21x");
    EXPECT_EQ(labelText(&page, "placeValue"), "#9");
    EXPECT_EQ(labelText(&page, "fieldLine"), "of 10");
    EXPECT_EQ(labelText(&page, "finalsBadge"), "FINALS QUALIFIED");
    EXPECT_EQ(cardValue(&page, "gapCard"), "+0");
    EXPECT_EQ(cardValue(&page, "beatenCard"), "11.1%");
    EXPECT_EQ(cardValue(&page, "fieldCard"), "10");

    QualificationTableModel* model = page.tableModel();
    // Row numbers from here on count the cut line as a row: 0 to 7 are the eight finalists, 8 is
    // the cut, 9 is Ana and 10 is "Behind". The assertions stop the test if this layout shifts,
    // since the fixed row numbers below would then point at other people.
    ASSERT_EQ(model->rowCount(), 11);  // ten entries and the cut line
    const int cut = model->cutRow();
    ASSERT_EQ(cut, 8);
    EXPECT_EQ(model->index(cut, 0).data().toString(), "FINALS CUT");
    const auto cell = [model](int row, int column) {
        return model->index(row, column).data().toString();
    };
    EXPECT_EQ(cell(7, QualificationTableModel::name), "Eighth");
    EXPECT_EQ(cell(7, QualificationTableModel::qualifiedMark), "Q");
    EXPECT_EQ(cell(9, QualificationTableModel::name), "Ana");
    // Row 9 has rank 9 because the cut line takes up a row but no rank.
    EXPECT_EQ(cell(9, QualificationTableModel::rank), "9");
    // The mark follows the row's side of the cut, not madeFinals: Ana has the badge above but no
    // "Q" here.
    EXPECT_EQ(cell(9, QualificationTableModel::qualifiedMark), "");
    EXPECT_EQ(model->index(9, QualificationTableModel::name).data(Qt::ForegroundRole).value<QColor>(),
              QColor(result_rows::kAmber));
    // In the final: brighter than the rows below the cut.
    EXPECT_NE(model->index(0, QualificationTableModel::name).data(Qt::ForegroundRole),
              model->index(10, QualificationTableModel::name).data(Qt::ForegroundRole));
    EXPECT_EQ(model->headerData(QualificationTableModel::s1, Qt::Horizontal, Qt::DisplayRole),
              "1");
}

TEST(ChampionshipResultPage, BelowTheFinalsIsIndigoWithARedGapAndNoBadge) {
    ChampSimResult r = tieAtEighth();
    // 561 is 14 short of the eighth's 575, hence the gap of -14, and still beats the 560 behind,
    // so the shooter stays ninth and the share beaten need not change.
    r.userTotal = 561;
    r.finalsGap = -14;
    r.madeFinals = false;
    r.place = 9;
    ChampionshipResultPage page(r, {});
    page.show();
    flush();
    // The badge must not exist at all; a hidden label would still be found by findChild and fail
    // this.
    EXPECT_EQ(page.findChild<QLabel*>("finalsBadge"), nullptr);
    EXPECT_EQ(cardValue(&page, "gapCard"), "-14");
    auto* gap = page.findChild<QWidget*>("gapCard")->findChild<QLabel*>("statValue");
    // The colour is looked for in the style sheet as QColor::name() writes it, "#rrggbb" in lower
    // case, so the page has to spell it the same way.
    EXPECT_TRUE(gap->styleSheet().contains(QColor(result_rows::kRed).name()));
}

// Ranks are dealt out in order and the shooter takes userRank with a fixed 575, whatever the
// neighbours have. With userRank 1 the 575 stands above a 598, so the list is sorted by rank and
// not always by total. A userRank outside 1 to entries would leave no entry marked as the
// shooter's.
RankMeResult rankMe(int entries, int userRank) {
    RankMeResult r;
    r.fieldSize = entries;
    r.rank = userRank;
    r.userTotal = 575;
    r.userInnerTens = 21;
    r.isAirPistol = true;
    r.playerName = "Ana";
    r.eventName = "10m Air Pistol Men";
    r.tier = "Elite";
    for (int i = 1; i <= entries; ++i) {
        RankMeEntry e;
        e.rank = i;
        e.isUser = i == userRank;
        e.name = e.isUser ? "Ana" : "Athlete " + std::to_string(i);
        e.nation = "ARM";
        e.total = e.isUser ? 575 : 600 - i;
        e.totalTenths = static_cast<std::int64_t>(e.total * 10);
        e.totalText = std::to_string(static_cast<int>(e.total)) + "-10x";
        // Two series only, so that the columns from the third on have nothing to show.
        e.series = {98, 97};
        r.entries.push_back(e);
    }
    return r;
}

TEST(RankMeResultPage, HeaderRankColourAndSeriesColumns) {
    struct Case {
        int rank;
        QRgb colour;
    } cases[] = {{1, result_rows::kAmber}, {10, result_rows::kGreen}, {30, result_rows::kBlue}};
    // One sample rank for each of three colours, all in a field of 50, so only the rank can
    // account for the change of colour.
    for (const auto& c : cases) {
        RankMeResultPage page(rankMe(50, c.rank), {});
        EXPECT_EQ(labelText(&page, "tierChip"), "Elite Tier  \u2022  10m Air Pistol Men");
        EXPECT_EQ(labelText(&page, "rankValue"), "#" + QString::number(c.rank));
        EXPECT_TRUE(page.findChild<QLabel*>("rankValue")->styleSheet().contains(
            QColor(c.colour).name()))
            << c.rank;
        EXPECT_EQ(labelText(&page, "fieldLine"), "of 50");
        QualificationTableModel* model = page.tableModel();
        EXPECT_EQ(model->rowCount(), 50);
        // -1 stands for no cut line, so the row count is exactly the number of entries.
        EXPECT_EQ(model->cutRow(), -1);
        // The count equals the index of qualifiedMark, which means the columns end just before it:
        // this table has no "Q" column.
        EXPECT_EQ(model->columnCount(), QualificationTableModel::qualifiedMark);
        EXPECT_EQ(model->index(0, QualificationTableModel::s2).data().toString(), "97");
        EXPECT_EQ(model->index(0, QualificationTableModel::s3).data().toString(), "-");
    }
}

TEST(RankMeResultPage, NoGlyphMissingAndNoTextClippedAtEachSize) {
    useSourceAssets();
    // A long field gives wide figures: ranks of four digits, and totals that run down to 600 -
    // 3000 = -2400.
    RankMeResultPage rankPage(rankMe(3000, 1200), {});
    ChampionshipResultPage champPage(tieAtEighth(), {});
    // The casts give both pointers one type; without them the braced list has no common element
    // type and the loop does not compile.
    for (QWidget* page : {static_cast<QWidget*>(&rankPage), static_cast<QWidget*>(&champPage)}) {
        page->show();
        // Both kinds of finding go into one list, so each size is checked for missing glyphs and
        // for clipped texts in a single pass.
        auto findings = atEachSize(page, screenSizes(), [page] {
            auto out = missingGlyphs(page);
            auto clipped = clippedTexts(page, QStringLiteral("academy_result"));
            out.insert(out.end(), clipped.begin(), clipped.end());
            return out;
        });
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(findings.empty()) << findings.front();
        page->hide();
    }
}

// The ranking's figures (rank, series, total) are drawn in the digital face, as the page's header
// and cards show theirs, in every row, the shooter's too; the nation and name stay in the plain
// face. Read from what the table's cells paint.
TEST(QualificationResultPages, FiguresInTheDigitalFaceNamesInThePlainOne) {
    useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    RankMeResultPage rankPage(rankMe(12, 5), {});
    ChampionshipResultPage champPage(tieAtEighth(), {});
    for (QWidget* page : {static_cast<QWidget*>(&rankPage), static_cast<QWidget*>(&champPage)}) {
        SCOPED_TRACE(page->objectName().toStdString());
        page->resize(1024, 768);
        page->show();
        flush();
        auto* view = page->findChild<QTableView*>("rankingTable");
        ASSERT_TRUE(view);
        const QAbstractItemModel* model = view->model();
        int figures = 0, names = 0;
        for (const PaintedText& t : paintedItems(view).texts) {
            // Texts painted by other widgets of the view, such as its header, are not cells and
            // are left out.
            if (t.widget != view->viewport())
                continue;
            // The text's box is in window coordinates while indexAt() expects the viewport's, so
            // its centre is mapped before the cell is looked up.
            const QModelIndex cell = view->indexAt(view->viewport()->mapFrom(
                view->window(), t.box.center()));
            // The cut line's text sits in the first column, where it would otherwise be taken for
            // a rank.
            if (!cell.isValid() || cell.data(QualificationTableModel::kCutRowRole).toBool())
                continue;
            const int column = cell.column();
            const bool figure = column == QualificationTableModel::rank ||
                                column == QualificationTableModel::total ||
                                (column >= QualificationTableModel::s1 &&
                                 column <= QualificationTableModel::s6);
            // QFontInfo tells the family really in use, not the one asked for, so a silently
            // substituted font is noticed.
            const QString family = QFontInfo(t.font).family();
            if (figure) {
                ++figures;
                EXPECT_EQ(family, AppFonts::displayFamily()) << t.text.toStdString();
                // Bold is checked both ways: figures in the shooter's row must be bold, and those
                // in other rows must not.
                EXPECT_EQ(t.font.bold(),
                          cell.data(QualificationTableModel::kUserRowRole).toBool())
                    << t.text.toStdString();
            } else if (column == QualificationTableModel::name ||
                       column == QualificationTableModel::nation) {
                ++names;
                EXPECT_NE(family, AppFonts::displayFamily()) << t.text.toStdString();
            }
        }
        // Guards against a pass with nothing checked. The tables have 12 and 11 rows, so the bound
        // of 30 applies to both; a row has up to eight figures.
        EXPECT_GE(figures, model->rowCount() > 10 ? 30 : 10);
        EXPECT_GT(names, 0);
        page->hide();
    }
}

// The shooter's row of a qualification table is framed in amber round its cells (its top and
// bottom edge, the left end of its first cell and the right end of its last); the rows beside
// it are not.
TEST(QualificationResultPages, OnlyTheShootersRowIsFramedInAmber) {
    RankMeResultPage rankPage(rankMe(12, 5), {});
    ChampionshipResultPage champPage(tieAtEighth(), {});
    for (QWidget* page : {static_cast<QWidget*>(&rankPage), static_cast<QWidget*>(&champPage)}) {
        SCOPED_TRACE(page->objectName().toStdString());
        page->resize(1024, 768);
        page->show();
        flush();
        auto* view = page->findChild<QTableView*>("rankingTable");
        ASSERT_TRUE(view);
        QAbstractItemModel* model = view->model();
        int user = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(QualificationTableModel::kUserRowRole).toBool())
                user = r;
        // Fails both when no row is marked (user stays -1) and when the shooter is first, since
        // the loop below needs a row above as well as one below.
        ASSERT_GT(user, 0);
        ASSERT_LT(user + 1, model->rowCount());
        view->scrollTo(model->index(user, 0));
        flush();
        // The picture is of the viewport, the same coordinates visualRect() uses, so cell
        // positions can be used as pixel positions. The row has to be scrolled into view first.
        const QImage picture = view->viewport()->grab().toImage();
        const int last = model->columnCount() - 1;
        for (const int r : {user - 1, user, user + 1}) {
            SCOPED_TRACE(r);
            const QRect name = view->visualRect(model->index(r, QualificationTableModel::name));
            const QRect first = view->visualRect(model->index(r, 0));
            const QRect end = view->visualRect(model->index(r, last));
            // QRect's right() and bottom() are the last pixels inside the cell, so all four points
            // lie on the row's own edges and not on a neighbour's.
            const QPoint edges[] = {{name.center().x(), name.top()},
                                    {name.center().x(), name.bottom()},
                                    {first.left(), first.center().y()},
                                    {end.right(), end.center().y()}};
            for (const QPoint& p : edges) {
                const QRgb seen = drawnPixel(picture, p);
                // An equality and not a plain check for amber: it demands amber on the shooter's
                // edges and forbids it on the rows beside. On the championship page the row above
                // is the cut line.
                EXPECT_EQ(nearColour(seen, result_rows::kAmber, 8), r == user)
                    << p.x() << "," << p.y() << " " << colourName(seen).toStdString();
            }
        }
        page->hide();
    }
}

// Within the shooter's frame, the texts of the row's first and last cells keep clear of it as
// the other rows' texts keep clear of the row's ends (Revi Va's total is its last cell).
TEST(QualificationResultPages, TheFramedRowsEndTextsKeepClearOfTheFrame) {
    RankMeResultPage page(rankMe(12, 5), {});
    page.resize(1024, 768);
    page.show();
    flush();
    auto* view = page.findChild<QTableView*>("rankingTable");
    ASSERT_TRUE(view);
    QAbstractItemModel* model = view->model();
    // Rank 5 is row 4, as this table has no cut line above it.
    const int user = 4;
    ASSERT_TRUE(model->index(user, 0).data(QualificationTableModel::kUserRowRole).toBool());
    view->scrollTo(model->index(user, 0));
    flush();
    const QImage picture = view->viewport()->grab().toImage();
    const QRect name = view->visualRect(model->index(user, QualificationTableModel::name));
    // The band behind the row's texts, where the name leaves its cell empty.
    const QRgb band = drawnPixel(picture, {name.right() - 3, name.center().y()});
    const QRect first = view->visualRect(model->index(user, 0));
    const QRect end = view->visualRect(model->index(user, model->columnCount() - 1));
    ASSERT_FALSE(model->index(user, model->columnCount() - 1).data().toString().isEmpty());
    // The text's ink in a cell, within the frame's 2 px: its leftmost and rightmost columns.
    const auto ink = [&](const QRect& cell) {
        // The bounds start crossed over, so a cell without ink returns left greater than right and
        // the ASSERT_LE after each call stops the test.
        int left = cell.right(), right = cell.left();
        for (int x = cell.left() + 2; x <= cell.right() - 2; ++x)
            for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
                if (!nearColour(drawnPixel(picture, {x, y}), band, 40)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    const auto [totalLeft, totalRight] = ink(end);
    ASSERT_LE(totalLeft, totalRight);
    // Counts the clear columns between ink and frame. With end.right() at 200 the frame covers 199
    // and 200; ink ending at 194 leaves 195 to 198, just the four required.
    EXPECT_GE(end.right() - 2 - totalRight, 4) << "the total's last ink at " << totalRight
                                                << ", the frame at " << end.right() - 1;
    const auto [rankLeft, rankRight] = ink(first);
    ASSERT_LE(rankLeft, rankRight);
    // With first.left() at 0 the frame covers 0 and 1, so the ink may start at 5 at the earliest.
    EXPECT_GE(rankLeft - (first.left() + 1), 4);
}

// The finals cut: its green text between two thin green rules across the row.
TEST(ChampionshipResultPage, TheFinalsCutStandsBetweenTwoThinGreenRules) {
    ChampionshipResultPage page(tieAtEighth(), {});
    page.resize(1024, 768);
    page.show();
    flush();
    auto* view = page.findChild<QTableView*>("rankingTable");
    ASSERT_TRUE(view);
    const int cut = page.tableModel()->cutRow();
    ASSERT_GE(cut, 0);
    view->scrollTo(view->model()->index(cut, 0));
    flush();
    const QImage picture = view->viewport()->grab().toImage();
    const QRect row = view->visualRect(view->model()->index(cut, 0));
    // The cut's first cell must span the row, because the sample points below are fractions of its
    // width.
    ASSERT_GT(row.width(), view->viewport()->width() / 2);  // across the whole row
    const int y = row.center().y();
    const auto green = [&](int x, int atY) {
        return nearColour(drawnPixel(picture, {x, atY}), result_rows::kGreen, 40);
    };
    // Green on the middle line far to either side of the text, one pixel thin.
    for (const int x : {row.left() + row.width() / 8, row.right() - row.width() / 8}) {
        SCOPED_TRACE(x);
        // A row of even height has no single middle pixel line, so the rule may lie on y or y + 1.
        // The two checks after it look three pixels above and below that pair.
        EXPECT_TRUE(green(x, y) || green(x, y + 1));
        EXPECT_FALSE(green(x, y - 3));
        EXPECT_FALSE(green(x, y + 4));
    }
    // The rules stop short of the text: just beside the text's ink the line is clear.
    int textLeft = row.right(), textRight = row.left();
    // Searches the middle third for the text. Lines y and y + 1 are skipped because a rule may run
    // there; green anywhere else within four pixels can only come from the letters.
    for (int x = row.left() + row.width() / 3; x <= row.right() - row.width() / 3; ++x)
        for (int dy = -4; dy <= 4; ++dy)
            if (green(x, y + dy) && dy != 0 && dy != 1) {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
    // Also fails when no text was found, as the bounds start crossed over.
    ASSERT_LT(textLeft, textRight);
    EXPECT_FALSE(green(textLeft - 4, y) || green(textLeft - 4, y + 1));
    EXPECT_FALSE(green(textRight + 4, y) || green(textRight + 4, y + 1));
}

TEST(NavigatorCompetitionPages, BackToAcademyClosesThePageAndReportsOnce) {
    Navigator nav;
    nav.resize(1024, 768);
    nav.show();
    // A plain page at the bottom, so that closing a result page leaves a depth of 1.
    nav.push([] { return new QWidget; });
    NavigatorCompetitionPages pages(nav);
    int closed = 0;
    pages.openChampionshipResult(tieAtEighth(), [&closed] { ++closed; });
    flush();
    ASSERT_EQ(nav.top()->objectName(), "ChampionshipResultPage");
    nav.top()->findChild<QPushButton*>("backToAcademyButton")->click();
    flush();
    EXPECT_EQ(nav.depth(), 1);
    // Read after flush(), so a second report posted during the closing would be counted too.
    EXPECT_EQ(closed, 1);

    // The counter is not reset: the 2 expected at the end means one more report for this page.
    pages.openRankMeResult(rankMe(5, 2), [&closed] { ++closed; });
    flush();
    ASSERT_EQ(nav.top()->objectName(), "RankMeResultPage");
    nav.pop();  // however it leaves, the caller hears once
    flush();
    EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace korvex::test
