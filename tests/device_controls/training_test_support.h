#pragma once

// A home screen stand-in for the training, player-settings and developer-tool collaborators:
// a real link to the stand-in target on a loopback port, a database in a temp folder, and the
// hooks recording what the screen would show.
#include <QLoggingCategory>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/player.h"
#include "database/database_helper.h"
#include "device/link_test_support.h"
#include "device/peer_check.h"
#include "device_controls/device_controls_hooks.h"
#include "support/test_support.h"
#include "target_emulator/target_emulator.h"

namespace korvex::device_controls::test_support {

inline Player makePlayer(const std::string& id = "p1", const std::string& name = "Ana") {
    Player p{
        .id = id, .name = name, .age = 30, .isAirPistol = false, .isMale = false, .pin = "1234"};
    p.eventType = EventType::airRifle10m;
    return p;
}

inline Json map1(const char* key, int value) {
    Json m = Json::object();
    m[key] = value;
    return m;
}

struct Station {
    Station() {
        QLoggingCategory::setFilterRules(
            QStringLiteral("korvex.device.debug=false\nkorvex.training.*.debug=false\nkorvex."
                           "devtool.debug=false"));
        db.setPinHashIterations(1000);
        if (!emu.listen(0))
            throw std::runtime_error("the stand-in target did not listen");
        emu.setMarkerProvider([this](const QString&) {
            return QString::fromStdString(
                peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
        t = std::make_unique<test::RecordedLink>();
        hooks.currentPlayer = [this] { return player; };
        hooks.setCurrentPlayer = [this](const Player& p) { player = p; };
        hooks.addMessage = [this](const std::string& line) { log.push_back(line); };
        hooks.isConnected = [this] { return t->link->isConnected(); };
        hooks.send = [this](const Json& m) { return t->link->sendSettings(m); };
        hooks.trainingState = [this] { return state; };
        hooks.setTrainingState = [this](const SessionTrainingState& s) { state = s; };
        hooks.stillShown = [this] { return shown; };
    }

    void connect() {
        std::optional<std::string> error = "pending";
        t->link->connect("127.0.0.1", emu.port(), TargetType::airRifle, EventType::airRifle10m,
                         [&](const std::optional<std::string>& e) { error = e; });
        if (!test::waitUntil([&] { return error != std::optional<std::string>("pending"); }) ||
            error)
            throw std::runtime_error("no link to the stand-in target");
        test::waitUntil([&] { return t->link->deviceInfo().has_value(); });
        emu.clearCommands();
        log.clear();
    }

    // Stores the player and makes it the current one.
    Player& storePlayer(Player p = makePlayer()) {
        db.insertPlayer(p);
        player = p;
        return *player;
    }
    Player storedPlayer(const std::string& id = "p1") { return *db.getPlayerById(id); }

    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const QByteArray& b : emu.commandBytes())
            out.push_back(b.toStdString());
        return out;
    }
    // Waits until the target has `n` commands, then hands them over and forgets them.
    std::vector<std::string> take(std::size_t n) {
        test::waitUntil([&] { return commands().size() >= n; });
        // A moment longer, so a command too many would show.
        test::waitUntil([] { return false; }, 30);
        auto out = commands();
        emu.clearCommands();
        return out;
    }

    test::TempFolder dir;
    DatabaseHelper db{QString::fromStdString(dir.path("db"))};
    emulator::TargetEmulator emu;
    std::unique_ptr<test::RecordedLink> t;
    DeviceControlsHooks hooks;
    std::optional<Player> player;
    std::vector<std::string> log;
    SessionTrainingState state;
    bool shown = true;
};

}  // namespace korvex::device_controls::test_support
