#include "app/app_services.h"

#include <QMessageBox>
#include <QPushButton>
#include <QDebug>

#include "app/app_home_page.h"
#include "core/logging/app_logger.h"
#include "core/logging/startup_log.h"
#include "core/settings/settings_service.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "discovery/discovery/network_environment.h"
#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "firmware/ota_service.h"
#include "platform/keychain_credential_store.h"
#include "platform/url_launcher.h"
#include "ui/navigator.h"
#include "ui/screens/safety_guidelines_screen.h"

namespace korvex {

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
                                                 ScanSettings::fromSettings(SettingsService()))) {
    SettingsService::setProgramCredentialStore(credentials_.get());
    DatabaseHelper::setInstance(database_.get());
    ThemeService::setInstance(theme_.get());
    OtaService::setInstance(ota_.get());
    SavedDeviceRepository::setInstance(savedDevices_.get());
    NetworkScanService::setInstance(scan_.get());
}

AppServices::~AppServices() {
    NetworkScanService::setInstance(nullptr);
    SavedDeviceRepository::setInstance(nullptr);
    OtaService::setInstance(nullptr);
    ThemeService::setInstance(nullptr);
    DatabaseHelper::setInstance(nullptr);
    SettingsService::setProgramCredentialStore(nullptr);
}

namespace {

bool askRestore(QWidget* parent, int fileCount) {
    QMessageBox box(parent);
    box.setWindowTitle("Player Profiles Found");
    box.setText("Found " + QString::number(fileCount) +
                " profile(s) from a previous install of Korvex.\n\nRestore them?");
    QPushButton* skip = box.addButton("Skip", QMessageBox::RejectRole);
    QPushButton* restore = box.addButton("Restore", QMessageBox::AcceptRole);
    restore->setDefault(true);
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));  // only the buttons close it
    Q_UNUSED(skip);
    box.exec();
    return box.clickedButton() == restore;
}

}  // namespace

AppRootServices AppServices::rootServices() {
    AppRootServices s;
    StartupHooks& h = s.startup;
    DatabaseHelper* db = database_.get();
    h.initializeLogger = [] { AppLogger::initialize().waitForFinished(); };
    h.log = [](std::string_view message, LogLevel level, const std::optional<std::string>& error) {
        AppLogger::log(message, "MAIN", level, error);
    };
    h.logStep = [](std::string_view step) { logStep(step); };
    h.debugPrint = [](std::string_view text) { qDebug().noquote() << QString::fromUtf8(text.data(), static_cast<int>(text.size())); };
    h.ensureDatabaseReady = [db] { db->ensureDatabaseReady(); };
    h.checkAndFixDatabaseSchema = [db] {
        db->checkAndFixDatabaseSchema();
        // Files from older versions may still hold PINs as typed; store them hashed at once.
        db->hashPlainStoredPins();
    };
    h.verifyDataIntegrity = [db] { return db->verifyDataIntegrity(); };
    h.startThemeInitialize = [](auto done) {
        try {
            ThemeService::instance().initialize();
            done(std::nullopt);
        } catch (const std::exception& e) {
            done(std::string(e.what()));
        }
    };
    h.isDatabaseHealthy = [db] { return db->isDatabaseHealthy(); };
    h.getSafetyGuidelinesAccepted = [] { return SettingsService().getSafetyGuidelinesAccepted(); };
    h.countPlayers = [db] { return static_cast<int>(db->getAllPlayers().size()); };
    // Automatic backups (finding them, the background backup and the restore) arrive with the
    // players subsystem; until then there is nothing to offer.

    UrlLauncher* launcher = urlLauncher_.get();
    s.makeMainScreen = [launcher](Navigator& nav) -> QWidget* {
        return new AppHomePage(nav, *launcher);
    };
    s.makeSafetyScreen = [](std::function<void()> accepted) -> QWidget* {
        auto* screen = new SafetyGuidelinesScreen(
            [] { SettingsService().setSafetyGuidelinesAccepted(); });
        QObject::connect(screen, &SafetyGuidelinesScreen::continued, screen,
                         [accepted] { accepted(); });
        return screen;
    };
    s.askRestore = askRestore;
    return s;
}

}  // namespace korvex
