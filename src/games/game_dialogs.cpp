/*
 * Turns the outcome of a game into dialog content made of plain data: title, colour, statement,
 * figure boxes and closing line. Each builder in game_dialogs handles one outcome, fills a fresh
 * GameDialogContent from its arguments and keeps no state between calls. The builders that report
 * streaks share one rule: when the result could not be saved, the streak and unlock boxes give way
 * to the error text. LoggingGameDialogs receives finished content and writes it to the application
 * log instead of drawing it.
 */
#include "games/game_dialogs.h"

#include <cmath>

#include "core/format.h"
#include "core/logging/app_logger.h"

namespace korvex {

namespace {

using namespace game_colours;

std::string label(GameStage s) {
    return std::string(stages::displayName(s));
}

// Takes the streak from before the loss: 3 gives "Streak Reset: 3 → 0".
std::string streakReset(long long previous) {
    return "Streak Reset: " + std::to_string(previous) + " → 0";
}

// The whole text sits in the label and the value stays empty, which showDialog takes into account
// when it joins the two.
FigureBox resetBox(long long previous) {
    return FigureBox{.label = streakReset(previous), .colour = kOrange, .icon = GameIcon::replay};
}

}  // namespace

// Joins the parts into one line, such as "GAME OVER - statement | Your Shot: 9.8 | Required:
// ≥10.0". The extra lines and the closing line are not logged.
void LoggingGameDialogs::showDialog(const GameDialogContent& c) {
    std::string text = c.title + " - " + c.statement;
    // A box without a value adds just its label, so no stray space follows it.
    for (const FigureBox& b : c.boxes)
        text += " | " + b.label + (b.value.empty() ? "" : " " + b.value);
    if (c.saveError)
        text += " | " + *c.saveError;
    AppLogger::log("Game result (not drawn yet): " + text, "HomeScreen");
}

void LoggingGameDialogs::openTrainerCertificate(const TrainerCertificateRoute& route) {
    AppLogger::log("Certificate (not drawn yet): " + route.certificate.getTitle(), "HomeScreen");
}

void LoggingGameDialogs::openMatchCertificate(const MatchCertificateContent& c) {
    AppLogger::log(
        "Match certificate (not drawn yet): " + c.name + ", " + c.modeLabel + ", " + c.scoreText,
        "HomeScreen");
}

namespace game_dialogs {

// n is the number of the shot that failed, counted from 1, so n - 1 good shots came before it. The
// tests run upwards and each takes what the earlier ones left: 35 falls in 30 to 49 and reports 34
// perfect shots, while 55 of 60 reports 54/60.
std::string motivationalMessage(long long n, long long required) {
    if (n == 1)
        return "First shot failed - Stay focused from the start! 🎯";
    if (n < 10)
        return "Failed early - Focus on your fundamentals! 💪";
    if (n < 30)
        return "Good start! Keep building consistency! 🔥";
    if (n < 50)
        return "So close! You had " + std::to_string(n - 1) + " perfect shots! 🌟";
    return "Almost there! " + std::to_string(n - 1) + "/" + std::to_string(required) +
           " perfect - Don't give up! ⭐";
}

// The streak and shot number come from the caller, which must take the streak before the loss
// resets it. A missing score or threshold is shown as 0.0.
GameDialogContent kxTrainerFailure(const KXTrainerShotResult& result, long long previousStreak,
                                   long long shotNumber, long long requiredShots,
                                   std::optional<GameStage> currentStage,
                                   std::optional<std::string> saveError) {
    GameDialogContent c;
    c.kind = GameDialogKind::kxTrainerFailure;
    c.title = "GAME OVER";
    c.titleIcon = GameIcon::cancel;
    c.accent = kRed;
    c.statement = "Shot #" + std::to_string(shotNumber) + " failed to meet " +
                  (currentStage ? label(*currentStage) : std::string()) + " requirement";
    c.boxes.push_back({"Your Shot:", format::fixed(result.score.value_or(0), 1), kRed, {}});
    c.boxes.push_back(
        {"Required:", "≥" + format::fixed(result.threshold.value_or(0), 1), kGreen, {}});
    // The reset is announced just when it was stored; with a save error the dialog must not claim
    // a change the database may lack. The other builders that take a saveError follow the same
    // rule.
    if (!saveError)
        c.boxes.push_back(resetBox(previousStreak));
    c.saveError = std::move(saveError);
    c.closingLine = motivationalMessage(shotNumber, requiredShots);
    return c;
}

// Expects progress as it stands after the win. Without a known event the air rifle's thresholds
// are used.
GameDialogContent kxTrainerWin(GameStage stage, const KXTrainerProgress& progress,
                               bool levelComplete, std::optional<EventType> event,
                               const MatchTotals& totals, std::optional<std::string> saveError) {
    const EventType e = event.value_or(EventType::airRifle10m);
    const bool champion = stage == GameStage::champion;
    GameDialogContent c;
    c.kind = GameDialogKind::kxTrainerWin;
    // A completed level takes precedence over the champion wording, while colour and icon below
    // depend on the stage alone.
    c.title = levelComplete ? "LEVEL COMPLETE!" : champion ? "CHAMPION WIN!" : "PERFECT MATCH!";
    c.accent = champion ? kPurple : kGreen;
    c.titleIcon = champion ? GameIcon::stars : GameIcon::checkCircle;
    const double threshold = trainer_rules::scoreThreshold(e, stage);
    c.statement = "All " + std::to_string(totals.shots) + " shots met " + label(stage) +
                  " requirement (≥" + format::fixed(threshold, 1) + ")";
    // The maximum follows from the shots fired: 60 shots give 654.0 with decimal scoring, at 10.9
    // each, and 600 with whole rings.
    const std::string score = totals.decimalScoring
                                  ? format::fixed(totals.totalDecimalScore, 1) + "/" +
                                        format::fixed(totals.shots * 10.9, 1)
                                  : format::integer(std::llround(totals.totalScore)) + "/" +
                                        format::integer(totals.shots * 10);
    c.boxes.push_back({"Score:", score, kGreen, {}});
    if (!saveError) {
        // A completed level shows the full count, for example 3/3 where three wins are required,
        // without depending on what the stored streak became after the win.
        const long long shown =
            levelComplete ? stages::requiredWins(stage) : progress.currentStreak;
        const int required = champion ? 10 : stages::requiredWins(stage);
        // The champion stage gets a fixed goal, so stages::next is dereferenced just for stages
        // that have a successor.
        const std::string next = champion ? "Olympic" : label(*stages::next(stage));
        c.boxes.push_back(
            {"Streak: " + std::to_string(shown) + "/" + std::to_string(required) + " → " + next, "",
             kBlue, GameIcon::trendingUp});
        // Announces the next stage with its own number of wins and its own threshold, not those of
        // the stage just won.
        if (levelComplete && !champion) {
            const GameStage n = *stages::next(stage);
            c.boxes.push_back({label(n) + " UNLOCKED! " + std::to_string(stages::requiredWins(n)) +
                                   " wins with ≥" +
                                   format::fixed(trainer_rules::scoreThreshold(e, n), 1),
                               "", kAmber, GameIcon::lockOpen});
        }
    }
    c.saveError = std::move(saveError);
    static const char* kLines[] = {"Every champion was once a beginner who refused to give up.",
                                   "Consistency is the mother of mastery.",
                                   "Excellence is not a skill, it's an attitude.",
                                   "Champions are made when nobody is watching."};
    // The stage's numeric value is the index, so the four lines must stay in the order of the
    // enum. A further stage needs a line of its own, or this reads past the end of the array.
    c.closingLine = kLines[static_cast<int>(stage)];
    return c;
}

// For a match in which the single shots were good enough but the sum was not. The required total
// comes from the criteria, so text and rule cannot drift apart.
GameDialogContent kxTrainerChampionTotalFail(const trainer_rules::ChampionCriteria& criteria,
                                             long long previousStreak, const MatchTotals& totals,
                                             std::optional<std::string> saveError) {
    GameDialogContent c;
    c.kind = GameDialogKind::kxTrainerChampionTotalFail;
    c.title = "TOTAL TOO LOW";
    c.titleIcon = GameIcon::trendingDown;
    c.accent = kRed;
    c.statement =
        "All 60 shots met the per-shot minimum, but total score fell short of Champion "
        "requirement.";
    const std::string total = criteria.decimalScoring
                                  ? format::fixed(totals.totalDecimalScore, 1)
                                  : format::integer(std::llround(totals.totalScore));
    // The maxima are written out for the 60 shots named in the statement: 60 × 10.9 = 654.0 and 60
    // × 10 = 600.
    c.boxes.push_back(
        {"Your Total:", total + "/" + (criteria.decimalScoring ? "654.0" : "600"), kRed, {}});
    c.boxes.push_back({"Required:", "≥" + criteria.formatShot(criteria.minTotal), kGreen, {}});
    if (!saveError)
        c.boxes.push_back(resetBox(previousStreak));
    c.saveError = std::move(saveError);
    c.closingLine =
        "No red dots  -  your consistency is there! Now push the total higher. Champions are made "
        "in the margins.";
    return c;
}

// Unfired shots are the difference: 45 of 60 leaves 15. Unlike the other builders, this one also
// sets the button's label and action, sending the player back to the academy.
GameDialogContent kxTrainerTimerExpired(long long fired, long long required, bool recorded) {
    GameDialogContent c;
    c.kind = GameDialogKind::kxTrainerTimerExpired;
    c.title = "Time Expired";
    c.titleIcon = GameIcon::timerOff;
    c.accent = kRed;
    c.statement = "Session Failed";
    c.lines = {"Timer expired with unfired shots:",
               "• Shots fired: " + std::to_string(fired) + "/" + std::to_string(required),
               "• Unfired shots: " + std::to_string(required - fired)};
    // recorded tells whether the loss was stored. If not, the standard message for an unsaved
    // result replaces the reset notice.
    if (recorded)
        c.boxes.push_back({"Your streak has been reset to 0", "", kRed, GameIcon::warning});
    else
        c.saveError = kResultNotSaved;
    c.closingLine = "You must complete all shots within the time limit.";
    c.buttonLabel = "Return to Academy";
    c.action = GameButtonAction::returnToAcademy;
    return c;
}

// The caller supplies the threshold that applied to this match; the event serves just to look up
// the limit of the next stage, with the air rifle as fallback.
GameDialogContent kxSpreadWin(GameStage stage, const KXSpreadProgress& progress, bool stageComplete,
                              double threshold, std::optional<EventType> event,
                              std::optional<std::string> saveError) {
    const bool champion = stage == GameStage::champion;
    GameDialogContent c;
    c.kind = GameDialogKind::kxSpreadWin;
    c.title = stageComplete ? "LEVEL COMPLETE!" : champion ? "CHAMPION WIN!" : "MATCH PASSED!";
    c.accent = champion ? kPurple : kGreen600;
    c.titleIcon = champion ? GameIcon::stars : GameIcon::checkCircle;
    // Limits are shown in whole millimetres, both in the statement and in the box.
    const std::string limit = format::fixed(threshold, 0);
    c.statement = "All 6 series stayed under " + limit + "mm spread!";
    c.boxes.push_back({"Max Spread:", "≤" + limit + "mm", kGreen, {}});
    if (!saveError) {
        // As in kxTrainerWin, a completed stage shows its full count instead of the streak held in
        // progress.
        const long long shown =
            stageComplete ? stages::requiredWins(stage) : progress.currentStreak;
        const std::string next = champion ? "Olympic Grouper" : label(*stages::next(stage));
        c.boxes.push_back({"Streak: " + std::to_string(shown) + "/" +
                               std::to_string(stages::requiredWins(stage)) + " → " + next,
                           "", kBlue, GameIcon::trendingUp});
        if (stageComplete && !champion) {
            const GameStage n = *stages::next(stage);
            const double nextLimit =
                spread_rules::spreadThreshold(event.value_or(EventType::airRifle10m), n);
            // The plural follows the next stage's count, giving "1 win" but "3 wins".
            c.boxes.push_back({label(n) + " UNLOCKED! " + std::to_string(stages::requiredWins(n)) +
                                   " win" + (stages::requiredWins(n) == 1 ? "" : "s") + " with ≤" +
                                   format::fixed(nextLimit, 0) + "mm",
                               "", kAmber, GameIcon::lockOpen});
        }
    }
    c.saveError = std::move(saveError);
    static const char* kLines[] = {
        "Tight groups come from repeating the same process, not chasing the center.",
        "A shooter who groups tight just needs a sight adjustment to score high.",
        "Consistency separates the good from the great.",
        "When every shot follows the same path, you have mastered your craft."};
    // Indexed by the stage's numeric value, so these four lines must also follow the enum's order.
    c.closingLine = kLines[static_cast<int>(stage)];
    return c;
}

// previousStreak is the value from before the loss, as the reset box shows it falling to 0.
GameDialogContent kxSpreadGameOver(const KXSpreadShotResult& result, long long previousStreak,
                                   std::optional<long long> sessionShots,
                                   std::optional<std::string> saveError) {
    GameDialogContent c;
    c.kind = GameDialogKind::kxSpreadGameOver;
    c.title = "GAME OVER";
    c.titleIcon = GameIcon::cancel;
    c.accent = kRed400;
    // seriesIndex counts from 0 and is shifted for display, so index 2 reads as Series 3;
    // shotInSeries is shown as it comes.
    c.statement = "Spread exceeded threshold at Series " + std::to_string(result.seriesIndex + 1) +
                  ", Shot " + std::to_string(result.shotInSeries);
    // The spread keeps one decimal while the threshold has none, so a narrow miss stays visible,
    // such as 12.3mm against 12mm.
    c.boxes.push_back({"Spread:", format::fixed(result.spread, 1) + "mm", kRed, {}});
    c.boxes.push_back({"Threshold:", format::fixed(result.threshold, 0) + "mm", kBlue, {}});
    if (!saveError)
        c.boxes.push_back(resetBox(previousStreak));
    c.saveError = std::move(saveError);
    const long long n = sessionShots.value_or(0);
    // The closing line depends on how far the session got: a given count up to 9 takes the first
    // text and 10 to 29 the second, so 25 reads as a good start.
    if (sessionShots && n <= 9)
        c.closingLine = "Control your group from the first shots!";
    else if (sessionShots && n <= 29)
        c.closingLine = "Good start! Tighten your group!";
    else
        c.closingLine = "So close! " + std::to_string(n) + "/60 shots clean!";
    return c;
}

// Takes the session as an argument because CatchMeService drops its own once the end is stored;
// the caller needs a copy made before finishSession.
GameDialogContent catchMeWin(GameStage stage, const CatchMeProgress& progress,
                             const CatchMeSession& session, bool stageComplete,
                             std::optional<EventType> event, std::optional<std::string> saveError) {
    const bool champion = stage == GameStage::champion;
    GameDialogContent c;
    c.kind = GameDialogKind::catchMeWin;
    c.title = stageComplete ? "LEVEL COMPLETE!" : champion ? "CHAMPION WIN!" : "YOU CAUGHT IT!";
    c.accent = champion ? kPurple : kGreen;
    c.titleIcon = champion ? GameIcon::stars : GameIcon::trophy;
    c.statement = "Combined score beat the target!";
    // formatScore belongs to the session, so both figures are written in the same form.
    c.boxes.push_back({"Combined:",
                       session.formatScore(session.combinedTotal()) + " / " +
                           session.formatScore(session.targetScore),
                       kGreen,
                       {}});
    if (!saveError) {
        // Shows the full count on a completed stage, as the other two win dialogs do.
        const long long shown =
            stageComplete ? stages::requiredWins(stage) : progress.currentStreak;
        const std::string goal = champion ? "Olympic" : label(*stages::next(stage));
        c.boxes.push_back({"Streak: " + std::to_string(shown) + "/" +
                               std::to_string(stages::requiredWins(stage)) + " → " + goal,
                           "", kBlue, GameIcon::trendingUp});
        if (stageComplete && !champion) {
            const GameStage n = *stages::next(stage);
            // The target is marked with ~ because this is the stage's base score, rounded to a
            // whole number. The target of an actual match is worked out in startSession from the
            // number of virtual shots drawn.
            c.boxes.push_back({label(n) + " UNLOCKED! " + std::to_string(stages::requiredWins(n)) +
                                   " wins with target ~" +
                                   format::fixed(catch_me_rules::baseTargetScore(
                                                     event.value_or(EventType::airRifle10m), n),
                                                 0),
                               "", kAmber, GameIcon::lockOpen});
        }
    }
    c.saveError = std::move(saveError);
    static const char* kLines[] = {"The comeback is always stronger than the setback.",
                                   "Pressure is a privilege  -  it means you're in the game.",
                                   "Champions don't panic. They calculate and execute.",
                                   "The Olympic champion is the one who recovers fastest."};
    // The same index rule applies here: one line per stage, in enum order.
    c.closingLine = kLines[static_cast<int>(stage)];
    return c;
}

// Serves both ways of losing, elimination during the match and falling short after the last shot,
// with the same wording. As for a win, the session must be a copy taken before finishSession
// clears it.
GameDialogContent catchMeFail(long long previousStreak, const CatchMeSession& session,
                              std::optional<std::string> saveError) {
    GameDialogContent c;
    c.kind = GameDialogKind::catchMeFail;
    c.title = "NOT THIS TIME";
    c.titleIcon = GameIcon::cancel;
    c.accent = kRed;
    c.statement = "Target score was too far ahead!";
    c.boxes.push_back({"Combined:",
                       session.formatScore(session.combinedTotal()) + " / " +
                           session.formatScore(session.targetScore),
                       kRed,
                       {}});
    if (!saveError)
        c.boxes.push_back(resetBox(previousStreak));
    c.saveError = std::move(saveError);
    c.closingLine = "Every attempt makes you stronger. Try again!";
    return c;
}

}  // namespace game_dialogs

}  // namespace korvex
