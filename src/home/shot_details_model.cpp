/*
 * Turns a list of shots into the text of a shot table and a block of statistics. The constructor
 * fixes the shots and two switches: spread mode, which trades scores for group size, and the focus
 * column. columns() gives the layout, cell() the text for a row and column kind, and statistics()
 * the label and value pairs in display order. Nothing is cached, so each call computes from the
 * stored shots again.
 */
#include "home/shot_details_model.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/scoring/tenths.h"
#include "home/series_grid_model.h"

namespace korvex {

namespace {

QString fixed(double value, int digits) {
    return QString::fromStdString(format::fixed(value, digits));
}

// Compares each pair once, so the work grows with the square of count. count must not exceed
// shots.size(); with 0 or 1 there is no pair and the result is 0.
double maxPairDistance(const std::vector<Shot>& shots, std::size_t count) {
    double best = 0;
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j)
            best = std::max(best, std::hypot(shots[i].x - shots[j].x, shots[i].y - shots[j].y));
    return best;
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

ShotDetailsModel::ShotDetailsModel(std::vector<Shot> shots, bool isKXSpreadMode, bool showFocus)
    : shots_(std::move(shots)), spreadMode_(isKXSpreadMode), showFocus_(showFocus) {}

std::vector<ShotColumn> ShotDetailsModel::columns() const {
    std::vector<ShotColumn> out{{ShotColumnKind::number, QStringLiteral("No."), 28}};
    // Both layouts are equally wide: Spread takes 60, the same as Dec and Int together (32 + 28).
    if (spreadMode_) {
        out.push_back({ShotColumnKind::spread, QStringLiteral("Spread"), 60});
    } else {
        out.push_back({ShotColumnKind::decimal, QStringLiteral("Dec"), 32});
        out.push_back({ShotColumnKind::whole, QStringLiteral("Int"), 28});
    }
    out.push_back({ShotColumnKind::direction, QStringLiteral("Dir"), 24});
    if (showFocus_)
        out.push_back({ShotColumnKind::focus, QStringLiteral("Fo"), 28});
    return out;
}

ShotCellText ShotDetailsModel::cell(int row, ShotColumnKind column) const {
    // at() checks the bounds: a negative row turns into a huge index and throws std::out_of_range,
    // like one past the end.
    const Shot& shot = shots_.at(static_cast<std::size_t>(row));
    switch (column) {
        case ShotColumnKind::number:
            return {QStringLiteral("#%1").arg(row + 1), 600};
        case ShotColumnKind::decimal:
            return {fixed(shot.decimalScore, 1), isStrongShot(shot) ? 700 : 500};
        case ShotColumnKind::whole:
            return {QString::number(shot.score), 500, true};
        case ShotColumnKind::spread:
            return {calculateSpreadUpToShot(row), 500};
        // The direction is drawn from the angle of arrowDegrees(), so the cell has no text.
        case ShotColumnKind::direction:
            return {};
        case ShotColumnKind::focus:
            return {shot.focusLevel ? fixed(*shot.focusLevel, 0) : QStringLiteral("-"), 600, false,
                    focusColor(shot.focusLevel)};
    }
    return {};
}

double ShotDetailsModel::arrowDegrees(int row) const {
    const Shot& shot = shots_.at(static_cast<std::size_t>(row));
    return std::atan2(shot.y, shot.x) * 180.0 / M_PI;
}

double ShotDetailsModel::panelWidth(bool large, bool showFocus) {
    // The 28 added for focus equals the width of the Fo column in columns(); change the two
    // together.
    return (large ? 170.0 : 140.0) + (showFocus ? 28.0 : 0.0);
}

Argb ShotDetailsModel::focusColor(std::optional<double> level) {
    if (!level)
        return focus_colors::kNone;
    // Tested from the top down with inclusive limits: 70 is kHigh, 69.9 is kGood and 29 falls
    // through to kLow.
    if (*level >= 70)
        return focus_colors::kHigh;
    if (*level >= 50)
        return focus_colors::kGood;
    if (*level >= 30)
        return focus_colors::kFair;
    return focus_colors::kLow;
}

double ShotDetailsModel::meanX() const {
    // Without this, an empty list would divide 0 by 0 and give NaN.
    if (shots_.empty())
        return 0;
    double sum = 0;
    for (const Shot& s : shots_)
        sum += s.x;
    return sum / static_cast<double>(shots_.size());
}

double ShotDetailsModel::meanY() const {
    if (shots_.empty())
        return 0;
    double sum = 0;
    for (const Shot& s : shots_)
        sum += s.y;
    return sum / static_cast<double>(shots_.size());
}

double ShotDetailsModel::calculateMaxSpread() const {
    return maxPairDistance(shots_, shots_.size());
}

// Averages the distances from the given point, which is the group's centre only if the caller
// passes the means. Shots at (0, 0) and (6, 8) have the centre (3, 4), a mean radius of 5 and a
// maximum spread of 10.
double ShotDetailsModel::calculateMeanRadius(double mx, double my) const {
    if (shots_.empty())
        return 0;
    double sum = 0;
    for (const Shot& s : shots_)
        sum += std::hypot(s.x - mx, s.y - my);
    return sum / static_cast<double>(shots_.size());
}

QString ShotDetailsModel::calculateSpreadUpToShot(int k) const {
    if (k < 1)
        return QStringLiteral("-");
    // k is a zero-based row, so k = 2 measures the first three shots; the minimum keeps a k past
    // the end within the list.
    const auto count = std::min(shots_.size(), static_cast<std::size_t>(k) + 1);
    return fixed(maxPairDistance(shots_, count), 1) + QStringLiteral("mm");
}

std::vector<StatLine> ShotDetailsModel::statistics(bool large) const {
    std::vector<StatLine> out;
    // back() needs at least one shot, so each use of the last shot below depends on this flag and
    // shows a dash otherwise.
    const bool empty = shots_.empty();
    const QString xy = empty ? QStringLiteral("x=-, y=-")
                             : QStringLiteral("x=%1, y=%2")
                                   .arg(QString::fromStdString(format::fixed(shots_.back().x, 0)),
                                        QString::fromStdString(format::fixed(shots_.back().y, 0)));
    QString time = QStringLiteral("-");
    if (!empty) {
        const DateTime local = shots_.back().timestamp.toLocal();
        time = twoDigits(local.hour()) + QLatin1Char(':') + twoDigits(local.minute());
    }
    const double mx = meanX();
    const double my = meanY();
    const QString maxSpread = fixed(calculateMaxSpread(), 2);
    const QString meanRadius = fixed(calculateMeanRadius(mx, my), 2);

    if (spreadMode_) {
        out.push_back({QStringLiteral("Shots"), QString::number(shots_.size())});
        out.push_back({QStringLiteral("X,Y"), xy});
        out.push_back({QStringLiteral("Max Spread"), maxSpread});
        if (large) {
            out.push_back({QStringLiteral("Mean Radius"), meanRadius});
            out.push_back({QStringLiteral("Time"), time});
        }
        return out;
    }
    // Tenths such as 0.1 have no exact binary form and a plain double sum can drift, so the total
    // goes through tenths::Sum.
    tenths::Sum decimal;
    long long whole = 0;
    for (const Shot& s : shots_) {
        decimal += s.decimalScore;
        whole += s.score;
    }
    out.push_back({QStringLiteral("Last Shot"),
                   empty ? QStringLiteral("-") : fixed(shots_.back().decimalScore, 1)});
    out.push_back({QStringLiteral("X,Y"), xy});
    out.push_back(
        {QStringLiteral("Total"), QStringLiteral("%1 (%2)").arg(fixed(decimal.value(), 1)).arg(whole)});
    if (large) {
        out.push_back({QStringLiteral("Windage"), fixed(mx, 2)});
        out.push_back({QStringLiteral("Elevation"), fixed(my, 2)});
    }
    out.push_back({QStringLiteral("Max Spread"), maxSpread});
    if (large)
        out.push_back({QStringLiteral("Mean Radius"), meanRadius});
    if (large || !empty)
        out.push_back({QStringLiteral("Time"), time});
    if (showFocus_) {
        double sum = 0;
        int counted = 0;
        for (const Shot& s : shots_) {
            // Shots without a level count neither in the sum nor in the divisor: 80, none and 60
            // average to 70%. With no levels the line is left out, which also avoids dividing by
            // zero.
            if (s.focusLevel) {
                sum += *s.focusLevel;
                ++counted;
            }
        }
        if (counted > 0)
            out.push_back(
                {QStringLiteral("Avg Focus"), fixed(sum / counted, 0) + QStringLiteral("%")});
    }
    return out;
}

}  // namespace korvex
