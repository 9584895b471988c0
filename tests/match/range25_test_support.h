/*
 * Runs a 25 m flow with no link behind it: the session is started, the flow gets a sink that
 * collects outgoing command strings in sent and a haptics object that logs impacts, and the
 * range's side is played by JSON text handed to the flow. start25m has to come first, since flow
 * is null until then and the message helpers dereference it. Posted events are delivered before a
 * message call returns, so a test can check the result on its next line.
 */
#pragma once

#include <string>
#include <vector>

#include "match/match_test_support.h"
#include "match/range25_flow.h"
#include "platform/haptics.h"

namespace korvex::test {

struct CountingHaptics : Haptics {
    std::vector<Impact> impacts;
    void impact(Impact strength) override { impacts.push_back(strength); }
    int count(Impact i) const {
        return static_cast<int>(std::count(impacts.begin(), impacts.end(), i));
    }
};

// A 25 m session whose flow's commands are recorded instead of written to a link.
class Range25Fixture : public SessionFixture {
public:
    Range25Flow& start25m(EventType event, MatchMode mode,
                          std::optional<Session> resume = std::nullopt) {
        Player p = storedPlayer(event);
        MatchConfig c = configFor(mode, p);
        // A resumed session supplies its own configuration, so mode has no effect here; event
        // still picks the stored player.
        if (resume)
            c = MatchConfig::fromSession(*resume, p);
        makeSession(c, resume).start();
        flow = dynamic_cast<Range25Flow*>(&session->flow());
        EXPECT_NE(flow, nullptr);
        flow->setHaptics(&haptics);
        flow->setCommandSink([this](const std::string& c) { sent.push_back(c); });
        return *flow;
    }
    void message(const std::string& text) {
        flow->handle25mMessage(text);
        QCoreApplication::sendPostedEvents();
        drainEvents();
    }
    // Series n reported complete by the range.
    void complete(int series) {
        message(R"({"STATE":"GREEN","SERIES":)" + std::to_string(series) + "}");
        message(R"({"STATE":"COMPLETE","SERIES":)" + std::to_string(series) + "}");
    }
    // A 25 m shot message at (x, y).
    void shot25(double x, double y = 0) {
        message(R"({"S":1,"X":)" + std::to_string(x) + R"(,"Y":)" + std::to_string(y) +
                R"(,"T":1.5})");
    }

    Range25Flow* flow = nullptr;
    CountingHaptics haptics;
    std::vector<std::string> sent;
};

}  // namespace korvex::test
