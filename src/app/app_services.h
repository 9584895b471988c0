#pragma once

#include <map>
#include <memory>

#include "app/app_root.h"
#include "players/ui/player_screens.h"

namespace korvex {

class DatabaseHelper;
class ThemeService;
class UrlLauncher;
class CredentialStore;
class OtaService;
class SavedDeviceRepository;
class NetworkScanService;
class AnnouncementService;
class SpeechEngine;
class AutoBackupService;
class CompetitionDataService;
class AcademyTourService;
class RankMeService;
class ChampionshipSimService;
class KXFinalsService;
class ShadowFinalsService;
class ShadowMatchService;

// The start-up steps that reach the database (readiness, repair, integrity, health, players),
// wired to one helper: the program's services use it, and tests over a file of their own.
void wireDatabaseStartupSteps(StartupHooks& hooks, DatabaseHelper& database);
class AcademyScreens;
class AnalysisScreens;
class ReviewScreens;
class Navigator;
class QtDatePicker;
class QtDateRangePicker;
class QtImageFilePicker;
class QtAppExit;
class HomeScreenOpener;
class DiscoveryTargetScanner;
class RepositorySavedDeviceStore;
class HostBattery;
class Haptics;
struct HomeScreenServices;
class HeadbandLink;
class LumivoService;
class LumivoFocusHooks;
namespace coach {
class BaselineRepository;
class RagService;
class RagMatchHooks;
class VeyraService;
}  // namespace coach

// The program's process-wide services, made once by main() and registered as the instances
// that X::instance() returns.
class AppServices {
public:
    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // What a new application root is given: the start-up sequence wired to these services.
    AppRootServices rootServices();

    DatabaseHelper& database() { return *database_; }
    UrlLauncher& urlLauncher() { return *urlLauncher_; }
    AnnouncementService& announcements() { return *announcements_; }
    // What the player screens opened on `nav` are built with.
    PlayerScreens playerScreens(Navigator& nav, UrlLauncher& launcher);
    // The match report screens of a navigator (the resume list and the scoring screen open it).
    ReviewScreens* reviewScreens(Navigator& nav);

private:
    std::unique_ptr<CredentialStore> credentials_;
    std::unique_ptr<DatabaseHelper> database_;
    // The training games (after the database they use, before every screen that uses them).
    struct Games;
    std::unique_ptr<Games> games_;
    std::unique_ptr<ThemeService> theme_;
    std::unique_ptr<UrlLauncher> urlLauncher_;
    std::unique_ptr<OtaService> ota_;
    std::unique_ptr<SavedDeviceRepository> savedDevices_;
    std::unique_ptr<NetworkScanService> scan_;
    std::unique_ptr<SpeechEngine> speech_;
    std::unique_ptr<AnnouncementService> announcements_;
    std::unique_ptr<QtDatePicker> datePicker_;
    std::unique_ptr<QtDateRangePicker> rangePicker_;
    std::unique_ptr<QtImageFilePicker> imagePicker_;
    std::unique_ptr<QtAppExit> appExit_;
    // The Academy hub and its modes' registry, per navigator.
    std::map<Navigator*, std::unique_ptr<AcademyScreens>> academies_;
    std::map<Navigator*, std::unique_ptr<ReviewScreens>> reviews_;
    // The analysis dashboard, per navigator.
    std::map<Navigator*, std::unique_ptr<AnalysisScreens>> analyses_;
    std::unique_ptr<AutoBackupService> backups_;
    // The scoring screen and what it is built with.
    std::map<Navigator*, std::unique_ptr<HomeScreenOpener>> homeScreens_;
    std::unique_ptr<DiscoveryTargetScanner> targetScanner_;
    std::unique_ptr<RepositorySavedDeviceStore> savedTargets_;
    std::unique_ptr<HostBattery> hostBattery_;
    // The scoring screen's device controls, console gate and backup hook.
    void installHomeDeviceControls(HomeScreenServices& hs, Navigator& nav);
    std::unique_ptr<Haptics> haptics_;
    // The performance memory, the hook every scoring screen's match feeds, and the coaching
    // baselines.
    std::unique_ptr<coach::BaselineRepository> baselines_;
    std::unique_ptr<coach::RagService> rag_;
    std::unique_ptr<coach::RagMatchHooks> ragHooks_;
    std::unique_ptr<coach::VeyraService> veyra_;
    // The Academy's competitions.
    std::unique_ptr<CompetitionDataService> competitionData_;
    std::unique_ptr<AcademyTourService> academyTour_;
    std::unique_ptr<RankMeService> rankMe_;
    std::unique_ptr<ChampionshipSimService> championshipSim_;
    std::unique_ptr<KXFinalsService> kxFinals_;
    std::unique_ptr<ShadowFinalsService> shadowFinals_;
    std::unique_ptr<ShadowMatchService> shadowMatch_;
    // The focus headband: its link (the simulator when KORVEX_HEADBAND_SIM names one on
    // loopback, else Bluetooth), the service, and the hook every scoring screen's match feeds.
    std::unique_ptr<HeadbandLink> headbandLink_;
    std::unique_ptr<LumivoService> lumivo_;
    std::unique_ptr<LumivoFocusHooks> lumivoHooks_;
    void makeFocusService();
};

}  // namespace korvex
