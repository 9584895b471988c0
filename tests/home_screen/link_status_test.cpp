// What the scoring screen shows of its target link, with the status box the program builds for
// it, against the stand-in target: every change reaches the box, the immersive bar and the
// follow-through switch within a second, without the screen being asked to redraw.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>

#include "app/home_link_status.h"
#include "device_controls/connection_status.h"
#include "device_controls/ui/connection_controls.h"
#include "home_screen/home_screen_test_support.h"

namespace korvex::test {
namespace {

using device_controls::ConnectionControls;

constexpr int kWithinMs = 1000;

MatchConfig practice() {
    MatchConfig c = MatchConfig::fromMode(MatchMode::practice, screenPlayer());
    c.includePrepTime = false;
    c.includeSightingTime = false;
    return c;
}

// The share of the box's pixels drawn in the colour (the text and the dot take the rest).
double shareOf(QWidget* box, QRgb colour) {
    const QImage img = box->grab().toImage();
    if (img.isNull())
        return 0;
    const QColor want = QColor::fromRgb(colour);
    int hits = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) < 20 && std::abs(c.green() - want.green()) < 20 &&
                std::abs(c.blue() - want.blue()) < 20)
                ++hits;
        }
    return double(hits) / (img.width() * img.height());
}

class LinkStatusTest : public HomeScreenFixture {
public:
    LinkStatusTest() {
        adjustServices = [](HomeScreenServices& s) {
            s.makeConnectionControls = makeHomeConnectionControls;
        };
    }
    HomeScreen& openScreen() {
        HomeScreen& s = open(practice());
        controls = s.findChild<ConnectionControls*>();
        box = s.findChild<QWidget*>(QStringLiteral("statusBox"));
        EXPECT_NE(controls, nullptr);
        EXPECT_NE(box, nullptr);
        return s;
    }
    QString boxText() const { return controls->statusLabel()->text(); }
    bool boxShows(const QString& text, QRgb colour) const {
        return boxText() == text && shareOf(box, colour) > 0.3;
    }
    ConnectionControls* controls = nullptr;
    QWidget* box = nullptr;
};

TEST_F(LinkStatusTest, TheNamedTargetShowsInGreenAndTheBoxPulsesWhileDataArrives) {
    HomeScreen& s = openScreen();
    ASSERT_TRUE(boxShows("NOT CONNECTED", device_controls::kStatusRed)) << boxText().toStdString();
    QSignalSpy linkChanges(&s, &HomeScreen::linkStateChanged);

    connect();
    // The identity reply has been read: the name and the peer check are the link's now.
    ASSERT_TRUE(waitUntil([&] {
        return s.connection().link().deviceInfo().has_value() &&
               s.connection().link().targetNameValue().has_value();
    }));
    EXPECT_TRUE(waitUntil([&] { return boxShows("KORVEX", device_controls::kStatusGreen); },
                          kWithinMs))
        << boxText().toStdString();
    EXPECT_GT(linkChanges.count(), 0);

    // The data flag goes down 300 ms after the last line; its timer's handler stands in.
    s.session().onDataIndicatorTimer();
    EXPECT_FALSE(controls->isPulsing());
    const int before = linkChanges.count();
    emu.send(R"({"STATUS":"idle"})");
    EXPECT_TRUE(waitUntil([&] { return controls->isPulsing(); }, kWithinMs));
    // A burst of lines is one change, not one per line.
    EXPECT_EQ(linkChanges.count(), before + 1);
    s.session().onDataIndicatorTimer();
    EXPECT_FALSE(controls->isPulsing());
    EXPECT_EQ(linkChanges.count(), before + 2);
    EXPECT_TRUE(boxShows("KORVEX", device_controls::kStatusGreen));
}

TEST_F(LinkStatusTest, ADroppedLinkClearsTheBoxAndTheSwitchAndTheirReturnFollowsTheLink) {
    HomeScreen& s = openScreen();
    QCheckBox* sw = s.followThroughSwitch();
    ASSERT_NE(sw, nullptr);
    connect();
    ASSERT_TRUE(waitUntil([&] { return boxShows("KORVEX", device_controls::kStatusGreen); },
                          kWithinMs));
    EXPECT_TRUE(sw->isVisibleTo(&s));

    // The target restarts: it closes the link and takes the next connection.
    emu.close();
    EXPECT_TRUE(waitUntil([&] { return !s.connection().link().isConnected(); }, kWithinMs));
    EXPECT_TRUE(waitUntil(
        [&] {
            return !sw->isVisibleTo(&s) &&
                   (!s.connection().isConnected() || s.connection().link().isConnected());
        },
        kWithinMs));
    // The link comes back by itself: the box names the target again and the switch returns.
    ASSERT_TRUE(waitUntil([&] {
        return s.connection().isConnected() && s.connection().link().deviceInfo().has_value();
    }));
    EXPECT_TRUE(waitUntil(
        [&] { return boxShows("KORVEX", device_controls::kStatusGreen) && sw->isVisibleTo(&s); },
        kWithinMs))
        << boxText().toStdString();

    // The target goes away for good: while the link tries to bring it back, the box says so
    // (not "NOT CONNECTED", as if nothing were being done), and the switch is gone.
    emu.setAccepting(false);
    emu.close();
    EXPECT_TRUE(waitUntil(
        [&] {
            return boxShows("RECONNECTING...", device_controls::kStatusBlue) &&
                   !sw->isVisibleTo(&s);
        },
        kWithinMs))
        << boxText().toStdString();
    // Its attempts given up, the box turns red, and nothing brings either back.
    ASSERT_TRUE(waitUntil([&] {
        return !s.connection().link().isReconnecting() && !s.connection().link().isConnecting();
    }));
    EXPECT_TRUE(waitUntil([&] { return boxShows("NOT CONNECTED", device_controls::kStatusRed); },
                          kWithinMs))
        << boxText().toStdString();
    drainEvents();
    EXPECT_FALSE(s.connection().link().isConnected());
    EXPECT_FALSE(sw->isVisibleTo(&s));
    EXPECT_EQ(boxText(), "NOT CONNECTED");
}

}  // namespace
}  // namespace korvex::test
