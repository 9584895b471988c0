// The console's line rules, the shot-card reader and the bounded log with its list model.
#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>

#include "calibration/console_log.h"
#include "calibration/console_log_model.h"

namespace korvex::console_view {
namespace {

// A line counts by its known opening text or by the keys in its JSON. The keys are case-sensitive:
// capital S, X and Y pass, but a lower-case s does not stand in for "shot". The keys alone,
// without braces, are not enough.
TEST(ConsoleLines, ShotLineTest) {
    const std::pair<const char*, bool> cases[] = {
        {">> SHOT DETECTED: Score=9.4 distance=5.20", true},
        {">> Echo reply received", true},
        {">> TARGET NAME: LANE01", true},
        {"Waiting for device info (ECHO sent)", true},
        {">> MISS SHOT: (0,0) coordinates due to miss condition", true},
        {R"(>> RECEIVED JSON: {"x":1,"y":2,"shot":3})", true},
        {R"(>> RECEIVED JSON: {"x":1,"y":2})", false},
        {R"(>> SHOT JSON: {"S":1,"X":2,"Y":3})", true},
        {R"(>> SHOT JSON: {"s":1,"x":2,"y":3})", false},
        {R"("x": "y": "shot": without braces)", false},
        {">> SENT: {\"LED_BRIGHT\":50}", false},
        {"Player profile loaded", false},
    };
    for (auto [line, shot] : cases)
        EXPECT_EQ(isShotMessage(line), shot) << line;
}

// The direction prefix is tested before the word ERROR, so sent and received lines keep their own
// colour whatever they contain. Only the upper-case word turns another line red.
TEST(ConsoleLines, ColourRules) {
    const std::pair<const char*, QRgb> cases[] = {
        {">> SENT: ERROR in text", kGrey},
        {">> SENT JSON: {}", kGrey},
        {">> RECEIVED: ERROR", kGreen},
        {">> RECEIVED JSON: {}", kGreen},
        {">> ERROR: Cannot send command: Not connected", kRed},
        {"an error in lower case", kGrey},
        {"anything else", kGrey},
    };
    for (auto [line, colour] : cases)
        EXPECT_EQ(messageColor(line), colour) << line;
}

TEST(ConsoleLines, RowRules) {
    using K = ConsoleRow::Kind;
    struct Case {
        const char* line;
        ConsoleFilters filters;
        K kind;
    };
    // The values are positional: shot lines only, raw lines shown, JSON formatted, then the filter
    // text. The last three sets each change one thing from an earlier one.
    const ConsoleFilters all{false, false, true, ""};
    const ConsoleFilters allPlain{false, false, false, ""};
    const ConsoleFilters allRaw{false, true, true, ""};
    const ConsoleFilters shots{true, false, true, ""};
    const ConsoleFilters shotsFiltered{true, false, true, "lane"};
    // A raw SENT or RECEIVED line is hidden unless raw lines are on, and text that fails to parse
    // falls back to a plain row. With shots only, a line must be a shot line and also match the
    // filter, which ignores case: "lane" finds LANE01, but the player line stays hidden.
    const Case cases[] = {
        {R"(>> SENT JSON: {"TEST":1})", all, K::formattedJson},
        {R"(>> SENT JSON: {"TEST":1})", allPlain, K::plain},
        {R"(>> SENT JSON: {"TEST":1})", shots, K::hidden},
        {R"(>> SHOT JSON: {"x":1,"y":2,"shot":1})", shots, K::formattedJson},
        {R"(>> SENT: {"TEST":1})", all, K::hidden},
        {R"(>> SENT: {"TEST":1})", allRaw, K::plain},
        {">> RECEIVED: abc", all, K::hidden},
        {">> SENT RAW: abc", all, K::hidden},
        {R"(>> RECEIVED JSON: {not json})", all, K::plain},
        {">> TARGET NAME: LANE01", shotsFiltered, K::plain},
        {">> TARGET NAME: KORVEX", shotsFiltered, K::hidden},
        {"Player loaded: lane", shotsFiltered, K::hidden},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildRow(c.line, c.filters).kind, c.kind) << c.line;

    const auto row = buildRow(R"(>> SENT JSON: {"a":{"b":1}})", all);
    EXPECT_EQ(row.formatted.prefix, ">> SENT JSON: ");
    EXPECT_EQ(row.formatted.json, "{\n  \"a\": {\n    \"b\": 1\n  }\n}");
    EXPECT_FALSE(row.received);
    EXPECT_TRUE(buildRow(R"(>> RECEIVED JSON: {"a":1})", all).received);
}

TEST(ConsoleShots, ShotCardParserTable) {
    struct Case {
        std::vector<std::string> lines;
        std::size_t cards;
        std::string num, corner;
        bool miss;
        std::optional<double> score;
    };
    // Only a SHOT JSON line with numeric coordinates makes a card; a SHOT DETECTED line adds its
    // score to a card already there. An integer T gives the corner "T3", but a name beside it or a
    // value of 3.0 falls back to "10m". Only miss 1 is a miss. A score of "10.4*" reads as 10.4,
    // and "1.2.3" as 0.0 rather than no score.
    const Case cases[] = {
        {{">> SHOT DETECTED: Score=9.4 distance=1.00"}, 0, "", "", false, {}},
        {{R"(>> SHOT JSON: {"x":1.5,"y":-2,"shot":7,"T":3})"}, 1, "#7", "T3", false, {}},
        {{R"(>> SHOT JSON: {"x":1.5,"y":-2,"shot":7,"T":3,"name":"A"})"},
         1,
         "#7",
         "10m",
         false,
         {}},
        {{R"(>> SHOT JSON: {"x":1,"y":2,"shot":1,"T":3.0})"}, 1, "#1", "10m", false, {}},
        {{R"(>> SHOT JSON: {"S":4,"X":1,"Y":2})"}, 1, "#4", "25m", false, {}},
        {{R"(>> SHOT JSON: {"x":0,"y":0,"miss":1})"}, 1, "#0", "10m", true, {}},
        {{R"(>> SHOT JSON: {"x":0,"y":0,"miss":2,"shot":null})"}, 1, "#0", "10m", false, {}},
        {{R"(>> SHOT JSON: {"x":"a","y":0,"shot":1})"}, 0, "", "", false, {}},
        {{R"(>> RECEIVED JSON: {"x":1,"y":0,"shot":1})"}, 0, "", "", false, {}},
        {{R"(>> SHOT JSON: {"x":1,"y":0,"shot":1})", ">> SHOT DETECTED: Score=10.4* distance=0.52"},
         1,
         "#1",
         "10m",
         false,
         10.4},
        {{R"(>> SHOT JSON: {"x":1,"y":0,"shot":1})", ">> SHOT DETECTED: Score=1.2.3"},
         1,
         "#1",
         "10m",
         false,
         0.0},
    };
    for (const auto& c : cases) {
        ConsoleLog log;
        for (const auto& l : c.lines)
            log.append(l);
        ASSERT_EQ(log.shots().size(), c.cards) << c.lines[0];
        // A case without cards stops here, since back() on an empty container is undefined.
        if (!c.cards)
            continue;
        const auto& s = log.shots().back();
        EXPECT_EQ(s.shotNumText(), c.num) << c.lines[0];
        EXPECT_EQ(s.cornerText(), c.corner) << c.lines[0];
        EXPECT_EQ(s.miss, c.miss) << c.lines[0];
        EXPECT_EQ(s.score, c.score) << c.lines[0];
    }
}

TEST(ConsoleShots, ExtraFieldsAreCutAfterTwelveCharacters) {
    const Json raw = json::parse(
        R"({"x":1,"y":2,"shot":1,"N":1,"ts":5,"twelve":"abcdefghijkl","thirteen":"abcdefghijklm"})");
    const auto fields = extraFields(raw);
    ASSERT_EQ(fields.size(), 2u);
    // The fields come in the order of the text; sorted by name, "thirteen" would be first. The
    // coordinate, shot, N and ts keys are left out.
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"twelve", "abcdefghijkl"}));
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"thirteen", "abcdefghijkl.."}));
}

TEST(ConsoleLogBound, KeepsTheNewestLinesAndCardsAndTheModelFollows) {
    ConsoleLog log(5, 2);
    ConsoleFilters filters{false, false, true, ""};
    ConsoleLogModel model(log, filters);
    for (int i = 0; i < 8; ++i) {
        const auto dropped =
            log.append(R"(>> SHOT JSON: {"x":1,"y":0,"shot":)" + std::to_string(i) + "}");
        // The model has to hear how many old lines the log dropped, or its rows would no longer
        // match the lines the log holds.
        model.lineAppended(dropped);
    }
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(log.shots().size(), 2u);
    EXPECT_EQ(log.shots().front().shotNumText(), "#6");
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.lineAt(0), R"(>> SHOT JSON: {"x":1,"y":0,"shot":3})");
    EXPECT_EQ(log.joined().substr(0, 35), R"(>> SHOT JSON: {"x":1,"y":0,"shot":3)");

    // The model sees this change without being handed the filters again, so they have to outlive
    // it, and refilter() is needed to rebuild the rows. The match is on the raw line: the
    // formatted text would have a space after the colon.
    filters.filterText = "shot\":7";
    model.refilter();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), ConsoleLogModel::KindRole).toInt(),
              static_cast<int>(ConsoleRow::Kind::formattedJson));
    EXPECT_EQ(model.data(model.index(0), Qt::ForegroundRole).value<QColor>(),
              QColor::fromRgba(kGrey));
}

}  // namespace
}  // namespace korvex::console_view
