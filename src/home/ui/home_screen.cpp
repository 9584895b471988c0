/*
 * Runs the scoring screen of a match: it owns the MatchSession, the HomeConnection, the focus and
 * zoom helpers and the widgets. Their signals lead to refresh(), which pushes the current state
 * into the views; user actions go to the session or a helper and come back the same way. The
 * target and grid are laid again when a key struct of what they show differs. Construction runs
 * session, connection, views, signals, start. Callbacks that may run late hold a QPointer to the
 * screen.
 */
#include "home/ui/home_screen.h"
#include "home/ui/home_screen_device_parts.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "database/stored_player.h"
#include "home/home_texts.h"
#include "home/timer_views.h"
#include "home/ui/battery_status.h"
#include "home/ui/home_views.h"
#include "home/ui/rapid_fire_views.h"
#include "home/ui/series_grid.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "home/ui/timer_widgets.h"
#include "match/announcement_service.h"
#include "match/event_flows.h"
#include "match/range25_flow.h"
#include "match/ui/announcement_controls.h"
#include "match/ui/match_dialogs.h"
#include "match/ui/range25_widgets.h"
#include "match/ui/rifle_3p_views.h"
#include "review/stored_review.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "ui/responsive.h"
#include "ui/transient_message.h"
#include "ui/unticked_box.h"

namespace korvex {

namespace {

// The link's discovery and saved devices when the screen is given none: nothing is found and
// nothing is remembered.
class NoScanner : public TargetScanner {
public:
    std::vector<FoundTarget> devices() const override { return {}; }
    // The scan is reported as over inside the call itself, so a caller that goes on when the scan
    // ends is not left waiting.
    void startScan(std::function<void()> done) override { done(); }
    // With no scanner nothing is known about the network, so no address is ruled out here.
    bool isIpReachableOnCurrentNetwork(const std::string&) override { return true; }
    void beginHandshake(const std::string&) override {}
    void endHandshake() override {}
};
class NoSavedDevices : public SavedDeviceStore {
public:
    std::vector<SavedTarget> getDefaultDevices() override { return {}; }
    void saveFromConnection(const DeviceInfo&, const std::string&, int) override {}
};

using home_texts::is25mEvent;

// HexArgb writes the alpha first ("#AARRGGBB"), the order in which Qt's style sheets read an
// eight-digit colour. The plain name() would drop the alpha.
QString css(Argb argb) {
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

// A question in the window's modal layer with its buttons left to right.
ModalOverlay* openQuestion(QWidget* host, bool dismissible, const QString& title,
                           const QString& text, const std::vector<QString>& buttons,
                           std::function<void(int)> answer) {
    // The answer comes as the index of the button pressed, counted from the left, or as -1 when
    // the question is dismissed without one. It is given once at most. The panel is handed to the
    // overlay further down, which is why it starts without a parent.
    auto* overlay = new ModalOverlay(host, dismissible);
    auto* panel = new QWidget;
    panel->setObjectName("questionPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#questionPanel{background:white;border-radius:12px}"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 16);
    auto* t = new QLabel(title, panel);
    t->setObjectName("questionTitle");
    t->setTextFormat(Qt::PlainText);
    t->setStyleSheet(QStringLiteral("color:#374151;font-weight:700;font-size:18px"));
    column->addWidget(t);
    auto* body = new QLabel(text, panel);
    body->setObjectName("questionText");
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Shared by the handlers of the buttons and of the dismissal: each lambda is a copy, and a
    // plain bool would be a flag of its own in each. With it, a second click or a dismissal after
    // a click does nothing.
    auto answered = std::make_shared<bool>(false);
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        auto* b = new QPushButton(buttons[static_cast<std::size_t>(i)], panel);
        b->setObjectName(QStringLiteral("questionButton") + QString::number(i));
        // The last button is drawn as the main one. With "Cancel" and "Exit" that is Exit, whose
        // answer is 1.
        if (i + 1 == static_cast<int>(buttons.size()))
            b->setStyleSheet(
                QStringLiteral("QPushButton{background:#374151;color:white;"
                               "font-weight:700;border-radius:6px;padding:6px 14px}"));
        QObject::connect(b, &QPushButton::clicked, overlay, [overlay, answer, answered, i] {
            if (*answered)
                return;
            *answered = true;
            // The overlay closes before the answer is given, so a handler that opens another
            // dialog or leaves the screen does not find this one still in the way.
            overlay->closeOverlay();
            answer(i);
        });
        row->addWidget(b);
    }
    column->addLayout(row);
    overlay->setPanel(panel);
    QObject::connect(overlay, &ModalOverlay::dismissRequested, overlay,
                     [overlay, answer, answered] {
                         if (*answered)
                             return;
                         *answered = true;
                         overlay->closeOverlay();
                         // No button has this index, so a caller that compares with its button's
                         // number treats a dismissal as a refusal.
                         answer(-1);
                     });
    overlay->open();
    return overlay;
}

}  // namespace

// What a running game adds to the grid and to the target: a change of it redraws them, and
// nothing else of the game does.
struct HomeScreen::GameGridKey {
    // gameGridKey() fills this from a probe, and it sits inside GridKey. Something new that a game
    // adds to the grid needs a field here as well, or its change would not redraw the grid.
    bool challenger = false;
    std::optional<std::string> stage;
    bool catchMe = false;
    std::optional<double> requiredAverage;
    bool spread = false;
    std::optional<double> threshold;
    bool operator==(const GameGridKey&) const = default;
};

struct HomeScreen::GameTargetKey {
    // This is the number of spread shots, not their places: a list that changes and keeps its
    // length is noticed through the other fields or through TargetKey::revision.
    std::size_t shots = 0;
    std::optional<double> threshold;
    std::optional<double> radius;
    std::optional<double> mecX;
    std::optional<double> mecY;
    bool operator==(const GameTargetKey&) const = default;
};

struct HomeScreen::TargetKey {
    // Stands for the shots themselves. The screen counts shotsRevision_ up when a shot is filed or
    // shown and when the series index moves, so two keys compare one number instead of whole
    // series.
    std::uint64_t revision = 0;
    int current = 0;
    double zoom = 1;
    bool analysis = false;
    bool sighting = false;
    bool connected = false;
    bool collapsed = false;
    bool hideHeader = false;
    MatchPhase phase = MatchPhase::match;
    // A 10 m final's sighting phase: the page loses its title and gains the sighting corner.
    bool finalsInSighting = false;
    // The 25 m stage: the sports pistol's rapid stage is drawn on the rapid-fire face.
    std::optional<StageType25m> stage25m;
    // A race's opponent shots: a reveal or a restart redraws (-1: no opponent).
    int opponentShots = -1;
    GameTargetKey game{};
    bool operator==(const TargetKey&) const = default;
};

struct HomeScreen::GridKey {
    std::uint64_t revision = 0;
    int current = 0;
    bool decimal = true;
    bool sighting = false;
    bool totals = true;
    // Follows from the grid's width, so a wider or narrower column that changes the text scale
    // lays the grid again.
    double scale = 1;
    GameGridKey game{};
    bool operator==(const GridKey&) const = default;
};

// The helpers come first, with hooks that look session_ up when called, as it is still null at
// that point. The session precedes the connection, which is built from the session's hooks, and
// the views follow because they read the session's event. The signals are wired before start(), so
// nothing that start() reports is missed.
HomeScreen::HomeScreen(MatchConfig config, std::optional<Session> stored,
                       HomeScreenServices services, QWidget* parent)
    : QWidget(parent),
      config_(std::move(config)),
      services_(std::move(services)),
      focus_(FocusModes::Hooks{.timedMatchFiring =
                                   [this] {
                                       return isTimedMatchMode(config_.mode) && session_ &&
                                              session_->currentPhase() == MatchPhase::match;
                                   },
                               .timedMode = [this] { return isTimedMatchMode(config_.mode); },
                               .stillShown = [this] { return isStillShown(this); }}),
      zoomer_(AutoZoomScheduler::Hooks{
          .compute =
              [this] {
                  // This hook reads session_ without testing it, so the zoomer must not be asked
                  // for a zoom before the constructor has made the session.
                  return calculateSmartZoom(session_->series(), session_->currentSeriesIndex(),
                                            targetRadiusMm(session_->event(),
                                                           session_->targetType()));
              },
          .currentZoom = [this] { return zoom_; },
          .apply =
              [this](double z) {
                  // The zoom is applied on the next turn of the event loop, not inside the
                  // scheduler's call. By then the screen may be gone or covered, or auto zoom
                  // switched off, which is why the three conditions are tested again in the queued
                  // call.
                  QPointer<HomeScreen> self(this);
                  QMetaObject::invokeMethod(
                      this,
                      [self, z] {
                          if (!self || !isStillShown(self) || !self->zoomer_.enabled())
                              return;
                          self->zoom_ = z;
                          self->refresh();
                      },
                      Qt::QueuedConnection);
              },
          .stillShown = [this] { return isStillShown(this); }}) {
    setObjectName("homeScreen");

    MatchSession::Options o;
    o.config = config_;
    o.resume = std::move(stored);
    o.database = services_.database;
    o.writer = services_.writer;
    o.announcer = services_.announcer;
    o.hooks = services_.matchHooks;
    // Set after the caller's hooks are copied in, so this screen replaces whatever they named as
    // the screen.
    o.hooks.screen = this;
    if (services_.makeGameHooks) {
        // The hooks get a function that looks up the session rather than the session, which does
        // not exist yet; until it does, the function returns null.
        gameHooks_ = services_.makeGameHooks([this] { return session_.get(); });
        if (gameHooks_)
            o.hooks.games = gameHooks_.get();
        // The views are made from the hooks, so there are no game views without them. Code further
        // down tests gameViews_ alone for this reason.
        if (gameHooks_ && services_.makeGameViews)
            gameViews_ = services_.makeGameViews(*gameHooks_);
        if (gameViews_) {
            QPointer<HomeScreen> self(this);
            gameViews_->onChanged = [self] {
                if (!self)
                    return;
                // A verdict on the shot being filed: the shot's own rebuild, held until now,
                // shows it.
                if (self->holdingRefresh_) {
                    // Noting the request is enough: releaseHeldRefresh() sees the flag at the end
                    // of the hold and refreshes once.
                    self->refreshHeld_ = true;
                    return;
                }
                // After the game's own step, once however often it reports. The grid's and the
                // target's keys hold what the game adds to them, so only what the game changed
                // is laid again.
                if (self->gameRefreshPosted_)
                    return;
                self->gameRefreshPosted_ = true;
                // A timer of 0 ms runs after the current event is done. The posted flag is cleared
                // before refresh(), so a report that arrives during the refresh can post the next
                // one.
                QTimer::singleShot(0, self, [self] {
                    if (!self)
                        return;
                    self->gameRefreshPosted_ = false;
                    self->refresh();
                });
            };
        }
    }
    // Has to stand before o is moved into the session, since the hooks go with it.
    prepareDeviceControls(o.hooks);
    if (services_.database) {
        // The device controls load the player: announcements, training stopped on the target,
        // then the player's target settings.
        o.loadProfileSettings = [this](const Player& player) {
            if (device_controls::PlayerSettings* ps = playerSettings())
                ps->loadProfileSettings(player);
        };
    }
    o.modeChangeStepMs = services_.modeChangeStepMs;
    session_ = std::make_unique<MatchSession>(std::move(o));

    HomeConnectionHooks base;
    QPointer<HomeScreen> self(this);
    base.stateChanged = [self] {
        if (!self)
            return;
        self->refresh();
        emit self->linkStateChanged();
    };
    base.leaveImmersiveView = [self] {
        if (self)
            self->focus_.leaveImmersiveView();
    };
    // The dialogs receive the hooks before the connection is built from them. They are handed a
    // lookup for the connection because connection_ is still null here.
    if (services_.installConnectionDialogs)
        services_.installConnectionDialogs(base, this, [self]() -> HomeConnection* {
            return self ? self->connection_.get() : nullptr;
        });
    TargetScanner* scanner = services_.scanner;
    // The connection takes references, so a missing service is replaced by an object that finds
    // nothing. The screen keeps that object as a member, because the connection goes on using it.
    if (!scanner) {
        ownScanner_ = std::make_unique<NoScanner>();
        scanner = ownScanner_.get();
    }
    SavedDeviceStore* saved = services_.savedDevices;
    if (!saved) {
        ownSaved_ = std::make_unique<NoSavedDevices>();
        saved = ownSaved_.get();
    }
    const SettingsService settings = services_.settings();
    connection_ = std::make_unique<HomeConnection>(
        settings, *scanner, *saved, session_->connectionHooks(std::move(base)),
        services_.connectionOptions.value_or(HomeConnection::Options::fromSettings(settings)));
    // Session and connection need each other. The session's hooks went into the connection above,
    // and the session learns of the finished connection here.
    session_->attachConnection(connection_.get());
    // A link given by the caller wins; otherwise one is made over the connection's own link and
    // kept by the screen.
    if (!services_.firmwareLink && services_.makeFirmwareLink)
        ownFirmwareLink_ = services_.makeFirmwareLink(connection_->link());

    buildViews();
    wire();
    installDeviceControls();

    session_->start();
    // Runs after start(), so the position views are drawn from the state that start() left, and
    // the refresh() below brings the finals display up to date.
    wireFlows();
    if (services_.startConnection)
        connection_->start();
    clockTimer_.setInterval(kClockTickMs);
    connect(&clockTimer_, &QTimer::timeout, this, &HomeScreen::tickClock);
    clockTimer_.start();
    wallClockTimer_.setInterval(kWallClockMs);
    connect(&wallClockTimer_, &QTimer::timeout, this,
            [this] { immersive_->setClockText(home_texts::wallClock(Clock::nowLocal())); });
    wallClockTimer_.start();
    // A timer first fires after a whole interval. Both clocks are set by hand once, or they would
    // stay blank until then.
    immersive_->setClockText(home_texts::wallClock(Clock::nowLocal()));
    tickClock();
    refresh();
    // The view opens on the current series (one page further on with a sighting page).
    target_->pager().showSeries(session_->currentSeriesIndex());
}

HomeScreen::~HomeScreen() {
    // Set before anything is taken down: refresh(), refreshTargetPages(), refreshPositionViews()
    // and refreshFlowViews() return at once on it, so a signal sent while the session is disposed
    // does not reach half-dismantled views.
    closing_ = true;
    clockTimer_.stop();
    wallClockTimer_.stop();
    zoomer_.cancelPending();
    if (session_)
        session_->dispose();
    // The strip and its dialogs refer to the flow, which goes with the session. The skip button
    // it holds is the screen's: taken back first, it lives as long as every other view instead
    // of going with the strip while the teardown still runs.
    if (range25Strip_ && range25Strip_->isAncestorOf(skip_))
        skip_->setParent(rightPanel_);
    delete range25Strip_;
    range25Strip_ = nullptr;
    if (connection_)
        connection_->dispose();
}

// --- Views
// -----------------------------------------------------------------------------------------

void HomeScreen::buildViews() {
    // frame_ holds the normal and immersive layout: the bars, the immersive bar, and a body with
    // the target on the left and the scores on the right. The card, the Focus button, the
    // match-complete view and the fullscreen view are children of the screen itself, outside that
    // layout, so they can lie over the frame and are placed by hand.
    frame_ = new QWidget(this);
    frame_->setObjectName("homeFrame");
    frame_->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bars_ = new QWidget(frame_);
    bars_->setObjectName("barsBlock");
    auto* barsColumn = new QVBoxLayout(bars_);
    barsColumn->setContentsMargins(0, 0, 0, 0);
    barsColumn->setSpacing(0);
    appBar_ = new AppBarRow(services_.battery, bars_);
    barsColumn->addWidget(appBar_);
    installConnectionBadge();
    competitionBanner_ = makeSlot("competitionBannerSlot", bars_);
    // Lifts the slot's size limits, so that the banner put into it settles the height.
    competitionBanner_->setMinimumSize(0, 0);
    competitionBanner_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* laneBox = new QHBoxLayout(competitionBanner_);
    laneBox->setContentsMargins(0, 0, 0, 0);
    laneBanner_ = new CompetitionBannerView(competitionBanner_);
    laneBox->addWidget(laneBanner_);
    barsColumn->addWidget(competitionBanner_);
    QWidget* announcements = nullptr;
    if (services_.announcer) {
        // Captured as a plain pointer by the callbacks below, so the announcer has to outlive the
        // controls.
        AnnouncementService* a = services_.announcer;
        // Each change is stored in the player's announcement preferences as it is made.
        auto saveSettings = [this] {
            if (device_controls::PlayerSettings* ps = playerSettings())
                ps->saveAnnouncementPreferences();
        };
        announcements = new AnnouncementControls(
            *a, a->isEnabled(), a->voicePreferences(),
            AnnouncementControls::Callbacks{.onToggle =
                                                [a, saveSettings](bool on) {
                                                    a->setEnabled(on);
                                                    saveSettings();
                                                },
                                            .onSettingsChanged = saveSettings,
                                            .onVoiceChange =
                                                [this](const VoicePreferences& voice) {
                                                    if (device_controls::PlayerSettings* ps =
                                                            playerSettings())
                                                        ps->saveVoicePreferences(voice);
                                                }},
            18);
    }
    toolbar_ = new HomeToolbar(announcements, bars_);
    barsColumn->addWidget(toolbar_);
    // The factories are given this screen while it is half built. The bars exist at this point,
    // the target, the grid and the card do not, so a factory must not reach for those.
    if (services_.makeConnectionControls)
        toolbar_->setConnectionControls(services_.makeConnectionControls(*this));
    if (services_.makeFocusControls)
        toolbar_->setFocusControls(services_.makeFocusControls(*this));
    column->addWidget(bars_);
    // When the bars change height, eventFilter() moves the shot card out of their way.
    bars_->installEventFilter(this);

    immersive_ = new ImmersiveBar(frame_);
    immersive_->hide();
    column->addWidget(immersive_);

    body_ = new QWidget(frame_);
    body_->setObjectName("homeBody");
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    targetPanel_ = new QWidget(body_);
    targetPanel_->setObjectName("targetPanel");
    targetPanel_->setAttribute(Qt::WA_StyledBackground);
    auto* tp = new QVBoxLayout(targetPanel_);
    tp->setContentsMargins(0, 0, 0, 0);
    target_ = new TargetDisplay(targetPanel_);
    tp->addWidget(target_);
    rapidFire_ = new QWidget(targetPanel_);
    auto* rf = new QHBoxLayout(rapidFire_);
    rf->setContentsMargins(0, 0, 0, 0);
    rapidColumn_ = new RapidFireShotColumn(rapidFire_);
    rapidLayout_ = new RapidFireTargetLayout(rapidFire_);
    rf->addWidget(rapidColumn_);
    rf->addWidget(rapidLayout_, 1);
    tp->addWidget(rapidFire_);
    // Both target layouts are built, and the session's event picks the one shown. refreshTarget()
    // later looks at this visibility to know which of the two to feed.
    const bool rapid = session_->event() == EventType::rapidFire25m;
    target_->setVisible(!rapid);
    rapidFire_->setVisible(rapid);
    finalsCommand_ = makeSlot("finalsCommandSlot", targetPanel_);
    // The command chip lies over the target, lets touches through and shows only LOAD/START.
    finalsChip_ = new QLabel(targetPanel_);
    finalsChip_->setObjectName("finalsCommandChip");
    finalsChip_->setTextFormat(Qt::PlainText);
    finalsChip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    finalsChip_->hide();
    target_->faceView()->installEventFilter(this);
    // The two panels share the width by their weights alone, whatever their contents ask for.
    targetPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The weights 65 and 35 hold until the first refreshFrame(), which replaces them with those
    // for the window's size.
    row->addWidget(targetPanel_, 65);

    rightPanel_ = new QWidget(body_);
    rightPanel_->setObjectName("rightPanel");
    rightPanel_->setAttribute(Qt::WA_StyledBackground);
    auto* rp = new QVBoxLayout(rightPanel_);
    rp->setContentsMargins(0, 0, 0, 0);
    rp->setSpacing(2);
    header_ = new ScoringHeader(rightPanel_);
    rp->addWidget(header_);
    // The panel is optional twice over: there may be no factory, and the factory may return null.
    if (services_.makeHeaderPanel)
        if (QWidget* panel = services_.makeHeaderPanel(rightPanel_)) {
            rp->addWidget(panel);
            headerPanel_ = panel;
        }
    finalsInfo_ = makeSlot("finalsInfoSlot", rightPanel_);
    rp->addWidget(finalsInfo_);
    // The finals strip: the phase text in a box, led in the three-positions final by the chip
    // of the position being shot.
    finalsRow_ = new QWidget(rightPanel_);
    finalsRow_->setObjectName("finalsInfoRow");
    finalsRow_->setAttribute(Qt::WA_StyledBackground);
    finalsRow_->setStyleSheet(QStringLiteral(
        "#finalsInfoRow{background:rgba(55,65,81,20);border:1px solid rgba(55,65,81,50)}"));
    auto* fr = new QHBoxLayout(finalsRow_);
    fr->setContentsMargins(4, 0, 4, 0);
    fr->setSpacing(6);
    finalsStrip_ = new QLabel(finalsRow_);
    finalsStrip_->setObjectName("finalsInfoStrip");
    finalsStrip_->setTextFormat(Qt::PlainText);
    finalsStrip_->setAlignment(Qt::AlignCenter);
    finalsStrip_->setStyleSheet(QStringLiteral("#finalsInfoStrip{font-weight:700;padding:4px}"));
    fr->addWidget(finalsStrip_, 1);
    finalsRow_->hide();
    rp->addWidget(finalsRow_);
    auto* strip = new QWidget(rightPanel_);
    strip->setObjectName("timerStrip");
    auto* sr = new QHBoxLayout(strip);
    sr->setContentsMargins(4, 2, 4, 2);
    sr->addStretch(1);
    timer_ = new MatchTimer(strip);
    sr->addWidget(timer_);
    // wireRange25Flow() finds this slot by its object name and fills it for the 25 m events; the
    // name has to match in both places. The same holds for positionProgressSlot and
    // wirePositionFlows().
    sr->addWidget(makeSlot("timer25mSlot", strip));
    skip_ = new QToolButton(strip);
    skip_->setObjectName("skipPhaseButton");
    // The icon font's own glyph: no text face on a plain installation draws the media symbol.
    AppFonts::setGlyph(skip_, MaterialIcons::kSkipNext, 20);
    skip_->setToolTip(QStringLiteral("Skip to Next Phase"));
    // While a range controller holds the lane the button stays but does nothing: it fades, so
    // that it does not look like the working one.
    skip_->setStyleSheet(QStringLiteral(
        "QToolButton{background:#374151;color:white;border-radius:6px;padding:4px 8px}"
        "QToolButton:disabled{background:rgba(55,65,81,90);color:rgba(255,255,255,97)}"));
    sr->addWidget(skip_);
    sr->addStretch(1);
    rp->addWidget(strip);
    rp->addWidget(makeSlot("positionProgressSlot", rightPanel_));
    finalsSkip_ = makeSlot("finalsSkipSlot", rightPanel_);
    rp->addWidget(finalsSkip_);
    finalsSkipButton_ = new QPushButton(rightPanel_);
    finalsSkipButton_->setObjectName("finalsSkipButton");
    finalsSkipButton_->setIcon(AppFonts::glyphIcon(MaterialIcons::kSkipNext, 18, Qt::white));
    finalsSkipButton_->setIconSize(QSize(18, 18));
    finalsSkipButton_->setStyleSheet(QStringLiteral(
        "QPushButton{background:#374151;color:white;border-radius:6px;padding:6px 12px}"));
    finalsSkipButton_->hide();
    connect(finalsSkipButton_, &QPushButton::clicked, this, [this] {
        // Looked up at the click and not when connecting: wireFinalsFlows() may fill in the
        // function after the button is built.
        if (services_.skipFinalsPhase)
            services_.skipFinalsPhase();
    });
    // A button of its own width in the column, not a strip out to the window's edge.
    rp->addWidget(finalsSkipButton_, 0, Qt::AlignHCenter);
    sightingRow_ = new QWidget(rightPanel_);
    sightingRow_->setObjectName("sightingToggleRow");
    auto* sg = new QHBoxLayout(sightingRow_);
    sg->setContentsMargins(8, 0, 8, 0);
    auto* sightingLabel = new QLabel(QStringLiteral("Show Sighting Shots"), sightingRow_);
    sightingLabel->setObjectName("sightingToggleLabel");
    sg->addWidget(sightingLabel);
    sg->addStretch(1);
    sightingSwitch_ = new QCheckBox(sightingRow_);
    sightingSwitch_->setObjectName("sightingToggle");
    sg->addWidget(sightingSwitch_);
    sightingRow_->hide();
    rp->addWidget(sightingRow_);
    grid_ = new SeriesGrid(rightPanel_);
    rp->addWidget(grid_, 1);
    rightPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    row->addWidget(rightPanel_, 35);
    column->addWidget(body_, 1);

    // Children made after frame_ lie over it. The card is positioned by refreshCard() and the
    // Focus button by placeFloating().
    card_ = new ShotInfoCard(this);
    focusButton_ = new FocusCycleButton(this);
    // The Focus button floats over the right panel's corner, so the grid is told which widget to
    // keep clear of.
    grid_->keepClearOf(focusButton_);
    complete_ = new MatchCompleteOverlay(this);
    complete_->hide();

    fullscreen_ = new QWidget(this);
    fullscreen_->setObjectName("fullscreenView");
    fullscreen_->setAttribute(Qt::WA_StyledBackground);
    fullscreen_->installEventFilter(this);
    fsTarget_ = new TargetDisplay(fullscreen_);
    fsCard_ = new CompactShotCard(fullscreen_);
    fsCard_->hide();
    fsClock_ = new QLabel(fullscreen_);
    fsClock_->setObjectName("fullscreenClock");
    fsClock_->setTextFormat(Qt::PlainText);
    fsClock_->setStyleSheet(QStringLiteral(
        "background:#6B7280;color:white;font-weight:700;letter-spacing:3px;border-radius:6px;"
        "padding:2px 8px"));
    fsZoomPanel_ = new QWidget(fullscreen_);
    fsZoomPanel_->setObjectName("fullscreenZoomPanel");
    fsZoomPanel_->setAttribute(Qt::WA_StyledBackground);
    fsZoomPanel_->setStyleSheet(QStringLiteral(
        "#fullscreenZoomPanel{background:rgba(0,0,0,204);border:1px solid rgba(255,255,255,77);"
        "border-radius:18px} QLabel{color:white;font-weight:700}"));
    auto* zp = new QVBoxLayout(fsZoomPanel_);
    zp->addWidget(new QLabel(QStringLiteral("ZOOM"), fsZoomPanel_), 0, Qt::AlignHCenter);
    fsZoomText_ = new QLabel(fsZoomPanel_);
    zp->addWidget(fsZoomText_, 0, Qt::AlignHCenter);
    fsSlider_ = new QSlider(Qt::Vertical, fsZoomPanel_);
    fsSlider_->setObjectName("fullscreenSlider");
    // The slider counts in halves, as it holds whole numbers: 2 is zoom 1.0, 5 is 2.5 and 16 is
    // 8.0. Readers divide by 2 and refreshFullscreen() multiplies by 2.
    fsSlider_->setRange(2, 16);  // 14 steps of 0.5
    zp->addWidget(fsSlider_, 1, Qt::AlignHCenter);
    fullscreen_->hide();

    // The fullscreen view was created later and would cover both. These calls put the Focus button
    // over it and the match-complete view on top.
    focusButton_->raise();
    complete_->raise();
}

void HomeScreen::wire() {
    // The session's signal is the main road to refresh(). The views are not told what changed;
    // refresh() compares and lays again what differs.
    connect(session_.get(), &MatchSession::stateChanged, this, &HomeScreen::refresh);
    // The data flag is part of what the link shows; nothing else on the screen depends on it.
    connect(session_.get(), &MatchSession::dataIndicatorChanged, this,
            [this] { emit linkStateChanged(); });
    // Null when the screen was built without an announcer, as the controls are then not made.
    if (auto* controls = findChild<AnnouncementControls*>()) {
        // The player's voice reaches the announcer after the screen is built: show it then.
        connect(session_.get(), &MatchSession::stateChanged, controls, [this, controls] {
            if (device_controls::PlayerSettings* ps = playerSettings())
                controls->setVoicePreferences(ps->currentVoicePreferences());
        });
    }
    connect(session_.get(), &MatchSession::shotFiled, this, [this](const Shot& shot) {
        // Counted up before anything is redrawn, so that the next target and grid keys differ from
        // the stored ones. With a game running, a match shot then holds the refresh until the game
        // has judged it.
        ++shotsRevision_;
        if (gameViews_ && shot.type == ShotType::match)
            holdRefreshForVerdict();
    });
    connect(session_.get(), &MatchSession::seriesIndexChanged, this, [this](int index) {
        // The order counts: the revision first, so the key differs; then the refresh, so the pager
        // knows its pages; then the turn. The turn may come back through onSeriesChanged() with
        // the same index, which ends there.
        ++shotsRevision_;
        refreshTarget();
        target_->pager().showSeries(index);
        // The fullscreen target turns with it: a final moves on to its next series at the LOAD,
        // before any shot of it, and the page would otherwise keep the last series' shots under
        // the new series' title.
        if (focus_.isFullscreen()) {
            refreshFullscreen();
            fsTarget_->pager().showSeries(index);
        }
    });
    connect(&ThemeService::instance(), &ThemeService::changed, this, &HomeScreen::refresh);
    // The follow-through label takes its colour from the theme too.
    connect(&ThemeService::instance(), &ThemeService::changed, this,
            &HomeScreen::refreshDeviceControls);
    // Going to the background saves at once; coming back reconnects when needed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState st) {
        if (st == Qt::ApplicationActive) {
            // Resuming answers to the active state alone; the three other states listed below are
            // treated alike as the background.
            session_->onApplicationResumed();
        } else if (st == Qt::ApplicationInactive || st == Qt::ApplicationHidden ||
                   st == Qt::ApplicationSuspended) {
            session_->onApplicationBackground();
        }
    });
    connect(&focus_, &FocusModes::changed, this, &HomeScreen::refresh);
    connect(&focus_, &FocusModes::hintWanted, this, &HomeScreen::showImmersiveHintOnce);
    connect(&focus_, &FocusModes::fullscreenEntered, this, &HomeScreen::enterFullscreen);
    connect(&focus_, &FocusModes::fullscreenLeft, this, &HomeScreen::leaveFullscreen);
    connect(&fsCardTimer_, &shot_card::FullscreenCardTimer::changed, this, &HomeScreen::refresh);

    connect(target_, &TargetDisplay::seriesChanged, this, &HomeScreen::onSeriesChanged);
    connect(target_, &TargetDisplay::zoomChanged, this, &HomeScreen::onZoomChanged);
    connect(target_, &TargetDisplay::toggleShotColumn, &focus_, &FocusModes::toggleShotColumn);
    connect(&target_->pager(), &TargetPager::pageChanged, this, [this] { refreshBars(); });
    connect(fsTarget_, &TargetDisplay::zoomChanged, this, &HomeScreen::onZoomChanged);
    connect(fsTarget_, &TargetDisplay::seriesChanged, this, [this](int i) {
        // Two guards: an index outside the list is ignored, and an index the session already has
        // ends the loop in which the session turns this pager and the pager reports back.
        if (i < 0 || i >= static_cast<int>(session_->series().size()) ||
            i == session_->currentSeriesIndex())
            return;
        qDebug().noquote() << QStringLiteral("Fullscreen: Syncing currentSeriesIndex from %1 to %2")
                                  .arg(session_->currentSeriesIndex())
                                  .arg(i);
        session_->updateCurrentSeriesIndex(i);
    });

    connect(appBar_, &AppBarRow::exitClicked, this, &HomeScreen::showExitConfirmation);
    connect(appBar_, &AppBarRow::modeClicked, this,
            [this] { showChangeModeDialog(this, *session_); });
    connect(appBar_, &AppBarRow::helpClicked, this, [this] {
        if (services_.openHelp)
            services_.openHelp();
    });
    connect(appBar_, &AppBarRow::titleClicked, this, [this] {
        if (services_.showContactInfo)
            services_.showContactInfo();
    });
    // The app bar may have no battery indicator, and then there are no alerts to connect.
    if (BatteryStatus* b = appBar_->battery()) {
        connect(b, &BatteryStatus::onLow20, this,
                [this] { onBatteryAlert(home_texts::BatteryAlert::low20); });
        connect(b, &BatteryStatus::onCritical10, this,
                [this] { onBatteryAlert(home_texts::BatteryAlert::critical10); });
        connect(b, &BatteryStatus::onCritical5, this,
                [this] { onBatteryAlert(home_texts::BatteryAlert::critical5); });
    }

    // The zoom sliders of the toolbar and the immersive bar withdraw a waiting automatic zoom, so
    // it does not undo what the hand has just set. The fullscreen slider passes false and leaves
    // it waiting.
    connect(toolbar_, &HomeToolbar::zoomMoved, this,
            [this](double z) { setZoomFromSlider(z, true); });
    connect(toolbar_, &HomeToolbar::autoToggled, this, &HomeScreen::toggleAutoZoom);
    connect(toolbar_, &HomeToolbar::reviewClicked, this, &HomeScreen::showReviewOptions);
    connect(immersive_, &ImmersiveBar::zoomMoved, this,
            [this](double z) { setZoomFromSlider(z, true); });
    connect(immersive_, &ImmersiveBar::autoToggled, this, &HomeScreen::toggleAutoZoom);
    connect(immersive_, &ImmersiveBar::showBarsRequested, &focus_, &FocusModes::showBars);
    connect(fsSlider_, &QSlider::valueChanged, this,
            [this](int v) { setZoomFromSlider(v / 2.0, false); });

    connect(header_, &ScoringHeader::decimalToggled, this,
            [this](bool on) { session_->setUseDecimalScoring(on); });
    connect(header_, &ScoringHeader::totalsToggled, this, [this](bool on) {
        showTotals_ = on;
        refresh();
    });
    connect(header_, &ScoringHeader::analysisToggled, this, [this](bool on) {
        showAnalysis_ = on;
        refresh();
    });
    // On a controller's lane the clock is the controller's: the buttons stay and do nothing.
    connect(timer_, &MatchTimer::playPause, this, [this] {
        // The plan is worked out at the click, so a lane taken over since the last refresh is
        // already respected.
        if (timerPlan(is25mEvent(session_->event())).buttonsAct)
            session_->togglePause();
    });
    connect(timer_, &MatchTimer::reset, this, [this] {
        if (timerPlan(is25mEvent(session_->event())).buttonsAct)
            resetDialog_ = showResetConfirmation(this, *session_);
    });
    connect(skip_, &QToolButton::clicked, this, [this] { session_->skipPhase(); });
    connect(sightingSwitch_, &QCheckBox::toggled, this,
            [this](bool on) { session_->setSightingPageSwitch(on); });

    connect(card_, &ShotInfoCard::dragStarted, this, [this] {
        // The flag goes into the card's content, so the card can be drawn differently while it is
        // held.
        cardDragging_ = true;
        refreshCard();
    });
    connect(card_, &ShotInfoCard::dragMoved, this, [this](QPointF d) {
        // d is the step since the last move, not a position. refreshCard() limits the sum to the
        // window, so the card stops at the edge.
        cardPos_ += d;
        refreshCard();
    });
    connect(card_, &ShotInfoCard::dragEnded, this, [this] {
        cardDragging_ = false;
        refreshCard();
        // The place is stored when the drag ends, not at each step, and after refreshCard() has
        // limited it.
        services_.settings().saveShotInfoPosition(cardPos_);
    });
    connect(fsCard_, &CompactShotCard::dragMoved, this, [this](QPointF d) {
        // Limited at once, unlike the normal card, whose limits are applied in refreshCard().
        fsCardPos_ = shot_card::clampFullscreen(fsCardPos_ + d, width(), height());
        refreshFullscreen();
    });
    connect(fsCard_, &CompactShotCard::dragEnded, this,
            [this] { services_.settings().saveFullscreenShotInfoPosition(fsCardPos_); });
    connect(focusButton_, &FocusCycleButton::clicked, this, &HomeScreen::cycleFocusMode);
    connect(focusButton_, &FocusCycleButton::dragMoved, this, [this](QPointF d) {
        // The window's size and the margin go along, as the helper holds the button's place but
        // does not know the widget.
        focus_.dragButton(d.x(), d.y(), width(), height(), utils().mediumPadding());
    });
    connect(complete_, &MatchCompleteOverlay::certificateRequested, this,
            [this] { session_->navigateToCertificate(); });
}

ResponsiveUtils HomeScreen::utils() const {
    // Before the first layout a side may be 0; at least 1 keeps sizes derived from the window away
    // from a zero side.
    return ResponsiveUtils(std::max(1, width()), std::max(1, height()));
}

bool HomeScreen::lightPalette() const {
    const ThemeService& theme = ThemeService::instance();
    // Until the theme service is initialised the answer is no, so the screen starts in the dark
    // palette.
    return theme.isInitialized() && !theme.isDarkMode();
}

std::pair<int, int> HomeScreen::bodyWeights() const {
    return home_texts::bodyWeights(width(), height());
}

long long HomeScreen::shotsFired() const {
    return session_->matchShotCount();
}

long long HomeScreen::matchTotalShots() const {
    // Counted from the session and not from the mode: 25 shots fired with 35 remaining make 60.
    return shotsFired() + session_->shotsRemaining();
}

bool HomeScreen::onSightingPageNow() const {
    return target_->pager().isOnSightingPage();
}

// --- Refresh
// ---------------------------------------------------------------------------------------

void HomeScreen::headbandStateChanged() {
    // The focus column is not part of the target's cache key: drop the key so it is laid again.
    targetKey_.reset();
    fsTargetKey_.reset();
    refresh();
}

void HomeScreen::holdRefreshForVerdict() {
    // The shot's path runs like this: shotFiled starts the hold; the game's verdict and other
    // refreshes meanwhile just set refreshHeld_; the queued release then refreshes once. A second
    // shot in the same step joins the hold that is running.
    if (holdingRefresh_)
        return;
    holdingRefresh_ = true;
    // The game judges the shot within the filing's own step; whatever it did by then, the
    // screen is laid when the step is over (a verdict that waits for the game's start comes
    // later with its own rebuild).
    QMetaObject::invokeMethod(this, &HomeScreen::releaseHeldRefresh, Qt::QueuedConnection);
}

void HomeScreen::releaseHeldRefresh() {
    // Cleared before refresh() is called, or refresh() would take itself for held and put the work
    // off again.
    holdingRefresh_ = false;
    if (!refreshHeld_)
        return;
    refreshHeld_ = false;
    refresh();
}

void HomeScreen::refresh() {
    // Callers may ask freely: the call does nothing during teardown, and during a hold it is
    // remembered and made up for by releaseHeldRefresh(). The sub-steps below compare before they
    // touch most widgets, so a refresh without a change costs little.
    if (closing_ || !session_)
        return;
    if (holdingRefresh_) {
        refreshHeld_ = true;
        return;
    }
    // Counts the refreshes carried out, not those asked for: a held or refused call returns above.
    ++refreshes_;
    if (gameViews_ && !gamePanelAsked_) {
        // The game's live panel sits right under the header, its status under the shooter's
        // name in the header.
        gamePanelAsked_ = true;
        // Asked once, even if the answer is null: gamePanelAsked_ is set before the call, so
        // neither a refresh from within nor a later one adds a second panel.
        if (QWidget* panel = gameViews_->makePanel(rightPanel_, config_.mode)) {
            gamePanel_ = panel;
            auto* column = static_cast<QVBoxLayout*>(rightPanel_->layout());
            // The place is counted from the header, so the panel comes directly under it and
            // pushes a header panel made by buildViews() one place down.
            column->insertWidget(column->indexOf(header_) + 1, panel);
        }
        if (QWidget* status = gameViews_->makeHeaderStatus(header_, config_.mode))
            header_->setStatus(status);
    }
    // A reset leaves no shot anywhere: the card waits for the next one again.
    if (lastShot_ &&
        std::all_of(session_->series().begin(), session_->series().end(),
                    [](const Series& x) { return x.shots.empty() && x.sightingShots.empty(); }))
        lastShot_.reset();
    // The frame goes first, because it settles which views are visible and the later steps ask for
    // that. placeFloating() goes last, as it needs the final sizes and the message bar's and
    // buttons' places.
    refreshFrame();
    refreshBars();
    refreshTarget();
    refreshGrid();
    refreshHeader();
    refreshTimerStrip();
    refreshCard();
    refreshFullscreen();
    if (home_texts::isFinalsMode(config_.mode))
        refreshFinals();
    refreshFlowViews();
    placeFloating();
}

void HomeScreen::refreshFrame() {
    const bool light = lightPalette();
    const HomeScreenThemeColors& c =
        light ? HomeScreenThemeColors::light() : HomeScreenThemeColors::dark();
    // The palette last applied is kept as a property on the frame. Setting a style sheet makes Qt
    // restyle the widget and its children, so this is done when the palette changes and not on
    // each refresh. At the start the property is empty, which differs from "0" and "1".
    const QString key = QString::number(light);
    if (frame_->property("homePaletteKey").toString() != key) {
        frame_->setProperty("homePaletteKey", key);
        frame_->setStyleSheet(QStringLiteral("#homeFrame{background:%1}").arg(css(c.background)));
        targetPanel_->setStyleSheet(QStringLiteral("#targetPanel{background:%1}")
                                        .arg(css(light ? 0xFFFFFFFF : 0xFF2D2D2D)));
        rightPanel_->setStyleSheet(
            // The finals phase strip ("Sighting", "Series 2") reads in the theme's text colour.
            QStringLiteral("#rightPanel{background:%1} #sightingToggleLabel{color:%2} "
                           "#finalsInfoStrip{color:%2}")
                .arg(css(light ? 0xFFFFFFFF : 0xFF2D2D2D), css(c.textPrimary)));
        // The style's unticked box is lost on the light theme's white.
        outlineUntickedBox(sightingSwitch_, QColor::fromRgba(c.textSecondary));
        fullscreen_->setStyleSheet(QStringLiteral("#fullscreenView{background:%1}")
                                       .arg(css(light ? 0xFFFAFAFA : 0xFF2A2A2A)));
    }
    auto* row = static_cast<QHBoxLayout*>(body_->layout());
    const auto [left, right] = bodyWeights();
    // Compared first, since setting a stretch invalidates the layout.
    if (row->stretch(0) != left || row->stretch(1) != right) {
        row->setStretch(0, left);
        row->setStretch(1, right);
    }
    const bool fullscreen = focus_.isFullscreen();
    // isVisibleTo() tells whether the widget would show if the screen did. isVisible() would
    // answer no while the screen itself is hidden, and the state would be set again each time. The
    // same test is used for the other views.
    if (frame_->isVisibleTo(this) == fullscreen)
        frame_->setVisible(!fullscreen);
    if (fullscreen_->isVisibleTo(this) != fullscreen)
        fullscreen_->setVisible(fullscreen);
    const bool immersive = focus_.barsHidden();
    if (immersive_->isVisibleTo(frame_) != immersive)
        immersive_->setVisible(immersive);
    const bool barsTarget = !immersive;
    // The goal of the animation is compared, not its present value: a slide already on its way to
    // the right end is left to run, where a refresh in the middle would otherwise start it afresh.
    if (!barsAnimation_ || barsAnimation_->endValue().toDouble() != (barsTarget ? 1.0 : 0.0))
        animateBars(barsTarget);
    focusButton_->setLabel(focus_.buttonLabel());
    // In fullscreen the view waits, and it appears when the user leaves fullscreen with the
    // session's flag still set.
    const bool completeShown = session_->showMatchCompleteOverlay() && !fullscreen;
    if (complete_->isVisibleTo(this) != completeShown) {
        complete_->setVisible(completeShown);
        // Nothing but the match-complete view stands over its dimmed backdrop: the hint that
        // points at the Focus button, now out of play under it, goes.
        if (completeShown)
            expireImmersiveHint();
    }
    // The score is set on each refresh while the view stands, so a change of the decimal switch is
    // followed.
    if (completeShown)
        complete_->setScore(home_texts::matchCompleteScore(
            session_->useDecimalScoring(), session_->totalDecimalScore(), session_->totalScore(),
            matchTotalShots()));
}

void HomeScreen::animateBars(bool show) {
    // The first call creates the animation with the bars fully in. If they are to show, nothing
    // has to move and the call ends; otherwise it goes on and slides them out.
    if (!barsAnimation_) {
        barsAnimation_ = new QVariantAnimation(this);
        barsAnimation_->setDuration(kBarsAnimationMs);
        barsAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(barsAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const double f = v.toDouble();
            // Fully in, the bars take the height their content asks for from now on: a cap left
            // at the height of the moment cut the toolbar's labels and the target status once
            // the content grew (fonts polished, the status caption shown, a wider plan).
            if (f >= 1.0) {
                bars_->setMaximumHeight(QWIDGETSIZE_MAX);
                bars_->setVisible(true);
                return;
            }
            // The height is asked for at each step, so content that changes during the slide is
            // followed: with 120 px wanted, 0.5 gives 60. At 0 the bars are hidden altogether.
            const int full = bars_->sizeHint().height();
            bars_->setMaximumHeight(static_cast<int>(f * full));
            bars_->setVisible(f > 0);
        });
        barsAnimation_->setStartValue(1.0);
        barsAnimation_->setEndValue(1.0);
        if (show)
            return;
    }
    // A slide turned round halfway starts from where it stands: bars at 0.4 on their way out come
    // back from 0.4 without a jump.
    const double from = barsAnimation_->currentValue().isValid()
                            ? barsAnimation_->currentValue().toDouble()
                            : (show ? 0.0 : 1.0);
    barsAnimation_->stop();
    barsAnimation_->setStartValue(from);
    barsAnimation_->setEndValue(show ? 1.0 : 0.0);
    // Hidden bars take no room in the layout, so they are shown before they grow.
    if (show)
        bars_->setVisible(true);
    barsAnimation_->start();
}

void HomeScreen::finishAnimations() {
    // Puts the bars at the end of their slide at once. Height and visibility are set by hand after
    // the stop, so the result does not depend on whether the jump in time sent a value.
    if (!barsAnimation_)
        return;
    barsAnimation_->setCurrentTime(barsAnimation_->duration());
    barsAnimation_->stop();
    const bool shown = barsAnimation_->endValue().toDouble() > 0;
    bars_->setMaximumHeight(shown ? QWIDGETSIZE_MAX : 0);
    bars_->setVisible(shown);
}

void HomeScreen::refreshBars() {
    const ResponsiveUtils u = utils();
    // Asked once and used for both the toolbar and the app bar, so the two agree on who holds the
    // lane.
    const bool lane = competitionLaneActive();
    toolbar_->setPlan(
        home_texts::toolbarPlan(width(), height(), is25mEvent(session_->event()), lane));
    appBar_->setCompetitionActive(lane);
    const CompetitionState& competition = connection_->competitionState();
    const home_texts::CompetitionBanner banner = home_texts::competitionBanner(
        competition.isActive, competition.lane, competition.shooterName, competition.isPaused);
    laneBanner_->setContent(banner);
    if (competitionBanner_->isVisibleTo(this) != banner.shown)
        competitionBanner_->setVisible(banner.shown);
    toolbar_->setZoom(zoom_, zoomer_.enabled());
    appBar_->setNarrow(u.isPhone(), home_texts::appBarHeight(width(), height(), u.buttonHeight()));
    // The logo at the icon size, within the bar's height with the pulse's growth.
    appBar_->setIconSize(std::min(u.iconSize(),
                                  home_texts::appBarHeight(width(), height(), u.buttonHeight()) /
                                      1.05 - 8));
    appBar_->setIconMetrics(0.9 * u.smallIconSize(), u.cardRadius());
    // The panels under the header (a game's, a race's gap) keep inside the column's margins, as
    // the series grid's rows: flush, they touched the target face on one side and the window's
    // edge on the other.
    const int pad = wholePixels(u.tinyPadding());
    // Either panel may be missing or already deleted, so the pointer is tested. The margins are
    // compared first, as setting them would lay the panel out again.
    for (QWidget* panel : {headerPanel_.data(), gamePanel_.data()})
        if (panel && panel->contentsMargins() != QMargins(pad, 0, pad, 0))
            panel->setContentsMargins(pad, 0, pad, 0);
    const ConnectionHandler& link = connection_->link();
    immersive_->setLink(connection_->isConnected(),
                        home_texts::immersiveTargetName(link.targetNameValue()));
    immersive_->setPageLabel(home_texts::immersivePageLabel(
        session_->currentSeriesIndex(), session_->showSightingPage(), onSightingPageNow()));
    immersive_->setZoom(zoom_, zoomer_.enabled());
}

namespace {

int opponentShotCount(const std::optional<std::vector<std::vector<Shot>>>& pages) {
    if (!pages)
        return -1;
    // Pages of 10 and 4 shots give 14. An opponent who has not fired yet gives 0, which differs
    // from the -1 of no opponent, so the opponent's arrival changes the key too.
    int n = 0;
    for (const auto& page : *pages)
        n += static_cast<int>(page.size());
    return n;
}

}  // namespace

HomeScreen::GameGridKey HomeScreen::gameGridKey() const {
    if (!gameViews_)
        return {};
    // Lets the game fill an otherwise empty set of inputs and reads back what it added. Mode and
    // event are set first because fillGrid() may look at them. Since the real inputs go through
    // the same fillGrid(), the key cannot drift from what is drawn.
    SeriesGridInputs probe;
    probe.matchMode = config_.mode;
    probe.eventType = session_->event();
    gameViews_->fillGrid(probe);
    return {.challenger = probe.isKXChallengerMode,
            .stage = probe.kxChallengerStage,
            .catchMe = probe.isCatchMeMode,
            .requiredAverage = probe.catchMeRequiredAverage,
            .spread = probe.isKXSpreadMode,
            .threshold = probe.kxSpreadThreshold};
}

HomeScreen::GameTargetKey HomeScreen::gameTargetKey() const {
    if (!gameViews_)
        return {};
    // The same probe as for the grid, with the target's inputs. It runs each time a target key is
    // made, so fillTarget() has to be quick and must not change the game.
    TargetDisplayInputs probe;
    probe.matchMode = config_.mode;
    gameViews_->fillTarget(probe);
    return {.shots = probe.spreadShots ? probe.spreadShots->size() : 0,
            .threshold = probe.spreadThreshold,
            .radius = probe.spreadCircleRadius,
            .mecX = probe.previousMecX,
            .mecY = probe.previousMecY};
}

std::optional<std::vector<std::vector<Shot>>> HomeScreen::opponentShots() const {
    if (!services_.opponentShotsBySeries)
        return std::nullopt;
    return services_.opponentShotsBySeries();
}

bool HomeScreen::finalsInSighting() const {
    // The three-positions final keeps its own phases; its pages show none of this one.
    FinalsFlow* f = session_ ? finalsFlowOf(*session_) : nullptr;
    return f && f->controller().state().currentPhase == FinalsPhase::sighting;
}

std::optional<StageType25m> HomeScreen::stage25m() const {
    // The cast gives null for a flow that is not of the 25 m kind; the target then gets no stage.
    const auto* flow = session_ ? dynamic_cast<const Range25Flow*>(&session_->flow()) : nullptr;
    return flow ? std::optional<StageType25m>(flow->stage25m()) : std::nullopt;
}

void HomeScreen::refreshTargetPages() {
    // Called by the flows' signals, which may arrive during teardown. Either refresh below returns
    // by itself when its key is unchanged or its view is not in use.
    if (closing_ || !session_)
        return;
    refreshTarget();
    refreshFullscreen();
}

HomeScreen::TargetKey HomeScreen::targetKey(TargetView view) const {
    // Collapsed column and hidden header count for the normal view alone, as targetViewInputs()
    // ignores both in fullscreen. Kept false there, they cannot cause a needless redraw.
    const bool normal = view == TargetView::normal;
    return TargetKey{.revision = shotsRevision_,
                     .current = session_->currentSeriesIndex(),
                     .zoom = zoom_,
                     .analysis = showAnalysis_,
                     .sighting = session_->showSightingPage(),
                     .connected = connection_->isConnected(),
                     .collapsed = normal && focus_.shotColumnCollapsed(),
                     .hideHeader = normal && focus_.barsHidden(),
                     .phase = session_->currentPhase(),
                     .finalsInSighting = finalsInSighting(),
                     .stage25m = stage25m(),
                     .opponentShots = opponentShotCount(opponentShots()),
                     .game = gameTargetKey()};
}

TargetDisplayInputs HomeScreen::targetInputs(TargetView view) const {
    TargetViewState s;
    // A pointer into the session, used during this call; targetViewInputs() copies the series into
    // its result.
    s.series = &session_->series();
    s.currentSeriesIndex = session_->currentSeriesIndex();
    s.zoom = zoom_;
    s.targetType = session_->targetType();
    s.mode = config_.mode;
    // The session's event settles the face, whatever the player shoots now.
    s.event = session_->event();
    s.phase = session_->currentPhase();
    s.finalsInSighting = finalsInSighting();
    s.stage25m = stage25m();
    s.showAnalysis = showAnalysis_;
    s.showSightingShots = session_->showSightingPage();
    s.connected = connection_->isConnected();
    s.headbandConnected = services_.focusHeadbandConnected && services_.focusHeadbandConnected();
    s.barsHidden = focus_.barsHidden();
    s.shotColumnCollapsed = focus_.shotColumnCollapsed();
    s.windowWidth = width();
    s.windowHeight = height();
    s.opponentShots = opponentShots();
    TargetDisplayInputs in = targetViewInputs(s, view);
    // The game comes last, so it adds to finished inputs and may replace what the match put there.
    if (gameViews_)
        gameViews_->fillTarget(in);
    return in;
}

void HomeScreen::refreshTarget() {
    // The rapid-fire views follow the theme (their key below does not change with it).
    const HomeScreenThemeColors& pal =
        lightPalette() ? HomeScreenThemeColors::light() : HomeScreenThemeColors::dark();
    rapidColumn_->setThemeColors(pal);
    rapidLayout_->setThemeColors(pal);
    const TargetKey key = targetKey(TargetView::normal);
    // Nothing shown has changed, so the views stay as they are. Code that needs a redraw in spite
    // of this drops targetKey_, as headbandStateChanged() does.
    if (targetKey_ && *targetKey_ == key)
        return;
    targetKey_ = std::make_unique<TargetKey>(key);
    // The rapid-fire views show the current series alone and not pages, so they get its shots
    // directly. An index outside the list gives no shots.
    if (rapidFire_->isVisibleTo(targetPanel_)) {
        const auto& all = session_->series();
        const int i = session_->currentSeriesIndex();
        std::vector<Shot> shots = i >= 0 && i < static_cast<int>(all.size())
                                      ? all[static_cast<std::size_t>(i)].shots
                                      : std::vector<Shot>{};
        const bool finals = home_texts::isFinalsMode(config_.mode);
        rapidColumn_->setSeries(shots, finals);
        rapidLayout_->setInputs(shots, finals, connection_->isConnected(), zoom_,
                                isRange25Green());
        return;
    }
    target_->setInputs(targetInputs(TargetView::normal));
}

void HomeScreen::refreshGrid() {
    // What is in the key is handed on from the key below, so the grid is drawn from the very
    // values that were compared.
    const GridKey key{.revision = shotsRevision_,
                      .current = session_->currentSeriesIndex(),
                      .decimal = session_->useDecimalScoring(),
                      .sighting = session_->showSightingPage(),
                      .totals = showTotals_ && config_.mode != MatchMode::kxSpread,
                      .scale = home_texts::gridTextScale(grid_->width()),
                      .game = gameGridKey()};
    if (gridKey_ && *gridKey_ == key)
        return;
    // Stored before the grid is filled, so a refresh that comes back during setInputs() finds the
    // key equal and stops.
    gridKey_ = std::make_unique<GridKey>(key);
    SeriesGridInputs in;
    in.series = session_->series();
    in.currentSeriesIndex = key.current;
    in.useDecimalScoring = key.decimal;
    in.matchMode = config_.mode;
    in.showSightingShots = key.sighting;
    in.showSeriesTotals = key.totals;
    in.textScale = key.scale;
    in.eventType = session_->event();
    if (gameViews_)
        gameViews_->fillGrid(in);
    grid_->setInputs(std::move(in));
}

void HomeScreen::refreshHeader() {
    const ResponsiveUtils u = utils();
    HeaderContent h;
    h.showDecimalSwitches = config_.mode != MatchMode::kxSpread;
    h.useDecimalScoring = session_->useDecimalScoring();
    h.showTotals = showTotals_;
    h.showAnalysis = showAnalysis_;
    // Without a player, photo and sex keep the content's defaults, while headerName() still
    // supplies a name line.
    h.hasPlayer = config_.player.has_value();
    if (config_.player) {
        h.photoPath = config_.player->photoPath;
        h.isMale = config_.player->isMale;
    }
    h.name = home_texts::headerName(config_.player, config_.mode);
    h.shotsLine = home_texts::shotsLine(config_.mode, shotsFired(), matchTotalShots());
    h.totalValue = home_texts::totalValue(session_->useDecimalScoring(),
                                          session_->totalDecimalScore(), session_->totalScore());
    h.totalCaption = home_texts::totalCaption(session_->useDecimalScoring());
    // A game may put its own figure in place of the match total, with its colours, weight and
    // scale. Without an answer from the game the values set above stand.
    if (gameViews_)
        if (const std::optional<GameHeaderTotal> game = gameViews_->headerTotal(
                HeaderTotalInputs{.mode = config_.mode, .lastShot = lastShot_})) {
            h.totalValue = game->value;
            h.totalCaption = game->caption;
            h.totalTone = game->valueTone;
            h.captionTone = game->captionTone;
            h.captionWeight = game->captionWeight;
            h.totalScale = game->scale;
        }
    // The total in the window's title style.
    h.totalPixels = u.isPhone() ? 0.9 * u.subtitleSize() : 1.2 * u.titleSize();
    h.switchLabelPixels = 0.9 * u.smallSize();
    h.palette = lightPalette() ? HomeScreenThemeColors::light() : HomeScreenThemeColors::dark();
    h.narrow = u.isPhone();
    h.photoDiameter = std::round((u.isPhone() ? 1.5 : 3.0) * u.iconSize());
    header_->setContent(h);
}

bool HomeScreen::competitionLaneActive() const {
    // connection_ is tested because it is made after the session and its hooks, which may ask
    // earlier.
    return connection_ && connection_->competitionState().isActive;
}

TimerStripPlan HomeScreen::timerPlan(bool is25m) const {
    // is25m is passed in and not read from the session, so that a caller can ask for the plan of
    // either strip: fullscreen passes false for the plain clock, and refreshFlowViews() passes
    // true for the 25 m section.
    return planTimerStrip(TimerStripInputs{.currentPhase = session_->currentPhase(),
                                           .is25mEvent = is25m,
                                           .mode = config_.mode,
                                           .timerMode = config_.timerMode,
                                           .competitionLaneActive = competitionLaneActive()});
}

void HomeScreen::refreshTimerStrip() {
    const TimerStripPlan plan = timerPlan(is25mEvent(session_->event()));
    // The clock gives way to the 25 m section and disappears with a finished match. The skip
    // button follows its own rule below and may stand beside either.
    const bool clock = !plan.empty && !plan.show25mSection;
    if (timer_->isVisibleTo(this) != clock)
        timer_->setVisible(clock);
    const Duration shown =
        plan.showsRemaining ? session_->remainingTime() : session_->elapsedTime();
    timer_->setState(session_->isPaused(),
                     std::chrono::duration_cast<std::chrono::milliseconds>(shown),
                     plan.showResetButton);
    const bool skip = !plan.empty && plan.showSkip;
    if (skip_->isVisibleTo(this) != skip)
        skip_->setVisible(skip);
    if (skip_->isEnabled() != plan.skipEnabled)
        skip_->setEnabled(plan.skipEnabled);
    // Where the shots fired in the current series keep their sightings (a final keeps them all
    // with its first series): the switch follows them there.
    const bool toggle = home_texts::sightingToggleShown(
        session_->currentPhase(), session_->series(),
        session_->sightingSeriesFor(session_->currentSeriesIndex()));
    if (sightingRow_->isVisibleTo(this) != toggle)
        sightingRow_->setVisible(toggle);
    if (sightingSwitch_->isChecked() != session_->showSightingPage()) {
        // Setting the box from code would send toggled() and so write the value back into the
        // session as if the user had chosen it. The blocker ends with the scope, and clicks are
        // heard again.
        const QSignalBlocker block(sightingSwitch_);
        sightingSwitch_->setChecked(session_->showSightingPage());
    }
}

void HomeScreen::initializeShotInfoPosition() {
    // Waits until the screen has a real size, since the default place is worked out from it, and
    // then runs once. A later resize keeps the card where the user put it, within the limits.
    if (cardInitialized_ || width() <= 1)
        return;
    cardInitialized_ = true;
    cardPos_ = shot_card::defaultPosition(width(), height(), utils().mediumPadding());
    // A stored place wins over the default. It may come from a larger window; refreshCard() limits
    // it right after.
    if (const std::optional<QPointF> saved = services_.settings().getShotInfoPosition())
        cardPos_ = *saved;
}

void HomeScreen::refreshCard() {
    initializeShotInfoPosition();
    const ResponsiveUtils u = utils();
    const QSizeF size = shot_card::cardSize(width(), height());
    // The limited place is written back, so a window made smaller moves the card for good. The
    // second limit below, which clears the bars, goes into shownAt alone and is undone when the
    // bars shrink.
    cardPos_ = shot_card::clampNormal(cardPos_, width(), height(), size, u.mediumPadding());
    // The card has a wide text form from 600 px on the window's shorter side.
    const bool wide = u.shortestSide() >= 600;
    std::optional<shot_card::GameScore> game;
    if (gameViews_ && lastShot_)
        game = gameViews_->shotCardScore(*lastShot_, config_.mode);
    card_->setTinyPadding(u.tinyPadding());
    card_->setContent(
        shot_card::texts(lastShot_, session_->currentPhase(), shotsFired(), matchTotalShots(), wide,
                         is25mEvent(session_->event()), game),
        lightPalette(), cardDragging_);
    // Never over the bars, which grow when the connection settings open under the toolbar: the
    // card shows below them, and returns where it was put once they shrink.
    const int barsBottom =
        bars_->isVisibleTo(this) ? bars_->mapTo(this, QPoint(0, bars_->height())).y() : 0;
    const QPointF shownAt =
        shot_card::clampNormal(cardPos_, width(), height(), size, barsBottom + u.mediumPadding());
    // The card's nominal height places it; what it shows may need a little more (a 25 m shot's
    // time and the shot count's chip below it).
    const QRect geometry(
        shownAt.toPoint(),
        QSize(static_cast<int>(size.width()),
              static_cast<int>(std::max(size.height(), lastShot_ ? 136.0 : 110.0))));
    if (card_->geometry() != geometry)
        card_->setGeometry(geometry);
    const bool shown = !focus_.isFullscreen();
    if (card_->isVisibleTo(this) != shown)
        card_->setVisible(shown);
}

void HomeScreen::refreshFullscreen() {
    if (!focus_.isFullscreen())
        return;
    // Runs on each refresh, so a window that shrinks keeps the compact card in reach.
    fsCardPos_ = shot_card::clampFullscreen(fsCardPos_, width(), height());
    // The same inputs as the frame's target view, whichever view the frame shows for the event.
    const TargetKey key = targetKey(TargetView::fullscreen);
    if (!fsTargetKey_ || !(*fsTargetKey_ == key)) {
        fsTargetKey_ = std::make_unique<TargetKey>(key);
        fsTarget_->setInputs(targetInputs(TargetView::fullscreen));
    }
    // Asked for the plain clock even in a 25 m event, as this view has no 25 m section.
    const TimerStripPlan plan = timerPlan(false);
    const Duration shown =
        plan.showsRemaining ? session_->remainingTime() : session_->elapsedTime();
    const QString clock =
        matchClockText(std::chrono::duration_cast<std::chrono::milliseconds>(shown));
    if (fsClock_->text() != clock)
        fsClock_->setText(clock);
    const QString zoomText = zoomValueText(zoom_);
    if (fsZoomText_->text() != zoomText)
        fsZoomText_->setText(zoomText);
    {
        // The slider has half steps, so its value is a rounded one: zoom 3.7 gives lround(7.4) =
        // 7, which is 3.5. Without the blocker valueChanged would set the zoom itself to 3.5.
        const QSignalBlocker block(fsSlider_);
        const int v = static_cast<int>(std::lround(clampZoom(zoom_) * 2));
        if (fsSlider_->value() != v)
            fsSlider_->setValue(v);
    }
    // The card needs both the time window after a shot and a shot to describe; a reset clears
    // lastShot_ and hides the card early.
    const bool cardShown = fsCardTimer_.shown() && lastShot_.has_value();
    if (cardShown)
        fsCard_->setTexts(shot_card::fullscreenTitle(session_->currentSeriesIndex(), *lastShot_),
                          shot_card::fullscreenScore(*lastShot_, session_->useDecimalScoring()));
    if (fsCard_->isVisibleTo(fullscreen_) != cardShown)
        fsCard_->setVisible(cardShown);
}

void HomeScreen::placeFloating() {
    const ResponsiveUtils u = utils();
    const double pad = u.mediumPadding();
    // A negative distance means that the button has no place of its own yet, and the margin is
    // used instead.
    const double right = focus_.buttonRight() < 0 ? pad : focus_.buttonRight();
    const double bottom = focus_.buttonBottom() < 0 ? pad : focus_.buttonBottom();
    const QSize b = focusButton_->sizeHint();
    // The button's place is kept as its distance from the right and bottom edges, so it stays in
    // its corner when the window grows: width 1000, distance 16 and a button 56 wide give x = 928.
    QRect button(static_cast<int>(width() - right - b.width()),
                 static_cast<int>(height() - bottom - b.height()), b.width(), b.height());
    // Over the message bar along the window's foot while it shows, as a floating button makes
    // way for a snack bar: under it, the button the immersive hint points to would be hidden.
    if (const TransientMessage* bar = TransientMessage::shownIn(this)) {
        // The bar's position counts from the window, the button's from this screen, so the first
        // is converted. With the bar's top at 560 and a margin of 16 the button's bottom goes to
        // 543.
        const QRect barHere(mapFrom(window(), bar->pos()), bar->size());
        if (barHere.intersects(button))
            button.moveBottom(barHere.top() - 1 - static_cast<int>(pad));
    }
    // The three-positions Start Match button holds the corner while it shows: the Focus button
    // stands above it rather than under it.
    if (startMatchFab_ && startMatchFab_->isVisibleTo(this) &&
        startMatchFab_->geometry().intersects(button))
        button.moveBottom(startMatchFab_->geometry().top() - 1 - static_cast<int>(pad));
    // Compared first, because this runs on each refresh and an unchanged button need not be laid
    // again.
    if (focusButton_->geometry() != button)
        focusButton_->setGeometry(button);
    if (focus_.isFullscreen()) {
        // Never narrower than its "ZOOM" caption and the zoom figure need.
        const int panelWidth = std::max(static_cast<int>(0.9 * u.buttonHeight()) + 10,
                                        fsZoomPanel_->minimumSizeHint().width());
        // The target leaves the zoom panel its strip on the right: on a 4:3 screen the face
        // would otherwise reach under the panel, which hid the edge of its rings.
        const QRect target(
            0, 0, std::max(0, width() - panelWidth - static_cast<int>(2 * u.smallPadding())),
            height());
        if (fsTarget_->geometry() != target)
            fsTarget_->setGeometry(target);
        const int tiny = static_cast<int>(u.tinyPadding());
        fsClock_->adjustSize();
        // Beside the shot column, which runs the full height on the left: over it, the clock
        // would hide the column's header.
        fsClock_->move(fsTarget_->pageLeft() + tiny, tiny);
        fsZoomPanel_->setGeometry(static_cast<int>(width() - u.smallPadding() - panelWidth),
                                  static_cast<int>(0.15 * height()), panelWidth,
                                  static_cast<int>(0.7 * height()));
        fsCard_->move(fsCardPos_.toPoint());
        // Raised in this order so that the clock and the zoom panel stay over the card when it is
        // dragged across them.
        fsCard_->raise();
        fsClock_->raise();
        fsZoomPanel_->raise();
    }
    raiseFlowViews();
}

void HomeScreen::resizeEvent(QResizeEvent*) {
    // These three are children without a layout, so they do not follow the window by themselves.
    frame_->setGeometry(rect());
    fullscreen_->setGeometry(rect());
    complete_->setGeometry(rect());
    // The grid is laid afresh for the new height as well; its key knows the text scale, which
    // comes from the width.
    gridKey_.reset();
    refresh();
}

void HomeScreen::showEvent(QShowEvent*) {
    // The filter catches the window's close request. A screen that is its own window has
    // closeEvent() for this. Showing the screen again does not double the filter, as Qt keeps one
    // entry per filter object.
    if (QWidget* w = window(); w && w != this)
        w->installEventFilter(this);
    // The Focus button makes way for the window's message bar (placeFloating).
    if (TransientMessage* bar = TransientMessage::forWindow(this))
        bar->installEventFilter(this);
    refresh();
}

void HomeScreen::hideEvent(QHideEvent* event) {
    // The immersive hint speaks of this screen's Focus button: it leaves with the screen rather
    // than hiding the foot of the page shown next.
    if (!event->spontaneous())
        expireImmersiveHint();
    QWidget::hideEvent(event);
}

void HomeScreen::expireImmersiveHint() {
    // The text is compared, so another message that happens to stand there keeps its time.
    if (TransientMessage* m = TransientMessage::shownIn(this);
        m && m->text() == QLatin1String(home_texts::kImmersiveHint))
        m->expire();
}

void HomeScreen::closeEvent(QCloseEvent* event) {
    // The screen as a window of its own (tests, a bare run): the same save before closing.
    if (saveOnCloseDone_ || !session_ || session_->isDisposed()) {
        event->accept();
        return;
    }
    // Closing takes two rounds: this one is refused and starts the save; when the save answers,
    // the flag is set and close() is called again, and the test above lets it through.
    event->ignore();
    QPointer<HomeScreen> self(this);
    // The save may answer at once, inside this close: the real close follows on the next turn.
    session_->saveSessionState([self](bool) {
        if (!self)
            return;
        self->saveOnCloseDone_ = true;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->close();
            },
            Qt::QueuedConnection);
    });
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    // The bars send resize events while buildViews() is still running, when the card does not
    // exist yet.
    if (watched == bars_ && event->type() == QEvent::Resize && card_ && session_)
        refreshCard();
    // The face settles its size after the screen's own resize: the chip follows it.
    if (watched == target_->faceView() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeFinalsChip();
    // The filter sits on the window's message bar since showEvent(). The Focus button has to move
    // when the bar comes, goes or changes its place.
    if (qobject_cast<TransientMessage*>(watched)) {
        const QEvent::Type t = event->type();
        if (t == QEvent::Show || t == QEvent::Hide || t == QEvent::Move || t == QEvent::Resize)
            placeFloating();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == fullscreen_ && event->type() == QEvent::MouseButtonDblClick) {
        // The double click is used up here, so the view does not handle it a second time.
        focus_.leaveFullscreenToImmersive();
        return true;
    }
    // The same two rounds as in closeEvent(), for a screen inside a larger window. A screen that
    // is not on show leaves the close request alone, and so does one whose session is disposed.
    // Returning true keeps the request from the window.
    if (watched == window() && watched != this && event->type() == QEvent::Close &&
        !saveOnCloseDone_ && session_ && !session_->isDisposed() && isStillShown(this)) {
        // The window's close request waits for the session's save, then closes for real.
        event->ignore();
        QPointer<HomeScreen> self(this);
        QPointer<QWidget> win(window());
        session_->saveSessionState([self, win](bool) {
            if (!self)
                return;
            self->saveOnCloseDone_ = true;
            QMetaObject::invokeMethod(
                self,
                [win] {
                    if (win)
                        win->close();
                },
                Qt::QueuedConnection);
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Actions
// ---------------------------------------------------------------------------------------

void HomeScreen::refreshFinals() {
    // Without a display, that is outside the finals or before a flow has supplied one, chip, strip
    // and skip label all come out empty and are hidden by the code below, so no separate way out
    // is needed.
    std::optional<home_texts::FinalsDisplay> d;
    if (home_texts::isFinalsMode(config_.mode) && services_.finalsDisplay)
        d = services_.finalsDisplay();
    const bool fullscreen = focus_.isFullscreen();
    const std::optional<home_texts::CommandChip> chip =
        d ? home_texts::finalsCommand(config_.mode, d->is3PFinals, d->stage, d->isLoadCommand,
                                      d->isFireCommand)
          : std::nullopt;
    if (chip) {
        const QColor fill = QColor::fromRgba(chip->fill);
        finalsChip_->setText(chip->text);
        finalsChip_->setStyleSheet(
            QStringLiteral("background:rgba(%1,%2,%3,200);color:white;font-size:16px;"
                           "font-weight:700;letter-spacing:3px;border-radius:6px;padding:6px 20px")
                .arg(fill.red())
                .arg(fill.green())
                .arg(fill.blue()));
        // The size has to be right before placeFinalsChip() uses it to find room.
        finalsChip_->adjustSize();
    }
    finalsChip_->setVisible(chip.has_value() && !fullscreen);
    // Called after the visibility is set, since it does nothing for a hidden chip.
    placeFinalsChip();
    const QString strip = d ? home_texts::finalsStripText(*d) : QString();
    if (finalsStrip_->text() != strip)
        finalsStrip_->setText(strip);
    const bool stripShown = d.has_value() && !strip.isEmpty();
    finalsStrip_->setVisible(stripShown);
    if (finalsRow_->isVisibleTo(this) != stripShown)
        finalsRow_->setVisible(stripShown);
    // The strip's text in the window's body size.
    const int stripPixels = wholePixels(utils().bodySize());
    if (finalsStrip_->font().pixelSize() != stripPixels) {
        // The pixel size is changed on a copy of the present font, which keeps the weight from the
        // style sheet.
        QFont f = finalsStrip_->font();
        f.setPixelSize(stripPixels);
        finalsStrip_->setFont(f);
    }
    // The three-positions final's chip: rebuilt when what it shows changes.
    std::optional<Finals3PIndicator> chip3P;
    if (d && d->is3PFinals)
        if (Finals3PFlow* f3 = finals3PFlowOf(*session_))
            chip3P = f3->controller().indicator();
    // Two empty values are equal, so outside the three-positions final nothing is rebuilt. A
    // changed indicator replaces the chip, as its values are given at construction.
    if (finals3PChipKey_ != chip3P) {
        finals3PChipKey_ = chip3P;
        if (finals3PChip_) {
            // Hidden at once, as deleteLater() leaves it in the row until the event loop runs and
            // the old and new chip would stand side by side.
            finals3PChip_->hide();
            finals3PChip_->deleteLater();
            finals3PChip_ = nullptr;
        }
        if (chip3P) {
            finals3PChip_ = new PositionIndicator3PCompact(
                chip3P->position, chip3P->phase, chip3P->shots, chip3P->isInitialSighting,
                Finals3PIndicator::kShotsPerPosition, finalsRow_);
            finals3PChip_->setObjectName(QStringLiteral("finals3PIndicator"));
            static_cast<QHBoxLayout*>(finalsRow_->layout())
                ->insertWidget(0, finals3PChip_, 0, Qt::AlignVCenter);
            finals3PChip_->show();
        }
    }
    const QString skip = d ? home_texts::finalsSkipLabel(
                                 config_.mode, d->is3PFinals,
                                 d->stage == home_texts::FinalsStage::sighting, d->kneelingSighting)
                           : QString();
    if (finalsSkipButton_->text() != skip)
        finalsSkipButton_->setText(skip);
    finalsSkipButton_->setVisible(!skip.isEmpty());
}

void HomeScreen::placeFinalsChip() {
    if (finalsChip_->isHidden())
        return;
    // Over the face, under the series title and its arrows, and off the face's ring numbers:
    // on the face's paper where it is drawn (the page area beside a square face is bare panel),
    // else on the page area (the top of the panel when the face has no title row).
    const bool paged = target_->isVisibleTo(targetPanel_);
    QRect area = paged ? target_->pageArea().translated(target_->pos()) : targetPanel_->rect();
    std::vector<QRectF> numbers;
    const TargetFaceView* faceView = target_->faceView();
    if (paged && faceView->isVisibleTo(targetPanel_) && faceView->face()) {
        const QPoint origin = faceView->mapTo(targetPanel_, QPoint(0, 0));
        // The face's rectangle in the panel's coordinates, cut to the page area, so the chip
        // cannot end up over the title row.
        const QRect paper = QRect(origin, faceView->size()) & area;
        // A face too small for the chip is passed over, and the page area is used instead.
        if (paper.width() >= finalsChip_->width() && paper.height() >= finalsChip_->height())
            area = paper;
        // The boxes count from the face's corner, the chip's place from the panel's; the shift by
        // origin brings them together.
        for (const QRectF& box : faceView->face()->numberBoxes(faceView->size()))
            numbers.push_back(box.translated(origin));
    }
    finalsChip_->setGeometry(home_texts::commandChipPlace(area, finalsChip_->size(), numbers));
    finalsChip_->raise();
}

void HomeScreen::tickClock() {
    appBar_->setClockText(home_texts::appBarClock(Clock::nowLocal()));
}

void HomeScreen::cycleFocusMode() {
    focus_.cycle();
}

void HomeScreen::enterFullscreen() {
    // Forces the inputs to be set anew on entry, since the key left from the last visit may happen
    // to equal the present one.
    fsTargetKey_.reset();
    refreshFullscreen();
    // Turned after refreshFullscreen(), as that call tells the pager whether there is a sighting
    // page, which shifts the page numbers by one.
    fsTarget_->pager().showPage(
        firstPageFor(session_->currentSeriesIndex(), fsTarget_->pager().hasSightingPage()));
    fsCardPos_ = shot_card::fullscreenDefault(width(), height());
    if (const std::optional<QPointF> saved = services_.settings().loadFullscreenShotInfoPosition())
        fsCardPos_ = *saved;
    fsCardPos_ = shot_card::clampFullscreen(fsCardPos_, width(), height());
    // No battery indicator in fullscreen: no alert fires there, and a new one starts on return.
    appBar_->setBatteryShown(false);
}

void HomeScreen::leaveFullscreen() {
    // The user may have paged through the series in fullscreen; the session's index has followed,
    // and the normal view catches up here.
    target_->pager().showSeries(session_->currentSeriesIndex());
    appBar_->setBatteryShown(true);
    if (BatteryStatus* b = appBar_->battery()) {
        // wire() connected the indicator that stood before fullscreen; the one that shows now is
        // connected here.
        connect(b, &BatteryStatus::onLow20, this,
                [this] { onBatteryAlert(home_texts::BatteryAlert::low20); });
        connect(b, &BatteryStatus::onCritical10, this,
                [this] { onBatteryAlert(home_texts::BatteryAlert::critical10); });
        connect(b, &BatteryStatus::onCritical5, this,
                [this] { onBatteryAlert(home_texts::BatteryAlert::critical5); });
    }
}

void HomeScreen::onSeriesChanged(int index) {
    const int count = static_cast<int>(session_->series().size());
    // The pager has no upper limit and may report a series beyond the list: with 6 series, paging
    // on from the last gives index 6, which is dropped here.
    if (index < 0 || index >= count) {
        qDebug().noquote() << QStringLiteral(
                                  "_onSeriesChanged: Ignoring invalid index %1 (valid range: 0-%2)")
                                  .arg(index)
                                  .arg(count - 1);
        return;
    }
    // The session turned the page itself and this is the echo. Without this return the index would
    // be set again, and focus_ would take it for a turn made by the user.
    if (index == session_->currentSeriesIndex())
        return;
    qDebug().noquote() << QStringLiteral("_onSeriesChanged: Updating series index from %1 to %2")
                              .arg(session_->currentSeriesIndex())
                              .arg(index);
    session_->updateCurrentSeriesIndex(index);
    focus_.seriesChanged();
}

void HomeScreen::onZoomChanged(double zoom) {
    // Comes from the target itself, by gesture or double tap, and does not withdraw a waiting
    // automatic zoom as the sliders in the bars do.
    zoom_ = clampZoom(zoom);
    refresh();
}

void HomeScreen::setZoomFromSlider(double zoom, bool cancelsAutoZoom) {
    zoom_ = clampZoom(zoom);
    if (cancelsAutoZoom)
        zoomer_.cancelPending();
    refresh();
}

void HomeScreen::toggleAutoZoom() {
    zoomer_.setEnabled(!zoomer_.enabled());
    refresh();
}

void HomeScreen::applyAutoZoom() {
    zoomer_.request();
}

void HomeScreen::redraw() {
    refresh();
}

void HomeScreen::updateShotDisplay(const Shot& shot) {
    // Kept first, because refreshes set off by the calls below read it for the card and the game's
    // score.
    lastShot_ = shot;
    ++shotsRevision_;
    focus_.afterShot();
    // Tested after afterShot(), which may change the view mode; the timer belongs to the mode in
    // force after the shot.
    if (focus_.isFullscreen())
        fsCardTimer_.shotFired();
    // While the game's verdict is awaited the held rebuild lays the target once, with it.
    if (holdingRefresh_)
        refreshHeld_ = true;
    else
        refreshTarget();
    // The page is chosen after the refresh above, since a first sighting shot may just have
    // brought the sighting page and moved the numbers.
    const PageTurn turn = pageAfterShot(shot.type, target_->pager().hasSightingPage(),
                                        session_->currentSeriesIndex());
    if (turn.sightingPage)
        target_->pager().showSightingPage();
    else
        target_->pager().showSeries(turn.seriesIndex);
    if (focus_.isFullscreen()) {
        if (!holdingRefresh_)
            refreshFullscreen();
        if (turn.sightingPage)
            fsTarget_->pager().showSightingPage();
        else
            fsTarget_->pager().showSeries(turn.seriesIndex);
    }
}

void HomeScreen::jumpToSightingPage() {
    // showSightingPage() does nothing until the pager knows of such a page, so the pages are
    // renewed before the turn.
    refreshTarget();
    target_->pager().showSightingPage();
}

void HomeScreen::showFirstSeriesPage() {
    // Brings the pages up to date before turning, so that series 0 is looked up with the sighting
    // page counted or not as it now stands.
    refreshTarget();
    target_->pager().showSeries(0);
    if (focus_.isFullscreen() && fsTarget_) {
        refreshFullscreen();
        fsTarget_->pager().showSeries(0);
    }
}

void HomeScreen::showMatchCompleteOverlay(bool on) {
    // A reset asked for before the match ended goes unanswered: the match it would clear is
    // finished (the last shot of a practice may come while the question stands).
    if (on && resetDialog_)
        resetDialog_->reject();
    // Name and score are filled in before refresh() makes the view visible, so it does not appear
    // empty. With false, refresh() alone hides it by the session's flag.
    if (on)
        complete_->showWith(home_texts::completeName(config_.player),
                            home_texts::matchCompleteScore(
                                session_->useDecimalScoring(), session_->totalDecimalScore(),
                                session_->totalScore(), matchTotalShots()));
    refresh();
}

void HomeScreen::showModeChangeError(const std::string& error) {
    showTransientMessage(this, QString::fromStdString(error), true);
}

void HomeScreen::showModeChangeProgress() {
    // A second call while the dialog stands does nothing, so there is one to close in
    // closeModeChangeProgress().
    if (modeChangeProgress_)
        return;
    auto* dialog = new ModeChangeProgressDialog(this);
    modeChangeProgress_ = dialog;
    // In the window's layer; only the program closes it.
    openDialogInLayer(dialog, this, false);
}

void HomeScreen::closeModeChangeProgress() {
    // The cast gives null when no dialog is open or it has already been deleted, so closing twice
    // does no harm.
    if (auto* dialog = qobject_cast<ModeChangeProgressDialog*>(modeChangeProgress_.data()))
        dialog->finish();
}

void HomeScreen::showImmersiveHintOnce() {
    SettingsService settings = services_.settings();
    // If the screen is covered the hint is not counted as shown, and the next occasion brings it.
    if (settings.getImmersiveTooltipShown() || !isStillShown(this))
        return;
    showTransientMessage(this, QString::fromLatin1(home_texts::kImmersiveHint));
    settings.setImmersiveTooltipShown();
}

void HomeScreen::showReviewOptions() {
    if (!home_texts::hasMatchShots(session_->series())) {
        showTransientMessage(this, QString::fromLatin1(home_texts::kNoShotsToReview));
        // The timer uses the message itself as context: if it is deleted within the 2 s, the call
        // falls away.
        if (TransientMessage* m = TransientMessage::shownIn(this))
            QTimer::singleShot(2000, m, [m] { m->expire(); });
        return;
    }
    std::optional<Player> player = config_.player;
    if (player)
        player = storedOrHeld(services_.database, *player);
    // Tested after the player has been looked up, so the review does not open over another page if
    // the screen has been left by then.
    if (!isStillShown(this) || !services_.openReview)
        return;
    ReviewRequest r;
    r.sessionId = session_->sessionId();
    r.series = session_->series();
    r.targetType = session_->targetType();
    r.useDecimalScoring = session_->useDecimalScoring();
    r.totalScore = session_->totalScore();
    r.totalDecimalScore = session_->totalDecimalScore();
    r.startTime = session_->matchStartTime();
    r.player = player;
    r.matchType = std::string(label(config_.mode));
    r.elapsedTime = session_->elapsedTime();
    r.includedPrepTime = config_.includePrepTime;
    r.includedSightingTime = config_.includeSightingTime;
    r.matchMode = config_.mode;
    r.totalShots = static_cast<int>(matchTotalShots());
    r.prepDuration = config_.prepDuration;
    r.sightingDuration = config_.sightingDuration;
    r.eventType = session_->event();
    applySessionMetadata(r, session_->sessionMetadata());
    services_.openReview(r);
}

void HomeScreen::showExitConfirmation() {
    // Other pages or a visible dialog keep the question from opening, so a second press of Exit
    // does not put one question over another. Without a Navigator as parent the screen counts as
    // the top page.
    bool onTop = true;
    if (auto* nav = qobject_cast<Navigator*>(parentWidget()))
        onTop = nav->top() == this;
    if (QWidget* w = window())
        for (ModalOverlay* o : w->findChildren<ModalOverlay*>())
            if (o->isVisible())
                onTop = false;
    // The request notes that a question is open; exitCancelled() and exitConfirmed() both report
    // it closed again, or later requests would still find it open.
    if (!exitFlow_.request(isStillShown(this), onTop))
        return;
    QPointer<HomeScreen> self(this);
    openQuestion(this, false, QStringLiteral("Exit Korvex"),
                 QStringLiteral("Are you sure you want to exit the app?"),
                 {QStringLiteral("Cancel"), QStringLiteral("Exit")}, [self](int answer) {
                     if (!self)
                         return;
                     // 1 is the index of "Exit" in the button list above, so the order there has
                     // to stay in step with this test.
                     if (answer == 1)
                         self->exitConfirmed();
                     else
                         self->exitCancelled();
                 });
}

void HomeScreen::exitCancelled() {
    exitFlow_.dialogClosed();
}

void HomeScreen::exitConfirmed() {
    exitFlow_.dialogClosed();
    saveThenQuit();
}

void HomeScreen::saveThenQuit() {
    QPointer<HomeScreen> self(this);
    // The answer's bool is not looked at: the program leaves whether or not the save succeeded.
    // The exit waits for the answer, as saving may take more than this turn.
    session_->saveSessionState([self](bool) {
        if (!self)
            return;
        // Set before the signal, so the closing that follows is not held up for another save.
        self->saveOnCloseDone_ = true;
        emit self->exitRequested();
        if (self->services_.quit)
            self->services_.quit();
    });
}

void HomeScreen::onBatteryAlert(home_texts::BatteryAlert alert) {
    const home_texts::BatteryReaction r = home_texts::batteryReaction(alert);
    if (services_.announcer)
        services_.announcer->announce(r.speech.toStdString());
    // The bars hold the battery indicator, so the reaction can bring it back into view from
    // immersive mode.
    if (r.showBars)
        focus_.showBars();
    // Speech and bars do not depend on the screen being on top, the dialog does. Its single button
    // needs no answer.
    if (r.dialog && isStillShown(this))
        openQuestion(this, true, QString::fromLatin1(home_texts::kBatteryDialogTitle),
                     QString::fromLatin1(home_texts::kBatteryDialogText), {QStringLiteral("OK")},
                     [](int) {});
}

// --- Event flows
// ------------------------------------------------------------------------------------

namespace {

home_texts::FinalsStage finalsStageOf(FinalsPhase phase) {
    switch (phase) {
        case FinalsPhase::sighting:
            return home_texts::FinalsStage::sighting;
        case FinalsPhase::firstStage:
            return home_texts::FinalsStage::firstStage;
        case FinalsPhase::secondStage:
            return home_texts::FinalsStage::secondStage;
        case FinalsPhase::completed:
            return home_texts::FinalsStage::completed;
    }
    // Reached for a value outside the enum, as the four phases return above.
    return home_texts::FinalsStage::sighting;
}

home_texts::FinalsDisplay finalsDisplayOf(const FinalsController& c) {
    // Taken from the controller at each call and not stored, so refreshFinals() shows the state at
    // the moment of the signal.
    const FinalsState& st = c.state();
    return home_texts::FinalsDisplay{.is3PFinals = false,
                                     .stage = finalsStageOf(st.currentPhase),
                                     .seriesIndex = c.currentSeriesIndex(),
                                     .secondStageInfo = QString::fromStdString(c.getSeriesInfo()),
                                     .threePositionsInfo = {},
                                     .isLoadCommand = st.isLoadCommand,
                                     .isFireCommand = st.isFireCommand,
                                     .kneelingSighting = false};
}

home_texts::FinalsDisplay finalsDisplayOf(const Finals3PController& c) {
    // This final has more phases than FinalsStage can tell apart: the kneeling sighting and the
    // end have a stage of their own, and what lies between counts as firstStage. The exact phase
    // reaches the strip through threePositionsInfo.
    const Finals3PPhase phase = c.phase();
    return home_texts::FinalsDisplay{
        .is3PFinals = true,
        .stage = phase == Finals3PPhase::kneelingSighting ? home_texts::FinalsStage::sighting
                 : phase == Finals3PPhase::completed      ? home_texts::FinalsStage::completed
                                                          : home_texts::FinalsStage::firstStage,
        .seriesIndex = c.currentSeriesIndex(),
        .secondStageInfo = {},
        .threePositionsInfo = QString::fromStdString(c.getPhaseInfo()),
        .isLoadCommand = c.isLoadCommand(),
        .isFireCommand = false,
        .kneelingSighting = phase == Finals3PPhase::kneelingSighting};
}

}  // namespace

// What the screen reads of a flow with positions (the three-positions match or final): both
// hold the same prompt and button; only the match has the progress row.
struct HomeScreen::PositionFlowAccess {
    // The functions ask the flow when called, so refreshPositionViews() can serve either flow
    // without knowing which it has. They hold plain pointers to the flow and are good for as long
    // as the session keeps it.
    std::function<bool()> showPrompt;
    std::function<std::optional<RiflePosition>()> promptPosition;
    std::function<int()> promptQuota;
    std::function<bool()> showStartMatch;
    std::function<RiflePosition()> startMatchPosition;
    std::function<void()> startMatch;
    std::function<void()> startSighting;
    // The argument is the flow's way to ask the user: it receives the position and a function that
    // takes the answer, yes or no. The screen passes one that opens the skip dialog.
    std::function<void(std::function<void(RiflePosition, std::function<void(bool)>)>)> skipSighting;
    // Null for the final; that is how wirePositionFlows() knows not to make the progress row.
    std::function<const Rifle3PState*()> matchState;
};

void HomeScreen::wireFlows() {
    wireFinalsFlows();
    wirePositionFlows();
    wireRange25Flow();
}

void HomeScreen::wireFinalsFlows() {
    // The controllers notify synchronously, so the chip, the strip and the skip button change in
    // the same turn as the command. A display given by the caller wins (competition set-ups).
    if (FinalsFlow* f = finalsFlowOf(*session_)) {
        // The controller belongs to the session's flow. The functions stored in services_ below
        // capture it, so they must not be called once the session is gone.
        FinalsController* c = &f->controller();
        if (!services_.finalsDisplay)
            services_.finalsDisplay = [c] {
                return std::optional<home_texts::FinalsDisplay>(finalsDisplayOf(*c));
            };
        if (!services_.skipFinalsPhase)
            services_.skipFinalsPhase = [c] { c->skipCurrentPhase(); };
        connect(c, &FinalsController::stateChanged, this, [this] { refreshFinals(); });
        connect(c, &FinalsController::seriesAdvanced, this, [this] { refreshFinals(); });
        // The sighting phase has its own page look; the pages follow the phase as it changes.
        connect(c, &FinalsController::phaseEntered, this, [this] { refreshTargetPages(); });
    } else if (Finals3PFlow* f3 = finals3PFlowOf(*session_)) {
        Finals3PController* c = &f3->controller();
        if (!services_.finalsDisplay)
            services_.finalsDisplay = [c] {
                return std::optional<home_texts::FinalsDisplay>(finalsDisplayOf(*c));
            };
        if (!services_.skipFinalsPhase)
            services_.skipFinalsPhase = [c] {
                // Outside the kneeling sighting a skip does nothing here, unlike in the other
                // finals, where the current phase is skipped whichever it is.
                if (c->phase() == Finals3PPhase::kneelingSighting)
                    c->skipSighting();
            };
        connect(c, &Finals3PController::changed, this, [this] { refreshFinals(); });
    }
}

void HomeScreen::wirePositionFlows() {
    // Filled by one of the two branches and then handed to positionFlow_. For other events it is
    // dropped at the return below, positionFlow_ stays null, and refreshPositionViews() has
    // nothing to do.
    auto access = std::make_unique<PositionFlowAccess>();
    QObject* source = nullptr;
    if (Rifle3PFlow* f = rifle3PFlowOf(*session_)) {
        source = f;
        access->showPrompt = [f] { return f->showPositionPrompt(); };
        access->promptPosition = [f] { return f->promptPosition(); };
        access->promptQuota = [f] { return f->shotsPerPosition(); };
        access->showStartMatch = [f] { return f->showStartMatchButton(); };
        access->startMatchPosition = [f] { return f->controller().state().currentPosition; };
        access->startMatch = [f] { f->handleStartMatch(); };
        access->startSighting = [f] { f->handleStartSighting(); };
        access->skipSighting = [f](auto ask) { f->handleSkipSighting(ask); };
        access->matchState = [f] { return &f->controller().state(); };
        connect(&f->controller(), &Rifle3PController::changed, this,
                [this] { refreshPositionViews(); });
        connect(f, &Rifle3PFlow::promptChanged, this, [this] { refreshPositionViews(); });
    } else if (Finals3PFlow* f3 = finals3PFlowOf(*session_)) {
        source = f3;
        access->showPrompt = [f3] { return f3->showPositionPrompt(); };
        access->promptPosition = [f3] { return f3->promptPosition(); };
        // The final's quota is a fixed block size; the match above asks its flow, as the quota
        // there depends on the match.
        access->promptQuota = [] { return Finals3PController::kBlockShots; };
        access->showStartMatch = [f3] { return f3->showStartMatchButton(); };
        // The final's button belongs to its prone sighting.
        access->startMatchPosition = [] { return RiflePosition::prone; };
        access->startMatch = [f3] { f3->handleStartMatch(); };
        access->startSighting = [f3] { f3->handleStartSighting(); };
        access->skipSighting = [f3](auto ask) { f3->handleSkipSighting(ask); };
        access->matchState = [] { return nullptr; };
        connect(&f3->controller(), &Finals3PController::changed, this,
                [this] { refreshPositionViews(); });
        connect(f3, &Finals3PFlow::promptChanged, this, [this] { refreshPositionViews(); });
    }
    if (!source)
        return;
    positionFlow_ = std::move(access);
    // Asked once to tell match from final. The slot's size limits are lifted so that it takes the
    // height of the chip and the bar put into it later.
    if (positionFlow_->matchState()) {
        positionRow_ = rightPanel_->findChild<QWidget*>(QStringLiteral("positionProgressSlot"));
        if (positionRow_) {
            positionRow_->setMinimumSize(0, 0);
            positionRow_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            auto* row = new QHBoxLayout(positionRow_);
            row->setContentsMargins(8, 2, 8, 2);
            row->setSpacing(8);
            positionRow_->show();
        }
    }
    // Draws what the flow already shows, since its earlier signals came before the connections
    // above.
    refreshPositionViews();
}

void HomeScreen::refreshPositionViews() {
    if (closing_ || !positionFlow_)
        return;
    // Three views are kept in step here, each with a key of its own: the progress row, the prompt
    // with its layer, and the Start Match button. A signal that changes one of them leaves the
    // other two as they are.
    PositionFlowAccess& a = *positionFlow_;
    // The views are drawn from one state each: a new state replaces them, an unchanged one
    // leaves them alone. A replaced view goes later, as it may be the one whose click is running.
    auto retire = [](auto*& w) {
        // Takes the pointer by reference and clears it, so the member does not point to a widget
        // that is about to be deleted.
        if (!w)
            return;
        w->hide();
        w->deleteLater();
        w = nullptr;
    };
    if (const Rifle3PState* st = a.matchState(); st && positionRow_) {
        if (positionStateKey_ != *st) {
            // The whole state is the key, so a shot, a change of position or the end of the
            // sighting each bring a new chip and bar.
            positionStateKey_ = *st;
            retire(positionBar_);
            retire(positionChip_);
            positionChip_ = new PositionIndicator3PCompact(
                st->currentPosition, st->currentPhase, st->shotsInPosition, st->isInitialSighting,
                st->shotsPerPosition, positionRow_);
            positionBar_ = new PositionProgressBar(st->currentPosition, st->shotsInPosition,
                                                   st->totalMatchShots, st->isInitialSighting,
                                                   st->shotsPerPosition, positionRow_);
            // The bar takes the width the chip at its end leaves.
            auto* row = static_cast<QHBoxLayout*>(positionRow_->layout());
            row->addWidget(positionBar_, 1);
            row->addWidget(positionChip_);
            positionChip_->show();
            positionBar_->show();
        }
    }
    const std::optional<RiflePosition> promptAt = a.promptPosition();
    // The flag is true when the flow wants the prompt and has a position for it. -1 stands for no
    // position, so a change of position while the prompt stands replaces it too.
    const std::pair<bool, int> promptKey{a.showPrompt() && promptAt.has_value(),
                                         promptAt ? static_cast<int>(*promptAt) : -1};
    if (positionPromptKey_ != promptKey) {
        positionPromptKey_ = promptKey;
        // The prompt goes with its layer, and a skip dialog it opened goes unanswered with it
        // (the match may have ended under it).
        positionPrompt_ = nullptr;
        retire(positionPromptLayer_);
        if (auto* dialog = qobject_cast<ModalOverlay*>(positionSkipDialog_.data()))
            dialog->closeOverlay();
        positionSkipDialog_ = nullptr;
        if (promptKey.first) {
            QPointer<HomeScreen> self(this);
            // The whole screen waits under a dimmed layer while the position changes: nothing
            // but the prompt's two choices is in play.
            positionPromptLayer_ = new QWidget(this);
            positionPromptLayer_->setObjectName("positionPromptLayer");
            positionPromptLayer_->setAttribute(Qt::WA_StyledBackground);
            positionPromptLayer_->setStyleSheet(
                QStringLiteral("#positionPromptLayer{background:rgba(0,0,0,%1)}")
                    .arg(kPositionPromptDimAlpha));
            positionPrompt_ = new PositionSightingPrompt(
                *promptAt, previousPosition(*promptAt), a.promptQuota(),
                [self] {
                    if (self && self->positionFlow_)
                        self->positionFlow_->startSighting();
                },
                [self] {
                    if (!self || !self->positionFlow_)
                        return;
                    // The flow calls the function it is given if it wants to ask; the dialog
                    // passes the reply on through answer. The dialog is remembered, so it can be
                    // closed when the prompt goes.
                    self->positionFlow_->skipSighting(
                        [self](RiflePosition p, std::function<void(bool)> answer) {
                            if (self)
                                self->positionSkipDialog_ =
                                    showSkipSightingDialog(self, p, std::move(answer));
                        });
                },
                positionPromptLayer_);
            // The layer has no layout to size it, so it gets the screen's rectangle here and again
            // in placeFlowViews() after a resize.
            positionPromptLayer_->setGeometry(rect());
            positionPromptLayer_->show();
        }
    }
    // -1 means no button. Otherwise the key is the position, so a button for another position is
    // built anew with its own label.
    const int fabKey = a.showStartMatch() ? static_cast<int>(a.startMatchPosition()) : -1;
    if (startMatchKey_ != fabKey) {
        startMatchKey_ = fabKey;
        retire(startMatchFab_);
        if (fabKey >= 0) {
            QPointer<HomeScreen> self(this);
            startMatchFab_ = new StartMatchFAB(
                a.startMatchPosition(),
                [self] {
                    if (self && self->positionFlow_)
                        self->positionFlow_->startMatch();
                },
                this);
            startMatchFab_->show();
        }
    }
    placeFlowViews();
    // The Focus button makes way for a Start Match button that has just come.
    placeFloating();
}

void HomeScreen::wireRange25Flow() {
    auto* flow = dynamic_cast<Range25Flow*>(&session_->flow());
    // Events outside the 25 m kind have no such flow; their slot stays as empty as it was built.
    if (!flow)
        return;
    if (services_.haptics)
        flow->setHaptics(services_.haptics);
    // The face follows the stage (the sports pistol's rapid stage is shot on another face).
    connect(flow, &Range25Flow::changed, this, [this] { refreshTargetPages(); });
    // Looked up by the object name given in buildViews().
    range25Slot_ = rightPanel_->findChild<QWidget*>(QStringLiteral("timer25mSlot"));
    if (!range25Slot_)
        return;
    range25Slot_->setMinimumSize(0, 0);
    range25Slot_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* box = new QHBoxLayout(range25Slot_);
    box->setContentsMargins(0, 0, 0, 0);
    // The strip follows the flow itself and opens the start and stage dialogs.
    range25Strip_ = new Range25TimerStrip(*flow, range25Slot_);
    box->addWidget(range25Strip_);
    // The skip button closes the section's centred rows: beside it, it stood at the panel's
    // edge once the section wrapped.
    range25Strip_->addTrailing(skip_);
    // Brings the strip up to the flow's present state, as it was made after the session started.
    range25Strip_->refresh();
    // The rapid-fire target's frame glows while the range shows green.
    connect(flow, &Range25Flow::changed, this, [this] {
        if (rapidLayout_)
            rapidLayout_->setGreenPhase(isRange25Green());
    });
}

bool HomeScreen::isRange25Green() {
    // Also called from refreshTarget() for flows of other kinds; the cast then gives null and the
    // answer is no.
    const auto* flow = dynamic_cast<const Range25Flow*>(&session_->flow());
    return flow && flow->phase25m() == CompetitionPhase25m::green;
}

void HomeScreen::refreshFlowViews() {
    if (closing_)
        return;
    if (range25Slot_ && range25Strip_) {
        // The strip stands in the match clock's place whenever the plan shows the 25 m section.
        const TimerStripPlan plan = timerPlan(true);
        const bool shown = !plan.empty && plan.show25mSection;
        if (range25Slot_->isVisibleTo(this) != shown)
            range25Slot_->setVisible(shown);
    }
    placeFlowViews();
}

void HomeScreen::placeFlowViews() {
    // Fullscreen shows the target alone: neither the prompt nor the button.
    const bool shown = !focus_.isFullscreen();
    if (positionPromptLayer_) {
        if (positionPromptLayer_->geometry() != rect())
            positionPromptLayer_->setGeometry(rect());
        if (positionPromptLayer_->isVisibleTo(this) != shown)
            positionPromptLayer_->setVisible(shown);
    }
    if (positionPrompt_) {
        // The prompt first takes the size its content wants and is then cut to the window less a
        // margin on either side: 800 by 480 with a margin of 16 leaves 768 by 448. The max() keeps
        // a tiny window from giving a negative size.
        positionPrompt_->adjustSize();
        const int margin = wholePixels(utils().mediumPadding());
        const QSize card = positionPrompt_->size().boundedTo(
            QSize(std::max(0, width() - 2 * margin), std::max(0, height() - 2 * margin)));
        positionPrompt_->resize(card);
        positionPrompt_->move((width() - card.width()) / 2, (height() - card.height()) / 2);
    }
    if (startMatchFab_) {
        startMatchFab_->adjustSize();
        // Placed by its own measured width and height, so a longer label grows to the left and the
        // margin to the corner stays the same.
        startMatchFab_->move(width() - startMatchFab_->width() - kStartMatchMargin,
                             height() - startMatchFab_->height() - kStartMatchMargin);
        if (startMatchFab_->isVisibleTo(this) != shown)
            startMatchFab_->setVisible(shown);
    }
    raiseFlowViews();
}

void HomeScreen::raiseFlowViews() {
    // Bottom to top over the rest of the screen: the Focus button, the position prompt's dimmed
    // layer (the whole screen waits under it), the Start Match button, and the match-complete
    // view above them all: a finished match answers there, whatever of the flow was still up
    // when its clock ran out. Once in place, nothing is moved and nothing repaints (a clock
    // tick places them again).
    QWidget* const order[] = {focusButton_, positionPromptLayer_, startMatchFab_, complete_};
    // The views that exist, from bottom to top; the prompt's layer and the Start Match button are
    // null while they are not shown.
    std::vector<QWidget*> wanted;
    for (QWidget* w : order)
        if (w)
            wanted.push_back(w);
    // A dialog opened over a screen that is its own window is a child of it: it stays on top.
    std::vector<QWidget*> top;
    std::vector<QWidget*> dialogs;
    // Qt keeps a widget's children in stacking order, the last on top, and raise() moves a child
    // to the end. Reading the list therefore tells how the views lie at present.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Windows of their own, such as a separate dialog, take no part in the stacking inside
        // this screen.
        if (!w || w->isWindow())
            continue;
        if (qobject_cast<ModalOverlay*>(w))
            dialogs.push_back(w);
        else
            top.push_back(w);
    }
    // In place means that the wanted views are the last ones in the right order. The size is
    // tested first, or the step back from the end could pass the beginning of the list.
    const bool inPlace =
        top.size() >= wanted.size() &&
        std::equal(wanted.begin(), wanted.end(), top.end() - static_cast<long>(wanted.size()));
    if (inPlace)
        return;
    // Raised from bottom to top, so the last one ends above the rest; the dialogs follow and end
    // above them all.
    for (QWidget* w : wanted)
        w->raise();
    for (QWidget* w : dialogs)
        w->raise();
}

}  // namespace korvex
