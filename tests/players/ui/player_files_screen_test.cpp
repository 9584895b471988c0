// The player list's file flows: Export Player, Select Multiple / Export Selected, Import Players.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRawFont>
#include <QTest>

#include "files_test_support.h"
#include "players/ui/list_delegates.h"
#include "players/ui/pin_dialog.h"
#include "support/placeholder_screens.h"
#include "players/ui/player_list_screen.h"
#include "support/background_jobs.h"
#include "support/look_checks.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"

namespace korvex::test {
namespace {

// Qt's processEvents can leave deleteLater deletions waiting, so they are sent by hand. Three
// rounds let work that posts further work, such as a closing dialog that opens the next one, come
// to rest.
void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class PlayerFilesScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav.resize(1100, 800);
        nav.show();
        screens.db = &env.helper();
        screens.navigator = &nav;
        // The settings come from the same environment that the tests write to, so setRequirePin in
        // a test is what the screen reads.
        screens.settings = env.settingsFn();
        screens.home = &placeholders;
        screens.academy = &placeholders;
        screens.analysis = &placeholders;
        screens.review = &placeholders;
    }
    // Looks from the window down, not from the navigator, so dialogs and sheets laid over the
    // screen are found too. Hidden widgets are left out; an empty vector means nothing of that
    // name shows.
    template <class T>
    std::vector<T*> visible(const char* name) {
        flush();
        std::vector<T*> out;
        for (T* w : nav.window()->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisible())
                out.push_back(w);
        return out;
    }
    void click(QPushButton* b) {
        // A failed ASSERT leaves this helper and not the test that called it, so the test goes on
        // with the failure recorded.
        ASSERT_TRUE(b);
        b->click();
        flush();
    }
    // A tap on one part of a player's painted card.
    void clickPart(PlayerManagementScreen* list, int row, CardPart part) {
        flush();
        // The parts of a card are painted, not widgets, so there is no button to find: the
        // delegate tells where the part lies, and the press is sent to the viewport at the middle
        // of that rectangle.
        const QRect where = CardDelegate::partRectIn(list->listView(), row, part);
        // An empty rectangle means the row does not show this part at present; a click at its
        // centre would land somewhere else.
        ASSERT_FALSE(where.isEmpty());
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, where.center());
        flush();
    }
    QString message() {
        auto* bar = TransientMessage::shownIn(&nav);
        // No message bar and a bar without text both read as an empty string.
        return bar ? bar->text() : QString();
    }
    void answerPin(const char* pin) {
        flush();
        // If several PIN dialogs are visible the last one found is answered. The events are
        // settled before the search, so a dialog that follows the one just answered is up by then.
        PinDialog* dialog = nullptr;
        for (auto* d : nav.window()->findChildren<PinDialog*>())
            if (d->isVisible())
                dialog = d;
        ASSERT_TRUE(dialog);
        dialog->field()->setText(QString::fromLatin1(pin));
        // Calls the check directly instead of pressing the dialog's button; the flush after it
        // lets the flow behind the dialog go on.
        dialog->verify();
        flush();
    }
    PlayerManagementScreen* openList() {
        // The pointer is kept for the test to use; the factory just hands over the list made here.
        auto* list = new PlayerManagementScreen(screens);
        nav.push([list] { return list; });
        flush();
        return list;
    }

    FilesEnv env;
    Navigator nav;
    PlaceholderScreens placeholders{nav};
    PlayerScreens screens;
};

TEST_F(PlayerFilesScreenTest, ExportPlayerAsksThePinThenShowsTheWrittenFile) {
    env.store(completePlayer("p1", "Ana"));
    env.settings().setRequirePin(true);
    auto* list = openList();
    // The scripted answer must be set before the click that leads to the save dialog.
    env.dialogs().saveAnswer = env.root() + "/Ana.kxplayer";
    clickPart(list, 0, CardPart::exportPlayer);
    EXPECT_TRUE(env.dialogs().requests.empty());  // the PIN comes first
    answerPin("1234");
    ASSERT_TRUE(test::waitForBackgroundJobs());  // read and written on workers
    // One request after the PIN, against none before it, shows that the save dialog waited for the
    // check.
    ASSERT_EQ(env.dialogs().requests.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(env.root() + "/Ana.kxplayer"));
    // The result is a dialog that names the full path, so the expected text is built from the same
    // root as the scripted answer.
    ASSERT_EQ(visible<QLabel>("choiceText").size(), 1u);
    EXPECT_EQ(visible<QLabel>("choiceText")[0]->text(),
              "Player data exported successfully.\n\nFile: " + env.root() + "/Ana.kxplayer");
    EXPECT_FALSE(list->isExporting());
}

TEST_F(PlayerFilesScreenTest, BatchExportLeavesOutAWrongPinAndShowsARowPerPlayer) {
    env.store(completePlayer("p1", "Ana"));
    env.store(completePlayer("p2", "Bo"));
    env.settings().setRequirePin(true);
    auto* list = openList();
    click(visible<QPushButton>("selectMultiple").at(0));
    // Nothing is ticked yet, so this press must stop at the message, without a PIN dialog or a
    // folder request.
    click(visible<QPushButton>("exportSelected").at(0));
    EXPECT_EQ(message(), "No players selected");
    // The rows are ticked by number, without assuming which player stands in which row; the ids
    // are counted afterwards.
    for (int row = 0; row < list->listView()->model()->rowCount(); ++row)
        clickPart(list, row, CardPart::check);
    EXPECT_EQ(list->selectedIds().size(), 2u);
    const QString folder = env.root() + "/out";
    // The folder is made here because the scripted folder request only hands back a path.
    QDir().mkpath(folder);
    env.dialogs().folderAnswer = folder;
    click(visible<QPushButton>("exportSelected").at(0));
    // The PINs are asked one player after the other. The first answer is right and the second
    // wrong, so of two players one file is written and one row fails; the wrong PIN does not stop
    // the batch.
    answerPin("1234");
    answerPin("0000");
    ASSERT_TRUE(test::waitForBackgroundJobs());
    const auto rows = visible<QWidget>("resultRow");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    int failed = 0;
    for (auto* row : rows) {
        const bool ok = row->property("ok").toBool();
        failed += ok ? 0 : 1;
        // Each row leads with the icon face's check or error mark, not a text character.
        auto* mark = row->findChild<QLabel*>("resultMark");
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->text(),
                  QString(QChar(ok ? MaterialIcons::kCheckCircle : MaterialIcons::kError)));
        // QFontInfo gives the family really used for drawing, where the font's own family is just
        // the one asked for.
        EXPECT_EQ(QFontInfo(mark->font()).family(), AppFonts::iconFamily());
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(test::describe(test::checkTextMarks(rows.front()->window())),
              std::vector<std::string>{});
    // Two rows but one share button: the count matches the one file that was written.
    EXPECT_EQ(visible<QPushButton>("shareResult").size(), 1u);
}

// The search hides players but does not narrow the selection: with "bo" one card shows, and the
// press still ticks p1, p2 and p3.
TEST_F(PlayerFilesScreenTest, SelectAllTicksEveryLoadedPlayerWhateverTheSearchShows) {
    env.store(completePlayer("p1", "Ann"));
    env.store(completePlayer("p2", "Joanna"));
    env.store(completePlayer("p3", "Bo"));
    auto* list = openList();
    EXPECT_TRUE(visible<QPushButton>("selectAll").empty());  // only in selection mode
    click(visible<QPushButton>("selectMultiple").at(0));
    ASSERT_EQ(visible<QPushButton>("selectAll").size(), 1u);
    QPushButton* all = visible<QPushButton>("selectAll")[0];
    EXPECT_EQ(all->toolTip(), "Select All");
    list->setSearchQuery("bo");
    ASSERT_EQ(list->shownPlayers().size(), 1u);

    click(all);
    EXPECT_EQ(list->selectedIds(), (std::set<std::string>{"p1", "p2", "p3"}));
    EXPECT_EQ(all->toolTip(), "Deselect All");
    // Both glyphs are in the shipped icon font.
    const QRawFont icons(QStringLiteral(KORVEX_PLAYERS_UI_FIXTURES_DIR
                                        "/../../../assets/fonts/MaterialIcons-Regular.ttf"),
                         24);
    ASSERT_TRUE(icons.isValid());
    ASSERT_EQ(all->text().size(), 1);
    EXPECT_TRUE(icons.supportsCharacter(all->text().at(0)));
    // Kept to compare with the glyph shown once a tick is missing: the two states must differ in
    // icon as well as in tooltip.
    const QString allIcon = all->text();

    // One unticked: pressing selects all again.
    list->toggleSelected("p2");
    EXPECT_EQ(all->toolTip(), "Select All");
    EXPECT_NE(all->text(), allIcon);
    EXPECT_TRUE(icons.supportsCharacter(all->text().at(0)));
    list->toggleSelected("p2");
    EXPECT_EQ(all->toolTip(), "Deselect All");

    // With everything ticked the same button clears the selection, so its meaning follows the
    // ticks and not the number of presses.
    click(all);
    EXPECT_TRUE(list->selectedIds().empty());
    EXPECT_EQ(all->toolTip(), "Select All");

    // Leaving selection mode forgets the ticks and hides the action.
    click(all);
    // The button that enters selection mode also leaves it, so this second press ends the mode.
    click(visible<QPushButton>("selectMultiple").at(0));
    EXPECT_TRUE(list->selectedIds().empty());
    EXPECT_TRUE(visible<QPushButton>("selectAll").empty());
}

// One good player file and one text file are chosen together: both get a result row, and one
// player reaches the list, so a file that is not a player does not hold back the others.
TEST_F(PlayerFilesScreenTest, ImportShowsOneRowPerFileAndReloadsTheList) {
    QDir().mkpath(env.root() + "/in");
    QFile::copy(KORVEX_PLAYERS_UI_FIXTURES_DIR "/good_player.kxplayer",
                env.root() + "/in/good.kxplayer");
    auto* list = openList();
    env.dialogs().openAnswer = {env.root() + "/in/good.kxplayer", env.root() + "/in/notes.txt"};
    click(visible<QPushButton>("importPlayers").at(0));
    EXPECT_EQ(visible<QWidget>("resultRow").size(), 2u);
    flush();
    EXPECT_EQ(list->players().size(), 1u);
    EXPECT_TRUE(visible<QWidget>("importProgress").empty());
}

}  // namespace
}  // namespace korvex::test
