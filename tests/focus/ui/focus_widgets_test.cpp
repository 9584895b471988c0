/*
 * Drives the headband's toolbar control, scan dialog, floating panel, bar painter and alert
 * settings card as real Qt widgets, with a fake link and a fake clock under the service. A test
 * makes the fixture, builds a widget on its service, lets the link find, accept or send something,
 * and then reads the widget through its accessors or from grabbed pixels. Link events and ticks
 * show their effect within the call itself, so checks follow them directly. The event queue is run
 * by hand only where a layout, a paint or a deferred deletion has to settle first. Pure helpers,
 * the painter and the settings card's first test need no service at all.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <string>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "core/clock.h"
#include "focus/lumivo_widget_model.h"
#include "focus/ui/floating_focus_widget.h"
#include "focus/ui/focus_icons.h"
#include "focus/ui/lumivo_controls.h"
#include "support/fake_headband_link.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/modal_overlay.h"

namespace korvex {
namespace {

using test::FakeHeadbandLink;

// Member order matters here: the service holds a pointer to the link, so the link is declared
// first and destroyed after it, and the clock likewise outlives the scope that installs it. Tests
// declare the fixture before their widgets for the same reason, since the widgets refer to the
// service.
struct WidgetFixture {
    WidgetFixture() {
        // The asset location is chosen before the fonts are loaded. Text must be measured in the
        // application's own fonts, or the checks for clipped text and missing glyphs would judge a
        // substitute.
        test::useSourceAssets();
        AppFonts::ensureLoaded();
    }
    FakeClock clock{DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000)};
    ScopedClock scoped{clock};
    FakeHeadbandLink link;
    // Every write of samples reports success and no beep is supplied, so the tests need neither a
    // database nor sound.
    LumivoService service{{.link = &link, .writeSamples = [](const sql::Rows&) { return true; }, .beep = {}}};

    // Walks the whole path to a connected headband. The find must come before the connect, because
    // front() on an empty device list is undefined.
    void connect() {
        service.startScan();
        link.find("AA:01", "LumiBand-A1");
        service.connectToDevice(service.foundDevices().front());
        link.accept("LumiBand-A1", 80);
    }
    // Sends one reading, 100 ms after the one before, with distraction as the rest to 100:
    // frame(72) sends 72 and 28. Ten calls make one second of session time, which the duration and
    // alert checks count on.
    void frame(int focus, bool blink = false) {
        clock.advance(std::chrono::milliseconds(100));
        link.send(focus, 100 - focus, blink);
    }
};

// ---- Toolbar control --------------------------------------------------------------------------

TEST(LumivoControlsTest, StatusBoxesAndFocusBands) {
    // One row per state that has a fixed label. The connected state has no row: its box shows the
    // focus percentage, which the tap test checks with a live reading.
    struct Case {
        LumivoConnectionState state;
        const char* label;
        unsigned box;
        bool pulsing;
    };
    for (const Case c : {Case{LumivoConnectionState::disconnected, "SCAN", lumivo_ui::kSlate, false},
                         Case{LumivoConnectionState::scanning, "SCANNING...", lumivo_ui::kBlue, true},
                         Case{LumivoConnectionState::deviceFound, "CONNECT", lumivo_ui::kAmber, false},
                         Case{LumivoConnectionState::connecting, "CONNECTING...", lumivo_ui::kBlue, true},
                         Case{LumivoConnectionState::error, "ERROR", lumivo_ui::kRed, false}}) {
        const auto box = lumivo_ui::statusBox(c.state);
        EXPECT_EQ(box.label, c.label);
        EXPECT_EQ(box.boxColor, c.box);
        EXPECT_EQ(box.pulsing, c.pulsing);
    }
    EXPECT_EQ(lumivo_ui::statusBox(LumivoConnectionState::deviceFound).labelColor, 0xFF000000u);
    struct Band {
        double focus;
        const char* label;
        unsigned colour;
    };
    // The label is rounded but the colour is chosen from the unrounded value, and each band
    // includes its lower bound. So 69.6 reads "70%" yet stays amber while 70.0 is green, and 29.99
    // reads "30%" in red while 30 is orange.
    for (const Band b : {Band{69.6, "70%", lumivo_ui::kAmber}, Band{70.0, "70%", lumivo_ui::kGreen},
                         Band{29.99, "30%", lumivo_ui::kRed}, Band{30, "30%", lumivo_ui::kOrange}}) {
        EXPECT_EQ(lumivo_ui::focusLabel(b.focus), b.label);
        EXPECT_EQ(lumivo_ui::focusBandColor(b.focus), b.colour) << b.focus;
    }
}

// A headband's name is the device's own text: an "&" in it reads as written on its button in
// the scan dialog, not as a shortcut mark.
TEST(LumivoControlsTest, AnAmpersandInAHeadbandsNameReadsAsWritten) {
    WidgetFixture f;
    QWidget window;
    window.resize(1280, 800);
    // Parented to the window, which deletes it; no test needs to free it unless it checks that
    // very deletion.
    auto* controls = new LumivoControls(f.service, {}, &window);
    window.show();
    controls->handleTap();
    auto* dialog = qobject_cast<LumivoScanDialog*>(controls->openDialog());
    ASSERT_NE(dialog, nullptr);
    f.link.find("AA:01", "Band & Co");
    // Stops the test here if the button is missing, since front() below needs at least one.
    ASSERT_EQ(dialog->deviceButtons().size(), 1u);
    // Qt takes a single "&" in a button's text as a shortcut mark and draws "&&" as one "&". The
    // raw text may therefore differ from the name, and the helper gives back what a reader sees.
    EXPECT_EQ(test::withoutShortcutMarks(dialog->deviceButtons().front()->text()), "Band & Co");
    const auto found = test::checkShortcutMarks(dialog);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(found.empty()) << test::describe(found).front();
}

// Follows one control through a full session: scan, stop, cancel, second scan, connect, overlay
// toggle and disconnect. Each step starts from the state the step before left behind, so the order
// can't be changed.
TEST(LumivoControlsTest, TapsAndLongPressByState) {
    WidgetFixture f;
    QWidget window;
    window.resize(1280, 800);
    int connected = 0, disconnects = 0, toggles = 0;
    auto* controls = new LumivoControls(f.service,
                                        {.onDisconnect = [&] { ++disconnects; },
                                         .onConnected = [&] { ++connected; },
                                         .onToggleOverlay = [&] { ++toggles; }},
                                        &window);
    window.show();
    EXPECT_EQ(controls->boxLabel(), "SCAN");
    EXPECT_TRUE(controls->showsCaption());
    controls->handleLongPress();
    EXPECT_EQ(controls->openDialog(), nullptr);  // nothing but in connected

    controls->handleTap();  // opens the scan dialog, which starts a scan
    auto* dialog = qobject_cast<LumivoScanDialog*>(controls->openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(f.service.isScanning());
    EXPECT_TRUE(controls->isPulsing());
    EXPECT_EQ(controls->boxLabel(), "SCANNING...");
    f.link.find("AA:01", "LumiBand-A1");
    EXPECT_TRUE(dialog->bodyText().contains("1 device(s) found"));
    ASSERT_EQ(dialog->deviceButtons().size(), 1u);
    ASSERT_NE(dialog->stopScanButton(), nullptr);
    dialog->stopScanButton()->click();  // stops, the dialog stays
    // Stopping with a headband already in the list leads to deviceFound, not back to disconnected,
    // which is why the next tap is a CONNECT.
    EXPECT_EQ(f.service.connectionState(), LumivoConnectionState::deviceFound);
    EXPECT_FALSE(controls->isPulsing());
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_NE(dialog->cancelButton(), nullptr);
    dialog->cancelButton()->click();
    EXPECT_EQ(connected, 0);  // closed without a headband: false

    controls->handleTap();  // CONNECT: a new scan empties the list
    // The cancelled dialog is finished, so the pointer is fetched again before anything else is
    // read through it.
    dialog = qobject_cast<LumivoScanDialog*>(controls->openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(f.service.foundDevices().empty());
    controls->handleTap();  // scanning: nothing
    EXPECT_EQ(controls->openDialog(), dialog);
    f.link.find("AA:02", "LumiBand-B2");
    // The new scan emptied the list, so the first button is LumiBand-B2 and not the headband of
    // the first scan.
    dialog->deviceButtons().front()->click();
    EXPECT_TRUE(dialog->isConnecting());
    EXPECT_EQ(f.service.connectionState(), LumivoConnectionState::connecting);
    ASSERT_NE(dialog->scanAgainButton(), nullptr);
    // While connecting, the button stays in place but is disabled, so a new scan can't be started
    // from it in the middle of a connection.
    EXPECT_FALSE(dialog->scanAgainButton()->isEnabled());
    // The link's acceptance alone ends the dialog: it closes itself and the connected callback
    // runs exactly once.
    f.link.accept("LumiBand-B2", 90);
    EXPECT_EQ(connected, 1);
    EXPECT_FALSE(dialog->isVisible());

    f.frame(72, true);
    EXPECT_EQ(controls->boxLabel(), "72%");
    EXPECT_EQ(controls->boxColor(), QColor::fromRgba(lumivo_ui::kGreen));
    controls->handleTap();
    ASSERT_NE(controls->connectedMenu(), nullptr);
    // The first entry of the connected menu is the overlay toggle; moving the entries breaks this
    // index.
    controls->connectedMenu()->actions().at(0)->trigger();
    EXPECT_EQ(toggles, 1);

    controls->handleLongPress();
    QDialog* confirm = controls->openDialog();
    ASSERT_NE(confirm, nullptr);
    // Sent while the confirmation is open. Its text must still say 72% and one blink, the values
    // of the frame before it opened.
    f.frame(10);  // the confirmation keeps the values of its opening
    bool frozen = false;
    // Any single label with the exact text is enough, wherever it sits in the dialog.
    for (QLabel* l : confirm->findChildren<QLabel*>())
        frozen |= l->text() == "Current focus: 72%\nBlinks detected: 1";
    EXPECT_TRUE(frozen);
    QPushButton* disconnect = nullptr;
    for (QPushButton* b : confirm->findChildren<QPushButton*>())
        if (b->text() == "Disconnect")
            disconnect = b;
    ASSERT_NE(disconnect, nullptr);
    // Confirming does two things: it tells the owner through the callback and puts the service
    // back to disconnected.
    disconnect->click();
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(f.service.connectionState(), LumivoConnectionState::disconnected);
}

// The scan dialog goes unanswered with the controls that opened it (the screen closes under it):
// the scan it started stops with it, without a word to the controls' callbacks. One that was
// answered leaves alone the scan a later dialog started.
TEST(LumivoControlsTest, AScanDialogThatGoesWithItsOpenerStopsItsScan) {
    WidgetFixture f;
    QWidget window;
    window.resize(1280, 800);
    int connected = 0;
    auto* controls =
        new LumivoControls(f.service, {.onConnected = [&] { ++connected; }}, &window);
    window.show();
    controls->handleTap();
    // A QPointer turns null when its object is destroyed, so the dialog's end can be checked
    // without touching freed memory.
    QPointer<QDialog> dialog = controls->openDialog();
    ASSERT_NE(qobject_cast<LumivoScanDialog*>(dialog.data()), nullptr);
    ASSERT_TRUE(f.service.isScanning());
    f.link.find("AA:01", "LumiBand-A1");
    // Counted after the scan has started, so the check below sees only the one stop that comes
    // from the deletion.
    const int stopsBefore = f.link.scanStops;

    delete controls;
    // Objects given to deleteLater() are destroyed only when their DeferredDelete event is
    // delivered. No event loop runs in the test, so those events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(f.service.isScanning());
    EXPECT_EQ(f.link.scanStops, stopsBefore + 1);
    // The headband found before the stop still counts, so the state is deviceFound although nobody
    // answered the dialog.
    EXPECT_EQ(f.service.connectionState(), LumivoConnectionState::deviceFound);
    EXPECT_EQ(connected, 0);

    // Cancelled, then a second dialog scans before the first is deleted: that scan runs on.
    controls = new LumivoControls(f.service, {}, &window);
    controls->handleTap();
    QPointer<QDialog> first = controls->openDialog();
    ASSERT_TRUE(first);
    qobject_cast<LumivoScanDialog*>(first.data())->cancelButton()->click();
    EXPECT_FALSE(f.service.isScanning());
    controls->handleTap();
    ASSERT_NE(controls->openDialog(), first.data());
    ASSERT_TRUE(f.service.isScanning());
    // Until this line the cancelled dialog still exists, while the second one is already scanning.
    // Its destruction must not stop a scan it no longer owns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(f.service.isScanning());
}

TEST(LumivoControlsTest, ScanDialogShowsEmptyViewAfterAFailedScanAndCancelAnswersFalse) {
    WidgetFixture f;
    // With the adapter off the scan fails as it starts, so the dialog opens straight into its
    // empty view with the service in the error state.
    f.link.adapterOn = false;
    QWidget window;
    window.resize(1024, 768);
    window.show();
    // An optional keeps "not answered yet" apart from "answered false"; a plain bool starting at
    // false would pass without any callback.
    std::optional<bool> answer;
    auto* dialog = LumivoScanDialog::show(f.service, &window, [&](bool ok) { answer = ok; });
    EXPECT_EQ(f.service.connectionState(), LumivoConnectionState::error);
    EXPECT_TRUE(dialog->bodyText().contains("No Lumivo devices found"));
    ASSERT_NE(dialog->scanAgainButton(), nullptr);
    EXPECT_TRUE(dialog->scanAgainButton()->isEnabled());
    // Held over the dimmed window as the window's other dialogs: in the modal layer covering it.
    ModalOverlay* layer = nullptr;
    // Climbs the parents to the nearest modal layer and leaves the pointer null if there is none.
    for (QWidget* w = dialog->parentWidget(); w && !layer; w = w->parentWidget())
        layer = qobject_cast<ModalOverlay*>(w);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(layer->isDismissible());
    EXPECT_EQ(layer->geometry(), window.rect());
    // Forces the pending layout, so that the clipping check measures final sizes.
    dialog->layout()->activate();
    QCoreApplication::processEvents();
    for (const auto& line : test::clippedTexts(dialog))
        ADD_FAILURE() << line;
    dialog->closeButton()->click();
    EXPECT_EQ(answer, std::optional<bool>(false));
}

// The scan dialog's blue: the pulsing circle behind the Bluetooth mark from the dialog's first
// picture on, and again in the body rebuilt for each headband found, before the pulse's next
// tick; the header's mark on its round blue tint.
TEST(LumivoControlsTest, ScanDialogDrawsItsCircleFromTheFirstPictureAndAfterEachFind) {
    WidgetFixture f;
    QWidget window;
    window.resize(1024, 768);
    window.show();
    auto* dialog = LumivoScanDialog::show(f.service, &window, [](bool) {});
    ASSERT_TRUE(f.service.isScanning());
    // Blue over the dialog's white: the blue channel well above the red one.
    const auto bluish = [](const QColor& c) { return c.blue() - c.red() >= 10; };
    // Nearly all of the ring just inside the circle's edge is blue, its corners outside white.
    const auto circleDrawn = [&](QWidget* round) -> std::string {
        // grab() paints the widget there and then, without waiting for a repaint on screen.
        const QImage image = round->grab().toImage();
        const QPointF centre(round->width() / 2.0, round->height() / 2.0);
        const double radius = round->width() / 2.0;
        int ring = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Measured from the pixel's middle, hence the half added to each coordinate.
                const double r = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
                // Keeps a band 3.5 wide. The outermost 1.5 are left out because the smoothed edge
                // mixes with the background, and the inside because the mark is drawn there.
                if (r < radius - 5 || r > radius - 1.5)
                    continue;
                ++ring;
                blue += bluish(image.pixelColor(x, y)) ? 1 : 0;
            }
        // Nine tenths must be blue: of 200 ring points, 180 pass and 179 fail. An empty ring is a
        // failure too, or a widget too small to have one would pass.
        if (ring == 0 || blue < ring * 9 / 10)
            return "the circle's ring is blue at " + std::to_string(blue) + " of " +
                   std::to_string(ring) + " points";
        // The corner is taken from the parent's picture, because that shows what lies behind the
        // circle. A tint filling the widget's whole square would colour this point blue.
        if (bluish(round->parentWidget()->grab(QRect(round->pos(), QSize(2, 2)))
                       .toImage()
                       .pixelColor(0, 0)))
            return "a square corner";
        // An empty string means the circle is right; otherwise the returned reason appears in the
        // failed comparison.
        return {};
    };
    QWidget* circle = dialog->scanIndicator();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circleDrawn(circle), "") << "on first show";
    // No events are processed between the find and the next grab, so a circle that waited for the
    // pulse timer would be missing from the picture.
    f.link.find("AA:01", "LumiBand-A1");
    ASSERT_EQ(dialog->deviceButtons().size(), 1u);
    // The body was rebuilt, so the old pointer is only compared here and then replaced, never
    // followed.
    ASSERT_NE(dialog->scanIndicator(), circle);  // rebuilt
    circle = dialog->scanIndicator();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circleDrawn(circle), "") << "after a headband was found";
    auto* header = dialog->findChild<QWidget*>(QStringLiteral("scanHeaderIcon"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(circleDrawn(header), "") << "the header's mark";
    dialog->closeButton()->click();
}

TEST(LumivoControlsTest, FocusGlyphsAreInTheIconFont) {
    test::useSourceAssets();
    // Must succeed first: without the icon font the metrics would describe some other font.
    ASSERT_TRUE(AppFonts::ensureLoaded());
    const QFontMetrics icons(AppFonts::icons(24));
    // The cast makes a failure print the code point as a hexadecimal number.
    for (char16_t g : FocusIcons::kAll)
        EXPECT_TRUE(icons.inFontUcs4(g)) << std::hex << static_cast<int>(g);
}

// ---- Floating panel ---------------------------------------------------------------------------

TEST(FloatingFocusWidgetTest, EasingMovesATenthOfTheGapAndComesToRest) {
    // Ticks are called by hand, so each easing step is exact. From 0 towards 80 the first adds 8
    // and the second adds a tenth of the remaining 72, giving 15.2; distraction goes 2, then 3.8
    // towards 20.
    WidgetFixture f;
    f.connect();
    QWidget screen;
    screen.resize(1280, 800);
    FloatingFocusWidget panel(f.service, {}, &screen);
    f.frame(80);
    panel.onTick();
    EXPECT_NEAR(panel.shownFocus(), 8, 1e-9);
    panel.onTick();
    EXPECT_NEAR(panel.shownFocus(), 15.2, 1e-9);
    EXPECT_NEAR(panel.shownDistraction(), 3.8, 1e-9);  // 20 moves with it
    for (int i = 0; i < 200; ++i)
        panel.onTick();
    // Easing alone would still be creeping closer at every tick. The bounds let the value come to
    // rest up to one point short of its target, and the exact comparison below proves that it has
    // stopped.
    EXPECT_GT(panel.shownFocus(), 79);
    EXPECT_LE(panel.shownFocus(), 80);
    const double rest = panel.shownFocus();
    panel.onTick();
    EXPECT_EQ(panel.shownFocus(), rest);
}

TEST(FloatingFocusWidgetTest, DragResizeAndMinimizeStayInsideTheView) {
    // The left and top are held at 0, the right and bottom at view minus panel: 1024 - 320 = 704
    // and 768 - 420 = 348. In a view smaller than the panel that limit is negative, and 0 wins.
    EXPECT_EQ(lumivo_ui::placePanel({-50, 10}, {320, 420}, {1024, 768}), QPointF(0, 10));
    EXPECT_EQ(lumivo_ui::placePanel({900, 500}, {320, 420}, {1024, 768}), QPointF(704, 348));
    EXPECT_EQ(lumivo_ui::placePanel({50, 50}, {320, 420}, {300, 400}), QPointF(0, 0));  // smaller view
    // Width is held to 280..500 and height to 300..600: 320 - 100 = 220 becomes 280, and 320 + 300
    // = 620 becomes 500.
    EXPECT_EQ(lumivo_ui::resizePanel({320, 420}, {-100, -200}), QSizeF(280, 300));
    EXPECT_EQ(lumivo_ui::resizePanel({320, 420}, {300, 300}), QSizeF(500, 600));

    WidgetFixture f;
    QWidget screen;
    screen.resize(1024, 768);
    bool closed = false;
    FloatingFocusWidget panel(f.service, [&] { closed = true; }, &screen);
    screen.show();
    EXPECT_EQ(panel.geometry(), QRect(20, 100, 320, 420));
    // The panel remembers the unclamped position: 20 - 100 = -80, then -20, then 40. Only the last
    // is inside the view, so the panel stays under the pointer that dragged it past the edge.
    panel.dragBy({-100, 0});  // past the left edge: held there, the overshoot kept
    EXPECT_EQ(panel.x(), 0);
    panel.dragBy({60, 0});
    EXPECT_EQ(panel.x(), 0);
    panel.dragBy({60, 0});
    EXPECT_EQ(panel.x(), 40);
    panel.dragBy({2000, 2000});
    // Minimized, the panel is 200x48 but keeps the corner worked out for 320x420, so restoring it
    // can't push it out of the view.
    panel.setMinimized(true);
    EXPECT_EQ(panel.geometry(), QRect(704, 348, 200, 48));  // held by the full size
    panel.setMinimized(false);
    panel.resizeBy({-500, -500});
    EXPECT_EQ(panel.size(), QSize(280, 300));
    panel.closeButton()->click();
    EXPECT_TRUE(closed);
}

TEST(FloatingFocusWidgetTest, MetricsBlinksAlertFrameAndNoClippedText) {
    WidgetFixture f;
    QWidget screen;
    screen.resize(1024, 768);
    FloatingFocusWidget panel(f.service, {}, &screen);
    screen.show();
    // Before any reading the lowest value stands at 100 and the highest at 0, so the first reading
    // can replace both.
    const std::vector<std::pair<QString, QString>> initial = {
        {"Highest", "0.0%"}, {"Lowest", "100.0%"}, {"Average", "0.0%"},
        {"Stability", "0.0%"}, {"High Focus", "0s"}, {"Duration", "0m 0s"}};
    for (const auto& [label, value] : initial)
        EXPECT_EQ(panel.metricText(label), value) << label.toStdString();
    f.connect();
    // Alerts on, threshold 40, mode index 2, cooldown 5000 ms. The frames below stay at 30, under
    // the threshold, long enough to raise the alert frame.
    f.service.configureFocusAlerts(true, 40, 2, 5000);
    // 25 frames 100 ms apart cover about two and a half seconds, which the duration shows as whole
    // seconds, "0m 2s". Only the fourth frame carries a blink.
    for (int i = 0; i < 25; ++i)
        f.frame(30, i == 3);
    EXPECT_EQ(panel.metricText("Lowest"), "30.0%");
    EXPECT_EQ(panel.metricText("Duration"), "0m 2s");
    EXPECT_EQ(panel.blinkText(), "1");
    EXPECT_TRUE(panel.alertFrame());
    const QImage picture = panel.grab().toImage();
    // Samples the middle of the panel's top edge, one row in, where the alert frame is drawn in
    // red.
    const QRgb edge = picture.pixel(picture.width() / 2, 1);
    EXPECT_GT(qRed(edge), 150);
    EXPECT_LT(qGreen(edge), 120);
    panel.resetButton()->click();
    EXPECT_EQ(panel.blinkText(), "0");
    for (const QSize size : test::screenSizes()) {
        screen.resize(size);
        panel.resizeBy({-1000, -1000});  // the narrowest panel
        panel.layout()->activate();
        // The sizes must have settled before the clipping check reads them.
        QCoreApplication::processEvents();
        for (const auto& line : test::clippedTexts(&panel))
            ADD_FAILURE() << size.width() << ": " << line;
        EXPECT_TRUE(test::missingGlyphs(&panel).empty());
    }
}

// At its default size (320x420) the dark panel scrolls its metrics with the dark pages' slim
// scroll bar, never a light default one nor a horizontal bar laid over its last row, and every
// text on it reads.
TEST(FloatingFocusWidgetTest, DefaultSizeScrollsInTheDarkStyleAndEveryTextReads) {
    WidgetFixture f;
    QWidget screen;
    screen.resize(1024, 768);
    FloatingFocusWidget panel(f.service, {}, &screen);
    screen.show();
    test::drainEvents();
    ASSERT_EQ(panel.size(), QSize(320, 420));
    // One picture serves every scroll area below, so bar positions have to be mapped into the
    // panel's coordinates.
    const QImage picture = panel.grab().toImage();
    for (QScrollArea* area : panel.findChildren<QScrollArea*>()) {
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        QScrollBar* bar = area->verticalScrollBar();
        if (!bar->isVisible())
            continue;
        // The bar's pixels are the panel's dark, with at most a faint handle.
        const QRect r(bar->mapTo(&panel, QPoint(0, 0)), bar->size());
        double light = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                light += qGray(picture.pixel(x, y));
        // Compares the mean grey, from 0 for black to 255 for white, so a thin brighter handle
        // doesn't fail the check while a light bar does.
        EXPECT_LT(light / (r.width() * r.height()), 100) << "a light scroll bar on the dark panel";
    }
    const auto unreadable = test::describe(test::checkContrast(&panel));
    EXPECT_TRUE(unreadable.empty()) << ::testing::PrintToString(unreadable);
}

// The blink count scrolls with the other metrics (a bar of its own outside them hid "High Focus"
// and "Duration" at the default size). From the default height up it shows whole without
// scrolling; below it, it shows whole once scrolled to, as a user scrolls; at every size, with a
// four-digit count, no text of the panel is cut.
TEST(FloatingFocusWidgetTest, BlinkCountShowsWholeAtEverySize) {
    WidgetFixture f;
    QWidget screen;
    screen.resize(1280, 800);
    // The smallest, default and largest sizes, plus the two mixes in which only the width or only
    // the height is at its minimum.
    const QSizeF sizes[] = {lumivo_ui::kMinPanelSize,
                            {320, 420},
                            {lumivo_ui::kMinPanelSize.width(), 420},
                            {320, lumivo_ui::kMinPanelSize.height()},
                            lumivo_ui::kMaxPanelSize};
    for (const QSizeF& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        FloatingFocusWidget panel(f.service, {}, &screen, {20, 100}, size);
        // Needed from the second pass on: the screen is visible by then, and Qt doesn't show a
        // child added to a visible parent by itself.
        panel.show();
        screen.show();
        test::drainEvents();
        ASSERT_EQ(panel.size(), size.toSize());
        auto* count = panel.findChild<QLabel*>(QStringLiteral("blinkCount"));
        ASSERT_NE(count, nullptr);
        // Sets the label directly instead of sending 1288 blinks; the events drained next let the
        // layout take in the wider text.
        count->setText(QStringLiteral("1288"));
        test::drainEvents();
        // Only below the default height is scrolling allowed. From 420 up the count has to be in
        // view as the panel opens.
        if (size.height() < 420)
            for (QScrollArea* area : panel.findChildren<QScrollArea*>())
                if (area->isAncestorOf(count))
                    area->ensureWidgetVisible(count, 0, 0);
        test::drainEvents();
        const QRect shown(count->mapTo(&panel, QPoint()), count->size());
        // The visible area is the whole panel unless the count lies in a scroll area, in which
        // case it is that area's viewport. Both rectangles are in panel coordinates, so they can
        // be compared.
        QRect view = panel.rect();
        for (QScrollArea* area : panel.findChildren<QScrollArea*>())
            if (area->isAncestorOf(count))
                view = QRect(area->viewport()->mapTo(&panel, QPoint()), area->viewport()->size());
        const QSize needed = count->fontMetrics().size(Qt::TextSingleLine, count->text());
        EXPECT_TRUE(view.contains(shown)) << "the count at " << shown.y() << ".." << shown.bottom()
                                          << " in a view of " << view.y() << ".." << view.bottom();
        // Being inside the view isn't enough: a label squeezed by the layout would fit and still
        // cut its digits, so its size is checked against the text's own.
        EXPECT_GE(count->height(), needed.height());
        EXPECT_GE(count->width(), needed.width());
        const auto cut = test::describe(test::checkPaintedFit(&panel));
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    }
}

TEST(FocusBarPainterTest, BarsStandOnTheBaselineWithoutUpperClamp) {
    lumivo_ui::FocusBarPainter p;
    p.focusValue = 120;
    p.distractionValue = -5;
    QImage image(300, 180, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        p.paint(painter, image.size());
    }
    // w 300: S = 100, g = 30; the focus bar from x 175 to 245; P = 120, baseline 140.
    const QRgb aboveTop = image.pixel(210, 12);  // 120% reaches 144 above the baseline
    EXPECT_GT(qGreen(aboveTop), 150);
    EXPECT_LT(qRed(aboveTop), 100);
    const QRgb distraction = image.pixel(110, 130);  // no bar for a negative value
    EXPECT_LT(qRed(distraction), 100);
    // A copy with equal values needs no repaint, while a change in the title's font size alone
    // does.
    lumivo_ui::FocusBarPainter same = p;
    EXPECT_FALSE(same.shouldRepaint(p));
    same.titleFontSize += 1;
    EXPECT_TRUE(same.shouldRepaint(p));
}

// ---- Settings card ----------------------------------------------------------------------------

TEST(FocusSettingsCardTest, StartsFromTheServiceDefaultsAndReportsEveryStep) {
    test::useSourceAssets();
    std::vector<TrainingPreferences> reports;
    FocusSettingsCard card(true, 40, FocusAlertMode::voice, 5000,
                           [&](const TrainingPreferences& p) { reports.push_back(p); });
    // A child of a hidden widget is never visible, so without this the last check, that the
    // settings area is hidden, would prove nothing.
    card.show();
    EXPECT_EQ(card.thresholdLabel()->text(), "40%");
    EXPECT_EQ(card.cooldownLine()->text(), "Cooldown: 5 seconds");
    EXPECT_TRUE(card.chip(FocusAlertMode::voice)->styleSheet().contains("font-weight: bold"));

    // Visits every slider position from its own minimum to its maximum, so the test holds no step
    // count of its own and ends at the top values, 80% and 15 seconds.
    for (int step = card.thresholdSlider()->minimum(); step <= card.thresholdSlider()->maximum(); ++step)
        card.thresholdSlider()->setValue(step);
    for (int step = card.cooldownSlider()->minimum(); step <= card.cooldownSlider()->maximum(); ++step)
        card.cooldownSlider()->setValue(step);
    // Without a report the loop below would pass without checking anything.
    ASSERT_FALSE(reports.empty());
    for (const auto& r : reports) {
        // Thresholds come in steps of 5 between 20 and 80, cooldowns in whole seconds between 2
        // and 15, whatever the slider position.
        EXPECT_EQ(static_cast<int>(r.focusAlertThreshold) % 5, 0);
        EXPECT_GE(r.focusAlertThreshold, 20);
        EXPECT_LE(r.focusAlertThreshold, 80);
        EXPECT_EQ(r.focusAlertCooldownMs % 1000, 0);
        EXPECT_GE(r.focusAlertCooldownMs, 2000);
        EXPECT_LE(r.focusAlertCooldownMs, 15000);
    }
    EXPECT_EQ(card.thresholdLabel()->text(), "80%");
    EXPECT_EQ(card.cooldownLine()->text(), "Cooldown: 15 seconds");

    const std::size_t before = reports.size();
    card.chip(FocusAlertMode::voice)->click();  // the selected chip reports again
    EXPECT_EQ(reports.size(), before + 1);
    card.chip(FocusAlertMode::tone)->click();
    EXPECT_EQ(reports.back().focusAlertMode, FocusAlertMode::tone);
    card.enabledSwitch()->click();
    // Each report carries the full set of preferences: switching alerts off keeps the threshold
    // and cooldown chosen before.
    EXPECT_FALSE(reports.back().focusAlertEnabled);
    EXPECT_DOUBLE_EQ(reports.back().focusAlertThreshold, 80);
    EXPECT_EQ(reports.back().focusAlertCooldownMs, 15000);
    EXPECT_FALSE(card.settingsArea()->isVisible());
}

TEST(FocusSettingsCardTest, PanelSettingsDialogConfiguresTheService) {
    WidgetFixture f;
    QWidget screen;
    screen.resize(1280, 800);
    FloatingFocusWidget panel(f.service, {}, &screen);
    screen.show();
    // Set before the dialog opens, with values unlike the card's usual ones, so the card must have
    // taken them from the service.
    f.service.configureFocusAlerts(false, 55, 9, 3000);  // index 9 reads as voice
    QDialog* dialog = panel.showFocusAlertSettings();
    // In the screen's dimming layer, not a popup window of its own.
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->window(), &screen);
    auto* card = dialog->findChild<FocusSettingsCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->enabledSwitch()->isChecked());
    card->enabledSwitch()->click();
    EXPECT_EQ(card->thresholdLabel()->text(), "55%");
    card->chip(FocusAlertMode::vibrate)->click();
    // The clicks reach the service as they happen, before the dialog closes. Only the switch and
    // the mode have changed; threshold 55 and cooldown 3000 came through untouched.
    const auto s = f.service.alertSettings();
    EXPECT_TRUE(s.enabled);
    EXPECT_DOUBLE_EQ(s.threshold, 55);
    EXPECT_EQ(s.mode, FocusAlertMode::vibrate);
    EXPECT_EQ(s.cooldownMs, 3000);
    dialog->close();
}

}  // namespace
}  // namespace korvex
