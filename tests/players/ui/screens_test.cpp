#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include "core/match_config.h"
#include "platform/player_dialogs.h"
#include "players/list_models.h"
#include "players/pin_verifier.h"
#include "players/ui/list_delegates.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "support/placeholder_screens.h"
#include "players/ui/player_fields.h"
#include "players/ui/player_list_screen.h"
#include "players/ui/player_pages.h"
#include "players/ui/player_profile_screen.h"
#include "players/ui/player_screens.h"
#include "players/ui/session_resume_screen.h"
#include "players_test_support.h"
#include "store_test_support.h"
#include "support/look_checks.h"
#include "support/wheel_check.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/bottom_sheet.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/reveal_button.h"
#include "ui/navigator.h"
#include "ui/segmented_choice.h"
#include "ui/toggle_switch.h"
#include "ui/busy_spinner.h"
#include "ui/transient_message.h"

namespace korvex::test {
namespace {

// Keeps the bounds it was called with for the test to read, and calls done before returning. With
// answer unset it behaves as a cancelled dialog.
struct FakeDatePicker : DatePicker {
    QDate first, last, initial;
    std::optional<QDate> answer;
    int opened = 0;
    void pickDate(QWidget*, QDate f, QDate l, QDate i,
                  std::function<void(std::optional<QDate>)> done) override {
        first = f;
        last = l;
        initial = i;
        ++opened;
        done(answer);
    }
};

struct FakeImagePicker : ImageFilePicker {
    std::optional<QString> answer;
    void pickImage(QWidget*, std::function<void(std::optional<QString>)> done) override {
        done(answer);
    }
};

// Counts the requests to exit; ending the process would end the test run with it.
struct FakeAppExit : AppExit {
    int exits = 0;
    void exitApplication() override { ++exits; }
};

// Deferred deletions are sent by hand since processEvents may leave them waiting; until they run,
// a closed dialog is still among the window's children. The rounds repeat because handling one
// event often posts the next.
void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window with a navigator over a real database file and settings in a temp folder.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDocumentsFolderOverride(QString::fromStdString(folder.path("documents")));
        nav.resize(1100, 800);
        nav.show();
        screens.db = &store.helper();
        screens.navigator = &nav;
        // The path is copied into the lambda, and each call opens a new service over it. A test
        // that calls screens.settings() after an action therefore reads through a different object
        // from the screen's.
        const QString ini = QString::fromStdString(folder.path("settings.ini"));
        screens.settings = [ini] { return SettingsService(ini, nullptr); };
        screens.datePicker = &dates;
        screens.imagePicker = &images;
        screens.appExit = &appExit;
        screens.home = &placeholders;
        screens.academy = &placeholders;
        screens.analysis = &placeholders;
        screens.review = &placeholders;
    }
    // The override is not part of the fixture object, so it must be cleared here or it would still
    // name the removed folder in the next test.
    void TearDown() override { setDocumentsFolderOverride({}); }

    template <class T>
    T* find(const char* name = nullptr) {
        // Settles events first, so it also moves running work along. Where a test must see a state
        // between two events it uses findChildren or findChild directly instead.
        flush();
        // With no name given the empty QString matches a widget of any name, so the type alone
        // decides. The search starts at the window to reach overlays, and the first visible match
        // wins; null means none shows.
        for (T* w : nav.window()->findChildren<T*>(name ? QString::fromLatin1(name) : QString())) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }
    void click(const char* name) {
        // Only a visible button counts, so a click on one that has been hidden fails here with its
        // name instead of working unseen.
        auto* b = find<QPushButton>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        flush();
    }
    // The ids shown by a list of painted cards, in order.
    QStringList rowIds(QListView* view, int role) {
        flush();
        QStringList ids;
        // A missing or hidden list reads as having no rows, so an empty result can mean either an
        // empty model or a list replaced by its "empty" label.
        if (!view || !view->isVisible())
            return ids;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            ids << view->model()->index(r, 0).data(role).toString();
        return ids;
    }
    // A tap on one part of a painted card, as a user's press and release.
    void clickPart(QListView* view, int row, CardPart part) {
        flush();
        ASSERT_TRUE(view);
        // A row outside the viewport cannot be pressed, so it is scrolled into sight and the
        // layout settled before its rectangle is asked for.
        view->scrollTo(view->model()->index(row, 0));
        flush();
        const QRect where = CardDelegate::partRectIn(view, row, part);
        // Empty when the card does not show that part now, as with the buttons in selection mode;
        // the part's number is printed to tell which.
        ASSERT_FALSE(where.isEmpty()) << static_cast<int>(part);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where.center());
        flush();
    }
    QString message() {
        auto* bar = TransientMessage::shownIn(&nav);
        return bar ? bar->text() : QString();
    }
    void answerPin(const char* pin) {
        // The dialog must be up already: without one this fails and returns, and the test goes on
        // without an answer having been given.
        auto* dialog = find<PinDialog>();
        ASSERT_TRUE(dialog);
        dialog->field()->setText(QString::fromLatin1(pin));
        dialog->verify();
        flush();
    }

    // The order matters: placeholders is built from nav, and on the way down the window and its
    // screens go before the store they read, with the folder last.
    TempFolder folder;
    PlayersDb store;
    Navigator nav;
    FakeDatePicker dates;
    FakeImagePicker images;
    FakeAppExit appExit;
    PlaceholderScreens placeholders{nav};
    PlayerScreens screens;
};

TEST_F(ScreensTest, ListShowsStoredPlayersAndLeavesOutAnUnreadableRow) {
    store.store(completePlayer("p1", "Ana"));
    store.store(completePlayer("p2", "Joanna"));
    store.store(completePlayer("p3", "Bo"));
    // An empty PIN is what makes the stored row unreadable; the list must leave out that player
    // and still show the other two.
    sql::execute(store.db(), "UPDATE players SET pin = '' WHERE id = 'p3'");
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    flush();
    EXPECT_EQ(list->players().size(), 2u);
    EXPECT_EQ(rowIds(list->listView(), PlayerListModel::kIdRole).size(), 2);
    EXPECT_TRUE(rowIds(list->listView(), PlayerListModel::kIdRole).contains("p1"));
    EXPECT_FALSE(rowIds(list->listView(), PlayerListModel::kIdRole).contains("p3"));
    // The search ignores case and matches inside a name: "AN" finds both "Ana" and "Joanna".
    list->setSearchQuery("AN");
    EXPECT_EQ(list->shownPlayers().size(), 2u);
    list->setSearchQuery("jo");
    EXPECT_EQ(rowIds(list->listView(), PlayerListModel::kIdRole), QStringList{"p2"});
    list->setSearchQuery("zz");
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), "No players match your search");
    // With no match the list itself is hidden and the label takes its place, so the row count
    // alone would not show the difference.
    EXPECT_FALSE(list->listView()->isVisible());
}

TEST_F(ScreensTest, AddFormRefusesBlankNameAndKeepsEntriesWhenTheStoreFails) {
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    list->addPlayerDialog();
    auto* dialog = find<AddPlayerDialog>();
    ASSERT_TRUE(dialog);
    // Three spaces, not an empty text: a name of blanks must be refused too.
    dialog->field("name")->setText("   ");
    dialog->handleAddPlayer();
    EXPECT_EQ(dialog->fieldError("name"), "Please enter a name");

    dialog->field("name")->setText("Ana");
    dialog->field("pin")->setText("abCD");
    dialog->field("mobile")->setText("0123 456 789");
    dialog->field("email")->setText("ana@example.org");
    dialog->field("club")->setText("Riverside");
    dialog->field("state")->setText("Kent");
    dialog->field("country")->setText("UK");
    // The birth date is set on the dialog directly, so the date picker plays no part here.
    dialog->setDob(DateTime::local(2000, 6, 5));
    // The trigger makes SQLite refuse the insert, so the failure comes up through the store as a
    // full disk would, with a text the test can look for.
    sql::execute(store.db(),
                 "CREATE TRIGGER no_insert BEFORE INSERT ON players BEGIN SELECT RAISE(ABORT, "
                 "'disk full'); END");
    dialog->handleAddPlayer();
    EXPECT_EQ(find<AddPlayerDialog>(), dialog);  // still open
    EXPECT_EQ(dialog->field("email")->text(), "ana@example.org");
    EXPECT_TRUE(message().contains("disk full"));
    // The report must carry the cause but not the user's entries: neither the address nor the PIN
    // may appear in a message on screen.
    EXPECT_FALSE(message().contains("ana@example.org"));
    EXPECT_FALSE(message().contains("abCD"));

    sql::execute(store.db(), "DROP TRIGGER no_insert");
    // The entries are not typed again: this second attempt succeeds only if the form kept them
    // through the failure.
    dialog->handleAddPlayer();
    EXPECT_FALSE(find<AddPlayerDialog>());
    EXPECT_EQ(message(), "Player added successfully");
    ASSERT_EQ(list->players().size(), 1u);
    // The PIN is checked through the store, in the letter case it was typed in.
    EXPECT_TRUE(store.helper().verifyPlayerPin(list->players().front().id, "abCD"));
}

// The forms that open over the player list, as the list and the sheets open them.
struct FormCase {
    // The name labels failures. The open function gets the player list as host, and spareHeight is
    // taken from the window's height to find how tall the panel may grow.
    const char* name;
    std::function<void(QWidget* host)> open;
    // The dimmed strip the overlay leaves above and below its panel.
    int spareHeight;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FormCase> scrollingForms() {
    return {
        {"add player",
         [](QWidget* host) { static_cast<PlayerManagementScreen*>(host)->addPlayerDialog(); },
         2 * ModalOverlay::kMargin},
        {"event sheet",
         [](QWidget* host) {
             // The player takes part in every event type, so the sheet has the longest list it can
             // be asked to show. The player is handed over directly and need not be stored.
             const auto all = enumValues<EventType>();
             Player p = completePlayer("p1", "Ana", {all.begin(), all.end()});
             showEventPickerSheet(host, p, [](std::optional<EventPickerResult>) {});
         },
         48},
    };
}

class FormsTest : public ScreensTest {
protected:
    // Opens the form over a new player list; the overlay that holds it.
    ModalOverlay* openForm(const FormCase& form) {
        // A new list is pushed for each form, and it is the host passed to open; the add-player
        // case casts that host back to PlayerManagementScreen and relies on this.
        auto* list = new PlayerManagementScreen(screens);
        nav.push([list] { return list; });
        form.open(list);
        flush();
        // Null when no overlay is visible, which the tests check before use; with several, the
        // last one found is returned.
        ModalOverlay* overlay = nullptr;
        for (auto* o : nav.window()->findChildren<ModalOverlay*>())
            if (o->isVisible())
                overlay = o;
        return overlay;
    }
    void closeForm(ModalOverlay* overlay) {
        // The overlay is closed before the list under it is popped, so the next form starts
        // without a trace of this one.
        overlay->closeOverlay();
        nav.pop();
        flush();
    }
};

TEST_F(FormsTest, FormsGrowWithTheirContentAndScrollOnlyWhatTheWindowCannotHold) {
    for (const QSize window : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)}) {
        for (const FormCase& form : scrollingForms()) {
            SCOPED_TRACE(testing::Message() << form.name << " at " << window.width() << "x"
                                            << window.height());
            // The window gets its size before the form opens, so the form is built for that size
            // and not adjusted to it afterwards.
            nav.resize(window);
            ModalOverlay* overlay = openForm(form);
            ASSERT_TRUE(overlay);
            QWidget* panel = overlay->panel();
            // The first visible scroll area in the panel is taken as the form's page.
            QScrollArea* page = nullptr;
            for (auto* a : panel->findChildren<QScrollArea*>())
                if (a->isVisible() && !page)
                    page = a;
            ASSERT_TRUE(page);
            // The tallest the panel may be: at 1024x768 the event sheet has 768 - 48 = 720. The
            // lower bound below is then min(720, 500) = 500, so a panel squeezed into a small
            // scrolling box fails even though it would pass the upper limit.
            const int room = window.height() - form.spareHeight;
            // Everything shown at once, or the window's whole height in use before it scrolls.
            if (page->verticalScrollBar()->maximum() > 0)
                EXPECT_EQ(panel->height(), room);
            else
                EXPECT_LE(panel->height(), room);
            // A form this long never fits a few hundred pixels.
            EXPECT_GT(panel->height(), std::min(room, 500));
            closeForm(overlay);
        }
    }
}

TEST_F(FormsTest, TheWheelOverAFormsChoicesScrollsTheFormAndChangesNothing) {
    // A low window, so that the forms have something to scroll when the wheel turns.
    nav.resize(1024, 600);
    for (const FormCase& form : scrollingForms()) {
        SCOPED_TRACE(form.name);
        ModalOverlay* overlay = openForm(form);
        ASSERT_TRUE(overlay);
        const WheelCheck check = wheelOverChoicesScrollsThePage(overlay);
        // Each fault is reported as a failure of its own, so one run lists them together.
        for (const QString& fault : check.faults)
            ADD_FAILURE() << fault.toStdString();
        closeForm(overlay);
    }
}

// The add form's Category and Event halves stand as one line: the segmented choice and the
// drop-down as high as the form's text fields, their tops and bottoms level; the drop-down is
// drawn as the fields are, its arrow the icon face's. At each size the form is laid out for.
TEST_F(ScreensTest, AddFormsCategoryAndEventStandAsOneLine) {
    // Loaded before the form is built, since its arrow is drawn with the icon family that is
    // compared at the end.
    AppFonts::ensureLoaded();
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    list->addPlayerDialog();
    auto* dialog = find<AddPlayerDialog>();
    ASSERT_TRUE(dialog);
    auto* event = dialog->findChild<QComboBox*>("mainEvent");
    auto* category = dialog->findChild<QWidget*>("category");
    ASSERT_TRUE(event && category);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        nav.resize(size);
        flush();
        // The name field sets the measure at each size: the test holds no fixed number, just that
        // the drop-down, the segmented choice and its segments are as high as a text field.
        const int field = dialog->field("name")->height();
        EXPECT_EQ(event->height(), field);
        EXPECT_EQ(category->height(), field);
        for (QPushButton* segment : category->findChildren<QPushButton*>())
            EXPECT_EQ(segment->height(), field) << segment->text().toStdString();
        // Equal heights alone would let one half sit lower than the other; this check looks at the
        // rows as they stand.
        EXPECT_EQ(test::describe(test::checkFieldRows(dialog)), std::vector<std::string>{});
    }
    auto* arrow = event->findChild<QLabel*>("dropDownArrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->text(), QString(QChar(MaterialIcons::kArrowDropDown)));
    EXPECT_EQ(arrow->font().family(), AppFonts::iconFamily());
    EXPECT_EQ(event->styleSheet().contains("#D1D5DB"), true) << "outlined as the fields are";
}

TEST_F(ScreensTest, AddFormChoosesGenderAndHandBySegmentsAndStoresWhatWasChosen) {
    nav.resize(1024, 600);
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    list->addPlayerDialog();
    auto* dialog = find<AddPlayerDialog>();
    ASSERT_TRUE(dialog);
    auto* event = dialog->findChild<QComboBox*>("mainEvent");
    ASSERT_TRUE(event);
    // The wheel goes to the page; it reached the drop-down before this form was mended.
    EXPECT_EQ(wheelOverChoicesScrollsThePage(dialog).controls, 1);
    // Focused, the drop-down takes the wheel as usual.
    event->setFocus();
    // One notch of the wheel is 120 in Qt's units. The index is put back after the test of the
    // wheel, so the event stored further down is the one the form began with.
    const int before = event->currentIndex();
    turnWheel(event, event->rect().center(), -120);
    flush();
    EXPECT_NE(event->currentIndex(), before);
    event->setCurrentIndex(before);

    // The chosen segment is filled dark grey, the other left clear.
    const auto fill = [&](const char* name) {
        auto* b = dialog->findChild<QPushButton*>(name);
        EXPECT_TRUE(b) << name;
        return b ? b->grab().toImage().pixelColor(4, b->height() / 2).rgb() : 0u;
    };
    // Goes through QColor::rgb() like the pixel read above, so both sides are opaque and the
    // comparison is of the colour alone.
    const QRgb dark = QColor::fromRgba(SegmentedChoice::kChosenFill).rgb();
    EXPECT_EQ(fill("category_Male"), dark);
    EXPECT_NE(fill("category_Female"), dark);
    EXPECT_EQ(fill("hand_Right"), dark);
    EXPECT_NE(fill("hand_Left"), dark);
    // Each click must move the fill, not add a second one, so both segments of each pair are
    // looked at again.
    click("category_Female");
    click("hand_Left");
    EXPECT_EQ(fill("category_Female"), dark);
    EXPECT_NE(fill("category_Male"), dark);
    EXPECT_EQ(fill("hand_Left"), dark);
    EXPECT_NE(fill("hand_Right"), dark);

    dialog->field("name")->setText("Ana");
    dialog->field("pin")->setText("1234");
    dialog->field("mobile")->setText("0123 456 789");
    dialog->field("email")->setText("ana@example.org");
    dialog->field("club")->setText("Riverside");
    dialog->field("state")->setText("Kent");
    dialog->field("country")->setText("UK");
    dialog->setDob(DateTime::local(2000, 6, 5));
    dialog->handleAddPlayer();
    flush();
    ASSERT_EQ(list->players().size(), 1u);
    // Both choices were moved off the segment the form starts with, so a form that stored its
    // defaults would fail here.
    const Player& stored = list->players().front();
    EXPECT_FALSE(stored.isMale);
    EXPECT_FALSE(stored.isRightHanded);
}

TEST_F(ScreensTest, RequirementSwitchedInSecuritySettingsAppliesOnReturn) {
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    // With nothing written to the settings file the PIN is required; this is the starting state
    // that the switch then changes.
    EXPECT_TRUE(list->pinRequired());
    list->openSecuritySettings();
    auto* page = find<SecuritySettingsScreen>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->requirePin());
    page->toggleRequirePin(false);
    // Going back is the step under test: the list is the same object as before and must take up
    // the new value when it shows again.
    nav.pop();
    flush();
    EXPECT_FALSE(list->pinRequired());
    EXPECT_FALSE(screens.settings().getRequirePin());
}

// The setting is a switch in its card: a press on it writes the setting at once, no save.
TEST_F(ScreensTest, SecuritySettingsSwitchWritesTheSettingWhenPressed) {
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    list->openSecuritySettings();
    auto* page = find<SecuritySettingsScreen>();
    ASSERT_TRUE(page);
    auto* toggle = page->findChild<ToggleSwitch*>("requirePinSwitch");
    ASSERT_TRUE(toggle);
    ASSERT_TRUE(toggle->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    // The switch has to sit inside its card, not merely somewhere on the page.
    EXPECT_TRUE(find<QWidget>("pinSettingsCard")->isAncestorOf(toggle));
    EXPECT_TRUE(find<QWidget>("securityInfoCard"));
    // A mouse press on the widget, where the test above calls the page's method: this covers the
    // connection from the switch to the setting.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(page->requirePin());
    // Three things must agree after the press: the switch, the page's own answer, and the file as
    // a new service reads it.
    EXPECT_FALSE(screens.settings().getRequirePin());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(screens.settings().getRequirePin());
}

// The subtitle's second line is led by the icon face's warning sign, not a text character:
// the words as they are written, the sign beside them in their colour.
TEST_F(ScreensTest, SecuritySettingsWarningLineIsLedByTheIconFacesSign) {
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    list->openSecuritySettings();
    auto* page = find<SecuritySettingsScreen>();
    ASSERT_TRUE(page);
    flush();
    EXPECT_EQ(find<QLabel>("alwaysPinText")->text(),
              "Edit/Delete/Training operations always require PIN");
    auto* sign = find<QLabel>("alwaysPinMark");
    ASSERT_TRUE(sign && sign->isVisible());
    EXPECT_EQ(sign->text(), QString(QChar(MaterialIcons::kWarning)));
    EXPECT_EQ(QFontInfo(sign->font()).family(), AppFonts::iconFamily());
    // The findings of both checks are put into one list, so a failure prints text marks and weak
    // icon contrast together.
    std::vector<test::LookFinding> found = test::checkTextMarks(page);
    for (auto& f : test::checkIconContrast(page))
        found.push_back(std::move(f));
    EXPECT_EQ(test::describe(found), std::vector<std::string>{});
}

TEST_F(ScreensTest, SelectingAPlayerWithThePinOpensTheSelectorAndStartsAMatch) {
    Player ana = store.store(completePlayer("p1", "Ana", {EventType::airRifle10m}));
    // Marks the handedness question as already put to this player, so the PIN is the one dialog
    // the test has to answer.
    screens.settings().setHandednessAsked("p1");
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    list->handlePlayerSelection(ana);
    answerPin("1234");
    // The flow settles for 100 ms before it goes on.
    ASSERT_TRUE(waitUntil([this] { return find<MatchSelectorScreen>() != nullptr; }, 2000));
    // The wait above ends when the selector is visible or after two seconds; the pointer is
    // fetched again here for use.
    auto* selector = find<MatchSelectorScreen>();
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->objectName(), "match_selector_p1");
    EXPECT_EQ(nav.depth(), 1);
    selector->handleMatchSelection(MatchMode::match60);
    ASSERT_EQ(selector->selectedMode(), MatchMode::match60);
    flush();
    ASSERT_TRUE(find<QPushButton>("loadSessions"));
    // Starting the match replaces the selector: what it knew is read before.
    const std::optional<Player> chosen = selector->player();
    selector->startNewMatch();
    flush();
    EXPECT_FALSE(find<MatchSelectorScreen>());
    ASSERT_TRUE(placeholders.lastMatch);
    // The expected values are computed from the same mode and player instead of written out, so
    // the test checks that the selector passes on the right pair. The event type is compared with
    // the player's own, air rifle.
    const MatchConfig want = MatchConfig::fromMode(MatchMode::match60, chosen);
    EXPECT_EQ(placeholders.lastMatch->mode, want.mode);
    EXPECT_EQ(placeholders.lastMatch->totalShots, want.totalShots);
    EXPECT_EQ(placeholders.lastMatch->eventType, EventType::airRifle10m);
    EXPECT_EQ(placeholders.lastMatch->matchDuration, want.matchDuration);
    // Starting anew must not go through the resume path as well.
    EXPECT_FALSE(placeholders.lastResumed);
}

TEST_F(ScreensTest, WrongPinLeavesTheListAndTapsWaitForTheRunningFlow) {
    Player ana = store.store(completePlayer("p1", "Ana"));
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    list->handlePlayerSelection(ana);
    list->handlePlayerSelection(ana);  // a second tap while the dialog waits
    flush();
    // Hidden dialogs would be counted too: the second tap must not create a dialog at all while
    // the first flow is running.
    EXPECT_EQ(nav.window()->findChildren<PinDialog*>().size(), 1);
    answerPin("9999");
    EXPECT_EQ(message(), "Incorrect PIN. Please try again.");
    EXPECT_EQ(find<PlayerManagementScreen>(), list);
    // A wrong PIN has to end the flow; if it stayed running, later taps on the list would be
    // ignored as the second tap above was.
    EXPECT_FALSE(list->selectionFlow()->running());
}

TEST_F(ScreensTest, ViewProfileFromTheSelectorAsksThePin) {
    Player ana = store.store(completePlayer("p1", "Ana"));
    auto* selector = new MatchSelectorScreen(screens, ana);
    nav.push([selector] { return selector; });
    selector->showPlayerProfile();
    ASSERT_TRUE(find<PinDialog>());
    // The refused PIN leaves the selector in place, and the same selector can ask again: the
    // second round with the right PIN goes through.
    answerPin("0000");
    EXPECT_FALSE(find<PlayerProfileScreen>());
    selector->showPlayerProfile();
    answerPin("1234");
    EXPECT_TRUE(find<PlayerProfileScreen>());
}

// The player menu: two entries, each with its subtitle; an entry closes the menu and goes on.
TEST_F(ScreensTest, PlayerMenuOffersTwoEntriesWithSubtitlesAndEachGoesOn) {
    Player ana = store.store(completePlayer("p1", "Ana"));
    auto* selector = new MatchSelectorScreen(screens, ana);
    nav.push([selector] { return selector; });
    // The entries are checked in a loop before one is pressed, because pressing either closes the
    // menu and takes both tiles away.
    const struct {
        const char* entry;
        const char* subtitle;
    } entries[] = {{"option_View Profile", "View player details and statistics"},
                   {"option_Change Player", "Select a different player"}};
    selector->showPlayerOptions();
    for (const auto& e : entries) {
        auto* tile = find<QPushButton>(e.entry);
        ASSERT_TRUE(tile) << e.entry;
        auto* subtitle = tile->findChild<QLabel*>("tileSubtitle");
        ASSERT_TRUE(subtitle) << e.entry;
        EXPECT_EQ(subtitle->text(), e.subtitle);
    }
    click("option_View Profile");
    EXPECT_FALSE(find<QPushButton>("option_Change Player"));
    // The PIN is answered only if it is asked for; the check itself is covered by
    // ViewProfileFromTheSelectorAsksThePin.
    if (find<PinDialog>())
        answerPin("1234");
    EXPECT_TRUE(find<PlayerProfileScreen>());
    // Back to the same selector, from which the menu is opened a second time for the other entry.
    nav.pop();
    flush();
    selector->showPlayerOptions();
    click("option_Change Player");
    EXPECT_TRUE(find<PlayerManagementScreen>());
    // Changing the player leaves the selector behind instead of laying the list over it.
    EXPECT_FALSE(find<MatchSelectorScreen>());
}

TEST_F(ScreensTest, ASelectorClosedWhileItsPinDialogWaitsTakesTheDialogWithIt) {
    Player ana = store.store(completePlayer("p1", "Ana"));
    // A plain page underneath, so that popping the selector has something to go back to.
    nav.push([] { return new QWidget; });
    auto* selector = new MatchSelectorScreen(screens, ana);
    nav.push([selector] { return selector; });
    selector->showPlayerProfile();
    ASSERT_TRUE(find<PinDialog>());
    nav.pop();
    flush();
    EXPECT_FALSE(find<MatchSelectorScreen>());
    // The dialog would answer a check that no longer exists.
    EXPECT_FALSE(find<PinDialog>());
    EXPECT_FALSE(find<PlayerProfileScreen>());
}

TEST_F(ScreensTest, SelectorWithoutAPlayerTakesTheMostRecentlyActive) {
    store.store(completePlayer("p1", "Ana"));
    store.store(completePlayer("p2", "Bo"));
    // The time is set by hand and lies far ahead, so p1 is the latest even though p2 was stored
    // after it; an answer by order of storing would give p2.
    sql::execute(store.db(),
                 "UPDATE players SET lastActive = '2030-01-01T00:00:00.000' WHERE id = 'p1'");
    auto* selector = new MatchSelectorScreen(screens, std::nullopt);
    nav.push([selector] { return selector; });
    ASSERT_TRUE(selector->player());
    EXPECT_EQ(selector->player()->id, "p1");
}

// A name is the user's own text: an "&" in it reads as written on the buttons that carry it
// (the selector's player chip, a merge candidate's card), not as a shortcut mark.
TEST_F(ScreensTest, AnAmpersandInANameReadsAsWrittenOnItsButtons) {
    Player kept = store.store(completePlayer("keep", "Rock & Roll"));
    store.store(completePlayer("merge", "Salt & Pepper", {EventType::airRifle10m}));
    nav.push([this, kept] { return new MatchSelectorScreen(screens, kept); });
    auto* chip = find<QPushButton>("playerChip");
    ASSERT_TRUE(chip);
    auto* chipName = chip->findChild<QLabel*>("playerChipName");
    ASSERT_TRUE(chipName);
    EXPECT_EQ(chipName->text(), "Rock & Roll");
    // Plain text matters besides the "&": QLabel otherwise guesses the format, and a name with
    // markup in it could be drawn as rich text.
    EXPECT_EQ(chipName->textFormat(), Qt::PlainText);
    nav.push([this, kept] { return new ProfileMergeScreen(screens, kept); });
    auto* card = find<QPushButton>("candidate_merge");
    ASSERT_TRUE(card);
    auto* name = card->findChild<QLabel*>("candidateName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Salt & Pepper");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    // The whole window is searched for shortcut marks. The message may use front() on the findings
    // because GoogleTest builds it only when the check fails, and then the list is not empty.
    const auto found = checkShortcutMarks(nav.window());
    EXPECT_TRUE(found.empty()) << describe(found).front();
}

// The selector's player chip: the name in bold white over the category and event line in a
// softer white, each a label of its own.
TEST_F(ScreensTest, SelectorPlayerChipSetsTheNameOverTheEventLine) {
    Player kept = store.store(completePlayer("keep", "Ana"));
    nav.push([this, kept] { return new MatchSelectorScreen(screens, kept); });
    auto* chip = find<QPushButton>("playerChip");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->text().isEmpty()) << "the button's own text drawn over the labels";
    auto* name = chip->findChild<QLabel*>("playerChipName");
    auto* event = chip->findChild<QLabel*>("playerChipEvent");
    ASSERT_TRUE(name && event);
    EXPECT_EQ(name->text(), "Ana");
    // The line is the category, a bullet and the event, built from the stored player so that the
    // chip is held to the player's own wording.
    EXPECT_EQ(event->text(), QString::fromStdString(kept.categoryDisplay()) + " \u2022 " +
                                 QString::fromStdString(kept.eventDisplay()));
    EXPECT_TRUE(name->font().bold());
    EXPECT_FALSE(event->font().bold());
    // The ink is read from the palette role the label draws with, so it is the colour in effect
    // after styles are applied.
    const QColor nameInk = name->palette().color(name->foregroundRole());
    const QColor eventInk = event->palette().color(event->foregroundRole());
    EXPECT_EQ(nameInk, QColor(Qt::white));
    EXPECT_EQ(eventInk.rgb(), QColor(Qt::white).rgb());
    // The second line is white as well, softened by its alpha: above 128 it stays legible, below
    // 230 it is visibly weaker than the name.
    EXPECT_GT(eventInk.alpha(), 128);
    EXPECT_LT(eventInk.alpha(), 230);
    // Stacked, the name on top, both whole inside the chip.
    EXPECT_LE(name->geometry().bottom(), event->geometry().top());
    // Being inside the chip is not enough: the label must also be at least as wide as its text, or
    // the end would be cut.
    for (QLabel* l : {name, event}) {
        EXPECT_TRUE(chip->rect().contains(l->geometry()));
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
    }
}

TEST_F(ScreensTest, UpgradePageKeepsItsEntriesWhenTheWriteFails) {
    Player p = completePlayer("p1", "Ana");
    // The country is the one entry left out, so it is all the page still needs; the club is
    // expected to be filled in already.
    p.country.reset();
    p = store.store(p);
    // The outer optional tells "no answer yet" from an answer, whatever that answer holds.
    std::optional<std::any> answer;
    nav.push([] { return new QWidget; });
    // The page is opened for a result, so finishing shows as a call of the lambda, and a failed
    // write must not make that call.
    nav.pushForResult([this, p] { return new ProfileUpgradeScreen(screens, p); },
                      [&answer](const std::any& r) { answer = r; });
    auto* page = find<ProfileUpgradeScreen>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->field("club")->text(), "Club");
    page->field("country")->setText("UK");
    store.failPlayerUpdates();
    page->submitProfile();
    EXPECT_FALSE(answer);
    // The same page object, not a new one that happens to look alike, so what was typed is still
    // in it.
    EXPECT_EQ(find<ProfileUpgradeScreen>(), page);
    EXPECT_TRUE(message().startsWith("Error saving profile: "));
    EXPECT_EQ(page->field("country")->text(), "UK");
    // Removes the trigger that failPlayerUpdates set up, so the second submit differs from the
    // first in nothing but the store.
    sql::execute(store.db(), "DROP TRIGGER no_player_update");
    page->submitProfile();
    ASSERT_TRUE(answer);
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
    // answer shows as a failed check.
    const Player* updated = std::any_cast<Player>(&*answer);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->country, "UK");
    // Read back from the store: the upgrade must be recorded in the row and not just in the player
    // that was answered.
    EXPECT_EQ(store.helper().getPlayerById("p1")->profileVersion, 1);
}

TEST_F(ScreensTest, ContactEditorStaysOpenWhenTheWriteFails) {
    Player p = store.store(completePlayer("p1", "Ana"));
    auto* profile = new PlayerProfileScreen(screens, p);
    nav.push([profile] { return profile; });
    profile->editContactInfo();
    auto* club = find<QLineEdit>("club");
    ASSERT_TRUE(club);
    club->setText("New Club");
    store.failPlayerUpdates();
    click("saveContact");
    EXPECT_TRUE(find<QWidget>("contactEditor"));
    EXPECT_TRUE(message().startsWith("Error: "));
    // The profile behind the editor must go on showing what is stored; taking over "New Club"
    // before the write succeeded would show a value that was not saved.
    EXPECT_EQ(profile->state().player().club, "Club");
}

// The contact editor in a window too low for the whole card (the smallest window laid out for,
// and a lower one, as a user may drag it): the fields keep their heights and scroll, while
// "Save" stays whole in sight.
TEST_F(ScreensTest, ContactEditorScrollsItsFieldsAndKeepsSaveInSightInALowWindow) {
    Player p = store.store(completePlayer("p1", "Ana"));
    auto* profile = new PlayerProfileScreen(screens, p);
    nav.push([profile] { return profile; });
    // Applied before measuring because the heights compared below depend on the theme's font and
    // padding.
    applyAppTheme(&nav, 14);
    for (const QSize window : {QSize(1024, 768), QSize(1024, 300)}) {
        SCOPED_TRACE(testing::Message() << window.width() << "x" << window.height());
        nav.resize(window);
        profile->editContactInfo();
        auto* editor = find<QWidget>("contactEditor");
        ASSERT_TRUE(editor);
        auto* save = find<QPushButton>("saveContact");
        ASSERT_TRUE(save);
        // visibleRegion leaves out what the parents clip, so a button partly pushed out of the
        // card gives a smaller rectangle than its own.
        EXPECT_EQ(save->visibleRegion().boundingRect(), save->rect()) << "Save is cut";
        EXPECT_GE(save->height(), save->sizeHint().height());
        const auto fields = editor->findChildren<QLineEdit*>();
        // The count guards the loop after it, which would pass without checking anything if no
        // field were found.
        ASSERT_EQ(fields.size(), 5);
        for (QLineEdit* f : fields)
            EXPECT_GE(f->height(), f->sizeHint().height()) << f->objectName().toStdString();
        // The last field reached by scrolling, whole.
        auto* page = editor->findChild<QScrollArea*>();
        ASSERT_TRUE(page);
        auto* country = editor->findChild<QLineEdit*>("country");
        // Scrolls as a user would to reach the last field; it must then lie whole in the scrolled
        // area, not half under its edge.
        page->ensureWidgetVisible(country);
        flush();
        EXPECT_EQ(country->visibleRegion().boundingRect(), country->rect());
        if (window.height() < 500) {
            EXPECT_GT(page->verticalScrollBar()->maximum(), 0) << "a card this low scrolls";
        }
        // Typing and saving still work from where the fields were scrolled to.
        country->setText("NZ");
        // Saving closes the editor, which also lets the next, lower window open one of its own.
        click("saveContact");
        EXPECT_FALSE(find<QWidget>("contactEditor"));
        EXPECT_EQ(store.helper().getPlayerById("p1")->country, "NZ");
    }
}

TEST_F(ScreensTest, CancellingTheCurrentPinCheckSaysNothing) {
    Player p = store.store(completePlayer("p1", "Ana"));
    auto* profile = new PlayerProfileScreen(screens, p);
    nav.push([profile] { return profile; });
    profile->showChangePinDialog();
    ASSERT_TRUE(find<QWidget>("verifyCurrentPin"));
    click("cancelCurrent");
    EXPECT_FALSE(find<QWidget>("verifyCurrentPin"));
    // Cancelling and failing must stay apart: here no message, further down "Incorrect PIN" for a
    // wrong entry.
    EXPECT_EQ(message(), "");
    profile->showChangePinDialog();
    find<QLineEdit>("currentPin")->setText("9999");
    click("verifyCurrent");
    EXPECT_EQ(message(), "Incorrect PIN");
    // Opened anew after the wrong PIN, so a failed check does not bar the next attempt.
    profile->showChangePinDialog();
    find<QLineEdit>("currentPin")->setText("1234");
    click("verifyCurrent");
    ASSERT_TRUE(find<QWidget>("changePinDialog"));
    // Four characters and the same in both fields, so neither the length nor the repeat can be the
    // reason for the refusal: it is the letter.
    find<QLineEdit>("newPin")->setText("12a4");
    find<QLineEdit>("confirmPin")->setText("12a4");
    click("updatePin");
    EXPECT_EQ(message(), "PIN must be exactly 4 digits");
    // The refused dialog is still open and is filled in again without passing the current PIN a
    // second time.
    find<QLineEdit>("newPin")->setText("4321");
    find<QLineEdit>("confirmPin")->setText("4321");
    click("updatePin");
    EXPECT_EQ(message(), "PIN updated successfully");
    EXPECT_TRUE(store.helper().verifyPlayerPin("p1", "4321"));
}

TEST_F(ScreensTest, ResumeScreenReportsAFailedDelete) {
    Player p = store.store(completePlayer("p1", "Ana"));
    save(store.helper(), storedSession("s1", "p1", MatchMode::match60));
    auto* screen = new SessionResumeScreen(screens, p, MatchMode::match60);
    nav.push([screen] { return screen; });
    flush();
    ASSERT_EQ(screen->model().sessions().size(), 1u);
    // The first tab lists the sessions still in progress, the second the completed ones; s1 is
    // unfinished and so appears in the first alone.
    EXPECT_EQ(rowIds(screen->listView(0), SessionCardModel::kIdRole), QStringList{"s1"});
    find<QTabWidget>()->setCurrentIndex(1);
    EXPECT_TRUE(rowIds(screen->listView(1), SessionCardModel::kIdRole).isEmpty());
    EXPECT_TRUE(find<QLabel>("emptyCompleted"));
    find<QTabWidget>()->setCurrentIndex(0);
    // The trigger lets the screen read the session but not delete it, so the failure arises after
    // the user has confirmed.
    sql::execute(
        store.db(),
        "CREATE TRIGGER keep BEFORE DELETE ON sessions BEGIN SELECT RAISE(ABORT, 'locked'); END");
    clickPart(screen->listView(0), 0, CardPart::deleteSession);
    click("choice_DELETE");
    EXPECT_TRUE(message().startsWith("Error deleting session: "));
    // The row must stay in the model when the delete fails, or the list would hide a session that
    // is still stored.
    EXPECT_EQ(screen->model().sessions().size(), 1u);
}

// "Clean Empty Sessions": with none to clean an orange notice; with some, after the question, a
// dialog that a tap outside does not close, a spinner and "Deleting empty sessions..." while
// they go one by one, then the list read again and a green count of what went (a session that
// could not be deleted is not counted). While a tab loads it shows the grey spinner.
TEST_F(ScreensTest, CleaningEmptySessionsShowsItsProgressAndItsColouredResult) {
    Player p = store.store(completePlayer("p1", "Ana"));
    // The last three numbers are series, shots per series and sighting shots: one series of two
    // shots, so this session is not empty.
    save(store.helper(), storedSession("full", "p1", MatchMode::match60, 1, 2, 0));
    auto* screen = new SessionResumeScreen(screens, p, MatchMode::match60);
    nav.push([screen] { return screen; });
    flush();
    // The bar is looked up at each call, since a later message may be shown by a different one.
    auto bar = [this] { return TransientMessage::shownIn(&nav); };

    screen->cleanEmptySessions();
    flush();
    EXPECT_EQ(message(), "No empty sessions found");
    EXPECT_TRUE(bar()->styleSheet().contains(
        QColor::fromRgba(TransientMessage::kWarningBackground).name()))
        << bar()->styleSheet().toStdString();
    EXPECT_FALSE(screen->isLoading());
    // Takes the notice away so that message() is empty again; the waiting loop further down ends
    // at the first text it sees.
    bar()->expire();

    // One series without a shot in it counts as empty, so three sessions are there to clean beside
    // the full one.
    for (const char* id : {"e1", "e2", "e3"})
        save(store.helper(), storedSession(id, "p1", MatchMode::match60, 1, 0, 0));
    // The trigger refuses e2 alone. It stands in the middle of the three, so the chain must go on
    // past a failure to reach e3.
    sql::execute(store.db(),
                 "CREATE TRIGGER keep_e2 BEFORE DELETE ON sessions WHEN old.id = 'e2' "
                 "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // No flush between these two calls: the question comes up while the list is still loading,
    // which is the moment when the spinner can be seen.
    screen->loadAllSessions();
    screen->cleanEmptySessions();
    // Loading: both tabs show the accent grey spinner, no text in its place.
    ASSERT_TRUE(screen->isLoading());
    auto* spinner = find<BusySpinner>("loadingSpinner");
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->color(), player_ui::kAccentGrey);
    EXPECT_TRUE(find<QLabel>("choiceText")->text().startsWith("Found 3 sessions"));
    // Pressed directly, because the click helper would flush afterwards and the deletions would
    // have run before the dialog could be looked at.
    find<QPushButton>("choice_DELETE ALL")->click();
    // The dialog is up before the first deletion runs, and a tap outside leaves it up.
    QPointer<QWidget> progress = nav.window()->findChild<QWidget*>("cleanProgress");
    ASSERT_TRUE(progress) << "no progress dialog";
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->findChild<QLabel*>("progressText")->text(), "Deleting empty sessions...");
    EXPECT_TRUE(progress->findChild<BusySpinner*>());
    // Nothing is gone yet: the full session and the three empty ones make four.
    EXPECT_EQ(store.helper().getAllPlayerSessions("p1").size(), 4u);
    auto* overlay = qobject_cast<ModalOverlay*>(progress->parentWidget());
    ASSERT_TRUE(overlay);
    // A point in the overlay's corner, outside the card, where a tap would close an overlay that
    // allows it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(progress && progress->isVisible());
    // Twenty rounds are a limit, not a fixed wait: the loop ends as soon as the result is shown,
    // and a chain that hangs fails at the checks below.
    for (int i = 0; i < 20 && message().isEmpty(); ++i)
        flush();
    EXPECT_TRUE(!progress || !progress->isVisible());
    // Three were tried and e2 was refused, so two are counted.
    EXPECT_EQ(message(), "Deleted 2 empty sessions");
    EXPECT_TRUE(bar()->styleSheet().contains(
        QColor::fromRgba(TransientMessage::kSuccessBackground).name()))
        << bar()->styleSheet().toStdString();
    EXPECT_FALSE(screen->isLoading());
    // The list was read again: four less two leaves the full session and e2.
    EXPECT_EQ(screen->model().sessions().size(), 2u);
}

// The cleaning card hangs in the window's layer: when its screen goes while the deletions run,
// the card goes with it and nothing is left over the window.
TEST_F(ScreensTest, TheCleaningCardGoesWithItsScreenMidChain) {
    Player p = store.store(completePlayer("p1", "Ana"));
    struct Case {
        const char* name;
        std::function<void(QWidget*)> leave;
    };
    // Two ways for the screen to go: through the navigator, and by outright deletion. The card is
    // a child of the window's layer and not of the screen, so Qt's parent rule alone would not
    // remove it in either.
    const Case cases[] = {{"popped", [this](QWidget*) { nav.pop(); }},
                          {"deleted", [](QWidget* screen) { delete screen; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* id : {"e1", "e2", "e3"})
            save(store.helper(), storedSession(id, "p1", MatchMode::match60, 1, 0, 0));
        auto* screen = new SessionResumeScreen(screens, p, MatchMode::match60);
        nav.push([screen] { return screen; });
        flush();
        screen->cleanEmptySessions();
        // Pressed without a flush, so the deletions have not yet run when the card is looked at.
        find<QPushButton>("choice_DELETE ALL")->click();
        QPointer<QWidget> progress = nav.window()->findChild<QWidget*>("cleanProgress");
        ASSERT_TRUE(progress && progress->isVisible());
        // The overlay is tracked apart from the card: an empty layer left over the window could
        // still take the clicks.
        QPointer<ModalOverlay> layer = qobject_cast<ModalOverlay*>(progress->parentWidget());
        ASSERT_TRUE(layer);
        // A single pass of the loop lets the chain begin without letting it come to its end, so
        // the screen goes in the middle of it.
        QCoreApplication::processEvents();  // the first deletion
        c.leave(screen);
        flush();
        EXPECT_FALSE(layer);
        EXPECT_FALSE(progress);
        EXPECT_TRUE(nav.window()->findChildren<ModalOverlay*>().isEmpty());
        // What the broken chain left is removed, because the next case stores the same three ids
        // again.
        for (const Session& s : store.helper().getAllPlayerSessions("p1"))
            store.helper().deleteSession(s.id);
    }
}

// The list holds the session rows alone; the match resumed is read whole (series, shots and
// sighting shots), and one whose stored rows the strict read refuses is never resumed (a save
// would write over the rows it could not read): the screen says so instead.
TEST_F(ScreensTest, ResumeReadsTheWholeSessionAndRefusesOneItCannotRead) {
    Player p = store.store(completePlayer("p1", "Ana"));
    // Two series with three shots and one sighting shot each, dated later than "bad", so s1 comes
    // first in the list and "bad" is row 1.
    save(store.helper(), storedSession("s1", "p1", MatchMode::match60, 2, 3, 1, "2024-02-01T10:00:00.000"));
    save(store.helper(), storedSession("bad", "p1", MatchMode::match60, 1, 2, 0, "2024-01-01T10:00:00.000"));
    // Changes the stored total without touching the shots, which the strict read refuses.
    sql::execute(store.db(), "UPDATE series SET totalScore = 95.5 WHERE sessionId = 'bad'");
    auto* screen = new SessionResumeScreen(screens, p, MatchMode::match60);
    nav.push([screen] { return screen; });
    flush();
    // Both are listed, the damaged one too, since its fault lies in a series and the list reads
    // session rows alone; it comes to light when the session is opened.
    EXPECT_EQ(rowIds(screen->listView(0), SessionCardModel::kIdRole), (QStringList{"s1", "bad"}));

    clickPart(screen->listView(0), 1, CardPart::action);
    EXPECT_TRUE(message().startsWith("This session cannot be opened")) << message().toStdString();
    EXPECT_FALSE(placeholders.lastResumed);

    clickPart(screen->listView(0), 0, CardPart::action);
    ASSERT_TRUE(placeholders.lastResumed);
    EXPECT_EQ(placeholders.lastResumed->id, "s1");
    // A list row alone would hold no series. The counts match what was stored, and the last shot's
    // time shows that the shots came back in their order.
    ASSERT_EQ(placeholders.lastResumed->series.size(), 2u);
    EXPECT_EQ(placeholders.lastResumed->series[1].shots.size(), 3u);
    EXPECT_EQ(placeholders.lastResumed->series[1].sightingShots.size(), 1u);
    EXPECT_EQ(placeholders.lastResumed->series[1].shots[2].timestamp, storedShot(2).timestamp);
}

// Pixels of `image` within `area` that `pick` accepts.
int countPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& pick) {
    int n = 0;
    // Cutting the area to the image keeps pixelColor within range. An empty area gives 0, as the
    // loops, whose right and bottom edges are inclusive in QRect, then do not run.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += pick(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

TEST_F(ScreensTest, PlayerCardPartsRunTheListsActions) {
    store.store(completePlayer("p1", "Ana"));
    store.store(completePlayer("p2", "Bo"));
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    QListView* view = list->listView();
    ASSERT_EQ(rowIds(view, PlayerListModel::kIdRole).size(), 2);
    // The row is looked up by id before each tap, since the order of the cards is not assumed and
    // changes when one is deleted; -1 means the player is not listed.
    auto rowOf = [&](const char* id) { return rowIds(view, PlayerListModel::kIdRole).indexOf(id); };

    // A tap on the card starts the selection flow, which asks the PIN first.
    clickPart(view, rowOf("p2"), CardPart::card);
    EXPECT_TRUE(list->selectionFlow()->running());
    // A wrong PIN ends this flow on purpose, so that the list stays for the parts tested next.
    answerPin("9999");
    EXPECT_EQ(message(), "Incorrect PIN. Please try again.");
    EXPECT_EQ(find<PlayerManagementScreen>(), list);

    // The pencil edits the profile once the PIN matched.
    clickPart(view, rowOf("p2"), CardPart::edit);
    answerPin("1234");
    // The profile may come up a little after the PIN is accepted, so it is waited for, two seconds
    // at most.
    ASSERT_TRUE(waitUntil([this] { return find<PlayerProfileScreen>() != nullptr; }, 2000));
    EXPECT_EQ(find<PlayerProfileScreen>()->state().player().id, "p2");
    nav.pop();
    flush();

    // The bin asks the PIN, then the question, and deletes.
    clickPart(view, rowOf("p1"), CardPart::deletePlayer);
    answerPin("1234");
    // The PIN alone deletes nothing: a question naming the player follows it.
    ASSERT_TRUE(find<QLabel>("choiceText"));
    EXPECT_TRUE(
        find<QLabel>("choiceText")->text().startsWith("Are you sure you want to delete Ana?"));
    click("choice_Delete");
    EXPECT_EQ(message(), "Player deleted successfully");
    // Both sides are checked: the card is gone from the list, and the row from the store.
    EXPECT_EQ(rowIds(view, PlayerListModel::kIdRole), QStringList{"p2"});
    EXPECT_FALSE(store.helper().getPlayerById("p1"));

    // Enter on the card under the keyboard's focus does what a tap on it does.
    view->setFocus();
    // One card is left after the deletion, so row 0 is p2. Enter acts on the current index, which
    // has to be set because a tap is not what chose it here.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    flush();
    EXPECT_TRUE(list->selectionFlow()->running());
    EXPECT_TRUE(find<PinDialog>());
}

TEST_F(ScreensTest, SelectionModeTicksFromTheCardAndItsCheckBox) {
    store.store(completePlayer("p1", "Ana"));
    store.store(completePlayer("p2", "Bo"));
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    QListView* view = list->listView();
    list->setSelectionMode(true);
    // The buttons give way to the check box.
    EXPECT_TRUE(CardDelegate::partRectIn(view, 0, CardPart::deletePlayer).isEmpty());
    EXPECT_FALSE(CardDelegate::partRectIn(view, 0, CardPart::check).isEmpty());
    clickPart(view, 0, CardPart::check);
    clickPart(view, 1, CardPart::card);  // a tap anywhere else on the card ticks too
    EXPECT_EQ(list->selectedIds().size(), 2u);
    // The same tap on a card starts the PIN flow outside selection mode; here it must do no more
    // than tick.
    EXPECT_FALSE(list->selectionFlow()->running());
    // The tick is read from the model too, since that is what the card is painted from;
    // selectedIds alone could be right while the card shows nothing.
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    clickPart(view, 0, CardPart::check);
    EXPECT_EQ(view->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(list->selectedIds().size(), 1u);
    // Leaving and entering again shows no tick.
    list->setSelectionMode(false);
    list->setSelectionMode(true);
    EXPECT_TRUE(list->selectedIds().empty());
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(ScreensTest, PlayerCardIsPaintedWithPhotoNameAndARedBin) {
    store.store(completePlayer("p1", "Ana"));
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    QListView* view = list->listView();
    flush();
    // The viewport is grabbed, not the list, because the delegate's rectangles are in viewport
    // coordinates and so match the picture's.
    const QImage image = view->viewport()->grab().toImage();
    const QRect card = CardDelegate::partRectIn(view, 0, CardPart::card);
    const QRect edit = CardDelegate::partRectIn(view, 0, CardPart::edit);
    ASSERT_FALSE(card.isEmpty());
    // The default avatar: a grey disc at the card's left.
    const QRect photo(card.left() + 12, card.top(), card.height(), card.height());
    // The exact grey is counted, so smoothed edge pixels drop out; more than 200 of them means a
    // filled area and not a thin outline.
    EXPECT_GT(countPixels(image, photo, [](QColor c) { return c == player_ui::kAccentGrey; }), 200);
    // The name in white between the photo and the buttons.
    const QRect texts(photo.right() + 1, card.top(), edit.left() - photo.right() - 1,
                      card.height() / 2);
    // The upper half of the card between photo and buttons holds the name; nearly white pixels
    // there show that it was drawn.
    EXPECT_GT(countPixels(image, texts, [](QColor c) { return c.lightness() > 230; }), 20);
    // The bin is a glyph the icon font has, drawn in red.
    AppFonts::ensureLoaded();
    // QFontMetrics can tell whether the font has a character, which a picture cannot: a missing
    // one may still be painted as a box.
    const QFontMetrics icons(AppFonts::icons(22));
    // (and so are those of the session cards and the profile's rows)
    for (char16_t g :
         {MaterialIcons::kDelete, MaterialIcons::kEdit, MaterialIcons::kDownload,
          MaterialIcons::kStar, MaterialIcons::kCheck, MaterialIcons::kDeleteOutline,
          MaterialIcons::kSportsScore, MaterialIcons::kTimer, MaterialIcons::kPlayArrow,
          MaterialIcons::kVisibility, player_ui::glyph::kCheck, player_ui::glyph::kSchedule})
        EXPECT_TRUE(icons.inFontUcs4(g)) << std::hex << static_cast<int>(g);
    const QRect bin = CardDelegate::partRectIn(view, 0, CardPart::deletePlayer);
    // Red is told by range and not by one value, since the thin strokes of a glyph are mostly
    // smoothed pixels.
    EXPECT_GT(countPixels(image, bin, [](QColor c) { return c.red() > 200 && c.green() < 150; }),
              15);
}

TEST_F(ScreensTest, ResumeCardsResumeOpenTheReportAndDelete) {
    Player p = store.store(completePlayer("p1", "Ana"));
    save(store.helper(), storedSession("s1", "p1", MatchMode::match60));
    Session done = storedSession("s2", "p1", MatchMode::match60);
    // Completed means both: the status and no shots left to fire. This puts s2 on the second tab.
    done.status = "complete";
    done.shotsRemaining = 0;
    save(store.helper(), done);

    auto* screen = new SessionResumeScreen(screens, p, MatchMode::match60);
    nav.push([screen] { return screen; });
    ASSERT_EQ(rowIds(screen->listView(0), SessionCardModel::kIdRole), QStringList{"s1"});
    {
        // The "Resume Session" button is painted in the accent grey.
        const QImage image = screen->listView(0)->viewport()->grab().toImage();
        // More grey pixels than ten full rows of the button's width means a filled button; the
        // outline of one would not reach that.
        const QRect action = CardDelegate::partRectIn(screen->listView(0), 0, CardPart::action);
        EXPECT_GT(countPixels(image, action, [](QColor c) { return c == player_ui::kAccentGrey; }),
                  action.width() * 10);
    }
    clickPart(screen->listView(0), 0, CardPart::action);
    ASSERT_TRUE(placeholders.lastResumed);
    EXPECT_EQ(placeholders.lastResumed->id, "s1");

    // Resuming left the first screen, so a new one is opened to look at the completed tab.
    auto* again = new SessionResumeScreen(screens, p, MatchMode::match60);
    nav.push([again] { return again; });
    find<QTabWidget>()->setCurrentIndex(1);
    ASSERT_EQ(rowIds(again->listView(1), SessionCardModel::kIdRole), QStringList{"s2"});
    // The same part of the card has another job here: on an unfinished session it resumes, on a
    // completed one it opens the report.
    clickPart(again->listView(1), 0, CardPart::action);
    ASSERT_TRUE(find<QLabel>("placeholderText"));
    EXPECT_TRUE(find<QLabel>("placeholderText")->text().startsWith("Report of session s2"));
    nav.pop();
    flush();

    // The bin asks first; CANCEL keeps the session, DELETE removes it.
    clickPart(again->listView(1), 0, CardPart::deleteSession);
    // Cancelling must keep both sessions; the same bin is then pressed again to show that the
    // refusal left it working.
    click("choice_CANCEL");
    EXPECT_EQ(again->model().sessions().size(), 2u);
    clickPart(again->listView(1), 0, CardPart::deleteSession);
    click("choice_DELETE");
    EXPECT_EQ(again->model().sessions().size(), 1u);
    EXPECT_TRUE(rowIds(again->listView(1), SessionCardModel::kIdRole).isEmpty());
    // The last completed card is gone, so the label takes the list's place, while s1 still stands
    // on the other tab.
    EXPECT_TRUE(find<QLabel>("emptyCompleted"));
}

TEST_F(ScreensTest, ProfileShowsSessionsByModeAsPaintedRows) {
    Player p = store.store(completePlayer("p1", "Ana"));
    save(store.helper(), storedSession("s1", "p1", MatchMode::match60));
    // A different mode from s1, so the list needs two headings.
    save(store.helper(), storedSession("s2", "p1", MatchMode::practice));
    auto* profile = new PlayerProfileScreen(screens, p);
    nav.push([profile] { return profile; });
    auto* view = find<QListView>("profileSessions");
    ASSERT_TRUE(view);
    // Modes in their declared order, each under its heading; the page scrolls, not the list.
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        rows << view->model()->index(r, 0).data().toString();
    // Two headings and two sessions make four rows: headings at 0 and 2, each with its session
    // under it. They are rows of the same model, so a row number is not a session number.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], "PRACTICE");
    EXPECT_EQ(rows[2], "MATCH60");
    EXPECT_TRUE(rows[1].startsWith("Score: "));
    // The list is as tall as its content, so the last row ends inside it and it has nothing to
    // scroll by itself.
    EXPECT_EQ(view->height(), view->viewport()->height());
    EXPECT_GE(view->height(), view->visualRect(view->model()->index(3, 0)).bottom());
    // The window is made tall enough for the whole list to lie open before it is grabbed.
    view->window()->resize(1100, 3000);
    flush();
    const QImage image = view->viewport()->grab().toImage();
    // Both sessions are in progress: two orange clocks.
    EXPECT_GT(countPixels(image, image.rect(), [](QColor c) { return c == QColor(0xFFF59E0B); }),
              200);
}

TEST_F(ScreensTest, CardButtonsNameThemselvesOnHover) {
    Player p = store.store(completePlayer("p1", "Ana"));
    save(store.helper(), storedSession("s1", "p1", MatchMode::match60));
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    flush();
    // Sends the tooltip request itself, so there is no hovering to wait for. The event goes to the
    // viewport with the point in its coordinates and on the screen; with no tip shown the answer
    // is empty.
    auto tipAt = [](QListView* view, const QRect& where) {
        const QPoint pos = where.center();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const struct {
        CardPart part;
        const char* tip;
    } buttons[] = {{CardPart::edit, "Edit Player"},
                   {CardPart::exportPlayer, "Export Player"},
                   {CardPart::deletePlayer, "Delete Player"}};
    for (const auto& b : buttons)
        EXPECT_EQ(tipAt(list->listView(), CardDelegate::partRectIn(list->listView(), 0, b.part)),
                  b.tip);
    auto* resume = new SessionResumeScreen(screens, p, MatchMode::match60);
    nav.push([resume] { return resume; });
    flush();
    // The session cards answer through the same delegate as the player cards, with a tip of their
    // own for the bin.
    EXPECT_EQ(tipAt(resume->listView(0),
                    CardDelegate::partRectIn(resume->listView(0), 0, CardPart::deleteSession)),
              "Delete Session");
    // The tooltip belongs to the application and not to this fixture, so it is hidden before the
    // next test.
    QToolTip::hideText();
}

TEST_F(ScreensTest, ProfilePageScrollsWhenTheWheelTurnsOverItsSessions) {
    Player p = store.store(completePlayer("p1", "Ana"));
    // Thirty sessions make the page taller than the window; without that there would be no
    // scrolling to see.
    for (int i = 0; i < 30; ++i)
        save(store.helper(),
             storedSession("s" + std::to_string(i), "p1", MatchMode::match60, 1, 1, 0));
    auto* profile = new PlayerProfileScreen(screens, p);
    nav.push([profile] { return profile; });
    auto* view = find<QListView>("profileSessions");
    ASSERT_TRUE(view);
    // Thirty sessions of one mode stand under one heading: 30 + 1 = 31.
    EXPECT_EQ(view->model()->rowCount(), 31);
    QScrollArea* page = nullptr;
    // Climbs from the list to the nearest QScrollArea around it. The list is not one itself, so
    // this is the page that has to move.
    for (QWidget* w = view->parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(page);
    // Without room to scroll the check at the end could not tell a lost wheel event from a page
    // that fits.
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0);
    const QPoint at(view->viewport()->width() / 2, 5);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse: only such an event goes on to the parents when ignored.
    // (sendEvent would mark it as the program's own.)
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify hands the event over with its mark intact. The list has to ignore it so that Qt
    // passes it on to the page.
    qApp->notify(view->viewport(), &wheel);
    flush();
    EXPECT_GT(page->verticalScrollBar()->value(), 0);
}

TEST_F(ScreensTest, PhotoPickerCopiesThePictureUnderAJpgName) {
    const QString source = QString::fromStdString(folder.path("picked.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(source, "PNG"));
    images.answer = source;
    std::optional<std::string> picked;
    auto* host = new QWidget;
    // The host is shown on the navigator so that the picker stands in a live window, where a
    // message could appear.
    nav.push([host] { return host; });
    PlayerPhotoPicker picker(
        &images, std::nullopt, true, [&picked](std::string path) { picked = path; }, 80, host);
    EXPECT_TRUE(picker.photo()->showsDefaultAvatar());
    picker.pickImage();
    ASSERT_TRUE(picked);
    const QString copy = QString::fromStdString(*picked);
    // What comes back is a new file in the documents folder, not the chosen path, so the photo
    // stays if the user moves or deletes the original.
    EXPECT_TRUE(
        copy.startsWith(QString::fromStdString(folder.path("documents")) + "/player_photo_"));
    EXPECT_TRUE(copy.endsWith(".jpg"));
    QFile a(source), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The bytes are the same: a PNG stays a PNG under the .jpg name, since the picture is copied
    // and not converted.
    EXPECT_EQ(a.readAll(), b.readAll());
    picker.setPhoto(picked, true);
    EXPECT_FALSE(picker.photo()->showsDefaultAvatar());
    // Nothing picked: no callback, no message.
    images.answer.reset();
    // Emptied first, so that a callback after a cancelled choice would show.
    picked.reset();
    picker.pickImage();
    EXPECT_FALSE(picked);
}

TEST_F(ScreensTest, DateFieldOpensWithinTheBoundsAndShowsTheAge) {
    // The clock stands at 10 March 2025, since the bounds and the age are counted from today and
    // would otherwise change with the date of the run.
    FakeClock clock(DateTime::local(2025, 3, 10, 12));
    ScopedClock scoped(clock);
    std::optional<DateTime> chosen;
    DobPickerField field(&dates, std::nullopt, [&chosen](DateTime d) { chosen = d; });
    EXPECT_EQ(field.displayText(), "");
    field.openDatePicker();  // cancelled
    // Counted from the fixed day: 100 years back is the earliest date, 8 years back the latest,
    // and the picker opens at 20 years back.
    EXPECT_EQ(dates.first, QDate(1925, 3, 10));
    EXPECT_EQ(dates.last, QDate(2017, 3, 10));
    EXPECT_EQ(dates.initial, QDate(2005, 3, 10));
    // The fake has no answer yet, so this first opening counts as cancelled and the field must not
    // report a date.
    EXPECT_FALSE(chosen);
    dates.answer = QDate(2001, 6, 5);
    field.openDatePicker();
    ASSERT_TRUE(chosen);
    // Day before month. The 2025 birthday, 5 June, is still ahead on 10 March, so the age is 2025
    // - 2001 - 1 = 23.
    EXPECT_EQ(field.displayText(), "05/06/2001 (Age: 23)");
}

TEST_F(ScreensTest, EventSheetAnswersTheTappedEventOrTheMergeRequest) {
    Player p = completePlayer(
        "p1", "Ana", {EventType::airPistol10m, EventType::rapidFire25m, EventType::rifle3P50m});
    auto* host = new QWidget;
    nav.push([host] { return host; });
    // The outer optional tells whether the sheet has answered at all, the inner one whether the
    // answer holds a choice.
    std::optional<std::optional<EventPickerResult>> answer;
    showEventPickerSheet(host, p, [&answer](std::optional<EventPickerResult> r) { answer = r; });
    flush();
    // One tile for each of the player's events and none for the others; the pattern leaves out the
    // merge row.
    EXPECT_EQ(nav.window()->findChildren<QPushButton*>(QRegularExpression("^eventTile_")).size(),
              3);
    click("eventTile_rapidFire25m");
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->eventType, EventType::rapidFire25m);
    // Emptied before the second sheet, or the first answer would pass for its own.
    answer.reset();
    showEventPickerSheet(host, p, [&answer](std::optional<EventPickerResult> r) { answer = r; });
    click("mergeRow");
    ASSERT_TRUE(answer && *answer);
    EXPECT_TRUE((*answer)->mergeRequested);
}

// The event sheet stands as tall as what it holds: "Merge Another Profile" is its last row,
// with no blank band under it, for a few events or many (the many scroll, the sheet stopping
// short of the window's top).
TEST_F(ScreensTest, EventSheetIsAsTallAsItsContent) {
    const auto all = enumValues<EventType>();
    // One event, a few, and every type there is: the first two must fit without scrolling, the
    // last must not.
    const std::vector<std::vector<EventType>> cases = {
        {EventType::airPistol10m},
        {EventType::airPistol10m, EventType::rapidFire25m, EventType::rifle3P50m},
        {all.begin(), all.end()},
    };
    for (const auto& events : cases) {
        SCOPED_TRACE(std::to_string(events.size()) + " events");
        Player p = completePlayer("p1", "Ana", events);
        auto* host = new QWidget;
        nav.push([host] { return host; });
        showEventPickerSheet(host, p, [](std::optional<EventPickerResult>) {});
        auto* merge = find<QPushButton>("mergeRow");
        ASSERT_TRUE(merge);
        BottomSheet* sheet = BottomSheet::containing(merge);
        ASSERT_TRUE(sheet);
        QWidget* panel = sheet->panel();
        // Both lower edges are mapped into the sheet's coordinates, since the row and the panel
        // have different parents and their own positions cannot be compared.
        const int panelBottom = panel->mapTo(sheet, QPoint(0, panel->height())).y();
        const int mergeBottom = merge->mapTo(sheet, QPoint(0, merge->height())).y();
        // The longest case is measured at the top: the panel stops 48 pixels below the sheet's
        // upper edge, the same strip that the "event sheet" form case leaves spare.
        if (events.size() == all.size()) {
            // Too many to show at once: the sheet takes what the window gives it, and scrolls.
            EXPECT_EQ(panel->mapTo(sheet, QPoint(0, 0)).y(), 48);
        } else {
            EXPECT_GE(panelBottom - mergeBottom, 0) << "the last row cut off";
            EXPECT_LE(panelBottom - mergeBottom, 24) << "a blank band under the last row";
        }
        // The sheet and then its host are taken away, so the next mergeRow found belongs to the
        // next case.
        sheet->closeSheet();
        flush();
        nav.pop();
        flush();
    }
}

// The merge's PIN field: a lock in front, and an eye after it that shows a crossed eye while
// the PIN is hidden behind dots and an open eye while it shows, drawn from the icon face (no
// text character stands in for it).
TEST_F(ScreensTest, MergePinHasALockAndAnEyeThatShowsOrHidesIt) {
    Player kept = store.store(completePlayer("keep", "Ana"));
    store.store(completePlayer("merge", "Ana B", {EventType::airRifle10m}));
    nav.push([this, kept] { return new ProfileMergeScreen(screens, kept); });
    auto* page = find<ProfileMergeScreen>();
    // The kept player must not be offered to merge with itself, so of two stored players one is a
    // candidate.
    ASSERT_EQ(page->candidates().size(), 1u);
    page->onPlayerSelected(page->candidates().front());
    drainEvents();
    QLineEdit* pin = page->pinField();
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(pin->actions().isEmpty()) << "no lock in front of the PIN";
    auto* eye = find<RevealButton>("togglePin");
    ASSERT_NE(eye, nullptr);
    EXPECT_TRUE(eye->text().isEmpty());
    // Draws the glyph as the button should have it, at the button's icon size and in its grey, so
    // the pictures can be compared whole.
    const auto drawn = [eye](char16_t glyph) {
        return AppFonts::glyphIcon(glyph, eye->iconSize().width(), player_ui::kAccentGrey)
            .pixmap(eye->iconSize())
            .toImage();
    };
    pin->setText("1234");
    // The state is checked first and the eye pressed at the end of each pass, so the presses lead
    // from hidden to shown and back. The last press shows the PIN again, so the marks are checked
    // below with its digits in sight.
    for (const bool shown : {false, true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        EXPECT_EQ(pin->echoMode(), shown ? QLineEdit::Normal : QLineEdit::Password);
        EXPECT_EQ(eye->icon().pixmap(eye->iconSize()).toImage(),
                  drawn(shown ? MaterialIcons::kVisibility : MaterialIcons::kVisibilityOff));
        // The name for screen readers tells what a press will do, so it is the opposite of the
        // present state.
        EXPECT_EQ(eye->accessibleName(), shown ? "Hide PIN" : "Show PIN");
        QTest::mouseClick(eye, Qt::LeftButton);
    }
    EXPECT_TRUE(describe(checkTextMarks(page)).empty())
        << ::testing::PrintToString(describe(checkTextMarks(page)));
}

TEST_F(ScreensTest, MergeScreenWalksToDoneAndAnswersTheKeptPlayer) {
    Player kept = store.store(completePlayer("keep", "Ana"));
    store.store(completePlayer("merge", "Ana B", {EventType::airRifle10m}));
    // The session belongs to the profile that will be merged away, so it has to change hands.
    save(store.helper(), storedSession("m1", "merge"));
    std::optional<std::any> answer;
    nav.push([] { return new QWidget; });
    nav.pushForResult([this, kept] { return new ProfileMergeScreen(screens, kept); },
                      [&answer](const std::any& r) { answer = r; });
    auto* page = find<ProfileMergeScreen>();
    ASSERT_EQ(page->candidates().size(), 1u);
    page->onPlayerSelected(page->candidates().front());
    // The PIN's eye (its look: MergePinHasALockAndAnEyeThatShowsOrHidesIt) shows the PIN, and
    // the page then draws no text character as a mark.
    auto* eye = find<RevealButton>("togglePin");
    ASSERT_TRUE(eye);
    EXPECT_EQ(page->pinField()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(eye->glyph(), MaterialIcons::kVisibility);
    EXPECT_EQ(page->pinField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(test::describe(test::checkTextMarks(page)), std::vector<std::string>{});
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(page->pinField()->echoMode(), QLineEdit::Password);
    // An empty field gets its own text and is not reported as a wrong PIN.
    page->verifyPin();
    EXPECT_EQ(page->pinError(), "Please enter the PIN");
    // A trailing space makes the PIN wrong: the entry is compared as typed and not trimmed.
    page->pinField()->setText("1234 ");
    page->verifyPin();
    EXPECT_EQ(page->pinError(), "Incorrect PIN");
    page->pinField()->setText("1234");
    page->verifyPin();
    // The steps build on each other: the preview is reached only with the right PIN, and the merge
    // is run from there.
    ASSERT_EQ(page->step(), ProfileMergeScreen::Step::preview);
    EXPECT_EQ(page->previewLines().front(), "1 session(s) will be reassigned to Ana");
    page->executeMerge();
    ASSERT_EQ(page->step(), ProfileMergeScreen::Step::done);
    // The merge is done by now, but the page gives its answer when it is finished, not when the
    // merge ends.
    page->finish();
    ASSERT_TRUE(answer);
    const Player* merged = std::any_cast<Player>(&*answer);
    ASSERT_TRUE(merged);
    // The kept player had one event and the merged one brought another, air rifle.
    EXPECT_EQ(merged->events.size(), 2u);
    EXPECT_EQ(store.helper().countPlayerSessions("keep"), 1);
}

// A profile counts its completed sessions, beside the best and average of those same sessions;
// an unfinished session is a stored row all the same, and moves with the merge. Each column
// shows the profile's count, the "will be reassigned" line every row that moves.
TEST_F(ScreensTest, MergeColumnsCountCompletedSessionsAndTheLineEveryRowThatMoves) {
    Player kept = store.store(completePlayer("keep", "Ana"));
    store.store(completePlayer("merge", "Ana B", {EventType::airRifle10m}));
    Session done = storedSession("m1", "merge");
    done.status = "complete";
    done.shotsRemaining = 0;
    save(store.helper(), done);
    save(store.helper(), storedSession("m2", "merge"));  // unfinished
    save(store.helper(), storedSession("k1", "keep"));   // unfinished
    // The profile's figures are set by hand to what one completed session would give; they are
    // columns of the player row, apart from the session rows.
    sql::execute(store.db(),
                 "UPDATE players SET totalSessions = 1, bestScore = 58.9, averageScore = 58.9 "
                 "WHERE id = 'merge'");
    // Read again after the sessions were stored, so the page is given the player as the store has
    // it now.
    kept = *store.helper().getPlayerById("keep");
    nav.push([this, kept] { return new ProfileMergeScreen(screens, kept); });
    auto* page = find<ProfileMergeScreen>();
    ASSERT_EQ(page->candidates().size(), 1u);
    page->onPlayerSelected(page->candidates().front());
    page->pinField()->setText("1234");
    page->verifyPin();
    ASSERT_EQ(page->step(), ProfileMergeScreen::Step::preview);
    // Gathers the texts of the labels in one column, so a check is tied to its own profile; a
    // column that is not shown gives an empty list.
    auto texts = [this](const char* column) {
        QStringList out;
        if (auto* box = find<QWidget>(column))
            for (QLabel* l : box->findChildren<QLabel*>())
                out << l->text();
        return out;
    };
    const QStringList keep = texts("keepColumn");
    const QStringList merge = texts("mergeColumn");
    // The kept profile has a stored session, k1, but it is unfinished and so not counted here.
    EXPECT_TRUE(keep.contains("Sessions: 0")) << keep.join('|').toStdString();
    EXPECT_TRUE(merge.contains("Sessions: 1")) << merge.join('|').toStdString();
    EXPECT_TRUE(merge.contains("Best: 58.9")) << merge.join('|').toStdString();
    EXPECT_TRUE(merge.contains("Average: 58.9")) << merge.join('|').toStdString();
    // Both m1 and m2 move, although the column above says one: the line counts rows, the column
    // completed sessions.
    EXPECT_EQ(page->previewLines().front(), "2 session(s) will be reassigned to Ana");
    page->executeMerge();
    ASSERT_EQ(page->step(), ProfileMergeScreen::Step::done);
    // One row of its own and two that moved make three; completed or not plays no part in this
    // count.
    EXPECT_EQ(store.helper().countPlayerSessions("keep"), 3);
}

TEST_F(ScreensTest, ExitAsksFirst) {
    auto* list = new PlayerManagementScreen(screens);
    nav.push([list] { return list; });
    click("exitButton");
    // Cancelling must close the question without an exit, and the button must then ask again.
    click("choice_Cancel");
    EXPECT_EQ(appExit.exits, 0);
    click("exitButton");
    click("choice_Exit");
    EXPECT_EQ(appExit.exits, 1);
}

// Stands outside the fixture: the dialog needs just a window with the theme and a player with a
// name, no store or navigator.
TEST(PinDialogLook, CancelIsATextButtonOnTheWhiteCardOverTheDarkProgram) {
    QWidget window;
    applyAppTheme(&window, 14);
    window.resize(800, 600);
    window.show();
    Player player;
    player.name = "Asha Verma";
    auto* dialog = new PinDialog(player, [](std::optional<std::string>) {});
    player_ui::openPanel(&window, dialog, false);
    drainEvents();
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("pinCancel"));
    ASSERT_NE(cancel, nullptr);
    // Beside its text, the card's white shows: Qt's default button would draw its bevel there.
    const QColor fill = window.grab().toImage().pixelColor(
        cancel->mapTo(&window, QPoint(3, cancel->height() / 2)));
    EXPECT_GT(fill.lightness(), 245) << fill.name().toStdString();
    // Searches the window for other places where Qt's light default look would show through the
    // dark theme.
    EXPECT_TRUE(describe(checkLightDefaults(&window)).empty());
}

}  // namespace
}  // namespace korvex::test
