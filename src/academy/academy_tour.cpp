/*
 * Builds the ten slides of the Academy tour, fills their text with counts and decides what a
 * slide's buttons do. makeSlides holds the text as templates with placeholders in braces, and
 * slides() keeps one copy for the whole run. The counts come from the data files through
 * computeStats, or from the fixed set in AcademyStats::fallback. When they are marked as sample
 * data, worded swaps the claims of real results on a copy of the slide. renderTemplate has to run
 * after that, because the swapped texts hold placeholders too.
 */
#include "academy/academy_tour.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "academy/academy_modes.h"
#include "academy/asset_text.h"
#include "academy/competition_data_service.h"
#include "core/date_time.h"

namespace korvex {

// Needs no data file, so it can't fail on a missing or malformed one. The two totals are summed
// from their parts rather than typed in, so changing one part keeps them in step.
AcademyStats AcademyStats::fallback() {
    AcademyStats s;
    s.totalEntries = 19553;
    s.totalCompetitions = 69;
    s.totalOpponents = 19407;
    s.finalsAPM = 707;
    s.finalsAPW = 689;
    s.finalsARM = 778;
    s.finalsARW = 756;
    // 707 + 689 + 778 + 756 gives 2930.
    s.totalFinalists = s.finalsAPM + s.finalsAPW + s.finalsARM + s.finalsARW;
    s.beginnerCount = 2617;
    s.amateurCount = 2608;
    s.proCount = 3057;
    s.eliteCount = 1444;
    s.championCount = 332;
    // 2617 + 2608 + 3057 + 1444 + 332 gives 10058.
    s.rankMeAthletes =
        s.beginnerCount + s.amateurCount + s.proCount + s.eliteCount + s.championCount;
    s.latestDate = academy_tour::kFallbackLatestDate;
    // With these counts worded returns the slides unchanged, so the tour speaks of real results.
    s.isSample = false;
    return s;
}

namespace academy_tour {

namespace {

using Table = std::vector<std::vector<std::string>>;

// Shortens the slide list below: a section without a table leaves out the third argument and gets
// an empty optional, which is not the same as a table without rows.
AcademySlideSection section(std::string heading, std::string body,
                            std::optional<Table> table = std::nullopt) {
    return AcademySlideSection{std::move(heading), std::move(body), std::move(table)};
}

// The intro must stay first, because slideFor falls back on the front slide. Modes carry the
// indexes 1 to 8, while intro and closing both have 0; worded and tourActions decide by these
// numbers, so moving or adding a mode means checking both. Designated initializers must follow the
// order in which AcademySlide declares its fields, and a field left out keeps its default.
std::vector<AcademySlide> makeSlides() {
    std::vector<AcademySlide> s;
    // Has no launchKey and index 0, so tourActions gives it a skip button but neither a launch nor
    // a next. The start year 2023 is plain text; only the end of the date range comes from the
    // data.
    s.push_back(AcademySlide{
        .key = "intro",
        .index = 0,
        .title = "VA DEZUZIR",
        .subtitle = "The Pressure Inoculation System",
        .sections =
            {section("TRAIN AT 50°C. COMPETE AT 45°C.",
                     "If you train under elevated pressure every day, real competition pressure "
                     "feels manageable. That's the entire design philosophy of VA Dezuzir.\n\n8 "
                     "game modes. 7 types of pressure. By the time a real match comes, your "
                     "nervous system has already survived everything competition can throw at it "
                     "— hundreds of times."),
             section("THE PRESSURE-INOCULATION DATA",
                     "{statsTotalEntries} real entries  •  {statsTotalCompetitions} ISSF "
                     "competitions\n{statsTotalOpponents} shadow opponents  •  "
                     "{statsTotalFinalists} real finalists\nDate range: 2023 → {statsLatestDate}")},
        .showDismissToggle = true});
    // The launchKey repeats the slide's key, and both match a key in academy_modes. The first row
    // of the table holds the column names, with an empty corner above the level names.
    s.push_back(AcademySlide{
        .key = "challenger",
        .index = 1,
        .pressureLabel = "Pass/Fail Pressure",
        .emoji = "🎯",
        .title = "DU RUZEZUREDO",
        .subtitle = "Progress through skill levels with clearly defined criteria",
        .sections =
            {section("WHAT IT DOES",
                     "Each level sets a strict criteria: a minimum score per shot, and for the top "
                     "level, a minimum total too. Hit ALL 60 shots above the line and you clear "
                     "the level — fail one and the session resets. No partial credit, no "
                     "'almost'. Five levels: Beginner → Amateur → Pro → Champion → Olympic. Each "
                     "unlock takes more wins than the last."),
             section("THE THRESHOLDS",
                     "Calibrated to what real ISSF athletes actually shoot at each level:",
                     Table{{"", "Air Pistol", "Air Rifle"},
                           {"Beginner", "≥7 per shot", "≥8.0 per shot"},
                           {"Amateur", "≥8", "≥9.0"},
                           {"Pro", "≥9", "≥10.0"},
                           {"Champion", "≥9 + 585 total", "≥10.0 + 632 total"}}),
             section("WHY IT WORKS",
                     "Real selection trials are pass/fail — you make the team or you don't. DU "
                     "Ruzezuredo trains that exact mental clarity: every shot has a measurable "
                     "stake, every session has a clean outcome. Olympic clears unlock a saved "
                     "certificate — proof of progress, not hope.")},
        .ctaLabel = "Open DU Ruzezuredo",
        .launchKey = "challenger"});
    // Like the other two training slides, this one is left as it is by worded: its index is below
    // 4 and its key is in neither of the sample tables.
    s.push_back(AcademySlide{
        .key = "spread",
        .index = 2,
        .pressureLabel = "Precision Pressure",
        .emoji = "📐",
        .title = "ZA ZEVORE",
        .subtitle = "Train repeatable technique through group tightness",
        .sections =
            {section("WHAT IT DOES",
                     "ZA Zevore ignores your score and measures one thing: how tightly your shots "
                     "group, using Minimum Enclosing Circle (MEC). A live target ring shows the "
                     "limit you must stay inside. Shoot all 60 shots without one stray and you "
                     "clear the stage. One shot at the edge blows the whole group — instant fail."),
             section("THE THRESHOLDS", "Calibrated to real champion-level group sizes:",
                     Table{{"", "Air Pistol", "Air Rifle"},
                           {"Beginner", "60mm", "15mm"},
                           {"Amateur", "45mm", "10mm"},
                           {"Pro", "30mm", "3.5mm"},
                           {"Champion", "20mm", "2.2mm"}}),
             section("WHY IT WORKS",
                     "Score lies. A 9.5 at 7 o'clock barely dents your average — but it tells you "
                     "your process broke that shot. ZA Zevore can't be averaged out: every shot "
                     "must hold the same standard. The MEC tells the truth that scores hide. "
                     "Tighten it, and your sight click finds the medals.")},
        .ctaLabel = "Open ZA Zevore",
        .launchKey = "spread"});
    // The last slide below the index limit of 4 in worded. Its opponent is described as generated,
    // so there is no claim about real data to reword.
    s.push_back(AcademySlide{
        .key = "catchMe",
        .index = 3,
        .pressureLabel = "Chase Pressure",
        .emoji = "🏃",
        .title = "RORID IV IF YOU CAN",
        .subtitle = "Adaptive opponent that moves the bar with every shot",
        .sections =
            {section("WHAT IT DOES",
                     "You start the match already behind. A virtual opponent has fired their "
                     "opening shots — and they're poor ones, just bad enough to be catchable. You "
                     "must respond, shot by shot, and fight back to a target combined score. Shoot "
                     "well and the gap closes. Drop one shot and the gap widens. There is no point "
                     "where you can coast."),
             section("WHY IT'S NOT 'REAL OPPONENTS'",
                     "Be honest: this opponent is generated, not replayed. The pressure isn't who "
                     "they are — it's that the bar is always moving and one bad shot ruins "
                     "everything. Adaptive virtual chaser, real pressure. Available across 4 "
                     "stages with progressively tighter targets."),
             section("WHY IT WORKS",
                     "The #1 reason athletes score lower in competition than training is focus "
                     "decay. In training, shot 35 gets less attention than shot 5. Darir Ed makes "
                     "shot 35 the most consequential of the match. Train sustained focus until a "
                     "60-shot match feels short, not endless.")},
        .ctaLabel = "Open Darir Ed",
        .launchKey = "catchMe"});
    // Index 4 is where worded begins to change subtitles. Here "a real ISSF athlete" turns into "a
    // sample athlete". The headings of this and the later slides are also lookup keys for the
    // sample tables, so a heading changed here has to be changed there as well, or the real
    // wording stays.
    s.push_back(AcademySlide{
        .key = "shadowMatch",
        .index = 4,
        .pressureLabel = "Opponent Pressure",
        .emoji = "👥",
        .title = "SHADOW MATCH",
        .subtitle = "Race shot-for-shot against a real ISSF athlete",
        .sections =
            {section("WHAT IT DOES",
                     "You don't shoot at a target — you shoot against a real athlete from a real "
                     "competition. Their shot appears on your target FIRST. Then it's your turn to "
                     "respond. After every shot, the running score tells you exactly where you "
                     "stand: ahead, tied, behind."),
             section("WHO YOU FACE",
                     "{statsTotalOpponents} real athletes from {statsTotalCompetitions} ISSF "
                     "competitions (2023–{statsLatestDate}), including Paris 2024 Olympic "
                     "finalists. Filtered to your skill tier — beginners face beginners, champions "
                     "face champions. Every shot you see is a shot they actually fired in a real "
                     "competition."),
             section("WHY IT WORKS",
                     "At a real range, you see your rival's score on the leaderboard before your "
                     "next shot. That knowledge changes your body's response. Vovivi Rurad builds "
                     "that exact reaction — hundreds of times — until seeing 'opponent shot 10.5' "
                     "triggers focus instead of panic.")},
        .ctaLabel = "Open Vovivi Rurad",
        .launchKey = "shadowMatch"});
    // The table cells hold placeholders too, so renderTemplate has to be applied to each cell and
    // not just to the section bodies.
    s.push_back(AcademySlide{
        .key = "shadowFinals",
        .index = 5,
        .pressureLabel = "Opponent Pressure (Finals)",
        .emoji = "👥",
        .title = "SHADOW FINALS",
        .subtitle = "Race real Olympic & World Cup gold medalists in actual finals format",
        .sections =
            {section("WHAT IT DOES",
                     "Same shot-for-shot format as Vovivi Rurad — but only against real ISSF "
                     "finalists, on the exact ISSF finals clock: 24 shots, decimal scoring, "
                     "single-shot intervals. The clock matters. The decimals matter. The opponent "
                     "matters most."),
             section("WHO YOU FACE",
                     "{statsTotalFinalists} real finalists across all four 10m "
                     "events:",
                     Table{{"APM", "APW", "ARM", "ARW"},
                           {"{statsFinalsAPM}", "{statsFinalsAPW}", "{statsFinalsARM}",
                            "{statsFinalsARW}"}}),
             section("WHY IT WORKS",
                     "Finals are a different sport from qualification. The pace is faster, the "
                     "stakes are absolute, and decimals decide medals. The athletes who handle "
                     "finals well have done it dozens of times before — Shadow Finals lets you do "
                     "it hundreds of times. Same format, no penalty for losing, full pressure to "
                     "win.")},
        .ctaLabel = "Open Shadow Finals",
        .launchKey = "shadowFinals"});
    // Both "WHAT IT DOES" and "WHICH EVENTS YOU CAN ENTER" are replaced whole for sample data,
    // since they name actual events that a plain swap of words would leave standing. The score and
    // place in the quoted result are fixed example text, not computed.
    s.push_back(AcademySlide{
        .key = "championshipSim",
        .index = 6,
        .pressureLabel = "Format Pressure",
        .emoji = "🏆",
        .title = "CHAMPIONSHIP SIM",
        .subtitle = "Pick a real ISSF event. Shoot qualification. See where you'd have placed.",
        .sections =
            {section("WHAT IT DOES",
                     "Choose a specific real competition — Paris 2024 Olympics, 2025 Munich World "
                     "Cup, 2026 Cairo Junior Worlds, any of {statsTotalCompetitions} events. Shoot "
                     "a full qualification round using the proper ISSF format (sighting series, "
                     "competition series, phase timing). Your score is slotted into that event's "
                     "actual results: '582.3 — would have placed 8th of 56, qualified for "
                     "finals.'"),
             section("WHICH EVENTS YOU CAN ENTER",
                     "{statsTotalCompetitions} real ISSF competitions from 2023 through "
                     "{statsLatestDate} — every World Cup, World Championship, continental, plus "
                     "the Paris 2024 Olympics. {statsTotalEntries} real qualification entries "
                     "across all four 10m events. New events get added as ISSF runs them."),
             section("WHY IT WORKS",
                     "The format itself is the pressure. Knowing only 8 advance, calculating 'I "
                     "need 98+ in this series to make the cut' — that body response can't be "
                     "trained at a static target. Rehearse it until it's boring. Then the real "
                     "championship is just another rehearsal.")},
        .ctaLabel = "Open Championship Sim",
        .launchKey = "championshipSim"});
    // The five columns follow the order of the levels in computeStats, and each placeholder stands
    // under its own level's name. For sample data the body above the table is replaced while the
    // table stays, so the new body also ends in a colon.
    s.push_back(AcademySlide{
        .key = "rankMe",
        .index = 7,
        .pressureLabel = "Reality Pressure",
        .emoji = "📊",
        .title = "RANK ME",
        .subtitle = "See where you rank against every real athlete at your skill tier",
        .sections =
            {section("WHAT IT DOES",
                     "Pick your event and your skill tier. Shoot a full qualification round. Your "
                     "score is dropped into a pool of every real ISSF athlete at that tier — "
                     "across all competitions — and you see exactly where you stand. The cold "
                     "truth: '47th out of 812 Pro shooters.'"),
             section("WHO'S IN YOUR POOL",
                     "{statsRankMeAthletes} real athletes across 4 events and 5 skill tiers, drawn "
                     "from {statsTotalCompetitions} ISSF competitions (2023–{statsLatestDate}):",
                     Table{{"Beginner", "Amateur", "Pro", "Elite", "Champion"},
                           {"{statsBeginnerCount}", "{statsAmateurCount}", "{statsProCount}",
                            "{statsEliteCount}", "{statsChampionCount}"}}),
             section("WHY IT WORKS",
                     "There's no opponent to chase, no level to clear. Just the truth of where you "
                     "stand globally, at your level. That number sits in your head the next "
                     "session, and the next. It's the most honest training mode in the app.")},
        .ctaLabel = "Open Revi Va",
        .launchKey = "rankMe"});
    // Index 8 is the last mode; tourActions still offers next here, as it does for each index from
    // 1 up. The finalist total is the same placeholder as on the Shadow Finals slide, so the two
    // slides can't show different numbers.
    s.push_back(AcademySlide{
        .key = "kxFinals",
        .index = 8,
        .pressureLabel = "Elimination Pressure",
        .emoji = "⚔️",
        .title = "KX FINALS",
        .subtitle = "Survive 1v7 single-shot elimination against real ISSF finalists",
        .sections =
            {section("WHAT IT DOES",
                     "The most intense format in shooting — recreated. You start at a "
                     "qualification score you set and join a virtual field of real ISSF "
                     "finalists. Each round, everyone fires ONE shot. The lowest scorer is "
                     "eliminated. Your running position (1st through 8th) updates after every "
                     "single shot. Field shrinks round by round. Survive to the end to win Bronze, "
                     "Silver, or Gold."),
             section("WHO ELSE IS ON THE LINE",
                     "Drawn from the same {statsTotalFinalists} real finalist pool as Shadow "
                     "Finals — every opponent in your field shot their way to a real ISSF medal "
                     "stage. Configurable field strength and starting score, so you can tune the "
                     "pressure from 'survivable' to 'brutal'."),
             section("WHY IT WORKS",
                     "This is maximum pressure. A 9.7 in qualification costs 0.3 across 60 shots "
                     "— barely noticeable. A 9.7 in KX Finals can eliminate you instantly. Your "
                     "body knows this. The heart rate spike before every shot, watching yourself "
                     "drop from 3rd to 7th — that physiological state must be trained, not "
                     "encountered for the first time at Olympics.")},
        .ctaLabel = "Open KX Finals",
        .launchKey = "kxFinals"});
    // Shares index 0 with the intro, so code that needs to tell them apart has to look at the key
    // or isClosing. The section has an empty heading and no table. There is no launchKey, because
    // the primary button closes the tour.
    s.push_back(AcademySlide{
        .key = "closing",
        .index = 0,
        .title = "YOU'VE SEEN ALL 8 MODES",
        .subtitle = "8 modes. 7 types of pressure. All built on real ISSF data.",
        .sections = {section(
            "", "Pick a match type below to start.\n\nFind VA Dezuzir in the menu anytime.")},
        .ctaLabel = "Got it, let's go",
        .showDismissToggle = true,
        .isClosing = true});
    return s;
}

// The sections whose recorded text is replaced whole while the data is synthetic.
struct SampleBody {
    // Together with the heading this picks the section, since one slide can have several replaced
    // sections; "championshipSim" has two entries. Both must equal the text in makeSlides exactly.
    const char* key;
    const char* heading;
    // Still a template: its placeholders are filled by renderTemplate later.
    const char* body;
};
// These texts need more than the word swap of sampleWording, for instance because they name the
// Paris 2024 Olympics or give the starting year of the real data. An entry whose key and heading
// match no section has no effect and raises no error.
constexpr SampleBody kSampleBodies[] = {
    {"intro", "THE PRESSURE-INOCULATION DATA",
     "{statsTotalEntries} sample entries  •  {statsTotalCompetitions} sample "
     "competitions\n{statsTotalOpponents} shadow opponents  •  {statsTotalFinalists} sample "
     "finalists\nSynthetic sample data up to {statsLatestDate}: no real athletes or results"},
    {"shadowMatch", "WHO YOU FACE",
     "{statsTotalOpponents} sample athletes from {statsTotalCompetitions} sample competitions. "
     "Filtered to your skill tier — beginners face beginners, champions face champions. Every "
     "shot you see is one of the opponent's stored shots."},
    {"championshipSim", "WHAT IT DOES",
     "Choose a competition — any of {statsTotalCompetitions} events. Shoot a full qualification "
     "round using the proper ISSF format (sighting series, competition series, phase timing). "
     "Your score is slotted into that event's results: '582.3 — would have placed 8th of 56, "
     "qualified for finals.'"},
    {"championshipSim", "WHICH EVENTS YOU CAN ENTER",
     "{statsTotalCompetitions} sample competitions up to {statsLatestDate}, with "
     "{statsTotalEntries} sample qualification entries across all four 10m events."},
    {"rankMe", "WHO'S IN YOUR POOL",
     "{statsRankMeAthletes} sample athletes across 4 events and 5 skill tiers:"},
    {"kxFinals", "WHO ELSE IS ON THE LINE",
     "Drawn from the same {statsTotalFinalists} sample finalist pool as Shadow Finals. "
     "Configurable field strength and starting score, so you can tune the pressure from "
     "'survivable' to 'brutal'."},
};

// The sections whose text goes through the sample wording (real ISSF -> sample, real -> sample).
constexpr std::pair<const char*, const char*> kSampleWorded[] = {
    {"shadowMatch", "WHAT IT DOES"}, {"shadowFinals", "WHAT IT DOES"}, {"rankMe", "WHAT IT DOES"},
    {"kxFinals", "WHAT IT DOES"},    {"shadowFinals", "WHO YOU FACE"},
};

// Going on behind the inserted text keeps a replacement from being searched again. The searched
// text must not be empty, as it would match at each position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A decoded data file whose top level is an object.
Json decodeObject(const std::string& path) {
    // The read reports a failure through an empty text and an error message; turning that into an
    // exception lets computeStats stop at the first file it can't use instead of showing counts
    // that are partly missing.
    const asset_text::Result r = asset_text::read(path);
    if (!r.text)
        throw std::runtime_error(r.error);
    Json json = json::parse(*r.text);
    // The callers look up members by name, so a list or a plain value at the top is refused here,
    // with the path in the message.
    if (!json.is_object())
        throw std::runtime_error("assets/" + path + ": the top level is not an object");
    return json;
}

// A count read as a number truncated toward zero: 0 when missing, an error of another kind.
long long countOf(const Json& object, const char* key) {
    const Json* v = json::child(object, key);
    // A missing key and an explicit null count the same, as 0. Text such as "69" is not converted
    // but throws below.
    if (!v || v->is_null())
        return 0;
    if (!v->is_number())
        throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    // Going through a double accepts counts written as 69.0 as well as 69, and 69.9 gives 69. An
    // empty result means the number doesn't fit.
    const auto n = json::truncateToInt(v->get<double>());
    if (!n)
        throw std::runtime_error(std::string("\"") + key + "\" is out of range");
    return *n;
}

// The length of the file's "entries" array: 0 when missing.
long long entriesOf(const std::string& path) {
    // The whole file is decoded just to take the length of one list. The decoded copy is dropped
    // on return, so computeStats doesn't hold all the opponent files in memory at once.
    const Json file = decodeObject(path);
    const Json* entries = json::child(file, "entries");
    if (!entries || entries->is_null())
        return 0;
    // The size of an object would be its number of members, which is no count of entries, so
    // another kind is an error and not a number.
    if (!entries->is_array())
        throw std::runtime_error("assets/" + path + ": \"entries\" is not a list");
    return static_cast<long long>(entries->size());
}

// Returns a reference, either into the caller's document or to the shared empty object, so the
// document must outlive the result. Missing and null both read as empty, which lets the lookups
// that follow find nothing and count 0.
const Json& objectOrEmpty(const Json* value, const char* what) {
    // Static, so that the returned reference stays valid after the call.
    static const Json empty = Json::object();
    if (!value || value->is_null())
        return empty;
    if (!value->is_object())
        throw std::runtime_error(std::string("\"") + what + "\" is not an object");
    return *value;
}

}  // namespace

const std::vector<AcademySlide>& slides() {
    // Built on the first call and never changed afterwards, so references to its slides stay valid
    // for the rest of the run.
    static const std::vector<AcademySlide> all = makeSlides();
    return all;
}

const AcademySlide& slideFor(const std::string& key) {
    for (const AcademySlide& s : slides())
        if (s.key == key)
            return s;
    // An unknown key shows the intro instead of failing, so a caller can't tell a wrong key from
    // "intro" by the result alone; it has to compare the slide's key.
    return slides().front();
}

// Works on a copy, because the slides are shared for the whole run and the next call may come with
// real data. Titles, headings and tables are not touched. No section is listed in both sample
// tables, so the order of the two inner loops makes no difference today.
AcademySlide worded(const AcademySlide& slide, const AcademyStats& stats) {
    if (!stats.isSample)
        return slide;
    AcademySlide out = slide;
    // The mode slides from the first competition on, and the closing slide.
    if (out.index >= 4 || out.key == "closing")
        out.subtitle = sampleWording(out.subtitle);
    // For example, the Shadow Match section "WHAT IT DOES" keeps its text, but "a real athlete
    // from a real competition" becomes "a sample athlete from a sample competition". The headings
    // are compared, not changed, so both lookups see the same one.
    for (AcademySlideSection& section : out.sections) {
        for (const SampleBody& b : kSampleBodies)
            if (out.key == b.key && section.heading == b.heading)
                section.body = b.body;
        for (const auto& [key, heading] : kSampleWorded)
            if (out.key == key && section.heading == heading)
                section.body = sampleWording(section.body);
    }
    return out;
}

// Puts a comma before each group of three digits, counted from the right: 19553 becomes "19,553"
// and 707 stays "707".
std::string formatThousands(long long n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Digits left, this one included. In "19553" it is 3 at the second 5, so the comma goes in
        // before that digit.
        const std::size_t fromEnd = digits.size() - i;
        // The last test keeps a comma from following the minus sign: -707 stays "-707", while
        // -1234 becomes "-1,234".
        if (i > 0 && fromEnd % 3 == 0 && digits[i - 1] != '-')
            out += ',';
        out += digits[i];
    }
    return out;
}

// Placeholders not listed here, or misspelled in a slide, stay in the text with their braces. A
// new count needs a field in AcademyStats, a value in both fallback and computeStats, and a line
// in this table.
std::string renderTemplate(const std::string& text, const AcademyStats& stats) {
    const std::pair<const char*, long long> numbers[] = {
        {"{statsTotalEntries}", stats.totalEntries},
        {"{statsTotalCompetitions}", stats.totalCompetitions},
        {"{statsTotalOpponents}", stats.totalOpponents},
        {"{statsTotalFinalists}", stats.totalFinalists},
        {"{statsFinalsAPM}", stats.finalsAPM},
        {"{statsFinalsAPW}", stats.finalsAPW},
        {"{statsFinalsARM}", stats.finalsARM},
        {"{statsFinalsARW}", stats.finalsARW},
        {"{statsRankMeAthletes}", stats.rankMeAthletes},
        {"{statsBeginnerCount}", stats.beginnerCount},
        {"{statsAmateurCount}", stats.amateurCount},
        {"{statsProCount}", stats.proCount},
        {"{statsEliteCount}", stats.eliteCount},
        {"{statsChampionCount}", stats.championCount},
    };
    std::string out = text;
    // Saves fourteen searches for text without a placeholder, such as most table cells.
    if (out.find('{') == std::string::npos)
        return out;
    for (const auto& [placeholder, value] : numbers)
        replaceAll(out, placeholder, formatThousands(value));
    // Comes last because the date can hold text taken from the data file: whatever it contains is
    // not searched for the number placeholders.
    replaceAll(out, "{statsLatestDate}", stats.latestDate);
    return out;
}

// Turns the latest competition date into month and year, so "2025-11-08" gives kMonthNames[10], a
// blank and "2025". Unlike the counts, a problem here doesn't throw but gives the fallback date,
// so a bad date alone can't make computeStats fail.
std::string extractLatestDate(const Json& file) {
    try {
        const Json* competitions = json::child(file, "competitions");
        std::optional<std::string> latest;
        if (competitions && competitions->is_array()) {
            for (const Json& c : *competitions) {
                if (!c.is_object())
                    continue;
                // Competitions without a date are passed over, but a date that is not a string
                // throws and drops the dates already found, ending in the fallback below.
                const Json* date = json::child(c, "date");
                if (!date || date->is_null())
                    continue;
                // A date of another kind is a file not as expected.
                const std::string text = date->get<std::string>();
                // Compared as text, which follows the calendar only while dates start with the
                // year and pad the month and day with zeros: "2025-9-01" would rank above
                // "2025-11-01".
                if (!latest || text > *latest)
                    latest = text;
            }
        }
        // Reached with no latest date when the list is missing, empty, not an array or holds no
        // dates.
        if (!latest)
            return kFallbackLatestDate;
        const std::size_t dash = latest->find('-');
        // Without a hyphen there is no month to cut out, so a plain "2025" is shown as it stands.
        if (dash == std::string::npos)
            return *latest;
        // The day is optional: for "2025-11" there is no second hyphen and the month runs to the
        // end of the text.
        const std::size_t next = latest->find('-', dash + 1);
        const std::string year = latest->substr(0, dash);
        const std::string monthText = latest->substr(
            dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
        int month = 0;
        const char* first = monthText.data();
        const char* last = first + monthText.size();
        auto [end, error] = std::from_chars(first, last, month);
        // Text that is only partly a number counts as no month. from_chars reads 5 from "05x" but
        // stops before the x, and without the second test that would pass for a valid month.
        if (error != std::errc() || end != last)
            month = 0;
        // A month outside 1 to 12 keeps its own text, so "2025-13-01" gives "13 2025" and the name
        // table is never read out of range.
        const std::string name = month >= 1 && month <= 12 ? kMonthNames[month - 1] : monthText;
        return name + " " + year;
    } catch (const std::exception&) {
        return kFallbackLatestDate;
    }
}

// Gathers the counts from the championship file, the finals files, the opponent files and the
// difficulty file. The first one that can't be read or has the wrong shape ends the whole call
// with an exception, so no half-filled result is returned. The sums add onto the fields, which
// therefore have to start at 0.
AcademyStats computeStats() {
    AcademyStats s;
    const Json championship = decodeObject(CompetitionDataService::kChampionshipPath);
    // Refers into the championship document, which has to stay alive while the metadata is read.
    const Json& metadata = objectOrEmpty(json::child(championship, "metadata"), "metadata");
    s.totalEntries = countOf(metadata, "total_entries");
    s.totalCompetitions = countOf(metadata, "total_competitions");
    const Json* sample = json::child(metadata, "sample");
    // Only a real boolean true marks sample data. A missing flag, or one written as text or a
    // number, leaves the data counted as real.
    s.isSample = sample && sample->is_boolean() && sample->get<bool>();
    s.latestDate = extractLatestDate(championship);

    const char* const codes[] = {"APM", "APW", "ARM", "ARW"};
    // Runs in step with the codes above: position i of both must mean the same event, or a count
    // ends up under another event's name.
    long long* finals[] = {&s.finalsAPM, &s.finalsAPW, &s.finalsARM, &s.finalsARW};
    for (std::size_t i = 0; i < 4; ++i) {
        *finals[i] = entriesOf(CompetitionDataService::finalsPath(codes[i]));
        s.totalFinalists += *finals[i];
    }
    const char* const levels[] = {"Beginner", "Amateur", "Pro", "Elite", "Champion"};
    // Reads twenty files, one for each pair of event and level, and adds up their entries. An
    // athlete with entries in several files is counted once per entry.
    for (const char* code : codes)
        for (const char* level : levels) {
            const auto path = CompetitionDataService::shadowFilePath(code, level);
            // A pair without a path is an error rather than 0, so a wrong code or level name shows
            // up instead of lowering the total.
            if (!path)
                throw std::runtime_error(std::string("no shadow file for ") + code + " " + level);
            s.totalOpponents += entriesOf(*path);
        }

    const Json difficulty = decodeObject(CompetitionDataService::kDifficultyPath);
    const Json& events = objectOrEmpty(json::child(difficulty, "events"), "events");
    // Same order as the level names above, since the loop below uses one index for both.
    long long* counts[] = {&s.beginnerCount, &s.amateurCount, &s.proCount, &s.eliteCount,
                           &s.championCount};
    // Takes whatever events the file lists, not just the four codes, and adds each level across
    // them. If two events had 100 and 150 athletes at "Pro", proCount would be 250.
    for (const auto& [code, entry] : events.items()) {
        const Json& event = objectOrEmpty(&entry, "events");
        for (std::size_t i = 0; i < 5; ++i) {
            const Json* level = json::child(event, levels[i]);
            // A level that is missing or not an object is skipped, whereas an event of the wrong
            // kind throws.
            if (level && level->is_object())
                *counts[i] += countOf(*level, "total_athletes");
        }
    }
    // Summed from the five levels after the loop, so the total on the slide matches the columns of
    // its table.
    for (long long* c : counts)
        s.rankMeAthletes += *c;
    return s;
}

// Derives the buttons from the slide's own data. A mode slide gets launch and next, the closing
// slide gets close alone, and the intro gets skip while its primary action stays at the default.
SlideActions tourActions(const AcademySlide& slide) {
    SlideActions a;
    // Tested before launchKey, so a closing slide closes the tour even if it were given a mode to
    // launch.
    if (slide.isClosing)
        a.primary = SlideActions::Primary::closeTour;
    else if (slide.launchKey) {
        a.primary = SlideActions::Primary::launch;
        a.launchKey = slide.launchKey;
    }
    // Index 0 belongs to both intro and closing, so neither gets a next button.
    a.next = slide.index >= 1;
    a.skip = slide.key == "intro";
    return a;
}

// A ticked box counts only when the tour is closed through the dismiss action; closing it another
// way leaves the stored choice as it was.
bool closeRecordsDismissal(bool dismissAction, bool dontShowAgain) {
    return dismissAction && dontShowAgain;
}

// False when the dismissal is already stored, so launching a mode doesn't record it a second time.
bool launchRecordsDismissal(bool dontShowAgain, bool storedDismissed) {
    return dontShowAgain && !storedDismissed;
}

// Steps are tested from the widest down, and each lower limit belongs to its step: 1600 gives
// 1400, 1599 gives 1100 and 1099 gives 720.
int maxCardWidth(int screenWidth) {
    if (screenWidth >= 1600)
        return 1400;
    if (screenWidth >= 1100)
        return 1100;
    if (screenWidth >= 700)
        return 720;
    // The cast drops the fraction: 699 gives 664.05 and so 664.
    return static_cast<int>(screenWidth * 0.95);
}

}  // namespace academy_tour
}  // namespace korvex
