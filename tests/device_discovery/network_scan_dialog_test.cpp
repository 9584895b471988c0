/*
 * Exercises the scan dialog twice over: first its model alone, then the real widget placed on a
 * host window. A test files discovery replies straight into the scan service, which passes them on
 * to the dialog, and then checks the rows, texts, timers and closing answer that result. Model
 * timers are not waited for: the tests call their handlers by hand and move a fake clock. The
 * fixture records each close, message and warning in its own fields, so counts such as closes_ add
 * up over all the dialogs of one test. A dialog refers to the scan service it was opened on, so it
 * has to be gone before that service is replaced.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "core/clock.h"
#include "database/sql.h"
#include "discovery/ui/network_scan_dialog.h"
#include "discovery_test_support.h"
#include "support/click_check.h"
#include "support/look_checks.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {
namespace {

using Model = NetworkScanDialogModel;

// A scan service on a network that sends nothing and sweeps nothing: the test files the
// targets' replies itself, as if they had arrived. The targets it files (127.0.0.1 to .5) give
// a port this fixture opened on each of those addresses, so a rescan's probes of known targets
// dial only that port; whoever answers there hangs up at once, as a target that went away.
class ScanDialogTest : public ::testing::Test {
protected:
    // Builds the service last, because its settings need the probe port and its store needs db_.
    // Tests that want other settings replace scan_ afterwards.
    ScanDialogTest() : scoped_(clock_) {
        bool opened = false;
        for (int attempt = 0; attempt < 20 && !opened; ++attempt)
            opened = openProbePort();
        EXPECT_TRUE(opened) << "no port free on 127.0.0.1 to 127.0.0.5";
        auto env = std::make_unique<test::FakeNetworkEnvironment>();
        // The pointer is taken before the environment moves into the service, which owns it from
        // then on. It is good only as long as this first service lives: a test that replaces scan_
        // must not use env_ afterwards.
        env_ = env.get();
        scan_ = std::make_unique<NetworkScanService>(std::move(env), &db_.repository(), settings());
    }

    ScanSettings settings() const {
        ScanSettings s = test::quickSettings();
        s.probePort = probePort_;
        return s;
    }

    // One port, the same on 127.0.0.1 to 127.0.0.5.
    bool openProbePort() {
        // A failed attempt leaves its listeners open until the next one clears them here.
        // Resetting the port to 0 makes the first listen ask the system for a number again.
        listeners_.clear();
        probePort_ = 0;
        for (int host = 1; host <= 5; ++host) {
            auto server = std::make_unique<QTcpServer>();
            const QHostAddress address(QStringLiteral("127.0.0.%1").arg(host));
            if (!server->listen(address, probePort_))
                return false;
            // After the first pass this holds a real number, so the four later listens must get
            // exactly that port or the attempt fails.
            probePort_ = server->serverPort();
            // The server is also the context object of the connection, so the lambda with its raw
            // pointer goes when the server does.
            QObject::connect(server.get(), &QTcpServer::newConnection, server.get(),
                             [s = server.get()] {
                                 // One signal may stand for several waiting connections, so the
                                 // queue is emptied each time.
                                 while (QTcpSocket* socket = s->nextPendingConnection()) {
                                     socket->abort();
                                     socket->deleteLater();
                                 }
                             });
            listeners_.push_back(std::move(server));
        }
        return true;
    }

    // A target on the host's network (127.0.0.n) and one whose only link is a wired address
    // on another network (10.10.10.n).
    void reachable(int n, std::optional<std::string> name = std::nullopt) {
        const std::string text = name.value_or("R" + std::to_string(n)) + ",127.0.0." +
                                 std::to_string(n) + ",," + std::to_string(probePort_) +
                                 ",1.0.9,0,1,0";
        scan_->handleDatagram(QByteArray::fromStdString(text),
                              QHostAddress(QString::fromStdString("127.0.0." + std::to_string(n))));
    }
    void unreachable(int n) {
        const std::string text = "U" + std::to_string(n) + ",0.0.0.0,10.10.10." +
                                 std::to_string(n) + "," + std::to_string(probePort_) +
                                 ",1.0.9,0,0,GREEN";
        // The sender's address differs from both addresses in the text, and the target is still
        // listed under 10.10.10.n, so the entry follows the text and not the sender.
        scan_->handleDatagram(QByteArray::fromStdString(text),
                              QHostAddress(QStringLiteral("127.0.0.200")));
    }

    // Makes a model wired to the fixture's recorders. The callbacks are set before initialize() so
    // that nothing it reports can be lost, and they hold this fixture, so a model must not outlive
    // it.
    std::unique_ptr<Model> model(bool autoScan) {
        Model::Options options;
        options.autoScan = autoScan;
        if (autoScan)
            options.contextMessage = Model::kAutoScanContext;
        auto m = std::make_unique<Model>(*scan_, db_.repository(), options);
        m->onClose = [this](const std::optional<DiscoveredDevice>& d) {
            // Counted as well as stored, since a close without a choice leaves result_ empty, just
            // as no close at all does.
            ++closes_;
            result_ = d;
        };
        m->onMessage = [this](const std::string& text, Model::MessageKind kind) {
            messages_.push_back(text);
            kinds_.push_back(kind);
        };
        m->onShowUnreachableWarning = [this](const DiscoveredDevice& d) { warnings_.push_back(d); };
        m->initialize();
        return m;
    }

    // The order of these members matters. Construction runs downwards, so clock_ exists before
    // scoped_ takes it; destruction runs upwards, so scan_ goes before the store it writes to and
    // the listeners its probes dial.
    std::vector<std::unique_ptr<QTcpServer>> listeners_;
    quint16 probePort_ = 0;
    FakeClock clock_{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped_;
    test::DiscoveryLines lines_;
    test::SavedDevicesFixture db_;
    test::FakeNetworkEnvironment* env_ = nullptr;
    std::unique_ptr<NetworkScanService> scan_;
    int closes_ = 0;
    std::optional<DiscoveredDevice> result_;
    std::vector<std::string> messages_;
    std::vector<Model::MessageKind> kinds_;
    std::vector<DiscoveredDevice> warnings_;
};

TEST_F(ScanDialogTest, StatusLineAndBodyFollowTheScan) {
    struct Case {
        int reachable, unreachable;
        const char* status;
        Model::Content content;
    };
    const Case cases[] = {
        {3, 0, "Found 3 devices", Model::Content::deviceList},
        {1, 0, "Found 1 device", Model::Content::deviceList},
        {2, 1, "2 reachable, 1 on other network", Model::Content::deviceList},
        {1, 2, "1 reachable, 2 on other networks", Model::Content::deviceList},
        {0, 0, "No devices found", Model::Content::emptyState},
    };
    for (const auto& c : cases) {
        // A new service for each case starts with an empty device list, and the null repository
        // keeps it from saving targets that could turn up in the next case. The previous model has
        // already been destroyed at the end of the loop body.
        scan_ = std::make_unique<NetworkScanService>(
            std::make_unique<test::FakeNetworkEnvironment>(), nullptr, settings());
        auto m = model(false);
        EXPECT_EQ(m->headerStatusText(), "Ready to scan");
        m->startScan();
        EXPECT_EQ(m->headerStatusText(), "Scanning for devices...");
        EXPECT_EQ(m->content(), Model::Content::scanningIndicator);
        for (int i = 1; i <= c.reachable; ++i)
            reachable(i);
        // Numbers from 101 up keep these names and addresses apart from the reachable ones. The
        // case {1, 2} files R1, U101 and U102, which reads "1 reachable, 2 on other networks".
        for (int i = 1; i <= c.unreachable; ++i)
            unreachable(100 + i);
        scan_->stopScan();
        EXPECT_EQ(m->headerStatusText(), c.status);
        EXPECT_EQ(m->content(), c.content);
    }
}

TEST_F(ScanDialogTest, RowsListReachableTargetsFirstAndOnlyTheyHaveAStar) {
    auto m = model(false);
    m->startScan();
    // The unreachable target is filed first on purpose: its place at the end of the rows then
    // comes from the sorting and not from the order of arrival.
    unreachable(150);
    reachable(2);
    // An empty name is still a valid reply and makes a row, in contrast to the empty datagram
    // below, which makes none: three rows from four datagrams.
    reachable(3, "");
    scan_->handleDatagram("", QHostAddress(QStringLiteral("127.0.0.4")));  // not a reply
    const auto rows = m->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].device.address, "127.0.0.2");
    EXPECT_EQ(rows[1].device.address, "127.0.0.3");
    EXPECT_EQ(rows[2].device.address, "10.10.10.150");
    EXPECT_EQ(rows[2].displayName, "U150");
    EXPECT_FALSE(rows[2].hasStar);
    EXPECT_TRUE(rows[0].hasStar);
    EXPECT_EQ(rows[0].starTooltip, "Set as Default");
    EXPECT_EQ(rows[0].modeLabel, "RANGE");
    EXPECT_EQ(rows[2].modeLabel, "LAN");
    EXPECT_FALSE(rows[0].modelLabel);  // discovery replies carry no model
}

TEST_F(ScanDialogTest, ThePlainFormNeverPicksByItself) {
    auto m = model(false);
    m->startScan();
    reachable(2);
    // Asks for the check outright, so that the missing timer is due to the form and not to a check
    // that did not run.
    m->checkAutoConnect();
    EXPECT_FALSE(m->hasAutoPickTimer());
    EXPECT_EQ(closes_, 0);
}

TEST_F(ScanDialogTest, TheAutoScanFormPicksTheOnlyReachableTarget) {
    auto m = model(true);
    m->startScan();
    unreachable(150);
    EXPECT_FALSE(m->hasAutoPickTimer());  // unreachable targets never count
    reachable(2);
    ASSERT_TRUE(m->isAutoPickTimerActive());
    EXPECT_EQ(m->autoPickTimerInterval(), Model::kAutoPickWhileScanningMs);
    // Runs the timer's handler directly, which saves the wait and keeps the test independent of
    // real time.
    m->onAutoPickTimer();
    EXPECT_EQ(closes_, 1);
    ASSERT_TRUE(result_);
    EXPECT_EQ(result_->address, "127.0.0.2");
    EXPECT_TRUE(m->autoSelected());
    // Choosing ends the scan.
    EXPECT_EQ(scan_->status(), ScanStatus::completed);

    // Found once the scan has ended: the shorter wait.
    closes_ = 0;
    m.reset();  // a dialog never outlives its scan service
    scan_ = std::make_unique<NetworkScanService>(std::make_unique<test::FakeNetworkEnvironment>(),
                                                 nullptr, settings());
    // This service has ended its scan before the reply arrives. The reply is still filed, and the
    // pick is armed with the after-scan interval instead of the while-scanning one.
    auto late = model(true);
    late->startScan();
    scan_->stopScan();
    reachable(3);
    EXPECT_EQ(late->autoPickTimerInterval(), Model::kAutoPickAfterScanMs);
}

TEST_F(ScanDialogTest, ASecondTargetOrATouchCancelsThePick) {
    auto m = model(true);
    m->startScan();
    reachable(2);
    ASSERT_TRUE(m->isAutoPickTimerActive());
    reachable(3);
    EXPECT_FALSE(m->isAutoPickTimerActive());
    // The handler is called although its timer has been stopped, as a timeout already under way
    // would do. It must check the list again and close nothing.
    m->onAutoPickTimer();
    EXPECT_EQ(closes_, 0);

    auto touched = model(true);
    scan_->stopScan();
    scan_->startScan();
    reachable(4);
    ASSERT_TRUE(touched->isAutoPickTimerActive());
    touched->noteUserTouch();
    touched->onAutoPickTimer();
    EXPECT_EQ(closes_, 0);
    // A touch counts for the rest of the dialog's life: a later check does not arm the pick again,
    // though there is still just one reachable target.
    touched->checkAutoConnect();
    EXPECT_FALSE(touched->isAutoPickTimerActive());
}

TEST_F(ScanDialogTest, AReconnectionClosesTheAutoScanFormUnlessTheUserIsWorkingInIt) {
    // Three dialogs show that the close depends on two things together, how long the form has been
    // open and whether it was touched. Touched at 2.5 s closes, touched at 10 s stays, untouched
    // at 10 s closes, so closes_ goes 1, 1, 2.
    auto m = model(true);
    EXPECT_TRUE(m->showsContextBanner());
    clock_.advance(std::chrono::seconds(1));
    m->onConnectionStatus({true, false});  // no version yet: not a reconnection
    EXPECT_FALSE(m->reconnectHandled());
    m->noteUserTouch();
    m->onConnectionStatus({true, true});
    EXPECT_TRUE(m->showsReconnectedBanner());
    EXPECT_FALSE(m->showsContextBanner());
    EXPECT_TRUE(m->isReconnectedCloseTimerActive());
    clock_.advance(std::chrono::milliseconds(1500));
    m->onReconnectedCloseTimer();  // open 2.5 s: closes even though touched
    EXPECT_EQ(closes_, 1);
    // A close after a reconnection carries no target, because the connection is already there and
    // nothing is left to choose.
    EXPECT_FALSE(result_);

    auto stays = model(true);
    stays->noteUserTouch();
    clock_.advance(std::chrono::seconds(10));
    stays->onConnectionStatus({true, true});
    stays->onReconnectedCloseTimer();
    EXPECT_EQ(closes_, 1);
    EXPECT_TRUE(stays->isShown());

    auto untouched = model(true);
    clock_.advance(std::chrono::seconds(10));
    untouched->onConnectionStatus({true, true});
    // The model has already handled the reconnection at this point, so a lone reachable target,
    // which would otherwise arm the pick, must leave it without a timer.
    scan_->startScan();
    reachable(5);
    EXPECT_FALSE(untouched->hasAutoPickTimer());  // a handled reconnection blocks the pick
    untouched->onReconnectedCloseTimer();
    EXPECT_EQ(closes_, 2);
}

TEST_F(ScanDialogTest, DefaultMarksAreStoredAndAFailedToggleSaysSo) {
    auto m = model(false);
    m->startScan();
    reachable(2, "");  // no name: saved under its display name
    // Taken as a copy, so the same device can be toggled below whatever happens to the service's
    // list or the stored rows.
    const DiscoveredDevice device = scan_->devices().front();
    // The service saved the target when the reply was filed. Deleting that row and reloading the
    // marks makes the first toggle create the row itself and not just change it.
    db_.repository().deleteDevice(db_.repository().getDeviceByIp("127.0.0.2")->id);
    m->loadSavedDevicesInfo();

    m->toggleDefault(device);
    const auto saved = db_.repository().getDeviceByIp("127.0.0.2");
    ASSERT_TRUE(saved);
    // A target without a name is shown under a masked address, and this same text goes into the
    // store and the messages, so the real address does not appear in them.
    EXPECT_EQ(saved->name, "*.*.*.*");
    EXPECT_TRUE(saved->isDefault);
    EXPECT_TRUE(m->isDefaultAddress("127.0.0.2"));
    EXPECT_EQ(messages_.back(), "*.*.*.* added to defaults");
    EXPECT_EQ(kinds_.back(), Model::MessageKind::success);
    EXPECT_EQ(m->rows().front().starTooltip, "Remove Default");

    m->toggleDefault(device);
    EXPECT_EQ(messages_.back(), "*.*.*.* removed from defaults");
    EXPECT_FALSE(m->isDefaultAddress("127.0.0.2"));

    // The row went away behind the dialog's back: the toggle fails and says so, and the mark
    // stays as it was.
    sql::execute(db_.db(), "DELETE FROM saved_devices");
    m->toggleDefault(device);
    EXPECT_EQ(messages_.back(), "Failed to update default for *.*.*.*");
    EXPECT_EQ(kinds_.back(), Model::MessageKind::failure);
    EXPECT_FALSE(m->isDefaultAddress("127.0.0.2"));

    // With the whole table gone and the marks loaded again, the toggle has to save the device
    // first and fails there, which gives a different message from a failed change of the mark.
    sql::execute(db_.db(), "DROP TABLE saved_devices");
    m->loadSavedDevicesInfo();
    m->toggleDefault(device);
    EXPECT_EQ(messages_.back(), "Failed to save device");
}

TEST_F(ScanDialogTest, SavedMarksComeFromTheStore) {
    const DateTime now = clock_.now();
    // Two stored rows share one address. "first" is a default and was connected one minute ago;
    // "second" is no default, has the higher count and was connected two minutes ago.
    for (const auto& [id, count, isDefault] :
         {std::tuple{"first", 1, true}, std::tuple{"second", 2, false}}) {
        SavedDevice d;
        d.id = id;
        d.name = id;
        d.ipAddress = "127.0.0.7";
        d.createdAt = now;
        d.connectionCount = count;
        d.isDefault = isDefault;
        d.lastConnected = now.subtract(std::chrono::minutes(count));
        // Written straight into the table, so the two rows reach it exactly as built here, with
        // their shared address. The model is made after this loop because it reads the store while
        // it is being set up.
        sql::insert(db_.db(), "saved_devices", d.toMap());
    }
    auto m = model(false);
    // The two lookups merge the rows differently: the device kept for an address is the last one
    // read, while the default mark holds if either row has it. Here they come from different rows.
    EXPECT_EQ(m->savedByAddress().at("127.0.0.7").id, "second");  // later in the stored order
    EXPECT_TRUE(m->isDefaultAddress("127.0.0.7"));                // any row default
}

TEST_F(ScanDialogTest, TheUnreachableWarningMasksTheAddress) {
    DiscoveredDevice lan;
    lan.address = "10.10.10.150";
    lan.name = "LANE50";
    lan.networkMode = NetworkMode::lan;
    lan.isReachable = false;
    // The text is built from the device alone, so neither a model nor a scan is needed for this
    // part.
    const auto w = Model::unreachableWarning(lan);
    EXPECT_EQ(w.title, "Not Reachable");
    EXPECT_EQ(w.text,
              "LANE50 is on the LAN network (*.*.*.*) which is not reachable from your "
              "current network.");
    EXPECT_EQ(w.stepsHeading, "To connect via LAN:");
    EXPECT_EQ(w.steps,
              (std::vector<std::string>{"Connect your device to the same Ethernet/LAN network",
                                        "Or use a router that bridges WiFi and LAN subnets"}));
    // Without a mode the network is called "Unknown" and the advice falls back to the WiFi step.
    // Without a name the masked address stands in both places of the sentence.
    DiscoveredDevice other = lan;
    other.networkMode.reset();
    other.name.clear();
    other.address = "192.168.7.9";
    const auto o = Model::unreachableWarning(other);
    EXPECT_EQ(o.text,
              "*.*.*.* is on the Unknown network (*.*.*.*) which is not reachable from your "
              "current network.");
    EXPECT_EQ(o.steps, std::vector<std::string>{"Connect your device to the same WiFi network"});

    auto m = model(false);
    m->startScan();
    unreachable(150);
    // A tap on an unreachable target raises the warning and leaves the dialog open. Going on from
    // the warning then closes it with that target, reachable or not.
    m->tapDevice(scan_->devices().front());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(closes_, 0);
    m->tryAnyway(warnings_.front());
    EXPECT_EQ(result_->address, "10.10.10.150");
}

TEST_F(ScanDialogTest, ClosingStopsTheScanAndAnswersOnce) {
    auto m = model(false);
    m->startScan();
    m->close();
    // The second call must do nothing: whoever opened the dialog gets one answer, however many
    // ways of closing it coincide.
    m->close();
    EXPECT_EQ(closes_, 1);
    EXPECT_FALSE(result_);
    EXPECT_EQ(scan_->status(), ScanStatus::completed);
    EXPECT_TRUE(lines_.has("[NetworkScan] Stopping scan..."));
}

TEST_F(ScanDialogTest, SizeFollowsTheWindow) {
    struct Case {
        QSize window, size;
    };
    // A 700 by 700 window gives half its width and three quarters of its height, 350 by 525. At
    // 2000 by 1200 three quarters of the height would be 900, but the result stays at 480 by 700.
    // At 800 by 200 the dialog takes the full height of 200.
    const Case cases[] = {
        {{1200, 800}, {480, 600}}, {{700, 700}, {350, 525}}, {{2000, 1200}, {480, 700}},
        {{500, 400}, {275, 340}},  {{400, 900}, {260, 400}}, {{800, 200}, {380, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::dialogSize(c.window), c.size) << c.window.width();
}

// ---- The widget on the offscreen platform --------------------------------------------------

class ScanDialogWidgetTest : public ScanDialogTest {
protected:
    // The host has to be shown, since the tests look at visibility and grab pictures. Its size of
    // 1000 by 700 decides the dialog's size and therefore how its texts wrap.
    ScanDialogWidgetTest() {
        host_.resize(1000, 700);
        host_.show();
    }
    // Opens the dialog as the program would and returns it with its scan already under way.
    // Anything that should affect the start of the scan, such as env_->bind, has to be set before
    // this call.
    NetworkScanDialog* open(bool autoScan = false) {
        Model::Options options;
        options.autoScan = autoScan;
        auto* dialog = NetworkScanDialog::open(&host_, *scan_, db_.repository(), options, nullptr,
                                               [this](const std::optional<DiscoveredDevice>& d) {
                                                   ++closes_;
                                                   result_ = d;
                                               });
        test::drainEvents();  // the first frame, then the scan starts
        return dialog;
    }
    // The rows a user would see, in list order. findChildren also returns rows that are hidden or
    // already marked as deleted but still in the widget tree, and these would make the counts
    // wrong. Tests call this again after a change instead of keeping old row pointers.
    QList<QWidget*> rows(NetworkScanDialog* dialog) {
        QList<QWidget*> out;
        for (QWidget* w : dialog->findChildren<QWidget*>(QStringLiteral("deviceRow")))
            if (!w->property("deleted").toBool() && w->isVisibleTo(dialog))
                out << w;
        return out;
    }
    // Declared in the derived class, so it is destroyed, together with the dialogs on it, before
    // the base class gives up the scan service and the store.
    QWidget host_;
};

TEST_F(ScanDialogWidgetTest, ARowPressReturnsTheTargetAndEndsTheScan) {
    auto* dialog = open();
    EXPECT_EQ(scan_->status(), ScanStatus::scanning);
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("headerStatus"));
    EXPECT_EQ(status->text(), QStringLiteral("Scanning for devices..."));
    EXPECT_TRUE(
        dialog->findChild<QWidget*>(QStringLiteral("scanningIndicator"))->isVisibleTo(dialog));
    reachable(2, "LANE02");
    test::drainEvents();
    const auto list = rows(dialog);
    ASSERT_EQ(list.size(), 1);
    auto* name = list.front()->findChild<QLabel*>(QStringLiteral("rowName"));
    EXPECT_EQ(name->text(), QStringLiteral("LANE02"));
    // The press lands on the name label and not on the row itself, so it also shows that the
    // labels inside a row do not swallow the click.
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_EQ(closes_, 1);
    ASSERT_TRUE(result_);
    EXPECT_EQ(result_->address, "127.0.0.2");
    EXPECT_TRUE(dialog->model().userTouched());
    EXPECT_EQ(scan_->status(), ScanStatus::completed);
}

// While the scan runs: the header's dot is green from the dialog's first frame (the pulse only
// changes its strength), and the indicator's hint is one centred line across the dialog rather
// than a narrow block folded under the title.
TEST_F(ScanDialogWidgetTest, TheScanningHeaderDotIsGreenAtOnceAndTheHintIsOneCentredLine) {
    auto* dialog = open();
    ASSERT_EQ(scan_->status(), ScanStatus::scanning);
    auto* mark = dialog->findChild<QWidget*>(QStringLiteral("statusMark"));
    ASSERT_TRUE(mark);
    const QImage image = mark->grab().toImage();
    // The middle pixel lies inside the dot. Comparing its channels with a margin of 40, and not
    // with one fixed colour, lets the pulse be at any strength while a grey dot, whose channels
    // are equal, still fails.
    const QColor centre = image.pixelColor(image.rect().center());
    EXPECT_GT(centre.green(), centre.red() + 40) << centre.name().toStdString();
    EXPECT_GT(centre.green(), centre.blue() + 40) << centre.name().toStdString();

    auto* hint = dialog->findChild<QLabel*>(QStringLiteral("scanningHint"));
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("scanningTitle"));
    ASSERT_TRUE(hint && title);
    const QFontMetrics fm(hint->font());
    // Asks how tall the text would be at the label's present width. One line is about one line
    // spacing tall, so anything from two spacings up means it has wrapped.
    EXPECT_LT(hint->heightForWidth(hint->width()), 2 * fm.lineSpacing())
        << "the hint wraps in a dialog " << dialog->width() << " px wide";
    EXPECT_TRUE(hint->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(hint->geometry().center().x(), title->geometry().center().x());
    // The label must be wider than its text. A label shrunk to fit the words could pass the
    // centring checks above without spanning the dialog.
    EXPECT_GT(hint->width(), fm.horizontalAdvance(hint->text()));
    dialog->model().close();
}

// A row's mode mark, on its tile and in its chip, is the mode's icon from the icon face.
TEST_F(ScanDialogWidgetTest, ARowMarksItsModeWithTheModesIcon) {
    auto* dialog = open();
    reachable(2, "LANE02");
    unreachable(150);
    test::drainEvents();
    const auto list = rows(dialog);
    ASSERT_EQ(list.size(), 2);
    for (QWidget* row : list) {
        auto* tile = row->findChild<QLabel*>(QStringLiteral("modeTile"));
        ASSERT_TRUE(tile);
        // Checked with an assertion that ends the test, because front() on an empty text below
        // would be invalid.
        ASSERT_EQ(tile->text().size(), 1);
        const char16_t glyph = tile->text().front().unicode();
        EXPECT_TRUE(glyph == MaterialIcons::kWifiTethering || glyph == MaterialIcons::kRouter ||
                    glyph == MaterialIcons::kLan || glyph == MaterialIcons::kDeviceHub)
            << static_cast<int>(glyph);
        EXPECT_EQ(tile->font().family(), AppFonts::icons(16).family());
        // The chip is compared only where a row has one. One of its labels must carry the same
        // glyph as the tile, in the icon face, so the two marks cannot disagree about the mode.
        if (auto* chip = row->findChild<QWidget*>(QStringLiteral("modeChip"))) {
            bool iconInChip = false;
            for (QLabel* l : chip->findChildren<QLabel*>())
                iconInChip = iconInChip || (l->text() == tile->text() &&
                                            l->font().family() == AppFonts::icons(16).family());
            EXPECT_TRUE(iconInChip);
        }
    }
    dialog->model().close();
}

// Nothing found: the devices mark in the icon face, and the hint centred under the centred
// title, its ink balanced about the dialog's middle.
TEST_F(ScanDialogWidgetTest, NothingFoundCentresItsHintUnderTheTitle) {
    auto* dialog = open();
    scan_->stopScan();
    test::drainEvents();
    auto* empty = dialog->findChild<QWidget*>(QStringLiteral("emptyState"));
    ASSERT_TRUE(empty && empty->isVisibleTo(dialog));
    auto* mark = empty->findChild<QLabel*>(QStringLiteral("emptyMark"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->text(), QString(QChar(MaterialIcons::kDevices)));
    EXPECT_EQ(mark->font().family(), AppFonts::icons(16).family());
    QLabel* title = nullptr;
    // The title is looked up by its words; if they change, the pointer stays null and the
    // assertion below ends the test.
    for (QLabel* l : empty->findChildren<QLabel*>())
        if (l->text() == QLatin1String("No Devices Found"))
            title = l;
    auto* hint = empty->findChild<QLabel*>(QStringLiteral("emptyHint"));
    ASSERT_TRUE(title && hint);
    EXPECT_TRUE(hint->alignment() & Qt::AlignHCenter);

    const QImage picture = empty->grab().toImage();
    // The corner pixel is taken as the background, and any pixel in a label's box that differs
    // from it counts as ink.
    const QColor ground = picture.pixelColor(0, 0);
    auto inkSpan = [&](QLabel* l) {
        const QRect box(l->mapTo(empty, QPoint(0, 0)), l->size());
        // Both ends start at the opposite edge of the box. A label without any ink therefore comes
        // back with left beyond right, which the assertion on the hint's span catches.
        int left = box.right(), right = box.left();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (picture.pixelColor(x, y) != ground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair(left, right);
    };
    const auto [titleLeft, titleRight] = inkSpan(title);
    const auto [hintLeft, hintRight] = inkSpan(hint);
    ASSERT_LT(hintLeft, hintRight);
    // Compares the middles of the drawn text and not of the label boxes. Ink from 100 to 299 has
    // its middle at 199.5; the 3 pixels of tolerance allow for the blank margins that differ from
    // letter to letter.
    EXPECT_NEAR((hintLeft + hintRight) / 2.0, (titleLeft + titleRight) / 2.0, 3.0);
    EXPECT_GT(hintLeft, hint->mapTo(empty, QPoint(0, 0)).x() + 4) << "not set against the left";
    dialog->model().close();
}

TEST_F(ScanDialogWidgetTest, APressOutsideOrTheCrossClosesWithoutAResult) {
    auto* dialog = open();
    // The point (3, 3) is in the corner of the overlay, clear of the dialog's panel.
    QTest::mouseClick(dialog->overlay(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(closes_, 1);
    EXPECT_FALSE(result_);
    EXPECT_TRUE(lines_.has("[NetworkScan] Stopping scan..."));

    // The same service is used again: opening a second dialog starts a fresh scan after the first
    // one was stopped, and closes_ goes on counting from 1.
    auto* second = open();
    EXPECT_EQ(scan_->status(), ScanStatus::scanning);
    QTest::mouseClick(second->findChild<QToolButton*>(QStringLiteral("closeCross")),
                      Qt::LeftButton);
    EXPECT_EQ(closes_, 2);
    EXPECT_EQ(scan_->status(), ScanStatus::completed);
}

TEST_F(ScanDialogWidgetTest, AnUnreachableRowWarnsWithTheAddressMasked) {
    auto* dialog = open();
    unreachable(150);
    test::drainEvents();
    auto list = rows(dialog);
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(list.front()->findChild<QToolButton*>(QStringLiteral("starButton")));
    // The row takes a button's click only: no other gesture taps it.
    for (const test::Gesture g : test::kGestures) {
        if (test::buttonActsOn(g))
            continue;
        test::perform(g, list.front(), list.front()->rect().center());
        test::drainEvents();
        EXPECT_FALSE(dialog->warningOverlay()) << test::gestureName(g);
    }
    QTest::mouseClick(list.front(), Qt::LeftButton);
    ASSERT_TRUE(dialog->warningOverlay());
    auto* text = dialog->warningOverlay()->findChild<QLabel*>(QStringLiteral("warningText"));
    EXPECT_EQ(text->text(),
              QStringLiteral("U150 is on the LAN network (*.*.*.*) which is not reachable "
                             "from your current network."));
    // OK takes away the warning alone. The dialog stays open without an answer, so the row can be
    // pressed a second time below.
    QTest::mouseClick(
        dialog->warningOverlay()->findChild<QPushButton*>(QStringLiteral("warningOk")),
        Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(dialog->warningOverlay());
    EXPECT_EQ(closes_, 0);

    QTest::mouseClick(rows(dialog).front(), Qt::LeftButton);
    QTest::mouseClick(
        dialog->warningOverlay()->findChild<QPushButton*>(QStringLiteral("warningTryAnyway")),
        Qt::LeftButton);
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(result_->address, "10.10.10.150");
}

// The star marks a default. Before and after, the row reads on the dialog's dark ground: the star
// is a flat icon (no text character in the style's light bevel), the mode's name in a shade of
// its colour that reads.
TEST_F(ScanDialogWidgetTest, TheStarMarksADefault) {
    auto* dialog = open();
    reachable(2, "LANE02");
    test::drainEvents();
    // Checks the row's look at a given moment, and the trace names that moment in a failure. An
    // assertion failing in here leaves just this lambda, and the test goes on after it.
    const auto rowReads = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto list = rows(dialog);
        ASSERT_EQ(list.size(), 1);
        auto* star = list.front()->findChild<QToolButton*>(QStringLiteral("starButton"));
        ASSERT_TRUE(star);
        EXPECT_TRUE(star->text().isEmpty()) << star->text().toStdString();
        EXPECT_FALSE(star->icon().isNull());
        std::vector<test::LookFinding> found = test::checkDefaultBevels(list.front());
        for (auto& f : test::checkContrast(list.front()))
            found.push_back(std::move(f));
        // Compared with an empty list, not by size, so that a failure prints each finding.
        EXPECT_EQ(test::describe(found), std::vector<std::string>{});
    };
    rowReads("not a default yet");
    QTest::mouseClick(rows(dialog).front()->findChild<QToolButton*>(QStringLiteral("starButton")),
                      Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(dialog->lastMessage(), QStringLiteral("LANE02 added to defaults"));
    EXPECT_TRUE(dialog->isMessageVisible());
    // The rows are fetched again, since the toggle may have replaced the row that was clicked.
    const auto list = rows(dialog);
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list.front()->findChild<QLabel*>(QStringLiteral("defaultBadge")));
    rowReads("a default");
    EXPECT_EQ(closes_, 0);
}

// What no text character may stand in for: every mark under the host (the scan dialog and a
// warning over it) is the icon face's glyph, drawn where it shows.
std::vector<std::string> markFindings(QWidget* host) {
    std::vector<test::LookFinding> found = test::checkTextMarks(host);
    for (auto& f : test::checkIconContrast(host))
        found.push_back(std::move(f));
    return test::describe(found);
}

// The rows' forward arrow and broken link, the unreachable note's sign, the warning's sign and
// the footer's refresh mark are the icon face's.
TEST_F(ScanDialogWidgetTest, TheListsAndTheWarningsMarksAreIconGlyphs) {
    auto* dialog = open();
    reachable(2, "LANE02");
    unreachable(150);
    // The rescan button belongs to the footer of a finished scan, so the scan is stopped before
    // the marks are looked at.
    scan_->stopScan();
    test::drainEvents();
    const auto list = rows(dialog);
    ASSERT_EQ(list.size(), 2);
    const std::pair<char16_t, const char*> trailing[] = {
        {MaterialIcons::kChevronRight, "reachable"}, {MaterialIcons::kLinkOff, "unreachable"}};
    // The index pairs rows with expected glyphs, which relies on reachable targets being listed
    // first.
    for (int i = 0; i < 2; ++i) {
        auto* mark = list[i]->findChild<QLabel*>(QStringLiteral("rowTrailing"));
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->text(), QString(QChar(trailing[i].first))) << trailing[i].second;
        // QFontInfo tells which family is really used for drawing. The font's own family() would
        // repeat the requested name even if the icon face had not been loaded.
        EXPECT_EQ(QFontInfo(mark->font()).family(), AppFonts::iconFamily()) << trailing[i].second;
    }
    auto* rescan = dialog->findChild<QPushButton*>(QStringLiteral("rescanButton"));
    ASSERT_TRUE(rescan && rescan->isVisibleTo(dialog));
    EXPECT_EQ(rescan->text(), QStringLiteral("Rescan"));
    EXPECT_FALSE(rescan->icon().isNull());
    EXPECT_EQ(markFindings(&host_), std::vector<std::string>{});

    QTest::mouseClick(list[1], Qt::LeftButton);
    ASSERT_TRUE(dialog->warningOverlay());
    test::drainEvents();
    EXPECT_EQ(dialog->warningOverlay()->findChild<QLabel*>(QStringLiteral("warningTitle"))->text(),
              QStringLiteral("Not Reachable"));
    // Checked a second time because the warning now lies over the dialog and brings its own marks
    // under the same host.
    EXPECT_EQ(markFindings(&host_), std::vector<std::string>{});
    dialog->model().close();
}

TEST_F(ScanDialogWidgetTest, AFailedScanOffersRetry) {
    // The address does not belong to this machine, so the bind fails. It is set before open(),
    // which already starts the scan.
    env_->bind = QHostAddress(QStringLiteral("203.0.113.7"));
    auto* dialog = open();
    EXPECT_EQ(scan_->status(), ScanStatus::error);
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("errorState"))->isVisibleTo(dialog));
    // The error mark and the retry's refresh mark are the icon face's.
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("retryButton"))->icon().isNull());
    EXPECT_EQ(markFindings(&host_), std::vector<std::string>{});
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("headerStatus"))->text(),
              QStringLiteral("Scan failed"));
    // The service still owns this environment and asks it for the address at each start, so the
    // retry succeeds without a new service or dialog.
    env_->bind = QHostAddress(QHostAddress::LocalHost);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("retryButton")),
                      Qt::LeftButton);
    EXPECT_EQ(scan_->status(), ScanStatus::scanning);
    dialog->model().close();
}

TEST_F(ScanDialogWidgetTest, TheAutoScanFormShowsItsContextAndQuickFixes) {
    // No context text is passed in here, unlike in model(), yet the banner shows the standard one:
    // the dialog supplies it for the auto-scan form.
    auto* dialog = open(true);
    auto* banner = dialog->findChild<QLabel*>(QStringLiteral("contextBanner"));
    EXPECT_TRUE(banner->isVisibleTo(dialog));
    EXPECT_TRUE(banner->text().endsWith(QString::fromUtf8(Model::kAutoScanContext)));
    scan_->stopScan();
    test::drainEvents();
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("quickFixSteps"))->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("idleFooter"))->isVisibleTo(dialog));
    dialog->model().onConnectionStatus({true, true});
    EXPECT_TRUE(
        dialog->findChild<QWidget*>(QStringLiteral("reconnectedBanner"))->isVisibleTo(dialog));
    test::drainEvents();
    EXPECT_EQ(markFindings(&host_), std::vector<std::string>{}) << "its check mark is a glyph";
    // Its white words and check mark read on its green.
    auto* reconnected = dialog->findChild<QWidget*>(QStringLiteral("reconnectedBanner"));
    EXPECT_EQ(test::describe(test::checkContrast(reconnected)), std::vector<std::string>{});
    EXPECT_FALSE(banner->isVisibleTo(dialog));
    // Nobody has touched this dialog, so the handler closes it although the fake clock has not
    // moved since it was opened.
    dialog->model().onReconnectedCloseTimer();
    EXPECT_EQ(closes_, 1);
}

}  // namespace
}  // namespace korvex
