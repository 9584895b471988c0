#include "tour/tour_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "app/app_root.h"
#include "app/app_services.h"
#include "app/error_boundary.h"
#include "core/settings/settings_service.h"
#include "database/database_helper.h"
#include "device/home/home_connection.h"
#include "device/peer_check.h"
#include "home/ui/home_screen.h"
#include "match/match_session.h"
#include "platform/url_launcher.h"
#include "players/ui/match_selector_screen.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"

namespace korvex::test {

Tour::Tour() {
    QLoggingCategory::setFilterRules(QStringLiteral("korvex.device.debug=false"));
    // The program keeps its database, documents and backups under the home folder (the test
    // run's folders live below it): a home of its own keeps each tour apart from the others
    // running at the same time.
    previousHome_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toLocal8Bit());
    // As main() names the program: the preferences the theme keeps need an organisation.
    previousOrganization_ = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex"));
    useSourceAssets();
    AppFonts::ensureLoaded();

    emu.listen(0);
    emu.setMarkerProvider([this](const QString&) {
        return QString::fromStdString(peer_check::marker(emu.identity(), peer_check::kDefaultKey));
    });
    EXPECT_TRUE(headband.listen(0));
    qputenv("KORVEX_HEADBAND_SIM", "127.0.0.1:" + QByteArray::number(headband.port()));

    // Discovery stays on loopback even when a tour is run by hand, outside ctest's environment:
    // the scan dialog and automatic connection scan what the program's scan service allows.
    if (qEnvironmentVariableIsEmpty("KORVEX_TEST"))
        qputenv("KORVEX_TEST", "1");
    services_ = std::make_unique<AppServices>();
    // The target the scoring screen links to is the stand-in, never a real network's.
    SettingsService().saveConnectionSettings("127.0.0.1", emu.port());
}

Tour::~Tour() {
    window_.reset();
    services_.reset();
    qunsetenv("KORVEX_HEADBAND_SIM");
    qputenv("HOME", previousHome_);
    QCoreApplication::setOrganizationName(previousOrganization_);
}

void Tour::start() {
    if (safetyAccepted)
        SettingsService().setSafetyGuidelinesAccepted();
    AppRoot* root = nullptr;
    AppServices* services = services_.get();
    window_ = std::make_unique<AppErrorBoundary>([services, &root](AppErrorBoundary& b) -> QWidget* {
        root = new AppRoot(services->rootServices(), &b);
        QObject::connect(root, &AppRoot::viewError, &b,
                         [&b](const QString& error) { b.reportViewError(error); });
        return root;
    });
    root_ = root;
    window_->resize(1280, 800);
    window_->show();
    ASSERT_TRUE(root_);
    // What the first paint of the loading page starts.
    root_->initializeApp();
    ASSERT_EQ(root_->page(), AppRoot::Page::ready) << root_->errorText().toStdString();
    ASSERT_TRUE(waitUntil([this] { return root_->navigator()->top() != nullptr; }));
    drainEvents();
}

QWidget& Tour::window() {
    return *window_;
}

Navigator& Tour::nav() {
    return *root_->navigator();
}

PlayerScreens Tour::screens() {
    return services_->playerScreens(nav(), services_->urlLauncher());
}

Player Tour::addPlayer(const std::string& name, EventType event, bool handAsked) {
    return addPlayer(Player{.name = name, .age = 24, .eventType = event}, handAsked);
}

Player Tour::addPlayer(Player p, bool handAsked) {
    static int made = 0;
    p.id = "tour-player-" + std::to_string(++made);
    p.isMale = made % 2 == 1;
    p.pin = "1234";
    // The Academy's tour is a stop of its own; elsewhere the shooter has seen it.
    p.trainingPreferences.academyTour.tourDismissed = true;
    services_->database().insertPlayer(p);
    if (handAsked)
        SettingsService().setHandednessAsked(p.id);
    return services_->database().getPlayerById(p.id).value_or(p);
}

void Tour::storeSession(const Session& session) {
    DatabaseHelper& db = services_->database();
    db.saveSessionOnce(session);
    // A finished match ends as the program ends one: the player's figures count it, and the
    // coach's memory folds it in at the next start.
    if (session.status == "complete")
        db.completeSession(session.id, session.playerId, session.totalDecimalScore);
}

Player Tour::stored(const Player& player) {
    return services_->database().getPlayerById(player.id).value_or(player);
}

QWidget* Tour::shownWhere(const std::function<bool(QWidget*)>& check, int timeoutMs) {
    QWidget* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : window().findChildren<QWidget*>())
                if (w->isVisible() && check(w)) {
                    found = w;
                    return true;
                }
            return false;
        },
        timeoutMs);
    drainEvents();
    return found;
}

QWidget* Tour::shownKind(const char* kind, int timeoutMs) {
    return shownWhere([kind](QWidget* w) { return w->inherits(kind); }, timeoutMs);
}

QWidget* Tour::shownNamed(const char* objectName, int timeoutMs) {
    const QString name = QString::fromLatin1(objectName);
    return shownWhere([&name](QWidget* w) { return w->objectName() == name; }, timeoutMs);
}

QAbstractButton* Tour::button(const QString& text, QWidget* root, int timeoutMs) {
    QWidget* within = root ? root : &window();
    // As shown: "&&" is one "&", a lone "&" a shortcut mark that shows as none.
    auto plain = [](const QString& t) { return withoutShortcutMarks(t).trimmed(); };
    QAbstractButton* found = nullptr;
    waitUntil(
        [&] {
            for (QAbstractButton* b : within->findChildren<QAbstractButton*>())
                if (b->isVisible() && plain(b->text()) == text) {
                    found = b;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

void Tour::click(const QString& text, QWidget* root) {
    QAbstractButton* b = button(text, root);
    ASSERT_NE(b, nullptr) << "no button \"" << text.toStdString() << "\"";
    b->click();
    drainEvents();
}

HomeScreen* Tour::openScoring(const Player& player, MatchMode mode) {
    PlayerScreens s = screens();
    nav().push([s, player] { return new MatchSelectorScreen(s, player); });
    auto* selector = top<MatchSelectorScreen>();
    EXPECT_NE(selector, nullptr);
    if (!selector)
        return nullptr;
    selector->handleMatchSelection(mode);
    selector->startNewMatch();
    HomeScreen* home = top<HomeScreen>();
    EXPECT_NE(home, nullptr);
    if (home)
        home->finishAnimations();
    return home;
}

void Tour::link(HomeScreen& home, int model) {
    emu.setIdentityField("MODEL", Json(model));
    home.connection().dropdownActions().connectTo("127.0.0.1", emu.port());
    ASSERT_TRUE(waitUntil([&] {
        return home.connection().isConnected() && home.connection().link().deviceInfo().has_value();
    }));
    drainEvents();
}

void Tour::fire(HomeScreen& home, double x, double y) {
    // The last shot of a match may end it: its result page then takes the screen's place.
    QPointer<HomeScreen> screen(&home);
    auto filed = [&screen] {
        int n = 0;
        for (const Series& s : screen->session().series())
            n += static_cast<int>(s.shots.size() + s.sightingShots.size());
        return n;
    };
    const int before = filed();
    emu.send(QByteArray::fromStdString(R"({"x":)" + std::to_string(x) + R"(,"y":)" +
                                       std::to_string(y) + "}"));
    ASSERT_TRUE(waitUntil([&] { return !screen || filed() > before; }));
    drainEvents();
    if (screen)
        screen->finishAnimations();
}

emulator::ControlReply Tour::control(const QString& line) {
    if (!control_)
        control_ = std::make_unique<emulator::ControlRunner>(emu);
    emulator::ControlReply reply = control_->execute(line);
    EXPECT_TRUE(reply.ok) << line.toStdString() << ": " << reply.error.toStdString();
    return reply;
}

}  // namespace korvex::test
