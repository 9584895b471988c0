#pragma once

#include <QString>
#include <string>
#include <vector>

#include "academy/championship_sim_service.h"
#include "academy/pdf/academy_pdf_report.h"
#include "academy/rank_me_service.h"
#include "academy/result_rows.h"
#include "core/date_time.h"

class QWidget;

namespace korvex {

// One row of the Championship Sim results PDF, taken from the result page's ranked table.
struct LeaderboardPdfEntry {
    std::string name;
    std::string nation;
    std::string totalText;
    std::vector<double> series;
    int rank = 0;
    bool isUser = false;
};

// The qualification results table as a landscape A4 document: a header and a footer with
// "Page n of m" on every page, the column headings once at the top of the table, one row per
// entry in the given order over as many pages as it takes.
class QualificationSheet {
public:
    static constexpr double kMargin = 30;
    // Rank, Name, NOC, the six series, Total, and Remarks (Championship Sim only).
    static constexpr double kColumnWidths[] = {35, 160, 35, 35, 35, 35, 35, 35, 35, 60, 45};

    struct Texts {
        QString leftTitle;
        QString leftSubtitle;
        QString rightTitle;
        QString rightSubtitle;
        QString heading;
        QString reportDate;  // "dd MMM yyyy"
        QString documentTitle;
    };
    struct Row {
        QString rank;
        QString name;
        QString nation;
        QString series[6];
        QString total;
        QString remark;
        bool isUser = false;
    };

    // The rows of each page, first to last (the first page also carries the headings). Always
    // at least one page; every page holds at least one row while rows remain.
    static std::vector<int> rowsPerPage(int rowCount, int firstPageRows, int laterPageRows);

    // Lays the rows out, then draws every page. Throws std::exception when it cannot be built.
    static AcademyPdfReport build(const Texts& texts, const std::vector<Row>& rows,
                                  bool withRemarks);
};

// The Revi Va results of one tier.
class RankMePdfGenerator {
public:
    static AcademyPdfReport build(const RankMeResult& result, const DateTime& now);
    // Builds the document and offers it to the save dialog; see shareAcademyPdf.
    static void shareRankMePdf(const RankMeResult& result, QWidget* host = nullptr,
                               AcademyPdfFailed onFailed = {});
    // "RankMe_<tier>_<event>.pdf", blanks of both as "_".
    static QString fileName(const std::string& tier, const std::string& eventName);
};

// The qualification results of a Championship Sim competition.
class ChampionshipPdfGenerator {
public:
    // The result page's table rows, in their order and with their ranks, as the PDF's entries;
    // missing series are left out.
    static std::vector<LeaderboardPdfEntry> entriesFrom(const result_rows::Table& table);
    static AcademyPdfReport build(const std::vector<LeaderboardPdfEntry>& entries,
                                  const ChampSimResult& result, const DateTime& now);
    static void shareQualificationPdf(const std::vector<LeaderboardPdfEntry>& entries,
                                      const ChampSimResult& result, QWidget* host = nullptr,
                                      AcademyPdfFailed onFailed = {});
    // "Championship_<city>_<code>.pdf": the city keeps its blanks, the code's become "_".
    static QString fileName(const std::string& city, const std::string& eventCode);
};

}  // namespace korvex
