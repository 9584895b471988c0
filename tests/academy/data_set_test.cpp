// The bundled synthetic data set: the generator gives the committed files byte for byte, and the
// files hold what the competitions rely on (scores from positions, sums, bands, counts, the order
// of eliminations).
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "academy/competition_data_service.h"
#include "academy_test_support.h"
#include "core/format.h"
#include "core/scoring/target_scorer.h"

namespace korvex {
namespace {

// An absolute path fixed at build time, so the tests find the committed files whatever the working
// directory is.
const QString kSourceAssets = QStringLiteral(KORVEX_SOURCE_DIR "/assets");

// A file that cannot be opened gives empty bytes, the same as an empty file, so callers that
// compare contents must also test for emptiness.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing file reaches the parser as empty text, which makes it throw, so the test fails at once
// instead of going on with no data.
Json readJson(const std::string& name) {
    return json::parse(
        readFile(kSourceAssets + "/competitions/" + QString::fromStdString(name)).toStdString());
}

std::int64_t tenthsOf(const Json& v) {
    return toTenths(v.get<double>());
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test: APM
// and APW pass, ARM and ARW do not.
bool isPistol(const std::string& code) {
    return code.rfind("AP", 0) == 0;
}

// Lowest and highest whole score for each level, both included, in the order of
// kDifficultyLevelNames. Decimal totals are floored before the comparison, so 604.7 counts as 604
// and no total falls between 604 and 605. 9999 stands for the open end, where the JSON holds null.
const std::map<std::string, std::vector<std::pair<int, int>>> kBands = {
    {"APM", {{520, 549}, {550, 564}, {565, 574}, {575, 579}, {580, 9999}}},
    {"APW", {{515, 544}, {545, 559}, {560, 569}, {570, 575}, {576, 9999}}},
    {"ARM", {{570, 604}, {605, 617}, {618, 624}, {625, 629}, {630, 9999}}},
    {"ARW", {{570, 604}, {605, 616}, {617, 623}, {624, 628}, {629, 9999}}},
};

// Requires exactly two words, each a capital followed by small letters; regex_match has to cover
// the whole name. The pattern is static so that it is compiled once for the many calls.
void expectName(const std::string& name) {
    static const std::regex kName("[A-Z][a-z]+ [A-Z][a-z]+");
    EXPECT_TRUE(std::regex_match(name, kName)) << name;
}

// The result's series and totals are the sums of its shots (tenths, or whole rings for an air
// pistol qualification), and its text reads "<total>-<inner tens>x".
void expectQualificationSums(const Json& e, const std::string& code, const Json* shots) {
    const bool ap = isPistol(code);
    std::int64_t seriesSum = 0;
    for (const Json& s : e["series"]) {
        // The value alone would not tell 95 from 95.0, so the JSON type is tested too: a pistol
        // series must be stored as an integer.
        if (ap) {
            EXPECT_TRUE(s.is_number_integer());
        }
        seriesSum += tenthsOf(s);
    }
    EXPECT_EQ(seriesSum, tenthsOf(e["total_numeric"])) << e["name"];
    if (ap) {
        EXPECT_TRUE(e["total_numeric"].is_number_integer());
    }
    // Pistol totals are shown without decimals and rifle totals with one, as in "575-20x" and
    // "620.1-40x".
    const std::string shown = ap ? format::integer(e["total_numeric"].get<long long>())
                                 : format::fixed(e["total_numeric"].get<double>(), 1);
    EXPECT_EQ(e["total"].get<std::string>(),
              shown + "-" + std::to_string(e["inner_tens"].get<int>()) + "x");
    // Records without shots pass null and are checked for their series and text only.
    if (!shots)
        return;
    // The loop below indexes 60 shots and so depends on this check. A failed ASSERT leaves only
    // this helper; the calling test goes on with its next record.
    ASSERT_EQ(shots->size(), 60u);
    std::int64_t total = 0;
    int inner = 0;
    for (std::size_t i = 0; i < 60; ++i) {
        const Json& s = (*shots)[i];
        // A pistol shot counts its whole rings, times 10 to stay in tenths: 10.4 gives 10, then
        // 100. The small addend keeps a score stored a hair under a whole number from losing a
        // ring. A rifle shot counts its tenths, so 10.4 gives 104.
        total += ap ? 10 * static_cast<std::int64_t>(std::floor(s["score"].get<double>() + 1e-9))
                    : tenthsOf(s["score"]);
        inner += s["inner_ten"].get<bool>() ? 1 : 0;
        // True for the tenth shot of each series. At i = 19 the inner loop adds shots 10 to 19 and
        // compares them with series 1.
        if (i % 10 == 9) {
            std::int64_t series = 0;
            for (std::size_t k = i - 9; k <= i; ++k)
                series += ap ? 10 * static_cast<std::int64_t>(
                                        std::floor((*shots)[k]["score"].get<double>() + 1e-9))
                             : tenthsOf((*shots)[k]["score"]);
            EXPECT_EQ(series, tenthsOf(e["series"][i / 10]));
        }
    }
    EXPECT_EQ(total, tenthsOf(e["total_numeric"]));
    EXPECT_EQ(inner, e["inner_tens"].get<int>());
}

// Each shot's score and inner-ten flag are what the program's scorer gives for its position.
void expectShotsScoreByPosition(const Json& shots, const std::string& code) {
    // The two events score the same position differently, so the scorer must match the event
    // before any shot is compared.
    const std::unique_ptr<TargetScorer> scorer =
        isPistol(code) ? std::unique_ptr<TargetScorer>(new AirPistol10mScorer)
                       : std::unique_ptr<TargetScorer>(new AirRifle10mScorer);
    for (const Json& s : shots) {
        // Stored positions are a thousandth of the unit that the scorer takes: x = 0.003 and y =
        // 0.004 become 3 and 4, a distance of 5.
        const double distance =
            std::hypot(s["x"].get<double>() * 1000, s["y"].get<double>() * 1000);
        const ScoredDistance scored = scoreDistance(*scorer, distance);
        // The first shot that differs ends the check and is printed whole, which keeps one wrong
        // rule from filling the output with thousands of lines.
        ASSERT_EQ(toTenths(scored.decimalScore), tenthsOf(s["score"])) << s.dump();
        ASSERT_EQ(scored.isInnerTen, s["inner_ten"].get<bool>()) << s.dump();
    }
}

TEST(DataSet, GeneratorRewritesTheCommittedFilesByteForByte) {
    test::TempFolder out;
    QProcess python;
    // The generator writes into a temporary folder, so the committed files are compared but not
    // touched.
    python.start(QStringLiteral(KORVEX_PYTHON3),
                 {QStringLiteral(KORVEX_SOURCE_DIR "/scripts/make_competition_data.py"),
                  QStringLiteral("--out"), QString::fromStdString(out.path("data"))});
    // Waits up to two minutes. The exit code is tested separately, since a script that stops with
    // an error also counts as finished.
    ASSERT_TRUE(python.waitForFinished(120000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList names =
        QDir(kSourceAssets + "/competitions").entryList({"*.json"}, QDir::Files, QDir::Name);
    // Four finals files, twenty shadow files (four events by five levels), the championship file
    // and the difficulty file make 26.
    ASSERT_EQ(names.size(), 26);
    // The loop below goes through the committed names only, so this count is what catches an extra
    // file from the generator.
    EXPECT_EQ(
        QDir(QString::fromStdString(out.path("data"))).entryList({"*.json"}, QDir::Files).size(),
        26);
    for (const QString& name : names) {
        const QByteArray committed = readFile(kSourceAssets + "/competitions/" + name);
        const QByteArray made = readFile(QString::fromStdString(out.path("data/")) + name);
        // readFile gives empty bytes for a file it cannot open, so two unreadable files would
        // compare as equal without this check.
        EXPECT_FALSE(committed.isEmpty()) << name.toStdString();
        EXPECT_TRUE(committed == made) << name.toStdString() << " differs from the generator's";
    }
    EXPECT_TRUE(readFile(kSourceAssets + "/competitions/README.md").contains("synthetic"));
}

TEST(DataSet, FinalsAreSimulatedFinalsOfTheRightShape) {
    for (std::string_view c : kCompetitionEventCodes) {
        const std::string code(c);
        SCOPED_TRACE(code);
        const Json file = readJson("10m_finals_" + code + ".json");
        const Json& entries = file["entries"];
        // 24 finals of eight athletes and 2 of six make 192 + 12 = 204, in line with the group
        // sizes checked at the end of the loop.
        EXPECT_EQ(entries.size(), 204u);
        std::map<std::string, std::vector<const Json*>> finals;
        // A final is known by competition, city and date together, because the same competition
        // name occurs in more than one city. The groups hold pointers into the parsed file, which
        // outlives them.
        for (const Json& e : entries)
            finals[e["competition"].get<std::string>() + "_" + e["city"].get<std::string>() + "_" +
                   e["date"].get<std::string>()]
                .push_back(&e);
        std::map<std::size_t, int> sizes;
        for (auto& [key, group] : finals) {
            ++sizes[group.size()];
            std::set<std::string> names;
            std::map<int, const Json*> byRank;
            for (const Json* e : group) {
                EXPECT_TRUE(names.insert((*e)["name"].get<std::string>()).second) << key;
                expectName((*e)["name"]);
                byRank[(*e)["rank"].get<int>()] = e;
                const int shots = (*e)["num_shots"].get<int>();
                const int rank = (*e)["rank"].get<int>();
                // The athlete placed 8 leaves after 12 shots, and each better place lasts two
                // shots longer: 14 for place 7, up to 22 for place 3. Places 1 and 2 both fire 24.
                EXPECT_EQ(shots, rank <= 2 ? 24 : 12 + 2 * (8 - rank));
                ASSERT_EQ((*e)["shots"].size(), static_cast<std::size_t>(shots));
                // The first ten shots form two series and each further pair forms one: 12 shots
                // give 3 series and 24 give 9.
                EXPECT_EQ((*e)["series"].size(), static_cast<std::size_t>(2 + (shots - 10) / 2));
                expectShotsScoreByPosition((*e)["shots"], code);
                std::int64_t sum = 0;
                for (const Json& s : (*e)["shots"])
                    sum += tenthsOf(s["score"]);
                EXPECT_EQ(sum, tenthsOf((*e)["total_numeric"]));
                // A finalist averages 10.0 to 10.7 (air rifle) or 9.4 to 10.4 (air pistol).
                const std::int64_t low = isPistol(code) ? 94 : 100;
                const std::int64_t high = isPistol(code) ? 104 : 107;
                // The limits are tenths per shot, so multiplying by the number of shots avoids a
                // division. For 24 rifle shots the sum must lie between 2400 and 2568.
                EXPECT_GE(sum, low * shots);
                EXPECT_LE(sum, high * shots);
                std::int64_t seriesSum = 0;
                for (const Json& s : (*e)["series"])
                    seriesSum += tenthsOf(s);
                EXPECT_EQ(seriesSum, sum);
            }
            // The elimination check looks up places 1 to 8, and at() would throw for a place that
            // a smaller group does not have.
            if (group.size() != 8)
                continue;
            // After 12, 14, ..., 22 shots the athlete placed 8, 7, ..., 3 was strictly lowest of
            // those still in; the winner beat the runner-up.
            for (int out = 8; out >= 3; --out) {
                // The shots fired when this place is decided: 12 for place 8 and 22 for place 3.
                // That is also the full number of shots of the athlete who leaves, and those
                // placed better have at least as many, so the index below stays in range.
                const std::size_t fired = static_cast<std::size_t>(12 + 2 * (8 - out));
                auto totalAfter = [&](const Json* e) {
                    std::int64_t t = 0;
                    for (std::size_t i = 0; i < fired; ++i)
                        t += tenthsOf((*e)["shots"][i]["score"]);
                    return t;
                };
                // The comparison is strict: a tie for the lowest total would leave open who has to
                // go.
                for (int other = 1; other < out; ++other)
                    EXPECT_LT(totalAfter(byRank.at(out)), totalAfter(byRank.at(other)))
                        << key << " rank " << out << " vs " << other;
            }
            EXPECT_GT(tenthsOf((*byRank.at(1))["total_numeric"]),
                      tenthsOf((*byRank.at(2))["total_numeric"]));
        }
        EXPECT_EQ(sizes, (std::map<std::size_t, int>{{6, 2}, {8, 24}}));
    }
    test::AssetsFolder unused;
    // Points the service at the committed files instead of a fixture folder, and has to be set
    // before the load begins.
    qputenv(kAssetsDirVariable, kSourceAssets.toUtf8());
    CompetitionDataService service;
    test::loadAndWait(service);
    for (std::string_view c : kCompetitionEventCodes) {
        const auto tiers = service.getFinalsCompetitionsByTier(std::string(c));
        // The three tiers list 10 + 7 + 7 = 24 finals, as many as there are finals with eight
        // athletes.
        EXPECT_EQ(tiers.at(FinalsCompetitionTier::international).size(), 10u);
        EXPECT_EQ(tiers.at(FinalsCompetitionTier::regional).size(), 7u);
        EXPECT_EQ(tiers.at(FinalsCompetitionTier::nationalOpen).size(), 7u);
        std::set<std::string> cities;
        for (const FinalsCompetitionInfo& f : tiers.at(FinalsCompetitionTier::nationalOpen))
            if (f.name == "National Championship 2024")
                cities.insert(f.city);
        // One competition name held in two cities must stay two finals; grouping by name alone
        // would merge them.
        EXPECT_EQ(cities.size(), 2u);
        // Both are reachable by name, city and date.
        for (const FinalsCompetitionInfo& f : tiers.at(FinalsCompetitionTier::nationalOpen)) {
            // The service returns seven athletes for a final that holds eight in the file. The
            // size is asserted first because front() needs a list that is not empty.
            const auto seven = service.getFinalistsOf(f.name, f.city, f.date, std::string(c));
            ASSERT_EQ(seven.size(), 7u);
            EXPECT_EQ(seven.front().city, f.city);
        }
        const auto gold = service.getShadowFinalsGoldMedalistCounts(std::string(c));
        // One gold medalist for each of the ten international finals.
        EXPECT_EQ(gold.at(FinalsCompetitionTier::international), 10);
    }
    EXPECT_TRUE(service.isSampleData());
}

TEST(DataSet, QualificationFilesHoldTheirCountsBandsAndSums) {
    const Json sim = readJson("10m_championship_sim.json");
    const Json& competitions = sim["competitions"];
    ASSERT_EQ(competitions.size(), 24u);
    std::map<std::string, const Json*> byId;
    // Year-first dates sort as text in the order of time, so min and max on strings are enough.
    // "9999" lies after the dates in use and the empty string before them, which makes both good
    // starting values.
    std::string first = "9999", last;
    std::map<std::string, int> categories;
    for (const Json& c : competitions) {
        byId[c["id"]] = &c;
        first = std::min(first, c["date"].get<std::string>());
        last = std::max(last, c["date"].get<std::string>());
        // One competition leaves its category out on purpose. Counting it under "(none)" keeps it
        // apart from those that name "national", the default that the reader gives.
        ++categories[c.contains("category") ? c["category"].get<std::string>() : "(none)"];
    }
    EXPECT_GE(first, "2023-02-01");
    EXPECT_EQ(last, "2026-03-22");
    EXPECT_EQ(categories, (std::map<std::string, int>{{"(none)", 1},
                                                      {"continental", 5},
                                                      {"international", 8},
                                                      {"national", 5},
                                                      {"regional", 5}}));
    std::size_t total = 0;
    for (std::string_view c : kCompetitionEventCodes) {
        const std::string code(c);
        std::map<std::string, std::vector<const Json*>> fields;
        for (const Json& e : sim["entries"][code]) {
            // An entry that names an unknown competition makes at() throw. The next check makes
            // sure that the competition really holds this event.
            const Json* competition = byId.at(e["competition_id"]);
            const auto& events = (*competition)["events"];
            EXPECT_NE(std::find(events.begin(), events.end(), Json(code)), events.end());
            fields[e["competition_id"]].push_back(&e);
            expectQualificationSums(e, code, nullptr);
            ++total;
        }
        for (auto& [id, field] : fields) {
            EXPECT_GE(field.size(), 15u);
            EXPECT_LE(field.size(), 100u);
            std::set<std::string> names;
            for (std::size_t i = 0; i < field.size(); ++i) {
                EXPECT_TRUE(names.insert((*field[i])["name"].get<std::string>()).second);
                // Entries were collected in file order, so this demands that each field is stored
                // by rank, from 1 upwards with no gaps or shared places.
                EXPECT_EQ((*field[i])["rank"].get<std::size_t>(), i + 1);
                if (i) {
                    // Pairs compare the total first and the inner tens second, so equal totals are
                    // ranked by inner tens. Athletes equal in both may follow in either order.
                    const auto a = std::make_pair(tenthsOf((*field[i - 1])["total_numeric"]),
                                                  (*field[i - 1])["inner_tens"].get<int>());
                    const auto b = std::make_pair(tenthsOf((*field[i])["total_numeric"]),
                                                  (*field[i])["inner_tens"].get<int>());
                    EXPECT_GE(a, b);
                }
            }
        }
    }
    // The count in the metadata must match the entries actually found under the events, added up
    // over the loops above.
    EXPECT_EQ(sim["metadata"]["total_entries"].get<std::size_t>(), total);
    EXPECT_EQ(sim["metadata"]["sample"], true);

    const Json difficulty = readJson("difficulty_levels.json");
    const int counts[] = {120, 140, 130, 80, 30};
    const int shadowCounts[] = {30, 30, 25, 20, 15};
    for (std::string_view c : kCompetitionEventCodes) {
        const std::string code(c);
        SCOPED_TRACE(code);
        // Declared outside the level loop, so a name may occur once in the whole event, while the
        // opponents' set below starts afresh for each shadow file.
        std::set<std::string> names;
        for (std::size_t l = 0; l < kDifficultyLevelNames.size(); ++l) {
            const std::string level(kDifficultyLevelNames[l]);
            const Json& block = difficulty["events"][code][level];
            ASSERT_EQ(block["athletes"].size(), static_cast<std::size_t>(counts[l]));
            EXPECT_EQ(block["total_athletes"].get<int>(), counts[l]);
            const auto [lo, hi] = kBands.at(code)[l];
            EXPECT_EQ(difficulty["levels"][code][l]["min_score"].get<int>(), lo);
            // Only the last level is open at the top; the four below it must have a number.
            EXPECT_EQ(difficulty["levels"][code][l]["max_score"].is_null(), l == 4);
            for (const Json& a : block["athletes"]) {
                EXPECT_TRUE(names.insert(a["name"].get<std::string>()).second);
                const int whole = static_cast<int>(std::floor(a["total_numeric"].get<double>()));
                EXPECT_TRUE(whole >= lo && whole <= hi) << whole;
                expectQualificationSums(a, code, nullptr);
            }

            // Level names are lowered for the file name, as in "Beginner" and
            // "10m_shadow_APM_beginner.json".
            const Json shadow =
                readJson("10m_shadow_" + code + "_" +
                         QString::fromStdString(level).toLower().toStdString() + ".json");
            ASSERT_EQ(shadow["entries"].size(), static_cast<std::size_t>(shadowCounts[l]));
            int undated = 0;
            std::set<std::string> opponents;
            for (const Json& e : shadow["entries"]) {
                EXPECT_TRUE(opponents.insert(e["name"].get<std::string>()).second);
                expectName(e["name"]);
                undated += e.contains("date") ? 0 : 1;
                // Date and competition are present or absent together, so an undated opponent has
                // no source to show. Each shadow file must contain exactly two of these.
                EXPECT_EQ(e.contains("competition"), e.contains("date"));
                const int whole = static_cast<int>(std::floor(e["total_numeric"].get<double>()));
                EXPECT_TRUE(whole >= lo && whole <= hi) << whole;
                // Shadow entries carry their 60 shots, so here the series and totals are
                // recomputed from the shots, and the next call checks each score against its
                // position.
                expectQualificationSums(e, code, &e["shots"]);
                expectShotsScoreByPosition(e["shots"], code);
            }
            EXPECT_EQ(undated, 2);
        }
    }
}

}  // namespace
}  // namespace korvex
