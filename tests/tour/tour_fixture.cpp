#include "tour/tour_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QTimer>
#include <QListView>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QPushButton>

#include "academy/ui/kx_academy_screen.h"
#include "app/app_root.h"
#include "app/app_services.h"
#include "app/error_boundary.h"
#include "core/settings/settings_service.h"
#include "database/database_helper.h"
#include "device/home/home_connection.h"
#include "device/peer_check.h"
#include "firmware/firmware_assets.h"
#include "focus/ui/lumivo_controls.h"
#include "games/home_game_hooks.h"
#include "games/ui/stage_screen.h"
#include "faces/target_faces.h"
#include "home/smart_zoom.h"
#include "home/ui/home_screen.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "match/match_session.h"
#include "match/range25_flow.h"
#include "match/ui/range25_widgets.h"
#include "platform/url_launcher.h"
#include "core/enums.h"
#include "players/list_models.h"
#include "players/ui/list_delegates.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/session_resume_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_list_screen.h"
#include "target_emulator/range_mode_25m.h"
#include "core/settings/preferences.h"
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
    // Its preferences too, in a file of the home that goes with it.
    previousPreferences_ = Preferences::defaultLocation();
    Preferences::setDefaultLocation(home_.filePath(QStringLiteral("preferences.ini")));
    // As main() names the program: the preferences the theme keeps need an organisation.
    previousOrganization_ = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex"));
    useSourceAssets();
    AppFonts::ensureLoaded();
    // The program ships no firmware image; the update is tried with the stand-in target's
    // synthetic one (a test of the program as installed unsets this).
    previousFirmwareDir_ = qgetenv(firmware_assets::kFirmwareDirVariable);
    qputenv(firmware_assets::kFirmwareDirVariable, KORVEX_STAND_IN_FIRMWARE_DIR);

    // Port 0 lets the system pick a free one, so tours running side by side do not fight over a
    // port. The number is known only after listening, hence port() is read further down.
    emu.listen(0);
    // The marker is worked out at each request from the identity of that moment, so a model
    // changed later by link() is covered too.
    emu.setMarkerProvider([this](const QString&) {
        return QString::fromStdString(peer_check::marker(emu.identity(), peer_check::kDefaultKey));
    });
    EXPECT_TRUE(headband.listen(0));
    qputenv("KORVEX_HEADBAND_SIM", "127.0.0.1:" + QByteArray::number(headband.port()));

    // Discovery stays on loopback even when a tour is run by hand, outside ctest's environment:
    // the scan dialog and automatic connection scan what the program's scan service allows.
    if (qEnvironmentVariableIsEmpty("KORVEX_TEST"))
        qputenv("KORVEX_TEST", "1");
    // The target's own access point (what the direct mode dials by itself and the quick menu's
    // Connect dials) is loopback too, set before the services read the address plan. It is a
    // loopback subnet of its own where nothing listens: the stand-in target is linked when a test
    // links it, never twice by the screen's own dialling (a test that wants the screen to dial the
    // stand-in points the access point at it).
    {
        SettingsService settings;
        AddressPlan plan = settings.getAddressPlan();
        plan.targetAccessPointAddress = "127.0.4.1";
        EXPECT_TRUE(settings.setAddressPlan(plan));
    }
    services_ = std::make_unique<AppServices>();
    // The target the scoring screen links to is the stand-in, never a real network's.
    SettingsService().saveConnectionSettings("127.0.0.1", emu.port());
}

// The window goes before the services its screens use, and both are gone before the environment
// changes under them.
Tour::~Tour() {
    window_.reset();
    services_.reset();
    qunsetenv("KORVEX_HEADBAND_SIM");
    // A null value means the variable was not set at all; it is then removed again, because
    // setting it to an empty text would not be the same.
    if (previousFirmwareDir_.isNull())
        qunsetenv(firmware_assets::kFirmwareDirVariable);
    else
        qputenv(firmware_assets::kFirmwareDirVariable, previousFirmwareDir_);
    qputenv("HOME", previousHome_);
    Preferences::setDefaultLocation(previousPreferences_);
    QCoreApplication::setOrganizationName(previousOrganization_);
}

// Each ASSERT here leaves only this method. A test that goes on after start() has to check for a
// fatal failure before it uses the window or the navigator.
void Tour::start() {
    if (safetyAccepted)
        SettingsService().setSafetyGuidelinesAccepted();
    AppRoot* root = nullptr;
    AppServices* services = services_.get();
    // The builder hands the new root out through the local `root`, which is copied to root_ before
    // the window is shown. This relies on the boundary calling the builder while it is
    // constructed, and the ASSERT on root_ catches the case where it did not.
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
    // The ready page can come before the navigator has its first screen, so the top screen is
    // waited for separately.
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
    // Filled in as the add-player form has a user fill it: a profile short of these details is
    // sent through the one-time upgrade form when it is chosen on the list.
    Player p{.name = name, .age = 24, .eventType = event};
    p.dob = DateTime::local(2002, 3, 14);
    p.mobile = "+91 98765 43210";
    std::string mail;
    // Letters are lowered, a space becomes one dot, and other characters are dropped: "Asha  Rao"
    // gives asha.rao. The casts matter because isalpha and tolower are undefined for negative
    // chars, which UTF-8 names can contain.
    for (char c : name)
        if (std::isalpha(static_cast<unsigned char>(c)))
            mail += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ' && !mail.empty() && mail.back() != '.')
            mail += '.';
    p.email = mail + "@example.org";
    p.club = "Riverside Shooting Club";
    p.state = "Karnataka";
    p.country = "India";
    p.profileVersion = 1;
    return addPlayer(p, handAsked);
}

// Overwrites the id, sex and PIN of the profile it is given, whatever the caller put there, and
// keeps the rest apart from the Academy's tour flag.
Player Tour::addPlayer(Player p, bool handAsked) {
    // Shared by all tours of the process, so ids do not repeat within a run. Odd numbers are male
    // and even ones are not, which makes the players alternate.
    static int made = 0;
    p.id = "tour-player-" + std::to_string(++made);
    p.isMale = made % 2 == 1;
    // selectPlayer types this same PIN; the two have to change together.
    p.pin = "1234";
    // The Academy's tour is a stop of its own; elsewhere the shooter has seen it.
    p.trainingPreferences.academyTour.tourDismissed = true;
    services_->database().insertPlayer(p);
    if (handAsked)
        SettingsService().setHandednessAsked(p.id);
    // Read back so that the caller holds the profile as the database returns it. The local copy
    // stands in if the row is not found.
    return services_->database().getPlayerById(p.id).value_or(p);
}

void Tour::storeSession(const Session& session) {
    DatabaseHelper& db = services_->database();
    // Saved first, because completeSession below refers to the session by its id alone. A session
    // under way ends here.
    db.saveSessionOnce(session);
    // A finished match ends as the program ends one: the player's figures count it, and the
    // coach's memory folds it in at the next start.
    if (session.status == "complete")
        db.completeSession(session.id, session.playerId, session.totalDecimalScore);
}

// The profile as it stands in the database now, for a test whose own copy may be out of date after
// the program has changed it.
Player Tour::stored(const Player& player) {
    return services_->database().getPlayerById(player.id).value_or(player);
}

// Returns the first visible descendant of the window that passes `check`, or null once the time is
// up. `check` runs many times over many widgets, so it must have no side effects.
QWidget* Tour::shownWhere(const std::function<bool(QWidget*)>& check, int timeoutMs) {
    auto first = [&]() -> QWidget* {
        for (QWidget* w : window().findChildren<QWidget*>())
            if (w->isVisible() && check(w))
                return w;
        return nullptr;
    };
    // A QPointer turns null when its widget is deleted, which lets the test after drainEvents
    // notice a widget that is gone.
    QPointer<QWidget> found;
    waitUntil(
        [&] {
            found = first();
            return !found.isNull();
        },
        timeoutMs);
    drainEvents();
    // The events just run may have rebuilt what was found (a card replacing its labels as its
    // data arrives): hand back what stands now, never a widget already deleted.
    if (!found || !found->isVisible() || !check(found))
        found = first();
    return found;
}

QWidget* Tour::shownKind(const char* kind, int timeoutMs) {
    // inherits() also accepts base classes, so a subclass of `kind` is found too.
    return shownWhere([kind](QWidget* w) { return w->inherits(kind); }, timeoutMs);
}

QWidget* Tour::shownNamed(const char* objectName, int timeoutMs) {
    const QString name = QString::fromLatin1(objectName);
    return shownWhere([&name](QWidget* w) { return w->objectName() == name; }, timeoutMs);
}

// The caption must match whole and in the same case. A disabled or covered button is still
// returned; whether it can be tapped is left to tap.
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

// A missing button is a fatal failure, but that leaves only this method, so the test itself runs
// on unless it checks.
void Tour::click(const QString& text, QWidget* root) {
    QAbstractButton* b = button(text, root);
    ASSERT_NE(b, nullptr) << "no button \"" << text.toStdString() << "\"";
    tap(b, text);
}

namespace {

// Names a widget for the failure messages by its class, with its object name when it has one.
std::string named(const QWidget* w) {
    std::string out = w->metaObject()->className();
    if (!w->objectName().isEmpty())
        out += " \"" + w->objectName().toStdString() + "\"";
    return out;
}

// Whether `w` answers to `name` as a user or the program's own code would call it.
bool calledBy(const QWidget* w, const QString& name) {
    if (w->objectName() == name || (!w->toolTip().isEmpty() && w->toolTip() == name) ||
        (!w->accessibleName().isEmpty() && w->accessibleName() == name))
        return true;
    // Captions are compared as they show, so "&Save" answers to "Save".
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return withoutShortcutMarks(b->text()).trimmed() == name;
    return false;
}

// Every scroll area `w` lies in scrolled so that `w` shows, as a user scrolls to it.
void scrollIntoView(QWidget* w) {
    // Works from the innermost area outwards, so that nested areas each bring the widget into
    // their view. The ancestor test leaves out parts of the area that do not scroll with its
    // content, such as its scroll bars.
    for (QWidget* a = w->parentWidget(); a; a = a->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(a))
            if (area->widget() && area->widget()->isAncestorOf(w))
                area->ensureWidgetVisible(w, 8, 8);
}

}  // namespace

// Waits for a widget that has the name and can be tapped. A covered or disabled one uses up the
// whole timeout and is then returned anyway, so that tap can say what is in the way instead of
// calling it missing.
QWidget* Tour::control(const QString& name, QWidget* root, int timeoutMs) {
    QWidget* found = nullptr;
    waitUntil(
        [&] {
            QWidget* firstShown = nullptr;
            // Without a root the search goes through all top-level windows, because dialogs and
            // popups are not always inside the main one.
            const QWidgetList roots =
                root ? QWidgetList{root} : QApplication::topLevelWidgets();
            for (QWidget* r : roots) {
                if (!r->isVisible())
                    continue;
                QWidgetList all = r->findChildren<QWidget*>();
                // findChildren leaves out the widget it is called on, and the root may be the one
                // wanted.
                all.prepend(r);
                for (QWidget* w : all) {
                    if (!w->isVisible() || !calledBy(w, name))
                        continue;
                    // Of several with the name, the one a tap reaches (the others lie under a
                    // sheet, say).
                    if (untappable(w, w->rect().center()).empty()) {
                        found = w;
                        return true;
                    }
                    if (!firstShown)
                        firstShown = w;
                }
            }
            // Set afresh each round, so after a timeout the pointer comes from the last look and
            // not from a widget seen earlier and since deleted.
            found = firstShown;
            return false;
        },
        timeoutMs);
    return found;
}

// Says why a click at `at`, in the widget's own coordinates, would not reach it; an empty text
// means that it would. The checks go from the widget outwards: its own state, its ancestors, its
// neighbours, then other windows.
std::string Tour::untappable(QWidget* w, QPoint at) {
    if (!w->isVisible())
        return named(w) + " is not shown";
    if (!w->isEnabled())
        return named(w) + " is disabled";
    if (!w->rect().contains(at))
        return "the point lies outside " + named(w);
    QWidget* win = w->window();
    // A widget scrolled out of view still counts as visible to Qt, so the point is tested against
    // each ancestor's rectangle up to the window. Without this a row below the fold would pass as
    // shown.
    for (QWidget* a = w->parentWidget(); a && !w->isWindow(); a = a->parentWidget()) {
        if (!a->rect().contains(w->mapTo(a, at)))
            return named(w) + " lies outside what " + named(a) + " shows";
        if (a == win)
            break;
    }
    if (win != w) {
        QWidget* hit = win->childAt(w->mapTo(win, at));
        // childAt gives the deepest widget at the point. A child of `w`, such as a label on a
        // card, still counts as hitting `w`.
        if (hit != w && !(hit && w->isAncestorOf(hit)))
            return named(w) + " is covered by " + (hit ? named(hit) : std::string("nothing"));
    }
    // A modal window or an open popup over the point takes the tap instead.
    const QPoint global = w->mapToGlobal(at);
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == win || !other->isVisible() || other->isAncestorOf(win))
            continue;
        const bool takesInput =
            other->isModal() || other->windowType() == Qt::Popup;
        if (takesInput && other->frameGeometry().contains(global))
            return named(w) + " lies under the window " + named(other);
    }
    return {};
}

// True says that the click was delivered, not that it had an effect. The point is in the widget's
// coordinates and defaults to its centre; failures are recorded without ending the test.
bool Tour::tap(QWidget* w, const QString& what, std::optional<QPoint> at) {
    if (!w) {
        ADD_FAILURE() << "no control \"" << what.toStdString() << "\" to tap";
        return false;
    }
    scrollIntoView(w);
    // Scrolling can set off layout work, so it is run before the centre is taken and the reach is
    // checked.
    drainEvents();
    const QPoint point = at.value_or(w->rect().center());
    const std::string why = untappable(w, point);
    if (!why.empty()) {
        ADD_FAILURE() << "\"" << what.toStdString() << "\" cannot be tapped: " << why;
        return false;
    }
    // The click may delete `w`, by closing its dialog for example, so nothing below touches it.
    QTest::mouseClick(w, Qt::LeftButton, {}, point);
    drainEvents();
    return true;
}

bool Tour::tap(const QString& name, QWidget* root) {
    // A name that is not found arrives as null, and the other tap reports it.
    return tap(control(name, root), name);
}

// Holds the button down until `held` says the press was answered, or until the wait runs out.
bool Tour::longPress(QWidget* w, const QString& what, const std::function<bool()>& held) {
    if (!w) {
        ADD_FAILURE() << "no control \"" << what.toStdString() << "\" to press";
        return false;
    }
    scrollIntoView(w);
    const QPoint point = w->rect().center();
    const std::string why = untappable(w, point);
    if (!why.empty()) {
        ADD_FAILURE() << "\"" << what.toStdString() << "\" cannot be pressed: " << why;
        return false;
    }
    // The press may replace or delete the widget while it is held. The release goes out after a
    // failed wait too, so that no button stays down for the next step.
    QPointer<QWidget> pressed(w);
    QTest::mousePress(w, Qt::LeftButton, {}, point);
    const bool answered = waitUntil(held);
    if (pressed)
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, point);
    drainEvents();
    if (!answered)
        ADD_FAILURE() << "a long press on \"" << what.toStdString() << "\" did nothing";
    return answered;
}

bool Tour::chooseFromMenu(QWidget* opener, const QString& what, const QString& entry) {
    if (!opener) {
        ADD_FAILURE() << "no control \"" << what.toStdString() << "\" to open a menu";
        return false;
    }
    // A menu may run its own event loop until it closes: its entry is tapped from inside it.
    std::string failure = "the menu did not open";
    bool chosen = false;
    QTimer poll;
    int rounds = 0;
    // The timer has to be running before the tap: if the menu runs its own loop, tap does not
    // return until the menu has closed, and this handler is what closes it. For a menu that does
    // not block, the waitUntil below keeps the timer firing.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        if (menu) {
            // Stopped before the click, which can process events itself and would otherwise let
            // this handler start again inside its own run.
            poll.stop();
            QAction* found = nullptr;
            for (QAction* a : menu->actions())
                if (withoutShortcutMarks(a->text()).trimmed() == entry)
                    found = a;
            if (!found || !found->isVisible() || !found->isEnabled()) {
                failure = "the menu has no entry \"" + entry.toStdString() + "\" to tap";
                // Closed so that a menu with its own loop lets go of the tap; otherwise the test
                // would hang instead of failing.
                menu->close();
                return;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
            chosen = true;
            return;
        }
        // 500 rounds of 10 ms are about five seconds. The stopped timer also ends the waitUntil
        // below, and `failure` still says that the menu did not open.
        if (++rounds > 500)
            poll.stop();
    });
    poll.start(10);
    if (!tap(opener, what)) {
        poll.stop();
        return false;
    }
    // Either outcome ends the wait: the entry was tapped, or the handler gave up and stopped the
    // timer.
    waitUntil([&] { return chosen || !poll.isActive(); });
    poll.stop();
    drainEvents();
    if (!chosen)
        ADD_FAILURE() << "\"" << what.toStdString() << "\": " << failure;
    return chosen;
}

// Taps the field for focus, then types over what it holds. A name that belongs to something other
// than a line edit gives false without a recorded failure, so the result has to be checked.
bool Tour::type(const QString& name, const QString& text, QWidget* root) {
    auto* field = qobject_cast<QLineEdit*>(control(name, root));
    if (!field || !tap(field, name))
        return false;
    // The first key replaces the selection. With an empty `text` no key is sent and the old
    // content stays.
    field->selectAll();
    QTest::keyClicks(field, text);
    drainEvents();
    return true;
}

int Tour::rowWithId(QListView* view, int role, const std::string& id) {
    int row = -1;
    const QString wanted = QString::fromStdString(id);
    waitUntil([&] {
        // The model is asked for again each round, since the rows may still be loading or the view
        // may be given another model.
        QAbstractItemModel* model = view->model();
        for (int r = 0; model && r < model->rowCount(); ++r)
            if (model->index(r, 0).data(role).toString() == wanted) {
                row = r;
                return true;
            }
        return false;
    });
    if (row < 0) {
        ADD_FAILURE() << "no card of \"" << id << "\" in " << named(view);
        return -1;
    }
    // Scrolled into view so that the card's rectangle, which tapCard asks for next, lies where a
    // click can land.
    view->scrollTo(view->model()->index(row, 0));
    drainEvents();
    return row;
}

// Cards are painted by a delegate and are not widgets, so the tap goes to the view's viewport at
// the centre of the wanted part. An empty rectangle means that the card does not show that part.
bool Tour::tapCard(QListView* view, int row, int part, const QString& what) {
    const QRect at = CardDelegate::partRectIn(view, row, static_cast<CardPart>(part));
    if (at.isEmpty()) {
        ADD_FAILURE() << "the card shows no \"" << what.toStdString() << "\"";
        return false;
    }
    return tap(view->viewport(), what, at.center());
}

MatchSelectorScreen* Tour::selectPlayer(const Player& player) {
    auto* list = top<PlayerManagementScreen>();
    if (!list) {
        ADD_FAILURE() << "the player list is not in front";
        return nullptr;
    }
    // The rows are looked through after loading ends; before that, a player who is in the database
    // could seem to be missing.
    waitUntil([list] { return !list->isLoading(); });
    // A profile a test stored after the list was read (behind the program's back) shows once the
    // list reads the database again, as it does whenever it is shown anew.
    QAbstractItemModel* cards = list->listView()->model();
    bool listed = false;
    for (int r = 0; cards && r < cards->rowCount(); ++r)
        listed = listed || cards->index(r, 0).data(PlayerListModel::kIdRole).toString() ==
                               QString::fromStdString(player.id);
    if (!listed) {
        list->loadPlayers();
        waitUntil([list] { return !list->isLoading(); });
    }
    const int row = rowWithId(list->listView(), PlayerListModel::kIdRole, player.id);
    const QString card = QStringLiteral("the card of ") + QString::fromStdString(player.name);
    if (row < 0 || !tapCard(list->listView(), row, static_cast<int>(CardPart::card), card))
        return nullptr;
    // The PIN, when the list asks for it.
    auto pinShown = [this] {
        for (PinDialog* d : window().findChildren<PinDialog*>())
            if (d->isVisible())
                return true;
        return false;
    };
    // The card leads either to the PIN dialog or straight to the selector, so the wait ends on
    // whichever comes. If neither does, the check for the selector below reports it.
    waitUntil([&] { return pinShown() || qobject_cast<MatchSelectorScreen*>(nav().top()); });
    if (pinShown() && (!type(QStringLiteral("pinField"), QStringLiteral("1234")) ||
                       !tap(QStringLiteral("pinVerify"))))
        return nullptr;
    auto* selector = top<MatchSelectorScreen>();
    if (!selector)
        ADD_FAILURE() << "the card of " << player.name << " led to no match selector";
    return selector;
}

MatchSelectorScreen* Tour::chooseMode(const Player& player, MatchMode mode) {
    MatchSelectorScreen* selector = selectPlayer(player);
    // The view's length is passed along with its data because a string view need not end in a
    // zero.
    const QString card = QStringLiteral("modeCard_") + QString::fromLatin1(enumName(mode).data(),
                                                                            static_cast<qsizetype>(enumName(mode).size()));
    if (!selector || !tap(card, selector))
        return nullptr;
    // Looked up again rather than handed back from above, so the caller gets the selector that is
    // in front after the tap.
    return top<MatchSelectorScreen>();
}

HomeScreen* Tour::openScoring(const Player& player, MatchMode mode) {
    MatchSelectorScreen* selector = chooseMode(player, mode);
    if (!selector || !tap(QStringLiteral("startMatch"), selector))
        return nullptr;
    HomeScreen* home = top<HomeScreen>();
    EXPECT_NE(home, nullptr);
    // Animations are run to their end so that later taps meet widgets in their final places.
    if (home)
        home->finishAnimations();
    return home;
}

// Ends in an ASSERT inside a void method, so callers that go on need to check for a fatal failure,
// as openGame does.
void Tour::link(HomeScreen& home, int model) {
    // Set before connecting, so that the target already names this model when the program asks who
    // it is.
    emu.setIdentityField("MODEL", Json(model));
    home.connection().dropdownActions().connectTo("127.0.0.1", emu.port());
    ASSERT_TRUE(waitUntil([&] {
        // Being connected is not enough: the device's details can arrive after the link is up, and
        // both are waited for.
        return home.connection().isConnected() && home.connection().link().deviceInfo().has_value();
    }, 15000));
    drainEvents();
}

void Tour::fire(HomeScreen& home, double x, double y) {
    // The last shot of a match may end it: its result page then takes the screen's place.
    QPointer<HomeScreen> screen(&home);
    // Follows the pointer without checking it, so it may be called only while the screen stands;
    // the wait below tests `screen` first for this reason.
    auto filed = [&screen] { return filedShots(*screen); };
    // Counted before the ticks and the shot, so the wait can tell the new shot from those already
    // filed.
    const int before = filed();
    if (shotPaceSeconds > 0) {
        // The clock and the match timer move together, one tick for each second, so that times and
        // countdown agree. Finals get the clock alone. A tick can end the match and take the
        // screen away, so each round checks for it and no shot follows.
        clock.advance(std::chrono::seconds(shotPaceSeconds));
        if (!isFinalsMode(home.session().config().mode))
            for (int i = 0; i < shotPaceSeconds && screen; ++i)
                screen->session().handleTimerTick();
        if (!screen)
            return;
    }
    // std::to_string writes six decimals, so 1.5 and -2.25 go out as {"x":1.500000,"y":-2.250000}.
    emu.send(QByteArray::fromStdString(R"({"x":)" + std::to_string(x) + R"(,"y":)" +
                                       std::to_string(y) + "}"));
    ASSERT_TRUE(waitUntil([&] { return !screen || filed() > before; }));
    drainEvents();
    if (screen)
        screen->finishAnimations();
}

// Sighting shots count too, so that fire() can wait on this number before the match phase as well.
int Tour::filedShots(HomeScreen& home) {
    int n = 0;
    for (const Series& s : home.session().series())
        n += static_cast<int>(s.shots.size() + s.sightingShots.size());
    return n;
}

// Opens the series through the dialogs and then drives the range by hand until the match itself
// sees green. False comes back without a recorded failure when the screen has no 25 m flow or
// strip.
bool Tour::startRange25Series(HomeScreen& home) {
    auto* flow = dynamic_cast<Range25Flow*>(&home.session().flow());
    Range25TimerStrip* strip = home.range25Strip();
    if (!flow || !strip)
        return false;
    drainEvents();
    // After a stage, the stage's dialog stands in front, and its Start opens the start dialog.
    if (Range25StageTransitionDialog* next = strip->transitionDialog(); next && next->isVisible()) {
        if (!tap(next->startButton(), QStringLiteral("the stage dialog's Start")))
            return false;
    } else {
        QAbstractButton* start = strip->startButton();
        waitUntil([start] { return start->isVisible(); });
        if (!tap(start, QStringLiteral("the 25 m strip's Start")))
            return false;
    }
    Range25StartDialog* dialog = strip->startDialog();
    if (!dialog || !tap(dialog->startButton(), QStringLiteral("the start dialog's Start")))
        return false;
    // The range's seconds, one by one, until it turns green.
    emulator::RangeMode25m& range = emu.range25();
    if (!waitUntil([&range] { return range.phase() != emulator::RangeMode25m::Phase::idle; })) {
        ADD_FAILURE() << "the range did not start: " << range.statusLine().toStdString();
        return false;
    }
    // At most 60 seconds of red are run through at once. The bound keeps a range that stays red
    // from looping for ever; the wait below then fails.
    for (int i = 0; i < 60 && range.phase() == emulator::RangeMode25m::Phase::red; ++i)
        range.tick();
    // The range turning green is not enough, since a shot counts by what the match knows, and the
    // match hears of it over the link.
    if (!waitUntil([flow] { return flow->phase25m() == CompetitionPhase25m::green; })) {
        ADD_FAILURE() << "the match did not see green: phase " << int(flow->phase25m());
        return false;
    }
    return true;
}

bool Tour::linkHeadband(HomeScreen& home) {
    auto* controls = home.findChild<LumivoControls*>();
    if (!controls)
        return false;
    controls->handleTap();
    auto* dialog = qobject_cast<LumivoScanDialog*>(controls->openDialog());
    if (!dialog || !waitUntil([dialog] { return !dialog->deviceButtons().empty(); }))
        return false;
    drainEvents();
    // Clicked directly and not through tap, so this step does not check whether the button is
    // covered.
    dialog->deviceButtons().front()->click();
    // Success is judged from the headband's side: exactly one client must be streaming.
    const bool streaming = waitUntil([this] { return headband.streamingClients() == 1; });
    drainEvents();
    return streaming;
}

QWidget* Tour::openAcademyMode(const Player& player, const std::string& key) {
    PlayerScreens s = screens();
    // The builder holds copies, so it does not depend on this call's locals if the navigator keeps
    // it.
    nav().push([s, player] { return s.academy->makeAcademyHub(player); });
    auto* hub = top<KXAcademyScreen>();
    if (!hub)
        return nullptr;
    finishRunningAnimations(hub);
    hub->openMode(key);
    // Any screen other than the hub ends the wait; what kind it is, the caller checks, as openGame
    // does with its cast.
    if (!waitUntil([&] { return nav().top() != hub; }))
        return nullptr;
    drainEvents();
    finishRunningAnimations(&window());
    return nav().top();
}

// Goes from the Academy to a linked scoring screen already in its match phase. Null means that
// some step on the way did not work.
HomeScreen* Tour::openGame(const Player& player, const std::string& key) {
    auto* stages = qobject_cast<GameStageScreen*>(openAcademyMode(player, key));
    if (!stages)
        return nullptr;
    QWidget* card = nullptr;
    // The assignment inside the wait keeps the card once it exists; the stages may still be
    // building their cards when the screen opens.
    if (!waitUntil([&] { return (card = stages->stageCard(GameStage::beginner)) != nullptr; }) ||
        !tap(card, QStringLiteral("the beginner stage's card")))
        return nullptr;
    HomeScreen* home = top<HomeScreen>();
    if (!home)
        return nullptr;
    home->finishAnimations();
    link(*home);
    // link() returns nothing, so its failed ASSERT can be seen only this way.
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    // At most three phases are skipped, so a session that does not reach its match phase ends as
    // null below and not in an endless loop.
    for (int i = 0; i < 3 && home->session().currentPhase() != MatchPhase::match; ++i)
        home->session().skipPhase();
    drainEvents();
    return home->session().currentPhase() == MatchPhase::match ? home : nullptr;
}

bool Tour::takeOverCatchMe(HomeScreen& home) {
    auto* hooks = dynamic_cast<HomeGameHooks*>(home.gameHooks());
    if (!hooks)
        return false;
    // A start that is waiting on its timer is set off at once, so the test does not sit through
    // the delay.
    if (home.session().isTimerActive(MatchSession::Timer::virtualShotStart))
        home.session().onVirtualShotStart();
    if (!waitUntil([hooks] { return hooks->isPlayingVirtualShots(); }))
        return false;
    // Each call stands for one firing of the shot timer. Twenty is a bound, not an expected count,
    // and a playback still running after it makes the method fail below.
    for (int i = 0; i < 20 && hooks->isPlayingVirtualShots(); ++i)
        hooks->onVirtualShotTimer();
    QAbstractButton* start = button(QStringLiteral("START"));
    if (hooks->isPlayingVirtualShots() || !start ||
        !tap(start, QStringLiteral("Challenge Set's START")))
        return false;
    drainEvents();
    // The overlay has to be gone as well: a delivered tap alone does not show that the challenge
    // began.
    return !hooks->isChallengeOverlayShown();
}

emulator::ControlReply Tour::emulatorControl(const QString& line) {
    if (!control_)
        control_ = std::make_unique<emulator::ControlRunner>(emu);
    emulator::ControlReply reply = control_->execute(line);
    EXPECT_TRUE(reply.ok) << line.toStdString() << ": " << reply.error.toStdString();
    return reply;
}

SessionResumeScreen* openSessionList(Tour& tour, MatchSelectorScreen* selector) {
    // A null selector is accepted, so the result of selectPlayer or chooseMode can be passed in
    // unchecked.
    if (!selector || !tour.tap(QStringLiteral("loadSessions"), selector))
        return nullptr;
    auto* list = tour.top<SessionResumeScreen>();
    if (!list || !waitUntil([list] { return !list->isLoading(); }))
        return nullptr;
    drainEvents();
    return list;
}

// Tabs have no widgets of their own, so the tap goes to the bar at the tab's rectangle. The first
// tab bar under `root` is used, and the title has to match exactly.
bool tapTab(Tour& tour, QWidget* root, const QString& title) {
    auto* bar = root->findChild<QTabBar*>();
    for (int i = 0; bar && i < bar->count(); ++i)
        if (bar->tabText(i) == title)
            return tour.tap(bar, title, bar->tabRect(i).center());
    ADD_FAILURE() << "no tab \"" << title.toStdString() << "\"";
    return false;
}

// Tab 1 is opened first; for another tab the list is taken to show it already. The same card part
// is tapped in both cases, and the two captions serve only the failure message.
bool tapSessionCard(Tour& tour, SessionResumeScreen& list, int tab, const std::string& id) {
    if (tab == 1 && !tapTab(tour, &list, QStringLiteral("COMPLETED")))
        return false;
    QListView* view = list.listView(tab);
    const int row = view ? tour.rowWithId(view, SessionCardModel::kIdRole, id) : -1;
    return row >= 0 && tour.tapCard(view, row, static_cast<int>(CardPart::action),
                                    tab == 1 ? QStringLiteral("View Details")
                                             : QStringLiteral("Resume Session"));
}

void settleAutoZoom(Tour& tour, HomeScreen& home) {
    AutoZoomScheduler& zoom = home.autoZoom();
    // Firing the debounce can leave a zoom held back, and firing the held one may start another
    // wait, so the two are worked off in turn for at most six rounds.
    for (int i = 0; i < 6 && (zoom.debouncePending() || zoom.heldPending()); ++i) {
        if (zoom.debouncePending()) {
            // The clock moves by the full wait before the handler is called, so a scheduler that
            // compares times finds the wait over although no real time has passed.
            tour.clock.advance(std::chrono::milliseconds(AutoZoomScheduler::kDebounceMs));
            zoom.onDebounce();
        } else {
            tour.clock.advance(std::chrono::milliseconds(AutoZoomScheduler::kMinIntervalMs));
            zoom.onHeld();
        }
        drainEvents();
    }
    home.finishAnimations();
}

bool sightingCorner(TargetDisplay& target) {
    TargetFaceView* face = target.faceView();
    const QImage picture = face->grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    // Reads one pixel, three in from the right edge and three down from the top. The picture is in
    // device pixels, so the place is scaled: at a ratio of 2 and a width of 400 it is x = 794, y =
    // 6.
    const QColor c = picture.pixelColor(static_cast<int>((face->width() - 3) * scale),
                                        static_cast<int>(3 * scale));
    const QColor marker = QColor::fromRgba(face_colors::kCornerMarker);
    // The differences of the three channels are added, which leaves room for smoothing at the
    // edges: 10 + 10 + 9 still matches, 10 + 10 + 10 does not.
    return std::abs(c.red() - marker.red()) + std::abs(c.green() - marker.green()) +
               std::abs(c.blue() - marker.blue()) <
           30;
}

}  // namespace korvex::test
