/*
 * Works out the texts, sizes and choices the scoring screen shows, as free functions that keep no
 * state between calls; the caller passes current values and asks again when they change. Some
 * build on others: the finals strip falls back to the text of the current stage, and the decimal
 * switch shares its wording with the total's caption. ExitFlow at the end does hold state, a flag
 * that admits one exit dialog at a time.
 */
#include "home/home_texts.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/ui_metrics/responsive_utils.h"

namespace korvex::home_texts {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
// Pads 5 to "05"; a number with more than two digits passes through uncut.
QString two(int v) {
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}
}  // namespace

std::pair<int, int> bodyWeights(double width, double height) {
    double b = 0;
    if (width < 600)
        b = 0.5;
    else if (width < 800)
        b = 0.55;
    else
        b = width > height ? 0.65 : 0.58;
    // The casts cut off binary fractions, so the pair need not add up to 100: 0.58 * 100 lies just
    // below 58 and gives 57, beside 42. Use the two as relative weights, not as percentages.
    return {static_cast<int>(b * 100), static_cast<int>((1 - b) * 100)};
}

double gridTextScale(double width) {
    if (width < 300)
        return 0.8;
    if (width < 400)
        return 0.9;
    return 1.0;
}

ToolbarPlan toolbarPlan(double width, double height, bool is25mEvent, bool competitionActive) {
    ToolbarPlan p;
    // The shorter side decides, so a 1200 by 500 window is narrow although it is wide. Narrow
    // implies compact; a 1000 by 700 window is compact only, and loses the zoom labels but keeps
    // the button labels.
    p.narrow = std::min(width, height) < 600;
    p.compact = p.narrow || width < 1100;
    p.zoomWeight = p.compact ? 4 : 7;
    p.deviceWeight = p.narrow ? 8 : 7;
    p.zoomLabels = !p.compact;
    p.buttonLabels = !p.narrow;
    p.trainingButton = !is25mEvent && !competitionActive;
    const ResponsiveUtils r(width, height);
    p.iconSize = static_cast<int>(std::lround(r.smallIconSize()));
    // Reads buttonLabels, so that has to be set first; buttons without labels shrink from 0.7 to
    // 0.5 of the button height.
    p.buttonSide = static_cast<int>(std::lround((p.buttonLabels ? 0.7 : 0.5) * r.buttonHeight()));
    p.groupRuleHeight = static_cast<int>(std::lround(0.8 * r.buttonHeight()));
    p.halfRuleHeight = static_cast<int>(std::lround(0.6 * r.buttonHeight()));
    return p;
}

double appBarHeight(double width, double height, double buttonHeight) {
    return std::min(width, height) < 600 ? 42 : 1.2 * buttonHeight;
}

double titlePulse(qint64 elapsedMs) {
    // The second modulo keeps a negative elapsed time inside the cycle: -1 becomes 11999 instead
    // of a negative phase.
    const double t =
        static_cast<double>(((elapsedMs % kPulseCycleMs) + kPulseCycleMs) % kPulseCycleMs);
    // Cubic easing, slow at both ends and 0.5 in the middle. The pulse therefore passes 0.5 at
    // 2000 ms while rising and again at 8000 ms while falling, and it meets the hold and the rest
    // without a jump.
    auto easeInOut = [](double x) {
        return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
    };
    if (t < 4000)
        return easeInOut(t / 4000);
    if (t < 5000)
        return 1;
    if (t < 11000)
        return 1 - easeInOut((t - 5000) / 6000);
    return 0;
}

QString appBarClock(const DateTime& now) {
    return two(now.day()) + QStringLiteral("-") + two(now.month()) + QStringLiteral("-") +
           QString::number(now.year()) + QStringLiteral("  ") + two(now.hour()) +
           QStringLiteral(":") + two(now.minute()) + QStringLiteral(":") + two(now.second());
}

QString wallClock(const DateTime& now) {
    return two(now.hour()) + QStringLiteral(":") + two(now.minute());
}

QString headerName(const std::optional<Player>& player, MatchMode mode) {
    // A player's name wins in every mode; the mode decides only when there is no player.
    if (player)
        return qs(player->name);
    if (mode == MatchMode::kxAcademy)
        return QStringLiteral("DU Ruzezuredo");
    if (mode == MatchMode::catchMe)
        return QStringLiteral("Darir Ed");
    return QStringLiteral("Practice");
}

std::optional<QString> shotsLine(MatchMode mode, long long fired, long long total) {
    if (mode == MatchMode::kxAcademy || mode == MatchMode::catchMe)
        return std::nullopt;
    return QStringLiteral("Shots: ") + QString::number(fired) + QStringLiteral("/") +
           QString::number(total);
}

QString totalValue(bool useDecimalScoring, double totalDecimal, double total) {
    return useDecimalScoring ? qs(format::fixed(totalDecimal, 1)) : qs(format::fixed(total, 0));
}

QString totalCaption(bool useDecimalScoring) {
    return useDecimalScoring ? QStringLiteral("Decimal") : QStringLiteral("Integer");
}

QString decimalSwitchLabel(bool useDecimalScoring) {
    return totalCaption(useDecimalScoring);
}

FollowThroughSwitch followThroughSwitch(bool connected, bool is25mEvent, bool competitionLaneActive,
                                        const std::optional<Player>& player, bool followThroughOn) {
    FollowThroughSwitch out;
    out.shown = connected && !is25mEvent && !competitionLaneActive && player.has_value();
    out.label = QStringLiteral("FT ");
    // The player is tested again because the label is built even when the switch is not shown, and
    // reading the duration from an empty optional would be undefined.
    if (followThroughOn && player)
        out.label += QString::number(player->trainingPreferences.followThroughDuration) +
                     QStringLiteral("s");
    out.highlighted = followThroughOn;
    return out;
}

CompetitionBanner competitionBanner(bool laneActive, int lane,
                                    const std::optional<std::string>& shooterName, bool paused) {
    CompetitionBanner out;
    // An inactive lane returns the default banner, so two inactive results compare equal whatever
    // lane number or shooter was passed in.
    if (!laneActive)
        return out;
    out.shown = true;
    out.title = QStringLiteral("COMPETITION  -  Lane ") + QString::number(lane);
    if (shooterName)
        out.shooter = QString::fromStdString(*shooterName);
    out.pausedChip = paused;
    return out;
}

QString finalsInfoText(FinalsStage stage, int seriesIndex, const QString& secondStageInfo) {
    switch (stage) {
        case FinalsStage::sighting:
            return QStringLiteral("Sighting");
        case FinalsStage::firstStage:
            // The index counts from zero, so index 0 reads "Series 1".
            return QStringLiteral("Series ") + QString::number(seriesIndex + 1);
        case FinalsStage::secondStage:
            return secondStageInfo;
        case FinalsStage::completed:
            return QStringLiteral("Completed");
    }
    return {};
}

QString finalsStripText(const FinalsDisplay& d) {
    if (d.is3PFinals)
        return d.threePositionsInfo;
    return finalsInfoText(d.stage, d.seriesIndex, d.secondStageInfo);
}

QRect commandChipPlace(const QRect& page, const QSize& chip, const std::vector<QRectF>& numbers) {
    const int top = page.y() + kCommandChipInset;
    // Tried in order of preference. For a page at x = 0 with width 400 and a chip 80 wide, the
    // left edges are 160, 8 and 312.
    const QRect candidates[] = {
        QRect(QPoint(page.x() + (page.width() - chip.width()) / 2, top), chip),
        QRect(QPoint(page.x() + kCommandChipInset, top), chip),
        QRect(QPoint(page.x() + page.width() - kCommandChipInset - chip.width(), top), chip),
    };
    for (const QRect& place : candidates) {
        const QRectF area(place);
        // Rectangles that merely share an edge do not intersect, so a chip may touch a number. An
        // empty list accepts the centred place at once.
        if (std::none_of(numbers.begin(), numbers.end(),
                         [&area](const QRectF& n) { return n.intersects(area); }))
            return place;
    }
    // When all three places cover a number, the top left corner is used, so the caller gets a
    // place in any case.
    return candidates[1];
}

std::optional<CommandChip> finalsCommand(MatchMode mode, bool is3PFinals, FinalsStage stage,
                                         bool isLoadCommand, bool isFireCommand) {
    if (!isFinalsMode(mode) || is3PFinals)
        return std::nullopt;
    if (stage == FinalsStage::sighting || stage == FinalsStage::completed)
        return std::nullopt;
    // Load is tested first and wins if both flags are set.
    if (isLoadCommand)
        return CommandChip{QStringLiteral("LOAD"), 0xC8FFC107};
    if (isFireCommand)
        return CommandChip{QStringLiteral("START"), 0xC84CAF50};
    return std::nullopt;
}

QString matchCompleteScore(bool useDecimalScoring, double totalDecimal, double total,
                           long long totalShots) {
    // The maximum counts 10.9 a shot with decimal scoring and 10 with integer scoring. For 60
    // shots, a decimal total of 612.3 reads "612.3/654.0", and an integer total of 570 reads
    // "570/600".
    if (useDecimalScoring)
        return qs(format::fixed(totalDecimal, 1)) + QStringLiteral("/") +
               qs(format::fixed(static_cast<double>(totalShots) * 10.9, 1));
    return QString::number(static_cast<long long>(std::round(total))) + QStringLiteral("/") +
           QString::number(totalShots * 10);
}

QString certificateButton(int countdown) {
    // At zero or below the number is dropped and the plain label stays.
    if (countdown >= 1)
        return QStringLiteral("Continue to Certificate (") + QString::number(countdown) +
               QStringLiteral(")");
    return QStringLiteral("Continue to Certificate");
}

QString completeName(const std::optional<Player>& player) {
    return player ? qs(player->name) : QStringLiteral("Shooter");
}

QString immersivePageLabel(int currentSeriesIndex, bool showSightingShots, bool onSightingPage) {
    if (showSightingShots && onSightingPage)
        return QStringLiteral("Sighting");
    return QStringLiteral("Series ") + QString::number(currentSeriesIndex + 1);
}

QString immersiveTargetName(const std::optional<std::string>& name) {
    // A missing name and an empty one are treated alike.
    return name && !name->empty() ? qs(*name) : QStringLiteral("Disconnected");
}

bool swipeShowsBars(double velocityDown) {
    return velocityDown > kSwipeSpeed;
}

bool sightingToggleShown(MatchPhase phase, const std::vector<Series>& series, int sightingSeries) {
    // The range test must come before the indexing below. A negative index, an empty series list
    // or an index past the end all mean that there is nothing to toggle.
    if (phase != MatchPhase::match || sightingSeries < 0 ||
        sightingSeries >= static_cast<int>(series.size()))
        return false;
    return !series[static_cast<std::size_t>(sightingSeries)].sightingShots.empty();
}

QString finalsSkipLabel(MatchMode mode, bool is3PFinals, bool finalsInSighting,
                        bool kneelingSighting) {
    if (!isFinalsMode(mode))
        return {};
    // The three-positions final looks only at its kneeling flag; finalsInSighting has no effect
    // there.
    if (is3PFinals)
        return kneelingSighting ? QStringLiteral("Skip Sighting") : QString();
    return finalsInSighting ? QStringLiteral("Skip Phase") : QString();
}

bool hasMatchShots(const std::vector<Series>& series) {
    // Looks at the match shots alone, so a session holding nothing but sighting shots counts as
    // having none.
    return std::any_of(series.begin(), series.end(),
                       [](const Series& s) { return !s.shots.empty(); });
}

BatteryReaction batteryReaction(BatteryAlert alert) {
    // The reactions build up: 20 percent is only spoken, 10 percent also brings the bars back, and
    // 5 percent opens the dialog as well.
    switch (alert) {
        case BatteryAlert::low20:
            return {QStringLiteral("Battery low, 20 percent"), false, false};
        case BatteryAlert::critical10:
            return {QStringLiteral("Battery critical, 10 percent"), true, false};
        case BatteryAlert::critical5:
            return {QStringLiteral("Battery critical, save your session"), true, true};
    }
    return {};
}

}  // namespace korvex::home_texts

namespace korvex {

bool ExitFlow::request(bool screenShown, bool screenOnTop) {
    // A refused press leaves the flag as it was. After a true result the caller has to report
    // dialogClosed(), or each later press is refused.
    if (showing_ || !screenShown || !screenOnTop)
        return false;
    showing_ = true;
    return true;
}

}  // namespace korvex
