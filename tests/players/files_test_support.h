/*
 * Builds throwaway surroundings for tests that write files: temp folders stand in for the user's
 * folders, and process-wide overrides send folder lookups and file dialogs to them. The
 * environment installs the overrides when it is built and clears them when it goes, so a test
 * keeps it alive for as long as the code it drives. Tests compare snapshots of files, folders and
 * row counts taken before and after an action. Two free builders make shots and sessions with
 * predictable totals.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/settings_service.h"
#include "platform/file_dialogs.h"
#include "platform/player_dialogs.h"
#include "platform/user_folders.h"
#include "players_test_support.h"
#include "support/fake_file_dialogs.h"

namespace korvex::test {

// A database on a temp file, HOME (with a Downloads folder) and the documents folder in temp
// folders, settings in a temp INI file, and fake file dialogs. Nothing touches the real home.
class FilesEnv : public PlayersDb {
public:
    // The folders are made before the overrides point at them. Of the home's subfolders just
    // Downloads is created, so the export and backup folders below are plain paths until something
    // makes them.
    FilesEnv() {
        root_ = QString::fromStdString(rootDir_.path());
        home_ = root_ + "/home";
        docs_ = root_ + "/docs";
        QDir().mkpath(home_ + "/Downloads");
        QDir().mkpath(docs_);
        setUserFolderEnvOverride(UserFolderEnv{home_, std::nullopt});
        setDocumentsFolderOverride(docs_);
        dialogs_ = std::make_shared<FakeFileDialogs>();
        setFileDialogsOverride(dialogs_);
    }
    // The overrides go first, while rootDir_ is still alive, because members are destroyed after
    // this body. Leaving them set would carry this test's paths into the next one.
    ~FilesEnv() {
        setFileDialogsOverride(nullptr);
        setDocumentsFolderOverride({});
        setUserFolderEnvOverride(std::nullopt);
    }

    QString root() const { return root_; }
    QString home() const { return home_; }
    QString docs() const { return docs_; }
    QString exportFolder() const { return home_ + "/Downloads/Korvex"; }
    QString backupFolder() const { return home_ + "/Documents/Korvex/auto_backups"; }
    FakeFileDialogs& dialogs() { return *dialogs_; }
    // The path is captured by value, so the returned function does not depend on this object. Each
    // call opens a new service on the same INI file.
    std::function<SettingsService()> settingsFn() const {
        const QString ini = root_ + "/settings.ini";
        return [ini] { return SettingsService(ini, nullptr); };
    }
    SettingsService settings() const { return settingsFn()(); }

    // Every file under the temp root (but the database) with its size and bytes' hash.
    std::map<QString, QByteArray> files(const QString& skipUnder = {}) const {
        // Maps the full path to the file's whole content, so two equal maps mean the same names
        // and the same bytes. skipUnder is a plain text prefix: "/a/b" also skips "/a/bc".
        std::map<QString, QByteArray> out;
        QDirIterator it(root_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains("korvex.db") || path.endsWith("settings.ini"))
                continue;
            if (!skipUnder.isEmpty() && path.startsWith(skipUnder))
                continue;
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            out[path] = f.readAll();
        }
        return out;
    }
    std::vector<std::string> folders() const {
        std::vector<std::string> out;
        QDirIterator it(root_, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.push_back(it.next().toStdString());
        // The iterator promises no order, so sorting makes two listings comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Row counts of the player tables.
    std::vector<long long> counts() {
        return {count(db(), "players"),  count(db(), "player_events"),
                count(db(), "sessions"), count(db(), "series"),
                count(db(), "shots"),    count(db(), "sighting_shots")};
    }

private:
    TempFolder rootDir_;
    QString root_, home_, docs_;
    std::shared_ptr<FakeFileDialogs> dialogs_;
};

inline Shot testShot(int i, double decimal = 10.2, ShotType type = ShotType::match) {
    // The whole score is the decimal one cut off, so 10.2 gives 10 and no inner ten. The index i
    // also shifts x and the seconds, which keeps the shots of a series distinct.
    return Shot{.x = 0.5 + i,
                .y = -1.25,
                .score = static_cast<int>(decimal),
                .decimalScore = decimal,
                .isInnerTen = decimal >= 10.5,
                .timestamp = DateTime::local(2024, 5, 1, 10, 1, i, 125),
                .type = type,
                .shotIndex = i};
}

// A session of `seriesCount` series of `shots` match shots and `sighting` sighting shots.
inline Session testSession(const std::string& id, const std::string& playerId, int seriesCount = 2,
                           int shots = 3, int sighting = 1, MatchMode mode = MatchMode::match60) {
    Session s{.id = id,
              .playerId = playerId,
              .matchType = mode,
              .status = "complete",
              .startTime = DateTime::local(2024, 5, 1, 10, 0, 0),
              .lastUpdated = DateTime::local(2024, 5, 1, 10, 30, 0),
              .elapsedTime = std::chrono::seconds(1800),
              .currentPhase = MatchPhase::complete};
    for (int r = 0; r < seriesCount; ++r) {
        Series series{.id = id + "_r" + std::to_string(r), .sessionId = id, .index = r};
        for (int i = 0; i < shots; ++i) {
            // With three shots the decimals are 9.0, 9.1 and 9.2, so a series totals 27 and 27.3,
            // and two series 54 and 54.6. Sighting shots add to neither total.
            series.shots.push_back(testShot(i, 9.0 + 0.1 * i));
            series.totalScore += series.shots.back().score;
            series.decimalTotalScore += series.shots.back().decimalScore;
        }
        for (int i = 0; i < sighting; ++i)
            series.sightingShots.push_back(testShot(i, 8.4, ShotType::sighting));
        s.totalScore += series.totalScore;
        s.totalDecimalScore += series.decimalTotalScore;
        s.series.push_back(series);
    }
    return s;
}

}  // namespace korvex::test
