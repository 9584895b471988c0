/*
 * Builds the certificates a player earns in three games, turns them into database rows and back,
 * and words them for display. The factories fill one record type through the shared helper base,
 * or through olympic for the ten-win awards, taking either loose values or a game's session. toMap
 * and fromMap must agree on the same keys and on kTypeNames, so a change to one side needs the
 * matching change on the other. The wording methods only read the record: they branch on its type
 * first and then on its stage.
 */
#include "games/kx_trainer_certificate.h"

#include <QString>
#include <array>
#include <stdexcept>

#include "core/format.h"
#include "games/game_progress.h"
#include "games/game_sessions.h"

namespace korvex {

namespace {

// Indexed by the numeric value of KXTrainerCertificateType, so the order here must follow the enum
// exactly. The names are also what toMap writes into a row and fromMap looks up again: renaming
// one would make rows already stored under the old name fall back to the default type.
constexpr std::array<std::string_view, 12> kTypeNames{
    "stageCompletion",         "championUnlock",         "olympicCompletion",
    "championProgress",        "championFailed",         "replayPractice",
    "catchMeStageCompletion",  "catchMeChampionUnlock",  "catchMeOlympicCompletion",
    "kxSpreadStageCompletion", "kxSpreadChampionUnlock", "kxSpreadOlympicCompletion"};

using Type = KXTrainerCertificateType;

// Fills the fields that every factory needs and leaves the rest at the defaults of the struct,
// such as a zero streak, a zero duration and no photo. A factory that doesn't set one of those
// fields therefore hands out that default.
KXTrainerCertificate base(const std::string& playerId, EventType event, Type type,
                          const std::string& infix, const DateTime& now) {
    KXTrainerCertificate c;
    // The id joins player, event, infix and the time in milliseconds. For player p1, infix
    // _olympic_ and time 1000 it is p1_, the event name, then _olympic_1000. The infix matters
    // because one win can earn two certificates stamped with the same time: without it both would
    // get the same id.
    c.id = playerId + "_" + std::string(enumName(event)) + infix +
           std::to_string(now.millisecondsSinceEpoch());
    c.playerId = playerId;
    c.eventType = event;
    c.certificateType = type;
    c.achievementDate = now;
    return c;
}

// Common body of the three ten-win awards, which differ only in type, infix and threshold. They
// sum up a run of sessions and not a single one, so no session is passed in and sessionDuration
// stays zero.
KXTrainerCertificate olympic(const std::string& playerId, EventType event, Type type,
                             const std::string& infix, JourneyDates journey, double threshold,
                             std::optional<std::string> photo, const DateTime& now) {
    KXTrainerCertificate c = base(playerId, event, type, infix, now);
    c.stage = GameStage::champion;
    // The award is for ten wins in a row, so the streak is fixed here and not read from the
    // progress.
    c.currentStreak = c.requiredStreak = 10;
    // Ten full matches of 60 shots give 10 x 60 = 600, and every one of them is entered as counted
    // in korvex as well.
    c.totalShots = c.korvex = 600;
    c.threshold = threshold;
    c.playerPhotoPath = std::move(photo);
    c.journeyDates = std::move(journey);
    return c;
}

}  // namespace

// The cast value is used as an index without a range check, so the argument must be one of the
// declared types. The view points into the constant table and stays valid for the whole run of the
// program.
std::string_view certificateTypeName(KXTrainerCertificateType type) {
    return kTypeNames[static_cast<std::size_t>(type)];
}

// Pairs each stage with its date by using the stage's numeric value as the array index. A stage
// without a date still gets an entry, so the result has one entry per stage in kGameStages, in
// that order.
JourneyDates journeyFrom(const std::array<std::optional<DateTime>, 4>& unlockDates) {
    JourneyDates out;
    for (GameStage s : kGameStages)
        out.emplace_back(s, unlockDates[static_cast<std::size_t>(s)]);
    return out;
}

// First game's stage award. It takes loose values and not a session, so the caller chooses what
// goes into korvex; the trainer service passes the number of successful shots.
KXTrainerCertificate KXTrainerCertificate::stageCompletion(const std::string& playerId,
                                                           EventType event, GameStage stage,
                                                           long long korvex, long long totalShots,
                                                           Duration duration, double threshold,
                                                           std::optional<std::string> photo,
                                                           const DateTime& now) {
    // The stage name is part of the infix, which keeps awards for different stages apart even when
    // they carry the same time.
    KXTrainerCertificate c = base(playerId, event, Type::stageCompletion,
                                  "_" + std::string(stages::name(stage)) + "_", now);
    c.stage = stage;
    // The award is given on reaching the required number of wins, so both halves of the streak are
    // that number, and toString shows them as equal.
    c.currentStreak = c.requiredStreak = stages::requiredWins(stage);
    c.totalShots = totalShots;
    c.korvex = korvex;
    c.threshold = threshold;
    c.sessionDuration = duration;
    c.playerPhotoPath = std::move(photo);
    return c;
}

// Marks the opening of the champion stage. The figures passed in describe the session that opened
// it, while the stage on the record is the one that was opened.
KXTrainerCertificate KXTrainerCertificate::championUnlock(const std::string& playerId,
                                                          EventType event, JourneyDates journey,
                                                          long long korvex, long long totalShots,
                                                          Duration duration, double threshold,
                                                          std::optional<std::string> photo,
                                                          const DateTime& now) {
    // Neither streak field is set after this, so both stay 0: an unlock isn't a run of wins at the
    // champion stage.
    KXTrainerCertificate c = base(playerId, event, Type::championUnlock, "_champion_unlock_", now);
    c.stage = GameStage::champion;
    c.totalShots = totalShots;
    c.korvex = korvex;
    c.threshold = threshold;
    c.sessionDuration = duration;
    c.playerPhotoPath = std::move(photo);
    c.journeyDates = std::move(journey);
    return c;
}

// Passes on to olympic with this game's type and infix; the caller supplies the threshold.
KXTrainerCertificate KXTrainerCertificate::olympicCompletion(const std::string& playerId,
                                                             EventType event, JourneyDates journey,
                                                             double threshold,
                                                             std::optional<std::string> photo,
                                                             const DateTime& now) {
    return olympic(playerId, event, Type::olympicCompletion, "_olympic_", std::move(journey),
                   threshold, std::move(photo), now);
}

// Second game's stage award, read straight from the finished session. Player, event and stage all
// come from that session, so they can't disagree with its figures.
KXTrainerCertificate KXTrainerCertificate::catchMeStageCompletion(const CatchMeSession& s,
                                                                  std::optional<std::string> photo,
                                                                  const DateTime& now) {
    KXTrainerCertificate c = base(s.playerId, s.eventType, Type::catchMeStageCompletion,
                                  "_catchme_" + std::string(stages::name(s.stage)) + "_", now);
    c.stage = s.stage;
    c.currentStreak = c.requiredStreak = stages::requiredWins(s.stage);
    c.totalShots = s.totalShots;
    // In this game korvex holds the shooter's own shots, and threshold below holds the score that
    // had to be reached. The fields are shared by the games but don't mean the same in each, so
    // compare them only between certificates of the same game.
    c.korvex = s.shooterShots;
    c.threshold = s.targetScore;
    c.sessionDuration = s.duration;
    c.playerPhotoPath = std::move(photo);
    return c;
}

// The session supplies the figures, but the stage is set to champion whatever stage the session
// was shot at. The journey has to be passed in because a session carries no unlock dates here.
KXTrainerCertificate KXTrainerCertificate::catchMeChampionUnlock(const CatchMeSession& s,
                                                                 JourneyDates journey,
                                                                 std::optional<std::string> photo,
                                                                 const DateTime& now) {
    KXTrainerCertificate c = base(s.playerId, s.eventType, Type::catchMeChampionUnlock,
                                  "_catchme_champion_unlock_", now);
    c.stage = GameStage::champion;
    c.totalShots = s.totalShots;
    c.korvex = s.shooterShots;
    c.threshold = s.targetScore;
    c.sessionDuration = s.duration;
    c.playerPhotoPath = std::move(photo);
    c.journeyDates = std::move(journey);
    return c;
}

KXTrainerCertificate KXTrainerCertificate::catchMeOlympicCompletion(
    const std::string& playerId, EventType event, JourneyDates journey, double threshold,
    std::optional<std::string> photo, const DateTime& now) {
    return olympic(playerId, event, Type::catchMeOlympicCompletion, "_catchme_olympic_",
                   std::move(journey), threshold, std::move(photo), now);
}

// Third game's stage award, again taken whole from the session.
KXTrainerCertificate KXTrainerCertificate::kxSpreadStageCompletion(const KXSpreadSession& s,
                                                                   std::optional<std::string> photo,
                                                                   const DateTime& now) {
    KXTrainerCertificate c = base(s.playerId, s.eventType, Type::kxSpreadStageCompletion,
                                  "_spread_" + std::string(stages::name(s.stage)) + "_", now);
    c.stage = s.stage;
    c.currentStreak = c.requiredStreak = stages::requiredWins(s.stage);
    c.totalShots = s.totalShots;
    // Here korvex counts passed series and not shots, so it can't be set against totalShots as a
    // hit rate. The threshold is an upper limit on the spread, where the first game's threshold is
    // a lower limit on a shot's score.
    c.korvex = s.seriesPassed;
    c.threshold = s.spreadThreshold;
    c.sessionDuration = s.duration;
    c.playerPhotoPath = std::move(photo);
    return c;
}

// Same split as the other unlocks: figures from the session that opened the stage, champion as the
// stage, and streak fields left at 0.
KXTrainerCertificate KXTrainerCertificate::kxSpreadChampionUnlock(const KXSpreadSession& s,
                                                                  JourneyDates journey,
                                                                  std::optional<std::string> photo,
                                                                  const DateTime& now) {
    KXTrainerCertificate c = base(s.playerId, s.eventType, Type::kxSpreadChampionUnlock,
                                  "_spread_champion_unlock_", now);
    c.stage = GameStage::champion;
    c.totalShots = s.totalShots;
    c.korvex = s.seriesPassed;
    c.threshold = s.spreadThreshold;
    c.sessionDuration = s.duration;
    c.playerPhotoPath = std::move(photo);
    c.journeyDates = std::move(journey);
    return c;
}

KXTrainerCertificate KXTrainerCertificate::kxSpreadOlympicCompletion(
    const std::string& playerId, EventType event, JourneyDates journey, double threshold,
    std::optional<std::string> photo, const DateTime& now) {
    return olympic(playerId, event, Type::kxSpreadOlympicCompletion, "_spread_olympic_",
                   std::move(journey), threshold, std::move(photo), now);
}

// Writes the row that fromMap reads. Enums go out as names and dates as ISO 8601 text, so a stored
// row doesn't depend on the numeric order of an enum.
Json KXTrainerCertificate::toMap() const {
    // Stays null when the certificate has no journey, which fromMap reads back as no journey. This
    // keeps it apart from a journey whose dates are all missing.
    Json journey(nullptr);
    if (journeyDates) {
        Json o = Json::object();
        // A stage without a date is written as empty text, so its key is still there; fromMap
        // turns empty text back into no date.
        for (const auto& [stage, date] : *journeyDates)
            o[std::string(stages::name(stage))] = date ? date->toIso8601String() : std::string();
        // The object is dumped to text, because the journey sits in the row as one text value and
        // not as nested JSON. fromMap rejects a journey that isn't text.
        journey = json::dump(o);
    }
    return Json{{"id", id},
                {"playerId", playerId},
                {"eventType", std::string(enumName(eventType))},
                {"certificateType", std::string(certificateTypeName(certificateType))},
                {"stage", std::string(stages::name(stage))},
                {"currentStreak", currentStreak},
                {"requiredStreak", requiredStreak},
                {"totalShots", totalShots},
                {"korvex", korvex},
                {"threshold", threshold},
                {"sessionDurationSeconds", wholeSeconds(sessionDuration)},
                {"achievementDate", achievementDate.toIso8601String()},
                {"playerPhotoPath", playerPhotoPath ? Json(*playerPhotoPath) : Json(nullptr)},
                {"journeyDates", journey}};
}

// Reads a row back. Most fields are strict and throw when they are missing or of the wrong kind,
// but type and stage fall back to defaults, and the two optional fields accept both a missing key
// and null as no value.
KXTrainerCertificate KXTrainerCertificate::fromMap(const Json& row) {
    using namespace game_rows;
    KXTrainerCertificate c;
    c.id = requireText(row, "id");
    c.playerId = requireText(row, "playerId");
    c.eventType = eventNamed(row, "eventType");
    // A missing, non-text or unknown type name leaves the struct's default, stageCompletion, in
    // place and doesn't throw.
    if (row.contains("certificateType") && row.at("certificateType").is_string()) {
        const std::string name = row.at("certificateType").get<std::string>();
        // The reverse of certificateTypeName: the position of the matching name is the enum value.
        // A match at index 2, for example, gives olympicCompletion.
        for (std::size_t i = 0; i < kTypeNames.size(); ++i)
            if (kTypeNames[i] == name)
                c.certificateType = static_cast<Type>(i);
    }
    // Only a missing or non-text stage becomes beginner here; any text is left to stages::fromName
    // to interpret.
    c.stage = row.contains("stage") && row.at("stage").is_string()
                  ? stages::fromName(row.at("stage").get<std::string>())
                  : GameStage::beginner;
    c.currentStreak = requireInteger(row, "currentStreak");
    c.requiredStreak = requireInteger(row, "requiredStreak");
    c.totalShots = requireInteger(row, "totalShots");
    c.korvex = requireInteger(row, "korvex");
    c.threshold = requireNumber(row, "threshold");
    // The row holds whole seconds, so a part of a second in the original duration doesn't survive
    // being stored and read.
    c.sessionDuration = std::chrono::seconds(requireInteger(row, "sessionDurationSeconds"));
    c.achievementDate = requireDate(row, "achievementDate");
    // The presence test has to come before at(), and a value that is there but is neither null nor
    // text counts as a broken row.
    if (row.contains("playerPhotoPath") && !row.at("playerPhotoPath").is_null()) {
        if (!row.at("playerPhotoPath").is_string())
            throw std::invalid_argument("Invalid playerPhotoPath: not text");
        c.playerPhotoPath = row.at("playerPhotoPath").get<std::string>();
    }
    if (row.contains("journeyDates") && !row.at("journeyDates").is_null()) {
        if (!row.at("journeyDates").is_string())
            throw std::invalid_argument("Invalid journeyDates: not text");
        JourneyDates journey;
        // A parse failure comes back as an empty optional and not as an exception. Text that isn't
        // a JSON object therefore gives a journey that is present but has no entries, and the rest
        // of the certificate still loads.
        const std::optional<Json> parsed =
            json::tryParse(row.at("journeyDates").get<std::string>());
        if (parsed && parsed->is_object()) {
            // Walks the known stages and not the stored keys, so the order is the same however the
            // text was written. A stage with no key gets an entry without a date, and keys that
            // name no known stage are ignored.
            for (GameStage s : kGameStages) {
                std::optional<DateTime> date;
                const auto it = parsed->find(std::string(stages::name(s)));
                if (it != parsed->end() && !it->is_null()) {
                    // A value that isn't text is dumped to text first, so it goes through the same
                    // date parsing and doesn't throw. Trimming makes a value of blanks only count
                    // as no date.
                    const std::string text =
                        QString::fromStdString(it->is_string() ? it->get<std::string>()
                                                               : json::dump(*it))
                            .trimmed()
                            .toStdString();
                    if (!text.empty())
                        date = DateTime::tryParse(text);
                }
                journey.emplace_back(s, date);
            }
        }
        c.journeyDates = std::move(journey);
    }
    return c;
}

// The stage name goes only into the titles of stage awards and practice sessions. Unlock and
// ten-win titles are fixed text, since their factories set the stage to champion.
std::string KXTrainerCertificate::getTitle() const {
    const std::string stage = stages::upperName(this->stage);
    switch (certificateType) {
        case Type::stageCompletion:
            return stage + " LEVEL COMPLETED";
        case Type::championUnlock:
            return "CHAMPION LEVEL UNLOCKED";
        case Type::olympicCompletion:
            return "OLYMPIC SHOOTER CERTIFIED";
        case Type::championProgress:
            return "CHAMPION SESSION PERFECT";
        case Type::championFailed:
            return "CHAMPION SESSION COMPLETE";
        case Type::replayPractice:
            return stage + " PRACTICE SESSION";
        case Type::catchMeStageCompletion:
            return "RORID IV: " + stage + " COMPLETED";
        case Type::catchMeChampionUnlock:
            return "RORID IV: CHAMPION UNLOCKED";
        case Type::catchMeOlympicCompletion:
            return "RORID IV: OLYMPIC RECOVERY MASTER";
        case Type::kxSpreadStageCompletion:
            return "ZA ZEVORE: " + stage + " COMPLETED";
        case Type::kxSpreadChampionUnlock:
            return "ZA ZEVORE: CHAMPION UNLOCKED";
        case Type::kxSpreadOlympicCompletion:
            return "ZA ZEVORE: OLYMPIC GROUPER CERTIFIED";
    }
    // Reached only by a value outside the declared types, as each declared type returns above.
    // With no default case, a compiler can point out a newly added type that has no title yet.
    return {};
}

std::string KXTrainerCertificate::getMotivationalMessage() const {
    switch (certificateType) {
        case Type::stageCompletion:
            // Only the first game's stage award words its message by stage; the other types have
            // one text each, whatever their stage.
            switch (stage) {
                case GameStage::beginner:
                    return "Congratulations on mastering the fundamentals! You're ready for the "
                           "next challenge!";
                case GameStage::amateur:
                    return "Outstanding! You've proven your consistency and skill. Time to reach "
                           "for professional standards!";
                case GameStage::pro:
                    return "Exceptional achievement! You've demonstrated professional-level "
                           "precision. Champion status awaits!";
                case GameStage::champion:
                    return "You have reached the pinnacle! Now pursue Olympic greatness!";
            }
            // Reached only if stage holds none of the four declared values; the message is then
            // empty.
            break;
        case Type::championUnlock:
            return "You have reached the pinnacle of competitive shooting! Only elite shooters "
                   "achieve Champion status!";
        case Type::olympicCompletion:
            return "EXTRAORDINARY! You have achieved Olympic-level shooting standards! You are "
                   "among the ELITE!";
        case Type::championProgress:
            return "Exceptional! You're maintaining elite-level consistency!";
        case Type::championFailed:
            return "You're shooting at Champion level - that alone is an achievement! Olympic "
                   "dreams require perfection, but you're already elite!";
        case Type::replayPractice:
            return "Revisiting the fundamentals? Great shooters never stop practicing!";
        case Type::catchMeStageCompletion:
            return "You overcame the deficit and proved your recovery skills! The come-back "
                   "champion rises!";
        case Type::catchMeChampionUnlock:
            return "Elite recovery skills unlocked! You can overcome any deficit at Champion "
                   "level!";
        case Type::catchMeOlympicCompletion:
            return "EXTRAORDINARY! 10 consecutive Champion recovery wins! You are the ultimate "
                   "come-back shooter!";
        case Type::kxSpreadStageCompletion:
            return "Your grouping consistency is proven! Tight groups come from repeating the same "
                   "process!";
        case Type::kxSpreadChampionUnlock:
            return "Elite grouping consistency unlocked! Your shots stack like a Champion!";
        case Type::kxSpreadOlympicCompletion:
            return "EXTRAORDINARY! 10 consecutive Champion grouping wins! You are the OLYMPIC "
                   "GROUPER!";
    }
    return {};
}

// Says what the player can aim for after this certificate: the next stage with its required wins
// and limit, or the ten-win challenge when no stage follows. The limits come from the rules for
// the next stage and not from this record's threshold, which belongs to what was just achieved.
std::optional<std::string> KXTrainerCertificate::getNextStageInfo() const {
    // A ten-win award is the top of its game, so there is nothing further to announce.
    if (certificateType == Type::olympicCompletion ||
        certificateType == Type::catchMeOlympicCompletion ||
        certificateType == Type::kxSpreadOlympicCompletion)
        return std::nullopt;
    const std::optional<GameStage> next = stages::next(stage);
    // Shared start of the three next-stage texts. It ends on the bare number of wins, so the text
    // added to it has to begin with a space and the unit. With 5 required wins it ends in requires
    // 5, and the caller goes on with consecutive wins.
    auto head = [&](GameStage n) {
        return stages::upperName(n) +
               " LEVEL UNLOCKED!\n\nChallenge awaits: " + std::string(stages::displayName(n)) +
               " level requires " + std::to_string(stages::requiredWins(n));
    };
    // Both certificate types of a game are tested together so that the wording, the rule table and
    // the unit fit that game.
    if (certificateType == Type::kxSpreadStageCompletion ||
        certificateType == Type::kxSpreadChampionUnlock) {
        if (!next)
            return "OLYMPIC CHALLENGE AVAILABLE: Achieve 10 consecutive Champion grouping wins to "
                   "earn OLYMPIC GROUPER status!";
        // The spread limit is a maximum, hence the ≤ sign, and is shown without decimals.
        return head(*next) + " consecutive wins with max spread ≤" +
               format::fixed(spread_rules::spreadThreshold(eventType, *next), 0) + "mm";
    }
    if (certificateType == Type::catchMeStageCompletion ||
        certificateType == Type::catchMeChampionUnlock) {
        if (!next)
            return "OLYMPIC CHALLENGE AVAILABLE: Achieve 10 consecutive Champion recovery wins to "
                   "earn OLYMPIC RECOVERY MASTER status!";
        return head(*next) + " consecutive wins with target score ~" +
               format::fixed(catch_me_rules::baseTargetScore(eventType, *next), 0) + "±5";
    }
    // What is left is the first game, together with the champion progress, champion failed and
    // practice types, which have no branch of their own.
    if (!next)
        return "OLYMPIC CHALLENGE AVAILABLE: Achieve 10 consecutive perfect Champion sessions to "
               "earn OLYMPIC SHOOTER status!";
    // A score threshold is a minimum, hence the ≥ sign, and it keeps one decimal because shots are
    // scored in tenths.
    return head(*next) + " consecutive perfect sessions with threshold ≥" +
           format::fixed(trainer_rules::scoreThreshold(eventType, *next), 1);
}

// A one-line form of type, stage, streak and date. It leaves out the player id and the photo path.
std::string KXTrainerCertificate::toString() const {
    return "KXTrainerCertificate(type: KXTrainerCertificateType." +
           std::string(certificateTypeName(certificateType)) +
           ", stage: " + std::string(stages::displayName(stage)) +
           ", streak: " + std::to_string(currentStreak) + "/" + std::to_string(requiredStreak) +
           ", date: " + achievementDate.toIso8601String() + ")";
}

}  // namespace korvex
