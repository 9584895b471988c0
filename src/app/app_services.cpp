/*
 * Builds the program's long-lived services, registers them as the instances other code looks up,
 * and wraps them as hooks and screen factories. The constructor creates services before those that
 * borrow them, and the destructor stops the focus part first and then clears registrations in
 * reverse order. The start-up hooks and factories hold plain pointers into this object, so it has
 * to outlive the root widget and the screens built from them. Screen families such as home,
 * review, academy and analysis are created on first demand for a navigator and then reused, while
 * the individual screens are made anew by factories.
 */
#include "app/app_services.h"

#include <QPointer>
#include <QApplication>
#include <QUrl>

#include <QDebug>
#include <QPushButton>

#include "academy/academy_modes.h"
#include "academy/academy_tour_service.h"
#include "academy/championship_sim_service.h"
#include "academy/competition_data_service.h"
#include "academy/kx_finals_service.h"
#include "academy/rank_me_service.h"
#include "academy/ui/academy_screens.h"
#include "academy/ui/championship_sim_screen.h"
#include "academy/ui/kx_finals_screen.h"
#include "academy/ui/rank_me_screen.h"
#include "analysis/ui/analysis_screens.h"
#include "app/help_route.h"
#include "app/home_link_status.h"
#include "app/home_link_wiring.h"
#include "app/home_screen_opener.h"
#include "app/match_end_recovery.h"
#include "app/shadow_routes.h"
#include "calibration/console_gate.h"
#include "calibration/ui/command_console_screen.h"
#include "calibration/ui/console_access_dialog.h"
#include "coach/baseline_repository.h"
#include "coach/rag_service.h"
#include "coach/ui/veyra_review_coach.h"
#include "coach/veyra_service.h"
#include "core/assets_dir.h"
#include "core/logging/app_logger.h"
#include "core/logging/startup_log.h"
#include "core/settings/settings_service.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "shadow/shadow_finals_service.h"
#include "shadow/shadow_match_service.h"
#include "device/ui/discovery_wiring.h"
#include "device/ui/home_connection_dialogs.h"
#include "device_controls/advanced_features_service.h"
#include "device_controls/ui/connection_controls.h"
#include "device_controls/ui/device_controls_wiring.h"
#include "discovery/discovery/network_environment.h"
#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "firmware/ota_service.h"
#include "focus/lumivo_focus_hooks.h"
#include "focus/lumivo_service.h"
#include "focus/simulated_headband_link.h"
#include "focus/ui/floating_focus_widget.h"
#include "focus/ui/lumivo_controls.h"
#include "games/catch_me_service.h"
#include "games/game_dialogs.h"
#include "games/home_game_hooks.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "games/stage_texts.h"
#include "games/ui/catch_me_overlays.h"
#include "games/ui/certificate_routes.h"
#include "games/ui/game_result_dialog.h"
#include "games/ui/game_views.h"
#include "games/ui/stage_screen.h"
#include "home/ui/contact_info_dialog.h"
#include "home/ui/home_screen.h"
#include "home/ui/unauthorized_hardware_dialog.h"
#include "match/announcement_service.h"
#include "platform/haptics.h"
#include "platform/headband_link.h"
#include "platform/host_battery.h"
#include "platform/keychain_credential_store.h"
#include "platform/date_range_picker.h"
#include "platform/player_dialogs.h"
#include "platform/speech_engine.h"
#include "platform/url_launcher.h"
#include "players/auto_backup_service.h"
#include "players/player_data_service.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/player_list_screen.h"
#include "review/pdf/review_pdf_reports.h"
#include "review/ui/review_csv_export.h"
#include "review/ui/review_screens.h"
#include "ui/layer_dialogs.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "focus/ui/lumivo_analysis_screen.h"
#include "ui/screens/safety_guidelines_screen.h"

namespace korvex {

namespace {

// The platform's dialogs (the calendars) open in the window's dimming layer as the program's
// own do; a press outside closes them as Cancel does.
void openInWindowLayer(QDialog* dialog, QWidget* host) {
    openDialogInLayer(dialog, host, true);
}

}  // namespace

// The three games' services, registered as their instances while they live, and the games'
// dialogs of each window's navigator. Certificates the screens do not draw yet go to the log.
struct AppServices::Games {
    // The instances are set in the body, once all three services are constructed, so a lookup
    // cannot reach a half-built one. The services are given the database by reference, so it has
    // to be created first and destroyed last.
    explicit Games(DatabaseHelper& database)
        : trainer(database), spread(database), catchMe(database) {
        KXTrainerService::setInstance(&trainer);
        KXSpreadService::setInstance(&spread);
        CatchMeService::setInstance(&catchMe);
    }
    // A destructor's body runs before the members are destroyed, so each instance is cleared while
    // its service still exists.
    ~Games() {
        KXTrainerService::setInstance(nullptr);
        KXSpreadService::setInstance(nullptr);
        CatchMeService::setInstance(nullptr);
    }
    KXTrainerService trainer;
    KXSpreadService spread;
    CatchMeService catchMe;
    // Each dialogs view is given this object's address as its fallback. Members are destroyed in
    // reverse order of declaration, so keeping this above `views` means the views go first.
    LoggingGameDialogs logOnly;
    std::map<Navigator*, std::unique_ptr<GameDialogsView>> views;
    // A slot may be empty for a while: its address is captured before its CertificateRoutes is
    // built. std::map does not move its entries when others are added, so that address stays good;
    // a container that relocates its elements would break it.
    std::map<Navigator*, std::unique_ptr<CertificateRoutes>> certificates;

    // Creates the view on the navigator's first request and returns the same one afterwards. This
    // sharing matters: the certificate openers set in playerScreens reach the view that the home
    // screen's game hooks also use. The map keeps ownership, so callers only borrow the pointer.
    GameDialogsView* dialogsFor(Navigator& navigator) {
        auto& view = views[&navigator];
        if (!view)
            view = std::make_unique<GameDialogsView>(navigator, &logOnly);
        return view.get();
    }
};

// Several initialisers use earlier members: the saved devices need the database, the scan needs
// the saved devices, and the announcements need the speech engine. C++ initialises members in the
// order the class declares them, not in the order of this list, so the declarations must respect
// the same dependencies. The address plan and scan settings are also read here, before the body
// registers the credential store.
AppServices::AppServices()
    : credentials_(std::make_unique<KeychainCredentialStore>()),
      database_(std::make_unique<DatabaseHelper>()),
      theme_(std::make_unique<ThemeService>()),
      urlLauncher_(std::make_unique<DesktopUrlLauncher>()),
      ota_(std::make_unique<OtaService>()),
      savedDevices_(
          std::make_unique<SavedDeviceRepository>(*database_, SettingsService().getAddressPlan())),
      scan_(std::make_unique<NetworkScanService>(network_environment::fromProcessEnvironment(),
                                                 savedDevices_.get(),
                                                 ScanSettings::fromSettings(SettingsService()))),
      speech_(makeQtSpeechEngine()),
      announcements_(std::make_unique<AnnouncementService>(*speech_)),
      datePicker_(std::make_unique<QtDatePicker>(openInWindowLayer)),
      imagePicker_(std::make_unique<QtImageFilePicker>()),
      appExit_(std::make_unique<QtAppExit>()) {
    SettingsService::setProgramCredentialStore(credentials_.get());
    DatabaseHelper::setInstance(database_.get());
    // The games borrow the database and register themselves in their own constructor, which is why
    // no setInstance calls for them appear here.
    games_ = std::make_unique<Games>(*database_);
    ThemeService::setInstance(theme_.get());
    OtaService::setInstance(ota_.get());
    SavedDeviceRepository::setInstance(savedDevices_.get());
    NetworkScanService::setInstance(scan_.get());
    AnnouncementService::setInstance(announcements_.get());
    backups_ = std::make_unique<AutoBackupService>(*database_);
    AutoBackupService::setInstance(backups_.get());
    baselines_ = std::make_unique<coach::BaselineRepository>();
    coach::BaselineRepository::setInstance(baselines_.get());
    rag_ = std::make_unique<coach::RagService>(*database_);
    coach::RagService::setInstance(rag_.get());
    // The hooks wrap the service made just above by reference, so they must be created after it.
    // Home screens later receive them as the match's memory hook.
    ragHooks_ = std::make_unique<coach::RagMatchHooks>(*rag_);
    // A merge moves sessions between players: the kept player's memory takes in the merged
    // player's within the merge's own transaction.
    rag_->takeMerges();
    // The coach is built on the baseline repository, so the repository has to exist by now.
    veyra_ = std::make_unique<coach::VeyraService>(*baselines_);
    coach::VeyraService::setInstance(veyra_.get());
    competitionData_ = std::make_unique<CompetitionDataService>();
    CompetitionDataService::setInstance(competitionData_.get());
    academyTour_ = std::make_unique<AcademyTourService>(database_.get());
    AcademyTourService::setInstance(academyTour_.get());
    rankMe_ = std::make_unique<RankMeService>();
    RankMeService::setInstance(rankMe_.get());
    championshipSim_ = std::make_unique<ChampionshipSimService>();
    ChampionshipSimService::setInstance(championshipSim_.get());
    kxFinals_ = std::make_unique<KXFinalsService>();
    KXFinalsService::setInstance(kxFinals_.get());
    shadowFinals_ = std::make_unique<ShadowFinalsService>();
    ShadowFinalsService::setInstance(shadowFinals_.get());
    shadowMatch_ = std::make_unique<ShadowMatchService>();
    ShadowMatchService::setInstance(shadowMatch_.get());
    // Comes last because the focus service borrows the database and the announcer, both of which
    // must already exist.
    makeFocusService();
}

// Builds the focus part from the bottom up: the link, then the service that is given a pointer to
// it, then the hooks that refer to the service. The destructor takes the three down in the
// opposite order.
void AppServices::makeFocusService() {
    // When the environment supplies an address, its two parts go to the simulated headband and no
    // Bluetooth link is made. Without one, the Bluetooth link is used.
    if (const auto simulator = SimulatedHeadbandLink::addressFromEnvironment())
        headbandLink_ = std::make_unique<SimulatedHeadbandLink>(simulator->first, simulator->second);
    else
        headbandLink_ = makeBluetoothHeadbandLink();
    // A local copy of the pointer lets the sample writer capture the database alone instead of
    // this whole object. The writer passes the insert's result back to the service.
    DatabaseHelper* database = database_.get();
    lumivo_ = std::make_unique<LumivoService>(LumivoService::Deps{
        .link = headbandLink_.get(),
        .writeSamples = [database](const sql::Rows& rows) { return database->insertFocusSamplesBatch(rows); },
        .announcer = announcements_.get(),
        .beep = [] { QApplication::beep(); }});
    LumivoService::setInstance(lumivo_.get());
    lumivoHooks_ = std::make_unique<LumivoFocusHooks>(*lumivo_);
}

// The three resets are explicit because their order matters: the hooks refer to the service, and
// the service refers to the link. The service's final write also needs the database, which is
// still alive throughout this body.
AppServices::~AppServices() {
    // The service writes what it still holds before the database goes.
    lumivoHooks_.reset();
    lumivo_.reset();
    headbandLink_.reset();
    // From here the registrations are undone in the reverse of the constructor's order. The
    // objects themselves are freed only after this body ends, so each of these instances is
    // cleared while its object still exists. The games' three are cleared by the destructor of
    // Games.
    ShadowMatchService::setInstance(nullptr);
    ShadowFinalsService::setInstance(nullptr);
    KXFinalsService::setInstance(nullptr);
    ChampionshipSimService::setInstance(nullptr);
    RankMeService::setInstance(nullptr);
    AcademyTourService::setInstance(nullptr);
    CompetitionDataService::setInstance(nullptr);
    coach::VeyraService::setInstance(nullptr);
    coach::RagService::setInstance(nullptr);
    coach::BaselineRepository::setInstance(nullptr);
    AutoBackupService::setInstance(nullptr);
    AnnouncementService::setInstance(nullptr);
    NetworkScanService::setInstance(nullptr);
    SavedDeviceRepository::setInstance(nullptr);
    OtaService::setInstance(nullptr);
    ThemeService::setInstance(nullptr);
    DatabaseHelper::setInstance(nullptr);
    SettingsService::setProgramCredentialStore(nullptr);
}

namespace {

// Only its buttons close it: the start waits for an answer.
void askRestore(QWidget* parent, int fileCount, std::function<void(bool)> answered) {
    // The button number follows the order of `buttons`: Skip is 0 and Restore is 1, so `button ==
    // 1` answers false for Skip and true for Restore. Reordering the labels without changing the
    // comparison would swap the two answers.
    showMessageInLayer(parent,
                       {.title = QStringLiteral("Player Profiles Found"),
                        .text = "Found " + QString::number(fileCount) +
                                " profile(s) from a previous install of Korvex.\n\nRestore them?",
                        .buttons = {QStringLiteral("Skip"), QStringLiteral("Restore")},
                        .dismissible = false,
                        .objectName = QStringLiteral("restoreProfilesDialog")},
                       [answered = std::move(answered)](int button) { answered(button == 1); });
}

}  // namespace

// Fills in only the hooks that work on the database and leaves the others as they were, so it can
// be combined with any further wiring. The hooks keep a pointer to the database, which therefore
// has to outlive them.
void wireDatabaseStartupSteps(StartupHooks& h, DatabaseHelper& database) {
    DatabaseHelper* db = &database;
    h.ensureDatabaseReady = [db] {
        db->ensureDatabaseReady();
        // The readiness routine only prints a failed opening; the start stops here with its
        // cause, before anything calls the database initialised.
        db->database();
    };
    // The hashing comes second so that it runs on tables whose schema has already been checked and
    // fixed.
    h.checkAndFixDatabaseSchema = [db] {
        db->checkAndFixDatabaseSchema();
        // Files from older versions may still hold PINs as typed; store them hashed at once.
        db->hashPlainStoredPins();
    };
    h.verifyDataIntegrity = [db] { return db->verifyDataIntegrity(); };
    h.isDatabaseHealthy = [db] { return db->isDatabaseHealthy(); };
    // Counts by loading the whole player list and narrowing its size to the hook's int, so the
    // cost grows with the number of players.
    h.countPlayers = [db] { return static_cast<int>(db->getAllPlayers().size()); };
}

// Nothing is started here: each step is only stored as a hook, and the start-up sequence decides
// when it runs. The hooks capture plain pointers to the services, and the main screen's factory
// captures this object itself, so neither extends a lifetime.
AppRootServices AppServices::rootServices() {
    AppRootServices s;
    StartupHooks& h = s.startup;
    DatabaseHelper* db = database_.get();
    // Waits for the logger's initialisation to finish, so the step is complete when the hook
    // returns and later steps can log.
    h.initializeLogger = [] { AppLogger::initialize().waitForFinished(); };
    h.log = [](std::string_view message, LogLevel level, const std::optional<std::string>& error) {
        AppLogger::log(message, "MAIN", level, error);
    };
    h.logStep = [](std::string_view step) { logStep(step); };
    h.debugPrint = [](std::string_view text) {
        // The size is passed along because a string_view need not end in a null character.
        // noquote() keeps Qt from adding quotes and escaping the text.
        qDebug().noquote() << QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    };
    wireDatabaseStartupSteps(h, *db);
    coach::RagService* memory = rag_.get();
    h.finishInterruptedMatchEnds = [db, memory] { finishOwedMatchEnds(*db, *memory); };
    // Reports through `done` before returning, with one of three results. Success gives no error
    // and false, a false return from initialize() gives a fixed text and true, and an exception
    // gives its own text and false. The flag therefore separates a reported store failure from a
    // thrown one.
    h.startThemeInitialize = [](auto done) {
        try {
            if (ThemeService::instance().initialize())
                done(std::nullopt, false);
            else
                done(std::string("the preferences store failed"), true);
        } catch (const std::exception& e) {
            done(std::string(e.what()), false);
        }
    };
    h.moveSecretsToProtectedStorage = [] { SettingsService().movePlainStaPassword(); };
    h.initializeTroubleshootingFeatures = [] {
        device_controls::AdvancedFeaturesService& features =
            device_controls::AdvancedFeaturesService::instance();
        // Initialisation comes first because the hook's result is the unlocked state as it stands
        // afterwards.
        features.initialize();
        return features.isUnlocked();
    };
    coach::VeyraService* veyra = veyra_.get();
    h.initializeCoach = [veyra] { veyra->initialize(); };
    h.getSafetyGuidelinesAccepted = [] { return SettingsService().getSafetyGuidelinesAccepted(); };
    h.initializeExportDirectory = [] { PlayerDataService::initializeExportDirectory(); };
    AutoBackupService* backups = backups_.get();
    // The prompt counts players: of a renamed player's files only the latest is offered.
    h.findBackupFiles = [backups] {
        // The start-up hooks carry paths as std::string while the backup service uses QString.
        // Both conversions, here and in restoreFromBackupFiles, go through UTF-8, so a path with
        // accented letters comes back unchanged.
        std::vector<std::string> files;
        for (const QString& f : backups->latestFilePerPlayer(backups->findBackupFiles()))
            files.push_back(f.toStdString());
        return files;
    };
    h.triggerBackupIfNeeded = [backups, db] {
        backups->triggerBackupIfNeeded(db->getAllPlayers());
    };
    s.restoreFromBackupFiles = [backups](const std::vector<std::string>& files) {
        std::vector<QString> paths;
        for (const auto& f : files)
            paths.push_back(QString::fromStdString(f));
        return backups->restoreFromBackupFiles(paths);
    };

    UrlLauncher* launcher = urlLauncher_.get();
    // Each call makes a new player list, but playerScreens gives it the screen families already
    // cached for that navigator.
    s.makeMainScreen = [this, launcher](Navigator& nav) -> QWidget* {
        return new PlayerManagementScreen(playerScreens(nav, *launcher));
    };
    s.makeSafetyScreen = [](std::function<void()> accepted) -> QWidget* {
        // Storing the acceptance and moving on are separate: the screen is given the action that
        // saves the setting, while the caller's accepted() hangs on the `continued` signal. With
        // the screen as the connection's context, the connection ends when the screen is
        // destroyed.
        auto* screen =
            new SafetyGuidelinesScreen([] { SettingsService().setSafetyGuidelinesAccepted(); });
        QObject::connect(screen, &SafetyGuidelinesScreen::continued, screen,
                         [accepted] { accepted(); });
        return screen;
    };
    s.askRestore = askRestore;
    return s;
}

// Returns the navigator's one set of review screens, building it on the first call. The map's
// operator[] creates an empty entry, which is then filled in place through the reference. The map
// owns the result, so callers must not delete it.
ReviewScreens* AppServices::reviewScreens(Navigator& nav) {
    auto& reviews = reviews_[&nav];
    if (!reviews) {
        // The real reports, saver and CSV; capture and share stay the screen's own.
        ReviewCollaborators c;
        c.reports = std::make_shared<PdfReviewReports>();
        c.pdfSaver = std::make_shared<PdfSaverAdapter>();
        c.csv = std::make_shared<CsvExportAdapter>();
        reviews = std::make_unique<ReviewScreens>(nav, database_.get(), std::move(c));
        // Each review gets its own coach: its card state and last answer are the review's.
        coach::VeyraService* veyra = veyra_.get();
        coach::RagService* rag = rag_.get();
        reviews->setCoachFactory([veyra, rag]() -> std::shared_ptr<ReviewCoach> {
            return std::make_shared<coach::VeyraReviewCoach>(*veyra, *rag);
        });
        // The focus card and the headband button open the session's focus analysis over the
        // same navigator, reading the samples from the program's database.
        DatabaseHelper* database = database_.get();
        Navigator* navigator = &nav;
        LumivoService* lumivo = lumivo_.get();
        // The last service is an action that writes out the samples still buffered in the focus
        // service. Stored rows alone could lack the newest samples, so the screen can have them
        // written before it reads.
        reviews->setFocusScreenFactory([database, navigator, lumivo](const FocusScreenRequest& r) -> QWidget* {
            return new LumivoAnalysisScreen(
                r.sessionId, r.series, r.player, r.hasFocusData,
                LumivoAnalysisServices{database, navigator, [lumivo] { lumivo->flushBuffer(); }});
        });
    }
    return reviews.get();
}

// Adds the device-related services to a set the caller has already begun. The pointers stored in
// `hs` are borrowed from this object or from program-wide instances, so the home screen must not
// delete them.
void AppServices::installHomeDeviceControls(HomeScreenServices& hs, Navigator& nav) {
    // Created when the first home screen needs it and then shared by later ones.
    if (!haptics_)
        haptics_ = std::make_unique<DesktopHaptics>();
    hs.advancedFeatures = &device_controls::AdvancedFeaturesService::instance();
    hs.haptics = haptics_.get();
    hs.ota = ota_.get();
    hs.makeFirmwareLink = makeProgramFirmwareLink;
    AutoBackupService* backups = backups_.get();
    hs.triggerBackup = [backups](const std::vector<Player>& players) {
        backups->triggerBackupIfNeeded(players);
    };
    hs.showConsolePasswordDialog = [](HomeScreen& screen, ConsoleGate& gate) {
        showCommandConsolePasswordDialog(&screen, gate);
    };
    Navigator* navigator = &nav;
    hs.openCommandConsole = [navigator](HomeScreen&, ConsoleInputs inputs) {
        // The inputs are copied into the builder, so it does not depend on this call's argument if
        // the navigator builds the screen later.
        navigator->push([inputs] { return new CommandConsoleScreen(inputs); });
    };
}

namespace {

// A competition picker for the Academy's registry: Back closes it, and its start puts the
// scoring screen in its place, so that closing the match returns to the hub.
template <typename Picker>
AcademyNavigator::ScreenBuilder pickerBuilder(Navigator& nav, HomeScreenHook& scoring) {
    // The returned builder keeps pointers to the navigator and the scoring hook, so both must
    // outlive the registry that holds it. A Picker type needs a Services struct with data,
    // sampleData, back and start, and a constructor that takes those services and a player.
    Navigator* navigator = &nav;
    HomeScreenHook* home = &scoring;
    return [navigator, home](const Player& player) -> QWidget* {
        // The back action has to exist before the screen does, because it is part of the
        // constructor's services. It therefore shares this initially empty QPointer, which is
        // filled in once the screen is made. The pointer turns null when the screen is destroyed,
        // so a late Back does nothing, and it owns nothing, so no ownership cycle forms.
        auto self = std::make_shared<QPointer<QWidget>>();
        typename Picker::Services ps;
        ps.data = &CompetitionDataService::instance();
        // Read each time a picker is built, so a newly opened picker reflects the data service's
        // current state.
        ps.sampleData = CompetitionDataService::instance().isSampleData();
        ps.back = [navigator, self] {
            if (*self)
                navigator->popWithResult({}, *self);
        };
        ps.start = [navigator, home](const MatchConfig& config) {
            // The configuration is copied into the builder because the original reference comes
            // from the picker, which is the very screen being replaced.
            navigator->replaceTop([home, config] { return home->makeHomeScreen(config, {}); });
        };
        auto* screen = new Picker(std::move(ps), player);
        *self = screen;
        return screen;
    };
}

}  // namespace

// Returns a fresh bundle of pointers on each call, but builds the home, academy, analysis and
// review parts only once per navigator. The match selector factories call this method again; they
// are stored rather than run here, so by the time they run the caches are filled and the nesting
// ends. The cached parts keep the launcher from the call that built them, while the help action
// and `links` use the current one. Home has to come first because the academy block uses it.
PlayerScreens AppServices::playerScreens(Navigator& nav, UrlLauncher& launcher) {
    PlayerScreens s;
    s.db = database_.get();
    s.navigator = &nav;
    s.datePicker = datePicker_.get();
    s.imagePicker = imagePicker_.get();
    s.appExit = appExit_.get();
    auto& home = homeScreens_[&nav];
    if (!home) {
        Navigator* navigator = &nav;
        UrlLauncher* links = &launcher;
        // The opener takes two factories: one assembles the services for a home screen, the other
        // builds a match selector for an optional player. Both capture this object and the
        // navigator, which must stay alive as long as the opener.
        home = std::make_unique<HomeScreenOpener>(
            nav,
            [this, navigator, links](QWidget*) {
                HomeScreenServices hs;
                hs.database = database_.get();
                hs.makeGameHooks = [games = games_.get(),
                                    navigator](std::function<MatchSession*()> match) {
                    auto hooks = std::make_unique<HomeGameHooks>(
                        HomeGameHooks::Services{.trainer = &games->trainer,
                                                .spread = &games->spread,
                                                .catchMe = &games->catchMe,
                                                .dialogs = games->dialogsFor(*navigator)},
                        std::move(match));
                    // Darir Ed's playback and "Challenge Set!" layers follow the hooks.
                    new CatchMeOverlays(*hooks, &games->catchMe, navigator);
                    // Moving the unique_ptr transfers ownership but leaves the object where it is,
                    // so the overlays' reference to the hooks stays valid after the return.
                    return std::unique_ptr<GameHooks>(std::move(hooks));
                };
                hs.makeGameViews = [games = games_.get()](GameHooks& hooks) {
                    // The views need the concrete hook type. With any other GameHooks the cast
                    // gives null, and the home screen gets no game views.
                    auto* home = dynamic_cast<HomeGameHooks*>(&hooks);
                    return home ? std::unique_ptr<HomeGameViews>(std::make_unique<GameViews>(
                                      *home, &games->catchMe, &games->trainer))
                                : nullptr;
                };
                hs.announcer = announcements_.get();
                hs.matchHooks.memory = ragHooks_.get();
                hs.matchHooks.focus = lumivoHooks_.get();
                LumivoService* lumivo = lumivo_.get();
                hs.makeFocusControls = [lumivo](HomeScreen& screen) -> QWidget* {
                    // The host reads the session id through a callback, so it gets the current
                    // session whenever it asks instead of the one at creation. The callbacks hold
                    // the screen by reference, so they must not be called after the screen is
                    // gone.
                    auto* host = new FocusPanelHost(
                        *lumivo, &screen, [&screen] { return screen.session().sessionId(); },
                        [&screen] { screen.headbandStateChanged(); });
                    // The fullscreen target stands alone: the panel waits until it is left.
                    QObject::connect(&screen.focusModes(), &FocusModes::changed, host,
                                     [host, &screen] {
                                         host->setSuppressed(screen.focusModes().isFullscreen());
                                     });
                    return host->makeControls(nullptr);
                };
                hs.focusHeadbandConnected = [lumivo] { return lumivo->isConnected(); };
                // These three adapters are created with the first home screen's services and then
                // shared by all navigators. They hold no state of a single screen here, only the
                // program's scanner, saved devices and battery.
                if (!targetScanner_)
                    targetScanner_ = std::make_unique<DiscoveryTargetScanner>(*scan_);
                if (!savedTargets_)
                    savedTargets_ = std::make_unique<RepositorySavedDeviceStore>(*savedDevices_);
                if (!hostBattery_)
                    hostBattery_ = std::make_unique<SystemHostBattery>();
                hs.scanner = targetScanner_.get();
                hs.savedDevices = savedTargets_.get();
                hs.connectionOptions = programLinkOptions(hs.settings(), *scan_, *ota_);
                hs.battery = hostBattery_.get();
                DiscoveryTargetScanner* scanner = targetScanner_.get();
                NetworkScanService* scan = scan_.get();
                SavedDeviceRepository* repository = savedDevices_.get();
                hs.installConnectionDialogs = [scanner, scan, repository, links](
                                                  HomeConnectionHooks& hooks, QWidget* host,
                                                  std::function<HomeConnection*()> connection) {
                    // The installers all receive the same hooks object, so their order counts: a
                    // later assignment to a hook replaces an earlier one. The
                    // unauthorised-hardware dialog is assigned last and is therefore the one that
                    // stays.
                    installConnectionDialogs(hooks, host);
                    installDiscoveryDialogs(hooks, host, *scanner, *scan, *repository,
                                            [connection]() -> ConnectionHandler* {
                                                // The connection is looked up on each call because
                                                // it may not exist yet or may have changed. Without
                                                // one, the discovery dialogs receive a null handler.
                                                HomeConnection* c = connection();
                                                return c ? &c->link() : nullptr;
                                            });
                    // The saved devices' drop-down hangs from the app bar's connection badge.
                    QPointer<QWidget> screen(host);
                    installDeviceControls(hooks, host, connection, *repository, *scan,
                                          [screen]() -> QWidget* {
                                              // Gives null both when the screen has been destroyed
                                              // and when the host is not a HomeScreen, so the
                                              // drop-down then has no badge to hang from.
                                              auto* home = qobject_cast<HomeScreen*>(screen.data());
                                              return home ? home->connectionBadge() : nullptr;
                                          });
                    hooks.showUnauthorizedHardwareDialog = [screen, links] {
                        // The check covers a report that arrives after the screen has closed: the
                        // QPointer is null by then and no dialog is opened.
                        if (screen)
                            UnauthorizedHardwareDialog::showFor(screen, *links);
                    };
                };
                hs.openReview = [this, navigator, lumivo](const ReviewRequest& request) {
                    // The review reads the match's focus as stored: what the headband sent
                    // since the last timed write is written first.
                    lumivo->flushBuffer();
                    // The review screens are looked up when a review opens, so they are the same
                    // cached set that `s.review` points to. The request is copied into the
                    // builder, since the reference belongs to the caller.
                    ReviewScreens* screens = reviewScreens(*navigator);
                    navigator->push([screens, request] { return screens->makeReview(request); });
                };
                hs.makeConnectionControls = makeHomeConnectionControls;
                hs.openHelp = [navigator, links] { openHelpScreen(*navigator, *links); };
                hs.showContactInfo = [navigator, links] {
                    auto* dialog = new ContactInfoDialog(*links, navigator->width(), navigator);
                    // In the window's layer; a press outside closes it as Close does.
                    openDialogInLayer(dialog, navigator, true);
                };
                AppExit* exit = appExit_.get();
                hs.quit = [exit] { exit->exitApplication(); };
                installHomeDeviceControls(hs, *navigator);
                return hs;
            },
            [this, navigator, links](const std::optional<Player>& player) -> QWidget* {
                return new MatchSelectorScreen(playerScreens(*navigator, *links), player);
            });
        home->setShadowFinalsResultPage(shadowFinalsResultPage(nav, database_.get()));
        home->setShadowMatchResultPage(shadowMatchResultPage(nav));
    }
    s.home = home.get();
    auto& academy = academies_[&nav];
    // Runs once per navigator and relies on `home` being filled above, since the pickers and stage
    // screens keep plain pointers to it.
    if (!academy) {
        Navigator* navigator = &nav;
        UrlLauncher* links = &launcher;
        AcademyScreens::Services as;
        as.db = database_.get();
        as.makeMatchSelector = [this, navigator, links](const Player& player) -> QWidget* {
            return new MatchSelectorScreen(playerScreens(*navigator, *links), player);
        };
        as.isSampleData = [] { return CompetitionDataService::instance().isSampleData(); };
        as.tour = academyTour_.get();
        academy = std::make_unique<AcademyScreens>(nav, std::move(as));
        // The competitions' pickers replace themselves with the scoring screen, so closing the
        // match returns to the hub; so do the games' stage screens.
        HomeScreenHook* scoring = home.get();
        academy->modes().registerScreen(
            academy_modes::kShadowMatch, shadowMatchPickerBuilder(nav, *scoring, database_.get()));
        academy->modes().registerScreen("rankMe", pickerBuilder<RankMeScreen>(nav, *scoring));
        academy->modes().registerScreen("championshipSim",
                                        pickerBuilder<ChampionshipSimScreen>(nav, *scoring));
        academy->modes().registerScreen("kxFinals", pickerBuilder<KXFinalsScreen>(nav, *scoring));
        academy->modes().registerScreen(academy_modes::kShadowFinals,
                                        shadowFinalsBuilder(nav, *scoring, database_.get()));
        // The training games' stage screens and their certificates on this navigator.
        HomeScreenOpener* opener = home.get();
        auto openReview = [this, navigator](const ReviewRequest& request) {
            ReviewScreens* screens = reviewScreens(*navigator);
            navigator->push([screens, request] { return screens->makeReview(request); });
        };
        // There is a circle to break here: the certificate routes are built from the stage
        // services, and those services need the routes to show a certificate. The services
        // therefore capture the address of this still empty slot and read it only when a
        // certificate is opened, by which time it has been filled.
        auto& routes = games_->certificates[&nav];
        StageScreenServices stageServices{
            .trainer = &games_->trainer,
            .spread = &games_->spread,
            .catchMe = &games_->catchMe,
            .navigator = &nav,
            .makeHomeScreen =
                [opener](const MatchConfig& config) {
                    return opener->makeHomeScreen(config, std::nullopt);
                },
            // The map's entry outlives every screen of this navigator.
            .viewCertificate =
                [slot = &routes](const KXTrainerCertificate& c) {
                    // An empty slot makes the request do nothing, which covers any call before the
                    // routes are assigned.
                    if (*slot)
                        (*slot)->openStored(c);
                }};
        routes = std::make_unique<CertificateRoutes>(nav, GameScreens(stageServices), openReview);
        CertificateRoutes* certificates = routes.get();
        // A second GameScreens from the same stage services, separate from the one given to the
        // routes. The builders below each copy it, so they do not depend on this local after the
        // method returns.
        const GameScreens games(stageServices);
        // This is the same view that the home screen's game hooks receive as their dialogs, so a
        // certificate earned in a match opens on the navigator where the match was played.
        games_->dialogsFor(nav)->setCertificateOpeners(
            {.trainer =
                 [certificates](const TrainerCertificateRoute& route) {
                     certificates->openAfterMatch(route);
                 },
             .match =
                 [certificates](const MatchCertificateContent& content) {
                     certificates->openMatch(content);
                 }});
        // Ties each game to the mode id under which the academy opens it. For example, the id
        // kSpread builds the stage screen for GameKind::kxSpread. A new training game needs a row
        // here to be reachable through the registry.
        const std::pair<GameKind, const char*> stageScreens[] = {
            {GameKind::kxTrainer, academy_modes::kChallenger},
            {GameKind::kxSpread, academy_modes::kSpread},
            {GameKind::catchMe, academy_modes::kCatchMe}};
        for (const auto& entry : stageScreens) {
            // Copied into a local so that the builder captures the value; `entry` refers to the
            // table, which is gone when the builder runs.
            const GameKind game = entry.first;
            academy->modes().registerScreen(entry.second, [games, game](const Player& player) {
                return games.makeStageScreen(game, player);
            });
        }
    }
    s.academy = academy.get();
    auto& analysis = analyses_[&nav];
    if (!analysis) {
        // One date range picker serves all navigators. It is made the first time an analysis part
        // is built, and its dialogs open in the window's dimming layer.
        if (!rangePicker_)
            rangePicker_ = std::make_unique<QtDateRangePicker>(openInWindowLayer);
        Navigator* navigator = &nav;
        AnalysisScreens::Services as;
        as.db = database_.get();
        as.rangePicker = rangePicker_.get();
        as.openReview = [this, navigator](const ReviewRequest& request) {
            ReviewScreens* screens = reviewScreens(*navigator);
            navigator->push([screens, request] { return screens->makeReview(request); });
        };
        analysis = std::make_unique<AnalysisScreens>(nav, std::move(as));
    }
    s.analysis = analysis.get();
    // Creates the review screens if no earlier step has, so the bundle's pointer is filled in on
    // every call.
    s.review = reviewScreens(nav);
    Navigator* navigator = &nav;
    UrlLauncher* links = &launcher;
    s.openHelp = [navigator, links] { openHelpScreen(*navigator, *links); };
    s.links = links;
    s.logoPath = assetsRoot() + QStringLiteral("/logotransparent.png");
    return s;
}

}  // namespace korvex
