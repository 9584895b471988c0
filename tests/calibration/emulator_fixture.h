/*
 * Joins a target emulator and a recorded link over loopback in one process. SetUp starts the
 * emulator and creates the link but leaves it down; a test calls connectLink() when it needs the
 * connection, then drives the emulator with settings over the link or with control lines through
 * the runner. Both ends live on the event loop, so outcomes are awaited with waitUntil.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/link_test_support.h"
#include "device/peer_check.h"
#include "support/test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/target_emulator.h"

namespace korvex::test {

// A link to a stand-in target on a free loopback port; the link's shot callback stands for the
// home screen's shot entry (rec.shots).
class EmulatorLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(emu.listen(0)) << emu.errorString().toStdString();
        // The marker is worked out from the identity at the moment of asking, so a later identity
        // change is followed.
        emu.setMarkerProvider([this](const QString&) {
            return QString::fromStdString(
                peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
        t = std::make_unique<RecordedLink>();
    }

    void connectLink(EventType event = EventType::airRifle10m) {
        // "pending" means that no answer has come yet; an empty optional is success, so it cannot
        // serve as the starting value.
        std::optional<std::string> error = "pending";
        t->link->connect("127.0.0.1", emu.port(), TargetType::airRifle, event,
                         [&](const std::optional<std::string>& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return error != std::optional<std::string>("pending"); }));
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(waitUntil([&] { return t->link->deviceInfo().has_value(); }));
        // Drops what was recorded while connecting, so tests count only their own commands.
        emu.clearCommands();
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const QByteArray& b : emu.commandBytes())
            out.push_back(b.toStdString());
        return out;
    }
    bool waitForCommands(std::size_t n) {
        return waitUntil([&] { return commands().size() >= n; });
    }
    void control(const std::string& line) {
        const auto reply = runner.execute(QString::fromStdString(line));
        ASSERT_TRUE(reply.ok) << line << ": " << reply.error.toStdString();
    }

    // The runner refers to emu and must be declared after it. Members are destroyed in reverse
    // order, so the link goes first and the emulator last.
    emulator::TargetEmulator emu;
    emulator::ControlRunner runner{emu};
    std::unique_ptr<RecordedLink> t;
};

}  // namespace korvex::test
