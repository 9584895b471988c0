#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "academy/kx_finals_service.h"
#include "academy/pdf/academy_pdf_report.h"
#include "core/date_time.h"

class QWidget;

namespace korvex {

// The results sheet of a KX Finals match in the layout of a finals results sheet: the eight
// athletes in place order with their nine series as running sums over the shots under them.
class KXFinalsPdfGenerator {
public:
    static constexpr double kMargin = 24;
    static constexpr int kSeriesCount = 9;
    static constexpr double kColumnWidths[] = {22, 110, 30, 42, 42, 42, 42,
                                               42, 42,  42, 42, 42, 40, 55};

    // The shots of series `index` (0 to 8) as a range [first, end) of shot indices: five shots
    // each for the first two, two for the rest.
    static std::pair<int, int> seriesShots(int index);

    // One series cell: the running sum after it and the values it took (none: an empty cell).
    struct SeriesCell {
        QString runningSum;
        std::vector<QString> values;
    };
    // The nine series cells of one athlete's shot values (a value that is not a finite number
    // counts as 0).
    static std::vector<SeriesCell> seriesCells(const std::vector<double>& shotValues);
    // "Gold", "Silver" or "Bronze" for the podium (the athlete out in the last round is the
    // bronze medallist); empty otherwise.
    static QString remark(const KXFinalsStanding& standing);

    static AcademyPdfReport build(const KXFinalsResult& result, const DateTime& now);
    // Builds the sheet and offers it to the save dialog; see shareAcademyPdf.
    static void shareKXFinalsPdf(const KXFinalsResult& result, QWidget* host = nullptr,
                                 AcademyPdfFailed onFailed = {});
    // "KXFinals_<event>.pdf", the event's blanks as "_".
    static QString fileName(const std::string& eventName);
};

}  // namespace korvex
