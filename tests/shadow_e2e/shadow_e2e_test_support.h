#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "academy/academy_test_support.h"
#include "academy/competition_data_service.h"
#include "app/home_screen_opener.h"
#include "home_screen/home_screen_test_support.h"
#include "platform/file_dialogs.h"
#include "review_pdf/pdf_fixtures.h"
#include "support/fake_file_dialogs.h"
#include "ui/navigator.h"

namespace korvex::test {

// A shadow race as the program runs it: the real navigator over a stand-in for the Academy hub,
// the scoring screen's opener built like the program's, a fixture data folder (KORVEX_ASSETS_DIR,
// with the shipped fonts the pages and reports draw with), a temporary database, the stand-in
// target on loopback and save dialogs that answer with a file in a temporary folder.
class ShadowRaceFixture : public HomeScreenFixture {
public:
    ShadowRaceFixture() {
        copyShippedFonts();
        dialogs->saveIntoFolder = QString::fromStdString(saves.path());
        setFileDialogsOverride(dialogs);
        CompetitionDataService::setInstance(&data);
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        nav->show();
        nav->push([] { return new QLabel(QStringLiteral("academy")); });
        opener = std::make_unique<HomeScreenOpener>(
            *nav, [this](QWidget*) { return scoringServices(); },
            [](const std::optional<Player>&) -> QWidget* { return new QLabel("selector"); });
    }
    ~ShadowRaceFixture() override {
        // The pages go before the services they use.
        nav.reset();
        opener.reset();
        CompetitionDataService::setInstance(nullptr);
        setFileDialogsOverride(nullptr);
    }

    // What the program gives every scoring screen, reduced to the parts this machine has: the
    // database, the speech, the settings file and the link's options over loopback.
    HomeScreenServices scoringServices() {
        HomeScreenServices s;
        s.database = db.get();
        s.announcer = &announcer;
        const std::string ini = iniPath();
        FakeCredentialStore* keys = &keyring;
        s.settings = [ini, keys] { return SettingsService(QString::fromStdString(ini), keys); };
        LinkServices link;
        link.detection = &detection;
        options.services = link;
        s.connectionOptions = options;
        s.startConnection = false;
        s.modeChangeStepMs = 0;
        // As the program does: the training games' hooks are offered to every screen.
        s.makeGameHooks = [](std::function<MatchSession*()>) {
            return std::make_unique<GameHooks>();
        };
        return s;
    }

    HomeScreen* scoringScreen() const { return qobject_cast<HomeScreen*>(nav->top()); }

    // Connects the scoring screen's link to the stand-in target, as the toolbar's connect does.
    void connectScreen(HomeScreen& home) {
        home.connection().dropdownActions().connectTo("127.0.0.1", emu.port());
        ASSERT_TRUE(waitUntil([&] {
            return home.connection().isConnected() &&
                   home.connection().link().deviceInfo().has_value();
        }));
        drainEvents();
    }

    // The target sends one hit; returns once the screen's match has filed it.
    void fireAt(HomeScreen& home, double x, double y) {
        const int before = filedShots(home);
        emu.send(QByteArray::fromStdString(R"({"x":)" + std::to_string(x) + R"(,"y":)" +
                                           std::to_string(y) + "}"));
        ASSERT_TRUE(waitUntil([&] { return filedShots(home) > before; }));
    }
    static int filedShots(HomeScreen& home) {
        int n = 0;
        for (const Series& s : home.session().series())
            n += static_cast<int>(s.shots.size() + s.sightingShots.size());
        return n;
    }

    // The file the save dialog was answered with, once written.
    QByteArray savedFile(const QString& name) {
        const QString path = QString::fromStdString(saves.path()) + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    AssetsFolder assets;
    CompetitionDataService data;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    TempFolder saves;
    std::unique_ptr<Navigator> nav;
    std::unique_ptr<HomeScreenOpener> opener;

private:
    void copyShippedFonts() {
        const QString root = QString::fromLocal8Bit(qgetenv(kAssetsDirVariable));
        const QDir source(QStringLiteral(KORVEX_SOURCE_ASSETS) + QStringLiteral("/fonts"));
        QDir().mkpath(root + QStringLiteral("/fonts"));
        for (const QString& file : source.entryList(QDir::Files))
            QFile::copy(source.filePath(file), root + QStringLiteral("/fonts/") + file);
        QFile::copy(QStringLiteral(KORVEX_SOURCE_ASSETS) + QStringLiteral("/logotransparent.png"),
                    root + QStringLiteral("/logotransparent.png"));
    }
};

}  // namespace korvex::test
