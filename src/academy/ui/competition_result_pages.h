#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

#include "academy/competition_pages.h"
#include "academy/result_rows.h"

namespace korvex {

class Navigator;

// The qualification ranking of a result page: one row per entry, and for Championship Sim the
// "FINALS CUT" line as a row of its own before the first entry ranked above 8. A model, so a tier
// of thousands costs only the rows on screen.
class QualificationTableModel : public QAbstractTableModel {
public:
    enum Column { rank, nation, name, s1, s2, s3, s4, s5, s6, total, qualifiedMark, kColumns };
    // True on the cells of the shooter's row (drawn framed).
    static constexpr int kUserRowRole = Qt::UserRole + 1;
    // True on the cut line (drawn between two rules).
    static constexpr int kCutRowRole = Qt::UserRole + 2;

    QualificationTableModel(result_rows::Table table, bool showQualified,
                            QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The model row of the cut line, or -1.
    int cutRow() const;
    // The table row shown at model row `row`; nullptr for the cut line.
    const result_rows::Row* rowAt(int row) const;

private:
    result_rows::Table table_;
    bool showQualified_ = false;
};

// The Revi Va result page: the tier and event, the shooter's total and rank, the ranking, the
// Rank / Beaten / Field cards, "PDF" (the table as a document, through the save dialog) and
// "Back to Academy" (the page's only way out).
class RankMeResultPage : public QWidget {
public:
    RankMeResultPage(RankMeResult result, std::function<void()> back, QWidget* parent = nullptr);
    QualificationTableModel* tableModel() const { return model_; }

private:
    RankMeResult result_;
    QualificationTableModel* model_ = nullptr;
};

// The Championship Sim result page: the competition, the shooter's total and place (green with
// "FINALS QUALIFIED" when in the final), the field with its "Q" marks and finals cut, the
// Gap to Finals / Beaten / Field cards, "PDF" and "Back to Academy".
class ChampionshipResultPage : public QWidget {
public:
    ChampionshipResultPage(ChampSimResult result, std::function<void()> back,
                           QWidget* parent = nullptr);
    QualificationTableModel* tableModel() const { return model_; }

private:
    ChampSimResult result_;
    QualificationTableModel* model_ = nullptr;
};

// The KX Finals result page: the event, the final, the shooter's total with the medal or place,
// the eight athletes in place order with their status, the Placement / Score / Field cards, "PDF"
// (the results sheet) and "Back to Academy".
class KXFinalsResultPage : public QWidget {
public:
    KXFinalsResultPage(KXFinalsResult result, std::function<void()> back,
                       QWidget* parent = nullptr);

private:
    KXFinalsResult result_;
};

// The competitions' pages as pages on a navigator, over the scoring screen; the standings at a
// break in the window's modal layer over the top page.
class NavigatorCompetitionPages : public CompetitionPages {
public:
    explicit NavigatorCompetitionPages(Navigator& navigator) : navigator_(navigator) {}

    void openRankMeResult(const RankMeResult& result, Closed closed) override;
    void openChampionshipResult(const ChampSimResult& result, Closed closed) override;
    void openKXFinalsResult(const KXFinalsResult& result, Closed closed) override;
    void showKXFinalsStandings(const KXFinalsBreakStandings& standings, Closed closed) override;

private:
    Navigator& navigator_;
    LoggingCompetitionPages logged_;
};

}  // namespace korvex
