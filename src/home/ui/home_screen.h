#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/match_config.h"
#include "core/models/session.h"
#include "core/settings/settings_service.h"
#include "core/ui_metrics/responsive_utils.h"
#include "device/home/home_connection.h"
#include "device_controls/device_controls_hooks.h"
#include "firmware/firmware_link.h"
#include "home/home_game_views.h"
#include "home/focus_modes.h"
#include "home/home_texts.h"
#include "home/shot_card.h"
#include "home/smart_zoom.h"
#include "home/target_view_inputs.h"
#include "home/timer_views.h"
#include "match/match_hooks.h"
#include "match/finals_3p_controller.h"
#include "match/match_session.h"
#include "match/rifle_3p.h"
#include "review/review_request.h"

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVariantAnimation;

namespace korvex {

class AnnouncementService;
class AppBarRow;
class CompactShotCard;
class DatabaseHelper;
class FocusCycleButton;
class HomeToolbar;
class HostBattery;
class ImmersiveBar;
class CompetitionBannerView;
class MatchCompleteOverlay;
class MatchTimer;
class RapidFireShotColumn;
class RapidFireTargetLayout;
class ScoringHeader;
class SeriesGrid;
class SessionWriter;
class ShotInfoCard;
class TargetDisplay;
class TargetScanner;
class SavedDeviceStore;
class ConsoleGate;
struct ConsoleInputs;
class Haptics;
class OtaService;
class FirmwareLink;
namespace device_controls {
class AdvancedFeaturesService;
class DevToolRandom;
class DevToolRun;
class PlayerSettings;
class SystemControls;
class TrainingControl;
}  // namespace device_controls
class Haptics;
class PositionIndicator3PCompact;
class PositionProgressBar;
class PositionSightingPrompt;
class Range25TimerStrip;
class StartMatchFAB;

// What the scoring screen is built with besides its match. Everything may be left empty: the
// screen then runs without that part (no link dialogs, no battery chip, no review, ...).
class HomeScreen;

struct HomeScreenServices {
    DatabaseHelper* database = nullptr;
    AnnouncementService* announcer = nullptr;
    SessionWriter* writer = nullptr;  // default: the database's
    std::function<SettingsService()> settings = [] { return SettingsService(); };
    // Discovery and saved devices for the link (none: no scan finds anything).
    TargetScanner* scanner = nullptr;
    SavedDeviceStore* savedDevices = nullptr;
    // The link's options (default: from the settings).
    std::optional<HomeConnection::Options> connectionOptions;
    // Whether the link starts (loads its settings and auto-connects) when the screen starts.
    bool startConnection = true;
    HostBattery* battery = nullptr;
    // The later subsystems' seams of the match (the screen's own is filled in here).
    MatchHooks matchHooks;
    // Makes the match's games collaborator before the match is built; it reaches the match
    // through the getter once it exists. It takes the place of matchHooks.games (none: the
    // games do nothing).
    std::function<std::unique_ptr<GameHooks>(std::function<MatchSession*()>)> makeGameHooks;
    // What the game made by makeGameHooks adds to the grid and the target (none: nothing).
    std::function<std::unique_ptr<HomeGameViews>(GameHooks&)> makeGameViews;
    // A panel under the scoring header (none: no panel); the screen owns it.
    std::function<QWidget*(QWidget* parent)> makeHeaderPanel;
    // The opponent's shots a race draws on the target pages, one list per series (none: no
    // opponent).
    std::function<std::optional<std::vector<std::vector<Shot>>>()> opponentShotsBySeries;
    // Fills the link's dialog hooks (connection, discovery, device controls) over the screen.
    std::function<void(HomeConnectionHooks&, QWidget* host, std::function<HomeConnection*()>)>
        installConnectionDialogs;
    // The running final's state for the command chip, the finals strip and the skip button
    // (none: a final shows none of them), and the skip button's action.
    std::function<std::optional<home_texts::FinalsDisplay>()> finalsDisplay;
    std::function<void()> skipFinalsPhase;
    // Physical cues of the 25 m flow and the LED indicator (none: the 25 m flow's own desktop
    // form, which does nothing, and no cues from the indicator).
    Haptics* haptics = nullptr;
    // The connection status box of the toolbar (none: the place stays empty).
    std::function<QWidget*(HomeScreen&)> makeConnectionControls;
    // The focus headband's control beside it (none: the place stays empty), and whether a
    // headband is connected, for the target display's focus column (none: never). Call
    // HomeScreen::headbandStateChanged when the latter changes.
    std::function<QWidget*(HomeScreen&)> makeFocusControls;
    std::function<bool()> focusHeadbandConnected;
    // Opens the session review with what the Review button gathered (none: nothing opens).
    std::function<void(const ReviewRequest&)> openReview;
    std::function<void()> openHelp;
    std::function<void()> showContactInfo;
    // Asks the platform to close the program (after the session was saved).
    std::function<void()> quit;
    int modeChangeStepMs = MatchSession::kModeChangeStepMs;

    // --- Device controls ------------------------------------------------------------------
    // The troubleshooting unlock (none: the LED button has no indicator and no developer tool).
    device_controls::AdvancedFeaturesService* advancedFeatures = nullptr;
    // The System sheet's firmware section: the updater (none: the sheet shows no section) and
    // the link the update talks over. The program makes that link over the screen's own target
    // link, so it follows whatever the screen is linked to (makeFirmwareLink); a link handed in
    // (firmwareLink) takes its place. Neither: the section knows no target.
    OtaService* ota = nullptr;
    std::function<std::unique_ptr<FirmwareLink>(ConnectionHandler&)> makeFirmwareLink;
    FirmwareLink* firmwareLink = nullptr;
    // The developer tool's random source (none: an unseeded one).
    std::optional<std::uint32_t> devToolSeed;
    // The command console: its password dialog over the screen, and the console itself with the
    // inputs the gate filled (none: a long press on System leads nowhere).
    std::function<void(HomeScreen&, ConsoleGate&)> showConsolePasswordDialog;
    std::function<void(HomeScreen&, ConsoleInputs)> openCommandConsole;
    // The players' automatic backup (AutoBackupService::triggerBackupIfNeeded); used when the
    // match hooks bring no backup of their own.
    std::function<void(const std::vector<Player>&)> triggerBackup;
};

// The live scoring screen. It owns the match (MatchSession) and the target link
// (HomeConnection) and is the one place that wires them; its decisions live in FocusModes,
// AutoZoomScheduler, the shot card rules and home_texts. Its views live as long as the screen
// and are updated in place: a shot repaints the page, its grid row, the card and the totals.
class HomeScreen : public QWidget, public ScoringScreenHooks {
    Q_OBJECT
public:
    static constexpr int kClockTickMs = 1000;
    static constexpr int kWallClockMs = 30'000;
    static constexpr int kBarsAnimationMs = 200;

    HomeScreen(MatchConfig config, std::optional<Session> session, HomeScreenServices services,
               QWidget* parent = nullptr);
    ~HomeScreen() override;

    MatchSession& session() { return *session_; }
    HomeConnection& connection() { return *connection_; }
    // The link the System sheet's firmware section and its update use (none: no target known).
    FirmwareLink* firmwareLink() const;
    FocusModes& focusModes() { return focus_; }
    AutoZoomScheduler& autoZoom() { return zoomer_; }
    shot_card::FullscreenCardTimer& fullscreenCardTimer() { return fsCardTimer_; }
    // The running game's collaborator (none without games), whose timer handlers tests call.
    GameHooks* gameHooks() const { return gameHooks_.get(); }

    // --- State the views show --------------------------------------------------------------
    double zoomLevel() const { return zoom_; }
    bool showTotals() const { return showTotals_; }
    bool showAnalysis() const { return showAnalysis_; }
    const std::optional<Shot>& lastShot() const { return lastShot_; }
    // How many times the whole screen was laid (tests count the rebuilds of one shot).
    int refreshCount() const { return refreshes_; }
    QPointF shotInfoPosition() const { return cardPos_; }
    QPointF fullscreenShotInfoPosition() const { return fsCardPos_; }
    long long shotsFired() const;
    long long matchTotalShots() const;

    // --- Views (tests look at them) ----------------------------------------------------------
    AppBarRow* appBar() const { return appBar_; }
    HomeToolbar* toolbar() const { return toolbar_; }
    ImmersiveBar* immersiveBar() const { return immersive_; }
    QWidget* barsBlock() const { return bars_; }
    TargetDisplay* targetDisplay() const { return target_; }
    TargetDisplay* fullscreenTarget() const { return fsTarget_; }
    RapidFireTargetLayout* rapidFireLayout() const { return rapidLayout_; }
    QWidget* fullscreenView() const { return fullscreen_; }
    ScoringHeader* header() const { return header_; }
    MatchTimer* matchTimer() const { return timer_; }
    QToolButton* skipButton() const { return skip_; }
    QWidget* sightingToggleRow() const { return sightingRow_; }
    QCheckBox* sightingToggle() const { return sightingSwitch_; }
    SeriesGrid* seriesGrid() const { return grid_; }
    ShotInfoCard* shotCard() const { return card_; }
    CompactShotCard* compactCard() const { return fsCard_; }
    QLabel* fullscreenClock() const { return fsClock_; }
    FocusCycleButton* focusButton() const { return focusButton_; }
    MatchCompleteOverlay* matchCompleteOverlay() const { return complete_; }
    QWidget* targetPanel() const { return targetPanel_; }
    QWidget* rightPanel() const { return rightPanel_; }
    // The two flex weights of the body row now.
    std::pair<int, int> bodyWeights() const;

    // --- Actions (the views' handlers; tests call them) --------------------------------------
    void cycleFocusMode();
    // The headband connected or went: the target display's focus column follows.
    void headbandStateChanged();
    void onSeriesChanged(int index);
    void onZoomChanged(double zoom);
    // A manual slider: toolbar and immersive bar cancel a pending auto zoom, fullscreen does not.
    void setZoomFromSlider(double zoom, bool cancelsAutoZoom);
    void toggleAutoZoom();
    void showReviewOptions();
    void showExitConfirmation();
    // The exit dialog's answer.
    void exitConfirmed();
    void exitCancelled();
    bool isExitDialogShowing() const { return exitFlow_.showing(); }
    void onBatteryAlert(home_texts::BatteryAlert alert);
    // Ends the bars' animation at once (tests; the picture then shows the end state).
    void finishAnimations();
    void tickClock();
    // The final's state changed (its controller calls it).
    void refreshFinals();
    void placeFinalsChip();
    QLabel* finalsCommandChip() const { return finalsChip_; }
    QLabel* finalsInfoStrip() const { return finalsStrip_; }
    // The three-positions final's position chip in the finals strip (null in other finals).
    PositionIndicator3PCompact* finals3PIndicator() const { return finals3PChip_; }
    QPushButton* finalsSkipButton() const { return finalsSkipButton_; }
    // The event flows' views (null when the running flow has none of them).
    QWidget* positionProgressRow() const { return positionRow_; }
    PositionProgressBar* positionProgressBar() const { return positionBar_; }
    PositionIndicator3PCompact* positionIndicator() const { return positionChip_; }
    PositionSightingPrompt* positionPrompt() const { return positionPrompt_; }
    // The dimmed layer over the whole screen that holds the prompt (null while none shows):
    // black at 54 %.
    QWidget* positionPromptLayer() const { return positionPromptLayer_; }
    static constexpr int kPositionPromptDimAlpha = 138;
    // The Start Match button's distance from the screen's right and bottom edges.
    static constexpr int kStartMatchMargin = 16;
    StartMatchFAB* startMatchButton() const { return startMatchFab_; }
    // The skip dialog the prompt opened (null while none is open); it goes with the prompt.
    QWidget* positionSkipDialog() const { return positionSkipDialog_; }
    Range25TimerStrip* range25Strip() const { return range25Strip_; }

    // --- Device controls (the toolbar's System, LED, Paper and Training, the header's
    // follow-through switch, the developer tool and the command console gate) ----------------
    device_controls::DeviceControlsHooks deviceControlsHooks();
    device_controls::TrainingControl* trainingControl() const;
    device_controls::PlayerSettings* playerSettings() const;
    // The System panel's send routine and its delayed steps (the LED test's restore).
    device_controls::SystemControls* systemControls() const;
    device_controls::DevToolRun* devToolRun() const;
    ConsoleGate* consoleGate() const;
    QCheckBox* followThroughSwitch() const;
    // The panel a toolbar button opened last (none once it closed).
    QWidget* openDevicePanel() const;
    void openSystemPanel();
    void openLedPanel();
    void openPaperPanel();
    void openTrainingPanel();
    void openDevTool();
    // A long press on System (the button's hold timer calls it; tests may too).
    void onSystemLongPress();
    // The System button held down long enough: its release then opens no panel, and the press
    // counts as a long press (the hold timer calls it; tests may too).
    void onSystemHoldElapsed();

    // --- Connection menu (the app bar's badge and the status bar open it) -------------------
    // The quick menu of the link, placed by the status bar (by the badge while the status bar is
    // not shown); nothing when neither is shown or the screen is gone.
    void showConnectionQuickMenu();
    QWidget* connectionBadge() const;

    // --- ScoringScreenHooks ------------------------------------------------------------------
    void redraw() override;
    void updateShotDisplay(const Shot& shot) override;
    void jumpToSightingPage() override;
    // The target view, and the full-screen target while it is shown, turn to the first match
    // series' page (a race's opponent shot waits there when match firing starts).
    void showFirstSeriesPage();
    void applyAutoZoom() override;
    void showMatchCompleteOverlay(bool on) override;
    void showModeChangeError(const std::string& error) override;
    void showModeChangeProgress() override;
    void closeModeChangeProgress() override;
    bool isDevToolFiring() const override;

signals:
    // The session was saved on Exit; the program closes next.
    void exitRequested();
    // The link's state as the screen shows it changed: connecting, connected, named, verified,
    // data arriving or not, dropped, reconnecting, given up. Emitted once per change, after the
    // screen's own views were refreshed; whatever else shows the link listens here.
    void linkStateChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the hint about the Focus button off the window, if it shows.
    void expireImmersiveHint();
    void buildViews();
    void wire();
    void refresh();
    void refreshFrame();
    void refreshTarget();
    void refreshGrid();
    void refreshHeader();
    void refreshTimerStrip();
    void refreshCard();
    void refreshBars();
    // A range controller drives this lane (the target reports itself locked).
    bool competitionLaneActive() const;
    // The timer strip's plan for the match as it stands (the clock's own 25 m flag given).
    TimerStripPlan timerPlan(bool is25m) const;
    void refreshFullscreen();
    // What the frame's and the full-screen target view are drawn from, and what of it makes
    // them redraw: one source for both, so the two never show the match differently.
    TargetDisplayInputs targetInputs(TargetView view) const;
    struct TargetKey;
    TargetKey targetKey(TargetView view) const;
    // The target view and the full-screen target, each only where its key changed.
    void refreshTargetPages();
    void placeFloating();
    void initializeShotInfoPosition();
    void enterFullscreen();
    void leaveFullscreen();
    void animateBars(bool show);
    void showImmersiveHintOnce();
    void saveThenQuit();
    bool lightPalette() const;
    ResponsiveUtils utils() const;
    bool onSightingPageNow() const;
    // The app bar's connection badge (home_screen_connection_menu.cpp).
    void installConnectionBadge();
    // Device controls (home_screen_device_controls.cpp).
    void prepareDeviceControls(MatchHooks& hooks);
    void installDeviceControls();
    void refreshDeviceControls();
    // The running event flow's views and signals (after the session started its flow).
    void wireFlows();
    void wireFinalsFlows();
    void wirePositionFlows();
    void wireRange25Flow();
    // Whether the 25 m range's firing time (green) runs now.
    bool isRange25Green();
    // What the target pages draw of the running flow: a 10 m final in its sighting phase, and
    // the 25 m stage (none outside the 25 m flow).
    bool finalsInSighting() const;
    std::optional<StageType25m> stage25m() const;
    void refreshFlowViews();
    void refreshPositionViews();
    void placeFlowViews();
    void raiseFlowViews();

    MatchConfig config_;
    HomeScreenServices services_;
    // Before the match: the match's rhythm and backup seams point into it.
    struct DeviceParts;
    std::unique_ptr<DeviceParts> device_;
    // Before the match: it outlives the match's last call into it.
    std::unique_ptr<GameHooks> gameHooks_;
    std::unique_ptr<HomeGameViews> gameViews_;
    bool gamePanelAsked_ = false;
    // A game's match shot is judged right after it is filed: the screen is laid once, after the
    // verdict, instead of once for the shot and again for the game.
    void holdRefreshForVerdict();
    void releaseHeldRefresh();
    bool holdingRefresh_ = false;
    bool refreshHeld_ = false;
    bool gameRefreshPosted_ = false;
    int refreshes_ = 0;
    std::unique_ptr<MatchSession> session_;
    std::unique_ptr<TargetScanner> ownScanner_;
    std::unique_ptr<SavedDeviceStore> ownSaved_;
    std::unique_ptr<HomeConnection> connection_;
    // The firmware update's link over connection_ (after it: it goes first).
    std::unique_ptr<FirmwareLink> ownFirmwareLink_;
    FocusModes focus_;
    AutoZoomScheduler zoomer_;
    shot_card::FullscreenCardTimer fsCardTimer_;
    ExitFlow exitFlow_;

    double zoom_ = 1.0;
    bool showTotals_ = true;
    bool showAnalysis_ = false;
    std::optional<Shot> lastShot_;
    QPointF cardPos_;
    bool cardInitialized_ = false;
    bool cardDragging_ = false;
    QPointF fsCardPos_;
    bool started_ = false;
    bool closing_ = false;
    bool saveOnCloseDone_ = false;
    // Bumped whenever the shots or the series list change: the views that show shots compare it.
    std::uint64_t shotsRevision_ = 0;
    std::uint64_t targetShown_ = ~0ull;
    std::optional<std::vector<std::vector<Shot>>> opponentShots() const;
    // What the running game adds to the grid and the target, as part of their keys.
    struct GameGridKey;
    struct GameTargetKey;
    GameGridKey gameGridKey() const;
    GameTargetKey gameTargetKey() const;
    std::unique_ptr<TargetKey> targetKey_;
    std::unique_ptr<TargetKey> fsTargetKey_;
    struct GridKey;
    std::unique_ptr<GridKey> gridKey_;

    QTimer clockTimer_;
    QTimer wallClockTimer_;
    QVariantAnimation* barsAnimation_ = nullptr;
    QPointer<QWidget> modeChangeProgress_;

    QWidget* frame_ = nullptr;
    QWidget* statusStrip_ = nullptr;
    QWidget* bars_ = nullptr;
    AppBarRow* appBar_ = nullptr;
    QWidget* competitionBanner_ = nullptr;
    CompetitionBannerView* laneBanner_ = nullptr;
    HomeToolbar* toolbar_ = nullptr;
    ImmersiveBar* immersive_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* targetPanel_ = nullptr;
    TargetDisplay* target_ = nullptr;
    QWidget* rapidFire_ = nullptr;
    RapidFireShotColumn* rapidColumn_ = nullptr;
    RapidFireTargetLayout* rapidLayout_ = nullptr;
    QWidget* finalsCommand_ = nullptr;
    QLabel* finalsChip_ = nullptr;
    QWidget* finalsRow_ = nullptr;
    QLabel* finalsStrip_ = nullptr;
    PositionIndicator3PCompact* finals3PChip_ = nullptr;
    std::optional<Finals3PIndicator> finals3PChipKey_;
    QPushButton* finalsSkipButton_ = nullptr;
    QWidget* rightPanel_ = nullptr;
    // The panels under the header, inset within the column.
    QPointer<QWidget> headerPanel_;
    QPointer<QWidget> gamePanel_;
    ScoringHeader* header_ = nullptr;
    QWidget* finalsInfo_ = nullptr;
    MatchTimer* timer_ = nullptr;
    QToolButton* skip_ = nullptr;
    QWidget* finalsSkip_ = nullptr;
    QWidget* sightingRow_ = nullptr;
    QCheckBox* sightingSwitch_ = nullptr;
    SeriesGrid* grid_ = nullptr;
    ShotInfoCard* card_ = nullptr;
    FocusCycleButton* focusButton_ = nullptr;
    MatchCompleteOverlay* complete_ = nullptr;
    QWidget* fullscreen_ = nullptr;
    TargetDisplay* fsTarget_ = nullptr;
    QLabel* fsClock_ = nullptr;
    CompactShotCard* fsCard_ = nullptr;
    QSlider* fsSlider_ = nullptr;
    QLabel* fsZoomText_ = nullptr;
    QWidget* fsZoomPanel_ = nullptr;
    // The event flows' views.
    struct PositionFlowAccess;
    std::unique_ptr<PositionFlowAccess> positionFlow_;
    QWidget* positionRow_ = nullptr;
    PositionProgressBar* positionBar_ = nullptr;
    PositionIndicator3PCompact* positionChip_ = nullptr;
    PositionSightingPrompt* positionPrompt_ = nullptr;
    QWidget* positionPromptLayer_ = nullptr;
    QPointer<QWidget> positionSkipDialog_;
    // The reset question while it stands; it goes when the match ends.
    QPointer<QDialog> resetDialog_;
    StartMatchFAB* startMatchFab_ = nullptr;
    Range25TimerStrip* range25Strip_ = nullptr;
    QWidget* range25Slot_ = nullptr;
    std::optional<Rifle3PState> positionStateKey_;
    std::optional<std::pair<bool, int>> positionPromptKey_;
    std::optional<int> startMatchKey_;
};

}  // namespace korvex
