/*
 * Gives the Academy tests a private assets folder, a blocking load of the competition data and
 * ready-made finals entries. A test creates AssetsFolder first, writes its files, and only then
 * runs code that reads them, since the text cache is cleared just at the start and end of the
 * folder's life.
 */
#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <string>
#include <vector>

#include "academy/asset_text.h"
#include "academy/competition_data_service.h"
#include "core/assets_dir.h"
#include "core/json.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace korvex::test {

// Points the assets folder at a fresh folder for the fixture's lifetime; files go under
// "competitions/".
class AssetsFolder {
public:
    // The old value is read in the initialiser list, before the body overwrites the variable.
    // Clearing the cache last drops texts read from the previous folder.
    AssetsFolder() : previous_(qgetenv(kAssetsDirVariable)) {
        qputenv(kAssetsDirVariable, QByteArray::fromStdString(dir_.path()));
        QDir().mkpath(QString::fromStdString(dir_.path("competitions")));
        asset_text::clearCache();
    }
    ~AssetsFolder() {
        // A variable that was set but empty looks the same as an unset one here, and is unset
        // afterwards.
        if (previous_.isEmpty())
            qunsetenv(kAssetsDirVariable);
        else
            qputenv(kAssetsDirVariable, previous_);
        asset_text::clearCache();
    }
    AssetsFolder(const AssetsFolder&) = delete;
    AssetsFolder& operator=(const AssetsFolder&) = delete;

    std::string path(const std::string& name) const { return dir_.path("competitions/" + name); }
    void write(const std::string& name, const std::string& text) const {
        QFile f(QString::fromStdString(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    void write(const std::string& name, const Json& json) const { write(name, json::dump(json)); }

private:
    TempFolder dir_;
    QByteArray previous_;
};

// Loads the service and waits for its completion (real file reads off the thread).
inline void loadAndWait(CompetitionDataService& service) {
    // The helper returns void because ASSERT_TRUE needs that. The callback sets the flag, and
    // waitUntil gives up after 30 seconds.
    bool done = false;
    service.initialize([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 30000));
}

// A recorded finals entry with `shots` shot scores.
inline Json finalsEntryJson(const std::string& name, const std::string& nation, int rank,
                            const std::vector<double>& scores, const std::string& competition,
                            const std::string& city = "Town",
                            const std::string& date = "2024-05-01") {
    // Shot numbers start at 1 and the totals are derived from the scores: {10.5, 9.5} gives shots
    // 1 and 2, total_numeric 20.0, num_shots 2 and a single series of 20.0.
    Json shots = Json::array();
    double total = 0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        shots.push_back(Json{{"shot_number", static_cast<int>(i) + 1},
                             {"score", scores[i]},
                             {"inner_ten", false},
                             {"x", 0.0},
                             {"y", 0.0}});
        total += scores[i];
    }
    return Json{{"name", name},
                {"nation", nation},
                {"rank", rank},
                {"total_numeric", total},
                {"num_shots", static_cast<int>(scores.size())},
                {"series", Json::array({total})},
                {"shots", shots},
                {"competition", competition},
                {"city", city},
                {"date", date}};
}

}  // namespace korvex::test
