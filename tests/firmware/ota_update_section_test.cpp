// The firmware update panel: its view logic, and the widget on the offscreen platform.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <memory>

#include "core/clock.h"
#include "firmware/ota_service.h"
#include "firmware/ota_update_view.h"
#include "firmware/ui/ota_confirm_dialog.h"
#include "firmware/ui/ota_update_section.h"
#include "firmware_test_support.h"
#include "ui/app_theme.h"
#include "ui/busy_spinner.h"
#include "ui/modal_overlay.h"

namespace korvex {
namespace {

using test::FakeFirmwareLink;
using test::identityOf;

// Only the firmware number and the model list vary; the rest is fixed so that the tests can
// compare literal texts. The version string does not follow the number: manifestWith(0, {1}) still
// carries "1.1.0".
FirmwareManifest manifestWith(std::int64_t version, std::vector<std::int64_t> models) {
    FirmwareManifest m;
    m.version = version;
    m.versionString = "1.1.0";
    m.filename = "image.bin";
    m.size = 4096;
    m.checksum = "ab";
    m.releaseNotes = "Faster start";
    m.compatibleModels = std::move(models);
    return m;
}

TEST(OtaUpdateView, IdleViewRows) {
    // Rows are filled by position, so a new or moved field has to be matched in every row below.
    // Neighbouring bools would swap without a compile error.
    struct Case {
        const char* name;
        std::optional<DeviceInfo> identity;
        std::optional<FirmwareManifest> manifest;
        bool connected;
        // expected
        const char* versionLine;
        // The row's seven flags in this order. More than one can be true: the row without a
        // manifest and a link expects both noManifest and connectPrompt.
        bool legacy, offer, buttonEnabled, incompatible, noManifest, upToDate, connectPrompt;
    };
    // Number 110 is above the 109 most rows carry, and the models are 1 and 2. So model 1 gets an
    // enabled button, while model 3 is shown the offer with the button disabled and the
    // incompatible line.
    const auto newer = manifestWith(110, {1, 2});
    // The quieter rules sit in the later rows. A legacy target gets neither an offer nor the
    // up-to-date line, although 110 is above its 100. A manifest with number 0 counts as up to
    // date, not as missing. A target without a firmware number reads "Unknown" and is not offered
    // the newer image.
    const Case cases[] = {
        {"newer image for this model", identityOf(1, 109), newer, true, "Current Version: v1.0.9",
         false, true, true, false, false, false, false},
        {"newer image for other models", identityOf(3, 109), newer, true, "Current Version: v1.0.9",
         false, true, false, true, false, false, false},
        {"newer image, sheet opened without a link", identityOf(1, 109), newer, false,
         "Current Version: v1.0.9", false, true, false, false, false, false, true},
        {"legacy target", identityOf(std::nullopt, 100), newer, true, "Current Version: v1.0.0",
         true, false, false, false, false, false, false},
        {"same version", identityOf(1, 110), newer, true, "Current Version: v1.1.0", false, false,
         false, false, false, true, false},
        {"higher version", identityOf(1, 120), newer, true, "Current Version: v1.2.0", false, false,
         false, false, false, true, false},
        {"no manifest, not connected", std::nullopt, std::nullopt, false,
         "Current Version: Unknown", false, false, false, false, true, false, true},
        {"no manifest, connected", identityOf(1, 109), std::nullopt, true,
         "Current Version: v1.0.9", false, false, false, false, true, false, false},
        {"manifest not valid", identityOf(1, 109), manifestWith(0, {1}), true,
         "Current Version: v1.0.9", false, false, false, false, false, true, false},
        {"no firmware number", identityOf(1, std::nullopt), newer, true, "Current Version: Unknown",
         false, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        // Rows share the same checks, so a failure's line number alone would not tell which row
        // broke; the trace adds its name.
        SCOPED_TRACE(c.name);
        const OtaUpdateView view =
            OtaUpdateView::build(c.identity, c.manifest, OtaStatus::idle(), c.connected);
        // The idle part is read only once the kind is known. A failure here leaves the whole test,
        // so later rows do not run.
        ASSERT_EQ(view.kind, OtaUpdateView::Kind::idle);
        const OtaUpdateView::Idle& v = view.idle;
        EXPECT_EQ(v.currentVersionLine, c.versionLine);
        EXPECT_EQ(v.legacyNote, c.legacy);
        EXPECT_EQ(v.updateAvailable, c.offer);
        EXPECT_EQ(v.updateButtonEnabled, c.buttonEnabled);
        EXPECT_EQ(v.incompatibleLine, c.incompatible);
        EXPECT_EQ(v.noManifestLine, c.noManifest);
        EXPECT_EQ(v.upToDateLine, c.upToDate);
        EXPECT_EQ(v.connectPromptLine, c.connectPrompt);
        // The offer's texts are compared only in rows that expect an offer; for the others the
        // table makes no promise about them.
        if (c.offer) {
            EXPECT_EQ(v.updateAvailableLine, "Update available: v1.1.0");
            EXPECT_EQ(v.releaseNotes, "Faster start");
        }
    }
}

TEST(OtaUpdateView, ProgressCompleteAndErrorViews) {
    // The elapsed line is compared to the second, so time may move only through clock.advance().
    FakeClock clock;
    ScopedClock scoped(clock);
    const auto identity = identityOf(1, 109);
    const auto manifest = manifestWith(110, {1});

    // While preparing, no chunk has been counted yet, so the chunk line is empty rather than
    // "Chunk 0 of 0", and the elapsed time stands at zero.
    OtaUpdateView view =
        OtaUpdateView::build(identity, manifest, OtaStatus::preparing("1.1.0"), true);
    ASSERT_EQ(view.kind, OtaUpdateView::Kind::progress);
    EXPECT_EQ(view.progress.phaseLabel, "Preparing...");
    EXPECT_EQ(view.progress.progressText, "0.0%");
    EXPECT_EQ(view.progress.chunkLine, "");
    EXPECT_EQ(view.progress.elapsedLine, "Elapsed: 00:00");

    // 8192 of 12288 bytes is 66.7%, and chunk 2 of 3 matches that at 4096 bytes a chunk. The start
    // time is taken before the clock moves on.
    const OtaStatus transferring = OtaStatus::starting(clock.now(), "1.1.0", 12288, 3)
                                       .copyWith(OtaPhase::transferring, 8192, 2);
    // 75 seconds make the "01:15" expected below.
    clock.advance(std::chrono::seconds(75));
    // The last argument says there is no link, yet the progress view is still built: a status
    // other than idle decides the view, not the connection.
    view = OtaUpdateView::build(identity, manifest, transferring, false);
    ASSERT_EQ(view.kind, OtaUpdateView::Kind::progress);
    EXPECT_EQ(view.progress.phaseLabel, "Transferring firmware...");
    EXPECT_EQ(view.progress.progressText, "66.7%");
    EXPECT_EQ(view.progress.chunkLine, "Chunk 2 of 3");
    EXPECT_EQ(view.progress.elapsedLine, "Elapsed: 01:15");

    view =
        OtaUpdateView::build(identity, manifest, OtaStatus::complete(clock.now(), "1.1.0"), true);
    ASSERT_EQ(view.kind, OtaUpdateView::Kind::complete);
    EXPECT_EQ(view.complete.versionLine, "Firmware updated to 1.1.0");
    // An empty version is still a version. Only reset() makes it absent, which is the case that
    // falls back to "latest".
    OtaStatus noVersion = OtaStatus::complete(std::nullopt, "");
    noVersion.firmwareVersion.reset();
    EXPECT_EQ(OtaUpdateView::build(identity, manifest, noVersion, true).complete.versionLine,
              "Firmware updated to latest");

    view = OtaUpdateView::build(identity, manifest,
                                OtaStatus::error("Chunk 2 not acknowledged", std::nullopt), true);
    ASSERT_EQ(view.kind, OtaUpdateView::Kind::error);
    EXPECT_EQ(view.error.message, "Chunk 2 not acknowledged");
    EXPECT_TRUE(view.error.retryEnabled);
    // As with the version above, the message has to be absent, not empty, to reach the fallback
    // text. This build also passes no link, which is what turns the retry off.
    OtaStatus noMessage = OtaStatus::error("", std::nullopt);
    noMessage.errorMessage.reset();
    view = OtaUpdateView::build(identity, manifest, noMessage, false);
    EXPECT_EQ(view.error.message, "Unknown error occurred");
    EXPECT_FALSE(view.error.retryEnabled);
}

// The panel over a fake link and a service reading a temp firmware folder.
class OtaUpdateSectionTest : public ::testing::Test {
protected:
    // The image has to be in the folder before a panel opens, because opening is what makes the
    // service read the manifest. The target starts as model 1 with number 109, below the image's,
    // so the tests begin with an update on offer.
    void SetUp() override {
        files.write(test::imageOf(4096));
        link.setIdentity(identityOf(1, 109));
    }

    // Every call makes another panel on the same link and service, so two panels in one test share
    // one update. The connected flag is handed in by the caller and is not derived from the link.
    // The panel is local to a test body and goes before the fixture's members do.
    std::unique_ptr<OtaUpdateSection> open(bool connected = true) {
        auto panel = std::make_unique<OtaUpdateSection>(&link, connected, service);
        panel->resize(480, 400);
        panel->show();
        return panel;
    }

    template <typename T = QWidget>
    static T* child(const OtaUpdateSection& panel, const char* name) {
        // Widgets are found by object name, so renaming one in the panel breaks these tests. A
        // missing name is recorded as a failure and null is returned, which text() and shown()
        // check for.
        T* widget = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(const OtaUpdateSection& panel, const char* name) {
        QLabel* label = child<QLabel>(panel, name);
        return label ? label->text() : QString();
    }
    static bool shown(const OtaUpdateSection& panel, const char* name) {
        QWidget* widget = child(panel, name);
        // isHidden() looks at the widget's own flag, not at its parents. The answer therefore does
        // not depend on which page of the stack is current; page() is there for that.
        return widget && !widget->isHidden();
    }
    static QWidget* page(const OtaUpdateSection& panel) {
        return child<QStackedWidget>(panel, "otaPages")->currentWidget();
    }

    // Confirms the open confirmation.
    static void confirm(OtaUpdateSection& panel) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // next checks still run.
        ASSERT_NE(panel.confirmDialog(), nullptr);
        panel.confirmDialog()->startButton()->click();
        // Events are drained so that work queued by the click is done before the caller looks at
        // the panel or at what was sent.
        test::drainEvents();
    }

    // Plays the target's reply by handing parsed JSON straight to the service; the fake link has
    // no part in it.
    void answer(const char* text) {
        service.handleOtaResponse(json::parse(text));
        test::drainEvents();
    }

    test::DebugLines debug;  // keeps the service's lines off the console
    test::FirmwareFolder files;
    // Members are constructed in the order they are declared, and this initializer calls
    // files.folder(), so the folder has to stay declared above the service.
    OtaService service{OtaSettings{files.folder(), {}}};
    FakeFirmwareLink link;
};

TEST_F(OtaUpdateSectionTest, OpeningReadsTheManifestAndOffersTheUpdate) {
    EXPECT_FALSE(service.manifest());
    auto panel = open();
    ASSERT_TRUE(service.manifest());
    EXPECT_EQ(text(*panel, "otaHeading"), "Firmware Update");
    EXPECT_EQ(page(*panel)->objectName(), "otaIdleBox");
    EXPECT_EQ(text(*panel, "otaCurrentVersion"), "Current Version: v1.0.9");
    EXPECT_EQ(text(*panel, "otaUpdateAvailable"), "Update available: v1.1.0");
    // These notes come from the files in the temp folder, not from manifestWith(), whose notes
    // read "Faster start".
    EXPECT_EQ(text(*panel, "otaReleaseNotes"), "Test notes");
    auto* button = child<QPushButton>(*panel, "otaUpdateButton");
    EXPECT_EQ(button->text(), "UPDATE FIRMWARE");
    EXPECT_TRUE(button->isEnabled());
    for (const char* hidden :
         {"otaLegacyNote", "otaIncompatible", "otaNoManifest", "otaUpToDate", "otaConnectPrompt"})
        EXPECT_FALSE(shown(*panel, hidden)) << hidden;

    // The target's identity changes: the panel follows it.
    link.setIdentity(identityOf(2, 110));
    // No events are drained in between, so the panel has to refresh within setIdentity() itself.
    // Number 110 equals the image's, which turns the offer into the up-to-date line.
    EXPECT_EQ(text(*panel, "otaCurrentVersion"), "Current Version: v1.1.0");
    EXPECT_FALSE(shown(*panel, "otaUpdateButton"));
    EXPECT_TRUE(shown(*panel, "otaUpToDate"));

    // Without a manifest and without a link.
    QFile::remove(files.folder() + "/manifest.json");
    link.setIdentity(std::nullopt);
    // The service still holds the manifest from the first opening. The no-manifest line below
    // shows that opening reads the folder again and drops the old one when the file is gone.
    auto closed = open(false);
    EXPECT_EQ(text(*closed, "otaCurrentVersion"), "Current Version: Unknown");
    EXPECT_TRUE(shown(*closed, "otaNoManifest"));
    EXPECT_TRUE(shown(*closed, "otaConnectPrompt"));
}

TEST_F(OtaUpdateSectionTest, AConfirmedUpdateRunsThroughProgressToComplete) {
    auto panel = open();
    child<QPushButton>(*panel, "otaUpdateButton")->click();
    test::drainEvents();
    ASSERT_NE(panel->confirmDialog(), nullptr);
    EXPECT_TRUE(link.sent.empty()) << "nothing is sent before the confirmation";

    // Cancel first: nothing happens.
    panel->confirmDialog()->cancelButton()->click();
    test::drainEvents();
    EXPECT_EQ(panel->confirmDialog(), nullptr);
    EXPECT_TRUE(link.sent.empty());

    // The same button has to open a fresh confirmation after a cancelled one.
    child<QPushButton>(*panel, "otaUpdateButton")->click();
    confirm(*panel);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(page(*panel)->objectName(), "otaProgressBox");
    EXPECT_EQ(text(*panel, "otaPhase"), "Starting update...");
    EXPECT_EQ(text(*panel, "otaProgressText"), "0.0%");
    EXPECT_EQ(text(*panel, "otaDoNotDisconnect"), "Do not disconnect or power off the target");

    // The 4096-byte image fits in one chunk, so the ready reply leads straight to "Chunk 1 of 1"
    // and 100.0%, before that chunk is acknowledged.
    answer(R"({"OTA_READY":1})");
    EXPECT_EQ(text(*panel, "otaPhase"), "Transferring firmware...");
    EXPECT_EQ(text(*panel, "otaChunkText"), "Chunk 1 of 1");
    EXPECT_EQ(text(*panel, "otaProgressText"), "100.0%");
    // Acknowledging the last chunk only moves on to finalizing; the complete view waits for the
    // target's own OTA_COMPLETE.
    answer(R"({"OTA_ACK":1})");
    EXPECT_EQ(text(*panel, "otaPhase"), "Finalizing...");

    // A panel opened meanwhile shows the update where it stands.
    auto second = open();
    EXPECT_EQ(text(*second, "otaPhase"), "Finalizing...");
    // Closing one panel in the middle of an update must leave the update and the other panel
    // running.
    second.reset();

    answer(R"({"OTA_COMPLETE":1})");
    EXPECT_EQ(page(*panel)->objectName(), "otaCompleteBox");
    EXPECT_EQ(text(*panel, "otaCompleteTitle"), "Update Complete!");
    EXPECT_EQ(text(*panel, "otaCompleteVersion"), "Firmware updated to 1.1.0");
    // Dismissing resets the shared service, not just this panel's page. Both are checked without
    // draining events.
    child<QPushButton>(*panel, "otaCompleteDismiss")->click();
    EXPECT_EQ(service.status(), OtaStatus::idle());
    EXPECT_EQ(page(*panel)->objectName(), "otaIdleBox");
    EXPECT_FALSE(shown(*panel, "otaTransientMessage"));
}

TEST_F(OtaUpdateSectionTest, TheConfirmationDimsThePanelAndTheWheelTurnsOnlyInTheProgressView) {
    auto panel = open();
    // On the program's dark page, where Qt's own buttons are its grey bevels.
    applyAppTheme(panel.get(), 14);
    // Styling can change sizes, so events are drained before positions are measured and the first
    // picture is taken.
    test::drainEvents();
    EXPECT_FALSE(panel->spinner()->isSpinning()) << "the progress view is not shown";
    auto* idle = child(*panel, "otaIdleBox");
    // A point 4 pixels in from the idle box's left edge at half its height, in panel coordinates,
    // so that the same pixel can be compared before and after the dialog opens.
    const QPoint besideTheDialog = idle->mapTo(panel.get(), QPoint(4, idle->height() / 2));
    const QColor before = panel->grab().toImage().pixelColor(besideTheDialog);

    child<QPushButton>(*panel, "otaUpdateButton")->click();
    test::drainEvents();
    OtaConfirmDialog* dialog = panel->confirmDialog();
    ASSERT_NE(dialog, nullptr);
    auto* layer = qobject_cast<ModalOverlay*>(dialog->parentWidget());
    ASSERT_NE(layer, nullptr) << "the confirmation opens in the window's modal layer";
    EXPECT_TRUE(layer->isVisible());
    // The layer starts at the panel's origin and has its size, so the dialog's geometry within the
    // layer can be compared with panel coordinates below.
    EXPECT_EQ(layer->geometry(), panel->rect());
    const QImage dimmed = panel->grab().toImage();
    // If the dialog covered the point, the next check would measure its white card instead of the
    // dimmed page.
    ASSERT_FALSE(dialog->geometry().contains(besideTheDialog));
    EXPECT_LT(dimmed.pixelColor(besideTheDialog).lightness(), before.lightness() - 80);
    // Cancel is a text button on the dialog's white card: no bevel of its own around its text.
    QPushButton* cancel = dialog->cancelButton();
    // The sample lies 3 pixels inside the button's left edge, beside its text, where a bevel or a
    // grey fill would show.
    const QColor cancelFill =
        dimmed.pixelColor(cancel->mapTo(panel.get(), QPoint(3, cancel->height() / 2)));
    EXPECT_GT(cancelFill.lightness(), 245) << cancelFill.name().toStdString();

    confirm(*panel);
    EXPECT_EQ(page(*panel)->objectName(), "otaProgressBox");
    EXPECT_TRUE(panel->spinner()->isSpinning());
    // The timeout handler is called directly, so the test need not wait for a real timer. The
    // target has not answered the start, and one timeout already ends in the error view.
    service.onChunkTimeout();
    test::drainEvents();
    EXPECT_EQ(page(*panel)->objectName(), "otaErrorBox");
    EXPECT_FALSE(panel->spinner()->isSpinning());
}

TEST_F(OtaUpdateSectionTest, TheErrorViewRetriesOnlyAfterAnotherConfirmation) {
    auto panel = open();
    child<QPushButton>(*panel, "otaUpdateButton")->click();
    confirm(*panel);
    service.onChunkTimeout();
    test::drainEvents();
    EXPECT_EQ(page(*panel)->objectName(), "otaErrorBox");
    EXPECT_EQ(text(*panel, "otaErrorMessage"), "Target did not respond to OTA_START");
    EXPECT_FALSE(shown(*panel, "otaTransientMessage")) << "the error view tells it already";

    auto* retry = child<QPushButton>(*panel, "otaRetryButton");
    ASSERT_TRUE(retry->isEnabled());
    // Emptied so that the count below covers the retry alone: zero until the second confirmation,
    // then one.
    link.sent.clear();
    retry->click();
    test::drainEvents();
    ASSERT_NE(panel->confirmDialog(), nullptr);
    EXPECT_TRUE(link.sent.empty());
    confirm(*panel);
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(page(*panel)->objectName(), "otaProgressBox");

    service.onChunkTimeout();
    test::drainEvents();
    child<QPushButton>(*panel, "otaErrorDismiss")->click();
    EXPECT_EQ(page(*panel)->objectName(), "otaIdleBox");

    // A sheet opened without a link cannot retry.
    answer(R"({"OTA_ERROR":"low battery"})");
    // The service is idle when the device error arrives, yet a panel opened afterwards shows it,
    // since the view is built from the service's status.
    auto closed = open(false);
    EXPECT_EQ(text(*closed, "otaErrorMessage"), "Device error: low battery");
    EXPECT_FALSE(child<QPushButton>(*closed, "otaRetryButton")->isEnabled());
}

TEST_F(OtaUpdateSectionTest, AStartRefusedBecauseOneRunsIsToldForAWhile) {
    auto first = open();
    auto second = open();
    // The second panel's confirmation is open when the first starts an update.
    child<QPushButton>(*second, "otaUpdateButton")->click();
    child<QPushButton>(*first, "otaUpdateButton")->click();
    confirm(*first);
    ASSERT_EQ(link.sent.size(), 1u);

    // This dialog was opened while no update ran, so the refusal can only come at the start
    // itself. The count stays at one, and the message shows on the panel that asked, not on the
    // first.
    confirm(*second);
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_TRUE(shown(*second, "otaTransientMessage"));
    EXPECT_EQ(text(*second, "otaTransientMessage"), "Firmware update was cancelled or failed");
    EXPECT_FALSE(shown(*first, "otaTransientMessage"));
    // Called in place of waiting out the 4000 ms checked below.
    second->onTransientMessageElapsed();
    EXPECT_FALSE(shown(*second, "otaTransientMessage"));
    EXPECT_EQ(OtaUpdateSection::kTransientMessageMs, 4000);
}

TEST(OtaConfirmDialog, TellsWhatNotToDo) {
    OtaConfirmDialog dialog;
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    // Compared as a list, so an added, missing or reordered label fails. Button captions are not
    // labels and are checked on their own.
    EXPECT_EQ(texts, (QStringList{"Firmware Update",
                                  "This will update the target firmware. During the update:",
                                  QString::fromUtf8("• Do not disconnect the target"),
                                  QString::fromUtf8("• Do not power off the target"),
                                  QString::fromUtf8("• Do not close this app"),
                                  "The target will restart automatically after the update."}));
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
    EXPECT_EQ(dialog.startButton()->text(), "Start Update");
}

}  // namespace
}  // namespace korvex
