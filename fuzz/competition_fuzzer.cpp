// A competition data file as a user may replace it (a recorded one of their own): the loader of
// the championship, finals and difficulty files and the per-request read of a shadow file, then
// every query the Academy modes run over what was loaded. The assets folder is one per process;
// only the file under test lies in it. The load is read on this thread (the program reads it on
// a worker, which adds nothing to the read and would cost a thread hand-over per input).
//
// Input: byte 0 picks the file (championship, one of the four finals files, difficulty, one of
// the shadow files); the rest is its text.
#include <QFile>
#include <cstdint>
#include <string>

#include "academy/asset_text.h"
#include "academy/competition_data.h"
#include "academy/competition_data_service.h"
#include "core/assets_dir.h"
#include "fuzz_support.h"

namespace {

using namespace korvex;

QString competitions() { return fuzz::processFolder() + QStringLiteral("/assets/competitions"); }

void query(CompetitionDataService& data) {
    for (std::string_view c : kCompetitionEventCodes) {
        const std::string code(c);
        const auto tiers = data.getFinalsCompetitionsByTier(code);
        for (const auto& [tier, list] : tiers) {
            for (const FinalsCompetitionInfo& info : list)
                (void)data.getFinalistsOf(info.name, info.city, info.date, code);
            (void)data.loadShadowFinalsGoldMedalists(code, tier);
        }
        (void)data.getShadowFinalsGoldMedalistCounts(code);
        (void)data.getFinalists("", code);
        (void)data.getFinalists("World", code);
        for (const SimCompetition& sim : data.getSimCompetitionsForEvent(code)) {
            (void)sim.year();
            (void)data.getSimCompetition(sim.id);
            (void)data.getSimFieldSize(sim.id, code);
            for (const CompetitorResult& r : data.getSimQualificationField(sim.id, code))
                (void)r;
        }
        for (const DifficultyLevel& level : data.getDifficultyLevels(code))
            (void)data.getAthleteCount(code, level.level);
        for (std::string_view level : kDifficultyLevelNames)
            (void)data.getDifficultyAthletes(code, std::string(level));
    }
    (void)data.isSampleData();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv(kAssetsDirVariable, (fuzz::processFolder() + QStringLiteral("/assets")).toUtf8());
    fuzz::initialize(argc, argv);
    QDir().mkpath(competitions());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned pick = data[0] % 26;
    std::string path;
    std::string shadowCode, shadowLevel;
    if (pick == 0) {
        path = CompetitionDataService::kChampionshipPath;
    } else if (pick <= 4) {
        path = CompetitionDataService::finalsPath(std::string(kCompetitionEventCodes[pick - 1]));
    } else if (pick == 5) {
        path = CompetitionDataService::kDifficultyPath;
    } else {
        shadowCode = std::string(kCompetitionEventCodes[(pick - 6) / 5]);
        shadowLevel = std::string(kDifficultyLevelNames[(pick - 6) % 5]);
        path = *CompetitionDataService::shadowFilePath(shadowCode, shadowLevel);
    }
    // Only the previous input's file is there to remove (the loader writes nothing).
    static QString previous;
    const QString file = fuzz::processFolder() + "/assets/" + QString::fromStdString(path);
    if (!previous.isEmpty() && previous != file)
        QFile::remove(previous);
    previous = file;
    fuzz::writeFile(file, fuzz::bytes(data + 1, size - 1));
    asset_text::clearCache();

    CompetitionDataService service;
    service.setRandomIndex([](std::size_t n) {
        if (n == 0)
            fuzz::finding("a random pick among nothing");
        return n - 1;
    });
    if (!shadowCode.empty()) {
        for (const CompetitorResult& r : service.loadShadowOpponents(shadowCode, shadowLevel))
            (void)r;
    } else {
        service.initializeHere();
        if (!service.isLoaded())
            fuzz::finding("the load did not finish");
        query(service);
    }
    fuzz::clearLog();
    return 0;
}
