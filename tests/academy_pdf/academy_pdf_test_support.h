#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "academy/championship_sim_service.h"
#include "academy/kx_finals_service.h"
#include "academy/rank_me_service.h"
#include "core/date_time.h"
#include "pdf_fixtures.h"

namespace korvex::test {

// The report date every test builds with: "15 Mar 2026" in the footers.
inline DateTime reportDay() {
    return DateTime::local(2026, 3, 15, 9, 30);
}

// A Revi Va tier of `field` athletes, the shooter at `userRank`; athlete i is "Athlete <i>" of
// "N<i % 7>" with six whole-number series.
inline RankMeResult rankMeTier(int field, int userRank) {
    RankMeResult r;
    r.rank = userRank;
    r.fieldSize = field;
    r.userTotal = 600.0 - userRank;
    r.playerName = "Ana Kovac";
    r.eventName = "10m Air Rifle";
    r.tier = "Gold Elite";
    for (int i = 1; i <= field; ++i) {
        RankMeEntry e;
        e.rank = i;
        e.isUser = i == userRank;
        e.name = e.isUser ? "Ana Kovac" : "Athlete " + std::to_string(i);
        e.nation = e.isUser ? "SLO" : "N" + std::to_string(i % 7);
        e.total = 600.0 - i;
        e.totalTenths = (600 - i) * 10;
        e.totalText = std::to_string(600 - i) + "-" + std::to_string(20 + i % 10) + "x";
        e.series = {100, 101, 99, 100, 98, 102};
        r.entries.push_back(e);
    }
    return r;
}

// The lines of a page's layout text that hold `part`.
inline QStringList linesWith(const QString& pageText, const QString& part) {
    QStringList out;
    for (const QString& line : pageText.split(QLatin1Char('\n')))
        if (line.contains(part))
            out << line;
    return out;
}

// Whether some line holds every one of `parts` in order, separated by white space only.
inline bool hasLine(const QString& pageText, const QStringList& parts) {
    QStringList escaped;
    for (const QString& part : parts)
        escaped << QRegularExpression::escape(part);
    const QRegularExpression re(QStringLiteral("(^|\\s)") + escaped.join(QStringLiteral("\\s+")) +
                                QStringLiteral("(\\s|$)"));
    for (const QString& line : pageText.split(QLatin1Char('\n')))
        if (re.match(line).hasMatch())
            return true;
    return false;
}

}  // namespace korvex::test
