/*
 * Turns finished results into plain rows, texts and colours, so the pages have nothing left to
 * work out. The functions share no state and can be called in any order. Totals are compared as
 * whole tenths, which keeps ties exact where floating-point totals might differ in the last bit.
 * championshipTable does the most work: it merges the shooter into the field, sorts, gives the
 * places and finds the cut.
 */
#include "academy/result_rows.h"

#include <algorithm>

#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex::result_rows {

namespace {

// Calls text for existing values and fills up with "-": {10, 9} gives "10", "9" and four dashes. A
// seventh value and later ones are dropped.
template <typename T, typename Text>
std::array<std::string, 6> firstSix(const std::vector<T>& series, Text text) {
    std::array<std::string, 6> out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = i < series.size() ? text(series[i]) : std::string("-");
    return out;
}

}  // namespace

std::vector<Row> rankMeRows(const RankMeResult& result) {
    std::vector<Row> rows;
    rows.reserve(result.entries.size());
    for (const RankMeEntry& e : result.entries)
        rows.push_back(Row{e.rank, e.nation, e.name,
                           firstSix(e.series, [](int v) { return std::to_string(v); }), e.totalText,
                           e.isUser, false});
    return rows;
}

std::uint32_t rankMeColour(int rank, int fieldSize) {
    // The rank's place in the field in percent, compared in whole numbers: 1 of 10 is 10 %.
    if (fieldSize <= 0)
        return kBlue;
    // Widened before multiplying, so a large rank cannot overflow int. Rank 3 of 25 gives 300,
    // above 250 but within 1250, hence green.
    const long long place = 100LL * rank;
    if (place <= 10LL * fieldSize)
        return kAmber;
    if (place <= 50LL * fieldSize)
        return kGreen;
    return kBlue;
}

double rankMeBeaten(const RankMeResult& result) {
    // A field of one would leave zero as the divisor below.
    if (result.fieldSize < 2)
        return 100;
    const std::int64_t u = toTenths(result.userTotal);
    // A strict comparison, so an equal total does not count as beaten. With 3 lower totals in a
    // field of 8 the share is 3 of 7, about 42.9 %.
    const auto below =
        std::count_if(result.entries.begin(), result.entries.end(),
                      [u](const RankMeEntry& e) { return !e.isUser && e.totalTenths < u; });
    return percent::share(below, result.fieldSize - 1);
}

std::string percentText(double percent) {
    return format::fixed(percent, 1) + "%";
}

std::string formatScore(double value, bool isAirPistol) {
    return format::fixed(value, isAirPistol ? 0 : 1);
}

Table championshipTable(const ChampSimResult& result) {
    struct Line {
        Row row;
        std::int64_t tenths;
        int innerTens;
    };
    std::vector<Line> lines;
    lines.reserve(result.field.size() + 1);
    const bool ap = result.isAirPistol;
    for (const CompetitorResult& c : result.field)
        lines.push_back({Row{0, c.nation, c.name,
                             firstSix(c.series, [ap](int v) { return formatScore(v, ap); }),
                             c.total, false, false},
                         toTenths(c.totalNumeric), c.innerTens});
    lines.push_back({Row{0, result.playerCountry, result.playerName,
                         firstSix(result.userSeries, [ap](double v) { return formatScore(v, ap); }),
                         result.userTotalDisplay(), true, false},
                     toTenths(result.userTotal), result.userInnerTens});
    // Higher total first, then more inner tens. The sort is stable and the shooter was added last,
    // so after it the shooter stands last among full ties; the loop below relies on that
    // neighbourhood.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.tenths != b.tenths)
            return a.tenths > b.tenths;
        return a.innerTens > b.innerTens;
    });
    // Equal on total and inner tens share a place; the shooter stands first among those, as the
    // place the result carries counts only the entries strictly ahead.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].row.isUser)
            for (std::size_t j = i; j > 0 && lines[j - 1].tenths == lines[j].tenths &&
                                    lines[j - 1].innerTens == lines[j].innerTens;
                 --j)
                std::swap(lines[j - 1], lines[j]);
    Table t;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Row row = lines[i].row;
        const Line* before = i ? &lines[i - 1] : nullptr;
        // Ties share a place and the next place skips: two entries tied for second give 1, 2, 2,
        // 4. The last row in t.rows is the one before this, so the rank must be read before this
        // row is pushed.
        row.rank =
            before && before->tenths == lines[i].tenths && before->innerTens == lines[i].innerTens
                ? t.rows.back().rank
                : static_cast<int>(i) + 1;
        row.qualified = row.rank <= 8;
        // Set once, at the first row past place 8. With places 7, 8, 8, 10 both eighths qualify
        // and the index is 9.
        if (!row.qualified && !t.cutBefore)
            t.cutBefore = i;
        t.rows.push_back(std::move(row));
    }
    return t;
}

std::string gapText(const ChampSimResult& result) {
    const std::string text = formatScore(result.finalsGap, result.isAirPistol);
    // A negative gap brings its own minus sign from the formatting.
    return result.finalsGap >= 0 ? "+" + text : text;
}

std::uint32_t gapColour(const ChampSimResult& result) {
    return result.finalsGap >= 0 ? kGreen : kRed;
}

std::uint32_t placeColour(const ChampSimResult& result) {
    return result.madeFinals ? kGreen : kOrange;
}

}  // namespace korvex::result_rows
