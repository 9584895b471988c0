/*
 * Works out what a grid of shot series shows: its rows, box sizes, cell texts and colours, and
 * totals. The model keeps one copy of the inputs and computes each answer from it on demand, so
 * nothing has to be called first. Row and cell building both go through the layout helpers for the
 * number of positions, then style each shot by the active mode. Which cells are revealed is not
 * the model's state: the caller passes in a set of keys, which the second class maintains with one
 * timer per shown key and announces through its signal.
 */
#include "home/series_grid_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QDebug>

#include "core/analysis/group_analysis.h"
#include "core/format.h"
#include "core/scoring/tenths.h"
#include "core/series_layout.h"
#include "core/theme/readable_colour.h"

namespace korvex {

namespace {

QString fixed(double value, int digits) {
    return QString::fromStdString(format::fixed(value, digits));
}

// The values serve as indexes into the name table below and into the threshold rows, so all three
// must keep the same order.
enum class TrainerStage { beginner, amateur, pro, champion };
constexpr std::array<std::string_view, 4> kTrainerStageNames{"beginner", "amateur", "pro",
                                                             "champion"};

// Matches without regard to case, so "Pro" and "PRO" both give pro. A name that matches nothing
// falls back to beginner, which has the lowest threshold of each row.
TrainerStage stageNamed(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (std::size_t i = 0; i < kTrainerStageNames.size(); ++i) {
        if (wanted.compare(QString::fromUtf8(kTrainerStageNames[i].data(),
                                             static_cast<qsizetype>(kTrainerStageNames[i].size())),
                           Qt::CaseInsensitive) == 0)
            return static_cast<TrainerStage>(i);
    }
    return TrainerStage::beginner;
}

// Picks the event's row, then the stage's column: rapidFire25m at pro gives 7. The row's initial
// values stand in for an event value that no case covers.
int trainerThreshold(EventType event, TrainerStage stage) {
    // beginner, amateur, pro, champion
    std::array<int, 4> row{7, 8, 9, 9};
    switch (event) {
        case EventType::airPistol10m:
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            row = {7, 8, 9, 9};
            break;
        case EventType::airRifle10m:
            row = {8, 9, 10, 10};
            break;
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
            row = {6, 7, 8, 8};
            break;
        case EventType::rapidFire25m:
        case EventType::freePistol50m:
            row = {5, 6, 7, 7};
            break;
    }
    return row[static_cast<std::size_t>(stage)];
}

}  // namespace

bool isStrongShot(const Shot& shot) {
    return shot.decimalScore >= kStrongShot;
}

SeriesGridModel::SeriesGridModel(SeriesGridInputs inputs) : in_(std::move(inputs)) {}

bool SeriesGridModel::is25mEvent() const {
    return korvex::is25mEvent(in_.eventType);
}

bool SeriesGridModel::is3PEvent() const {
    return in_.eventType == EventType::rifle3P50m;
}

bool SeriesGridModel::is3PFinal() const {
    return is3PEvent() && isFinalsMode(in_.matchMode);
}

int SeriesGridModel::seriesCount() const {
    return seriesRowCount(in_.eventType, in_.matchMode, static_cast<int>(in_.series.size()));
}

int SeriesGridModel::getShotsInSeries(int index) const {
    return shotsInSeriesRow(in_.eventType, in_.matchMode, index);
}

QString SeriesGridModel::seriesLabel(int index) const {
    return seriesRowLabel(in_.eventType, in_.matchMode, index, static_cast<int>(in_.series.size()));
}

// Joins the sighting shots of all series in list order. Switching them off here empties the cells
// and removes the sighting card as well, because both are built from this list.
std::vector<Shot> SeriesGridModel::sightingShots() const {
    std::vector<Shot> all;
    if (!in_.showSightingShots)
        return all;
    for (const Series& s : in_.series)
        all.insert(all.end(), s.sightingShots.begin(), s.sightingShots.end());
    return all;
}

std::vector<GridRow> SeriesGridModel::rows() const {
    std::vector<GridRow> out;
    if (!sightingShots().empty()) {
        out.push_back({true, -1, QStringLiteral("Sighting"),
                       QStringLiteral("sighting_%1").arg(sightingShots().size())});
    }
    const int count = seriesCount();
    for (int i = 0; i < count; ++i) {
        const Series* s = seriesAt(i);
        // The key carries the shot count, so it changes whenever a shot is added to the series. A
        // row without a series yet has no id and is keyed by its index instead.
        const QString key = s != nullptr ? QStringLiteral("series_%1_%2")
                                               .arg(QString::fromStdString(s->id))
                                               .arg(s->shots.size())
                                         : QStringLiteral("series_absent_%1").arg(i);
        out.push_back({false, i, seriesLabel(i), key});
    }
    return out;
}

QString SeriesGridModel::listKey() const {
    return QStringLiteral("series_grid_%1").arg(in_.series.size());
}

// Shares out the width left inside the padding. With 1000 left, no tiny padding and ten cells on
// one line, the label takes 80, each cell 80 and the total box 120.
GridGeometry SeriesGridModel::geometry(double availableWidth, const ResponsiveUtils& r, int perLine,
                                       double minCellHeight) const {
    GridGeometry g;
    const double a = availableWidth - 2 * r.mediumPadding();
    g.labelWidth = 0.08 * a;
    // Sizing for the longest row, and for ten positions at least, gives all rows the same cell
    // width; a five-shot series does not get wider cells.
    int d = 10;
    for (int i = 0; i < seriesCount(); ++i)
        d = std::max(d, getShotsInSeries(i));
    g.maxPositions = d;
    g.perLine = perLine > 0 ? std::min(perLine, d) : d;
    // Rounds up, so a partly filled last line counts: ten positions at four to a line need three
    // lines.
    g.lines = (d + g.perLine - 1) / g.perLine;
    // A line of `n` cells: each cell's width, with the total box (one and a half cells) beside.
    auto line = [&](int n, double& total) {
        total = (a - g.labelWidth) / (n + 1.5) * 1.5;
        // Without totals the cells take over the box's room, though totalWidth is still reported.
        // The 1000-wide example then has cells of 92 instead of 80.
        const double t = in_.showSeriesTotals ? total + 0.5 * r.tinyPadding() : 0.0;
        return (a - g.labelWidth - t) / n;
    };
    g.cellWidth = line(g.perLine, g.totalWidth);
    // The lines of a wrapped row share the height of one square cell: wrapping widens the cells
    // but costs the list little height.
    const double tall = is25mEvent() ? 1.4 : 1.0;
    // The minimum is divided by the same factor that is applied to the height below, so the
    // finished cell, not the square one, reaches minCellHeight. The font follows the square height
    // and does not grow with the taller 25 m cells.
    const double h = std::max(0.9 * g.cellWidth / g.lines, minCellHeight / tall);
    g.cellHeight = tall * h;
    g.labelFont = 0.45 * g.labelWidth * in_.textScale;
    g.cellFont = 0.55 * h * in_.textScale;
    return g;
}

// Returns a pointer into the model's own list, so it must not outlive the model.
const Series* SeriesGridModel::seriesAt(int index) const {
    if (index < 0 || index >= static_cast<int>(in_.series.size()))
        return nullptr;
    return &in_.series[static_cast<std::size_t>(index)];
}

// Spread mode forces decimals for series shots even when decimal scoring is off; sighting shots
// follow the setting alone.
double SeriesGridModel::shownValue(const Shot& shot, bool sightingCell) const {
    const bool decimal =
        sightingCell ? in_.useDecimalScoring : (in_.useDecimalScoring || in_.isKXSpreadMode);
    return decimal ? shot.decimalScore : static_cast<double>(shot.score);
}

// With decimal scoring off, 10.0 reads "10" but 10.4 keeps its tenth, so a fraction is never cut
// away. With it on, 10.0 reads "10.0". An inner ten adds a star.
QString SeriesGridModel::valueText(double value, bool innerTen) const {
    const bool whole = std::floor(value) == value;
    QString text = (!whole || in_.useDecimalScoring)
                       ? fixed(value, 1)
                       : QString::number(static_cast<long long>(value));
    if (innerTen)
        text += QLatin1Char('*');
    return text;
}

// Compares the value as shown, so a whole score is tested when decimals are off. Without a stage
// the answer is false and nothing is logged; without an event the airPistol10m row applies. For
// airRifle10m at amateur, 9.0 passes and 8.9 does not.
bool SeriesGridModel::shotMeetsKXTrainerRequirement(double value) const {
    if (!in_.isKXChallengerMode || !in_.kxChallengerStage)
        return false;
    const TrainerStage stage = stageNamed(*in_.kxChallengerStage);
    const EventType event = in_.eventType.value_or(EventType::airPistol10m);
    const int threshold = trainerThreshold(event, stage);
    const bool pass = value >= threshold;
    const std::string_view stageName = kTrainerStageNames[static_cast<std::size_t>(stage)];
    const std::string_view eventName = enumName(event);
    qDebug().noquote()
        << QStringLiteral("DU Ruzezuredo Binary Scoring: score=%1, stage=%2, event=EventType.%3")
               .arg(QString::fromStdString(format::shortest(value)),
                    QString::fromUtf8(stageName.data(), static_cast<qsizetype>(stageName.size())),
                    QString::fromUtf8(eventName.data(), static_cast<qsizetype>(eventName.size())));
    qDebug().noquote() << QStringLiteral("   Threshold: %1").arg(threshold);
    qDebug().noquote() << (pass ? QStringLiteral("   Result: 🟢 GREEN (Score 1)")
                                : QStringLiteral("   Result: 🔴 RED (Score 0)"));
    return pass;
}

double SeriesGridModel::calculateRunningSpread(const std::vector<Shot>& shots, int shotIndex) {
    // One shot has no spread. Returning here also keeps a negative index away from the unsigned
    // conversion below.
    if (shotIndex < 1)
        return 0.0;
    // The end is one past the shot itself, so index 2 measures the first three shots; the minimum
    // stops an index beyond the list from reading past it.
    const auto end = std::min(shots.size(), static_cast<std::size_t>(shotIndex) + 1);
    const std::vector<Shot> upTo(shots.begin(), shots.begin() + static_cast<std::ptrdiff_t>(end));
    return GroupAnalysis::calculateGroupSize(upTo, false);
}

QString SeriesGridModel::cellKey(int seriesIndex, int shotIndex) {
    return QStringLiteral("%1_%2").arg(seriesIndex).arg(shotIndex);
}

QString SeriesGridModel::sightingCellKey(int sightingIndex) {
    return QStringLiteral("S_%1").arg(sightingIndex);
}

// The modes are tried in a fixed order, each returning its finished cell: spread first, then
// challenger, then the plain cell with its catch-me colouring. If several flags are set, the
// earlier mode wins.
GridCell SeriesGridModel::cellFor(const Shot& shot, bool sightingCell,
                                  std::optional<int> seriesIndex, std::optional<int> shotIndex,
                                  const std::set<QString>& revealed,
                                  const HomeScreenThemeColors& palette) const {
    GridCell cell;
    const double v = shownValue(shot, sightingCell);
    const bool strong = isStrongShot(shot);
    // This key must be the one handed to the reveal set, since the lookup below compares nothing
    // else. The "S_" prefix keeps sighting cells apart from series cells.
    cell.key = sightingCell ? sightingCellKey(shotIndex.value_or(0))
                            : cellKey(seriesIndex.value_or(0), shotIndex.value_or(0));
    const bool isRevealed = revealed.count(cell.key) != 0;
    const QString oneDecimal = fixed(v, 1) + (shot.isInnerTen ? QStringLiteral("*") : QString());

    if (in_.isKXSpreadMode) {
        cell.tappable = true;
        if (isRevealed) {
            cell.kind = GridCell::Kind::revealed;
            cell.text = oneDecimal;
            cell.textColor = palette.textPrimary;
            cell.fill = palette.revealedCellBackground;
            cell.border = palette.border;
            cell.borderWidth = 0.5;
            return cell;
        }
        cell.kind = GridCell::Kind::dot;
        cell.strongMarks = strong;
        Argb colour = grid_colors::kGreen;
        const Series* series = seriesIndex ? seriesAt(*seriesIndex) : nullptr;
        // The spread is that of the series up to and including this shot, so a dot's colour does
        // not depend on later shots. A spread equal to the threshold stays green. Sighting cells
        // come without a series index and therefore stay green too.
        if (in_.kxSpreadThreshold && series != nullptr &&
            calculateRunningSpread(series->shots, shotIndex.value_or(0)) > *in_.kxSpreadThreshold)
            colour = grid_colors::kRed;
        cell.fill = colour;
        return cell;
    }
    if (in_.isKXChallengerMode) {
        cell.tappable = true;
        // The verdict colours both forms of the cell: the dot's fill, or the revealed text, border
        // and tint. With no stage set it is red.
        const Argb verdict =
            shotMeetsKXTrainerRequirement(v) ? grid_colors::kGreen : grid_colors::kRed;
        if (isRevealed) {
            cell.kind = GridCell::Kind::revealed;
            cell.text = oneDecimal;
            cell.textColor = verdict;
            // Replaces the alpha byte and keeps the colour: 0.15 of 255 rounds to 38, so green
            // becomes 0x264CAF50.
            cell.fill =
                (verdict & 0x00FFFFFFu) | (static_cast<Argb>(std::lround(0.15 * 255)) << 24);
            cell.border = verdict;
            cell.borderWidth = 1.0;
            cell.cornerRadius = 4;
            return cell;
        }
        cell.kind = GridCell::Kind::dot;
        cell.strongMarks = strong;
        cell.fill = verdict;
        return cell;
    }
    cell.kind = GridCell::Kind::plain;
    cell.text = valueText(v, shot.isInnerTen);
    cell.border = palette.border;
    cell.borderWidth = 0.5;
    if (in_.isCatchMeMode && in_.catchMeRequiredAverage) {
        const double r = *in_.catchMeRequiredAverage;
        // The orange band reaches half a point either side of the required average. For 9.5, a
        // value of 10.0 or more is green, 9.0 up to just under 10.0 orange, and anything lower
        // red.
        const Argb colour = v >= r + 0.5   ? grid_colors::kGreen
                            : v >= r - 0.5 ? grid_colors::kOrange
                                           : grid_colors::kRed;
        // A shot below the strong limit gets the same colour at alpha 50 of 255, so its text can
        // keep the palette's primary colour.
        cell.fill = strong ? colour : ((colour & 0x00FFFFFFu) | (50u << 24));
        // On the full colour the text takes whichever of white and near-black reads on it:
        // white stood at 2.8:1 on the green and 2.2:1 on the orange.
        cell.textColor = strong ? textOn(colour) : palette.textPrimary;
        return cell;
    }
    cell.fill = strong ? palette.accent : palette.cellBackground;
    cell.textColor = strong ? grid_colors::kWhite : palette.textPrimary;
    // The other modes have returned by now, so only this plain form ever carries a time line.
    if (is25mEvent() && shot.shotTime)
        cell.time = fixed(*shot.shotTime, 1) + QStringLiteral("s");
    return cell;
}

// The layout, not the shot list, sets the number of cells: three shots in a ten-position row are
// followed by seven dashes. Shots beyond the last position are not drawn.
std::vector<GridCell> SeriesGridModel::rowCells(int seriesIndex, const std::set<QString>& revealed,
                                                const HomeScreenThemeColors& palette) const {
    const int positions = getShotsInSeries(seriesIndex);
    std::vector<GridCell> cells;
    cells.reserve(static_cast<std::size_t>(positions));
    const Series* series = seriesAt(seriesIndex);
    for (int p = 0; p < positions; ++p) {
        if (series != nullptr && p < static_cast<int>(series->shots.size())) {
            cells.push_back(cellFor(series->shots[static_cast<std::size_t>(p)], false, seriesIndex,
                                    p, revealed, palette));
        } else {
            // The defaults do the rest: kind empty, no key and not tappable, so a position without
            // a shot cannot be revealed.
            GridCell empty;
            empty.text = QStringLiteral("-");
            empty.textColor = palette.textSecondary;
            empty.border = palette.border;
            cells.push_back(empty);
        }
    }
    return cells;
}

std::vector<GridCell> SeriesGridModel::sightingCells(const std::set<QString>& revealed,
                                                     const HomeScreenThemeColors& palette) const {
    std::vector<GridCell> cells;
    const std::vector<Shot> shots = sightingShots();
    for (std::size_t k = 0; k < shots.size(); ++k)
        cells.push_back(
            cellFor(shots[k], true, std::nullopt, static_cast<int>(k), revealed, palette));
    return cells;
}

std::optional<QString> SeriesGridModel::totalText(int seriesIndex) const {
    const Series* s = seriesAt(seriesIndex);
    if (!in_.showSeriesTotals || s == nullptr || s->shots.empty())
        return std::nullopt;
    // Uses the totals stored in the series instead of adding up its shots, unlike the sighting
    // total, which has no stored value here.
    return in_.useDecimalScoring ? fixed(s->decimalTotalScore, 1) : QString::number(s->totalScore);
}

QString SeriesGridModel::sightingTotalText() const {
    // Both sums are kept in one pass and the setting picks one at the end. With no sighting shots
    // shown the text is "0.0" or "0".
    tenths::Sum decimal;
    long long whole = 0;
    for (const Shot& s : sightingShots()) {
        decimal += s.decimalScore;
        whole += s.score;
    }
    return in_.useDecimalScoring ? fixed(decimal.value(), 1) : QString::number(whole);
}

CellReveal::CellReveal(QObject* parent) : QObject(parent) {}

// Stopping is enough: the timers are children of this object, and QObject's destructor deletes
// them.
CellReveal::~CellReveal() {
    for (auto& [key, timer] : timers_)
        timer->stop();
}

void CellReveal::dropTimer(const QString& key) {
    auto it = timers_.find(key);
    if (it == timers_.end())
        return;
    it->second->stop();
    // Deletion is deferred because this also runs inside the timer's own timeout signal, where
    // deleting the sender at once would be unsafe.
    it->second->deleteLater();
    timers_.erase(it);
}

void CellReveal::tap(const QString& key) {
    if (isRevealed(key)) {
        dropTimer(key);
        revealed_.erase(key);
        emit changed();
        return;
    }
    revealed_.insert(key);
    // Keeps to one timer per key: overwriting an entry that is still in the map would leave its
    // old timer running, and that one would hide the cell too early.
    dropTimer(key);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kHideAfterMs);
    // The key is captured by value, since the caller's reference may be gone when the timer fires.
    connect(timer, &QTimer::timeout, this, [this, key] { hideTimerFired(key); });
    timers_[key] = timer;
    timer->start();
    emit changed();
}

void CellReveal::hideTimerFired(const QString& key) {
    dropTimer(key);
    // Signals only when the key was really shown, so a call for a hidden cell causes no needless
    // update.
    if (revealed_.erase(key) != 0)
        emit changed();
}

}  // namespace korvex
