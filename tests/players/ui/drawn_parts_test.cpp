// What the player screens draw besides their texts: the profile's rows and cards, the empty
// list's card, the selector's cards and header buttons, the resume list's tabs and button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>

#include "platform/player_dialogs.h"
#include "players/ui/match_selector_screen.h"
#include "support/placeholder_screens.h"
#include "players/ui/player_list_screen.h"
#include "players/ui/player_profile_screen.h"
#include "players/ui/session_resume_screen.h"
#include "players_test_support.h"
#include "store_test_support.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The lines a word-wrapping label shows its text in, at the width it has.
QStringList shownLines(const QLabel* label) {
    QStringList lines;
    for (const QString& paragraph : label->text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

// Whether `a` and `b` overlap in height: they stand in one row.
bool sameRow(const QWidget* a, const QWidget* b) {
    const QRect ra(a->mapTo(a->window(), QPoint()), a->size());
    const QRect rb(b->mapTo(b->window(), QPoint()), b->size());
    return ra.center().y() >= rb.top() && ra.center().y() <= rb.bottom();
}

class DrawnPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDocumentsFolderOverride(QString::fromStdString(folder.path("documents")));
        // The dark page the program's root puts under every screen.
        applyAppTheme(&nav, 14);
        nav.resize(1100, 800);
        nav.show();
        screens.db = &store.helper();
        screens.navigator = &nav;
        const QString ini = QString::fromStdString(folder.path("settings.ini"));
        screens.settings = [ini] { return SettingsService(ini, nullptr); };
        screens.home = &placeholders;
        screens.academy = &placeholders;
        screens.analysis = &placeholders;
        screens.review = &placeholders;
    }
    void TearDown() override { setDocumentsFolderOverride({}); }

    template <class T>
    T* find(const char* name) {
        flush();
        for (T* w : nav.window()->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    template <class Screen, class... Args>
    Screen* open(Args&&... args) {
        auto* screen = new Screen(screens, std::forward<Args>(args)...);
        nav.push([screen] { return screen; });
        flush();
        return screen;
    }

    TempFolder folder;
    PlayersDb store;
    Navigator nav;
    PlaceholderScreens placeholders{nav};
    PlayerScreens screens;
};

// ---- Profile ------------------------------------------------------------------------------

// Each Personal Info value stays on one line when its row can hold it; an e-mail address is
// never broken, not even where the row is too short for it.
TEST_F(DrawnPartsTest, PersonalInfoValuesWrapOnlyWhereTheirRowCannotHoldThem) {
    Player p = completePlayer("p1", "Wilhelmina");
    p.email = "wilhelmina.mwangi-westmoreland@example.org";
    p.club = "Riverside Shooting Club";
    p.state = "Greater Accra Region";
    p.country = "Republic of Ghana";
    open<PlayerProfileScreen>(store.store(p));
    for (const char* name : {"value_Email", "value_Club", "value_Location", "value_Mobile"}) {
        auto* value = find<QLabel>(name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(shownLines(value).size(), 1) << name << ": " << shownLines(value).join(" / ").toStdString();
        EXPECT_LT(value->height(), 2 * value->fontMetrics().lineSpacing()) << name;
    }
    nav.resize(480, 800);
    flush();
    auto* email = find<QLabel>("value_Email");
    EXPECT_LT(email->height(), 2 * email->fontMetrics().lineSpacing());
    EXPECT_GE(email->contentsRect().width(), email->fontMetrics().horizontalAdvance(email->text()));
}

// The events card's header row holds the sports icon, the title and "Add" at its right; a
// divider parts it from the events.
TEST_F(DrawnPartsTest, EventsCardHeaderHoldsItsIconTitleAndAddOverADivider) {
    open<PlayerProfileScreen>(store.store(completePlayer("p1", "Ana")));
    auto* add = find<QPushButton>("addEvent");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), "Add");
    EXPECT_FALSE(add->icon().isNull());
    QWidget* card = add->parentWidget();
    QLabel* title = nullptr;
    QLabel* icon = nullptr;
    for (QLabel* l : card->findChildren<QLabel*>()) {
        if (l->text() == "Events")
            title = l;
        if (l->text() == QString(QChar(MaterialIcons::kSports)))
            icon = l;
    }
    ASSERT_TRUE(title && icon);
    EXPECT_TRUE(sameRow(add, title));
    EXPECT_TRUE(sameRow(icon, title));
    EXPECT_LT(icon->x(), title->x());
    EXPECT_GT(add->x(), title->x());
    auto* divider = card->findChild<QFrame*>("eventsDivider");
    ASSERT_TRUE(divider);
    EXPECT_GT(divider->y(), add->geometry().bottom());
    auto* firstEvent = card->findChild<QLabel*>("eventRow");
    ASSERT_TRUE(firstEvent);
    EXPECT_GT(firstEvent->y(), divider->y());
}

// "Edit Profile Info" and "Add" are text buttons on their cards' white: icon and text in the
// card's dark grey, no bevel or fill of their own.
TEST_F(DrawnPartsTest, EditProfileInfoAndAddAreTextButtonsOnTheCardsWhite) {
    open<PlayerProfileScreen>(store.store(completePlayer("p1", "Ana")));
    for (const char* name : {"editProfileInfo", "addEvent"}) {
        SCOPED_TRACE(name);
        auto* button = find<QPushButton>(name);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->icon().isNull());
        QWidget* window = button->window();
        const QImage shown =
            window->grab(QRect(button->mapTo(window, QPoint()), button->size())).toImage();
        // Its edges and the space past its text: the card's white, not a bevel's grey.
        for (const QPoint at : {QPoint(1, 1), QPoint(shown.width() - 2, shown.height() / 2),
                                QPoint(shown.width() / 2, shown.height() - 2)})
            EXPECT_EQ(shown.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
        // Its text in the dark grey the card's other actions use.
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += shown.pixelColor(x, y).lightness() < 100;
        EXPECT_GT(dark, 20);
    }
}

// ---- Player list --------------------------------------------------------------------------

// The add form's text fields show their icons at their start (State and Country none), and State
// and Country share a row at equal widths.
TEST_F(DrawnPartsTest, AddFormFieldsShowTheirIconsAndStateStandsBesideCountry) {
    open<PlayerManagementScreen>()->addPlayerDialog();
    const std::pair<const char*, bool> fields[] = {
        {"name", true},  {"pin", true},      {"mobile", true}, {"email", true},
        {"club", true},  {"coachName", true}, {"state", false}, {"country", false}};
    for (const auto& [name, icon] : fields) {
        auto* field = find<QLineEdit>(name);
        ASSERT_TRUE(field) << name;
        const auto actions = field->actions();
        EXPECT_EQ(!actions.isEmpty() && !actions.front()->icon().isNull(), icon) << name;
        if (icon) {
            // Drawn: the field's start shows the icon's grey ink, left of where text begins.
            const QImage shown = field->grab().toImage();
            int ink = 0;
            for (int y = 4; y < shown.height() - 4; ++y)
                for (int x = 4; x < 28; ++x)
                    ink += shown.pixelColor(x, y).lightness() < 200;
            EXPECT_GT(ink, 10) << name;
        }
    }
    auto* state = find<QLineEdit>("state");
    auto* country = find<QLineEdit>("country");
    auto* club = find<QLineEdit>("club");
    ASSERT_TRUE(state && country && club);
    EXPECT_TRUE(sameRow(state, country));
    EXPECT_NEAR(state->width(), country->width(), 1);
    EXPECT_LT(state->width(), club->width() * 6 / 10);
    EXPECT_LT(state->mapTo(state->window(), QPoint()).x(),
              country->mapTo(country->window(), QPoint()).x());
}

// With no player the page shows a card with the add-person mark and both lines in the middle.
TEST_F(DrawnPartsTest, AnEmptyListShowsItsCardWithTheAddPersonMark) {
    open<PlayerManagementScreen>();
    auto* card = find<QWidget>("emptyCard");
    ASSERT_TRUE(card);
    auto* icon = card->findChild<QLabel*>("emptyIcon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->text(), QString(QChar(MaterialIcons::kPersonAdd)));
    EXPECT_EQ(card->findChild<QLabel*>("emptyTitle")->text(), "No players yet");
    EXPECT_EQ(card->findChild<QLabel*>("emptyHint")->text(),
              "Add your first player with the + button");
    // A white card on the page's grey, centred.
    const QImage page = card->parentWidget()->grab().toImage();
    EXPECT_EQ(page.pixelColor(card->x() + 12, card->y() + card->height() / 2), QColor(Qt::white));
    EXPECT_NE(page.pixelColor(card->x() - 12, card->y() + card->height() / 2), QColor(Qt::white));
    const int centre = card->parentWidget()->width() / 2;
    EXPECT_NEAR(card->geometry().center().x(), centre, 2);
}

// ---- Match selector -----------------------------------------------------------------------

// The Academy card is as tall as the others with its icon and title where theirs are: its PRO
// badge stands in its top right corner, over no text. Its modes' line breaks beside a bullet,
// never inside a name.
TEST_F(DrawnPartsTest, SelectorCardsAreAlikeAndTheProBadgeSitsInTheCorner) {
    open<MatchSelectorScreen>(store.store(completePlayer("p1", "Ana")));
    auto* practice = find<QPushButton>("modeCard_practice");
    auto* academy = find<QPushButton>("modeCard_kxAcademy");
    ASSERT_TRUE(practice && academy);
    EXPECT_EQ(academy->height(), practice->height());
    auto* academyTitle = academy->findChild<QLabel*>("cardTitle");
    auto* practiceTitle = practice->findChild<QLabel*>("cardTitle");
    EXPECT_EQ(academyTitle->y(), practiceTitle->y());
    auto* badge = academy->findChild<QLabel*>("proBadge");
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_LE(academy->width() - badge->geometry().right(), 12);
    EXPECT_LE(badge->y(), 10);
    EXPECT_LT(badge->geometry().bottom(), academyTitle->y());

    auto* description = academy->findChild<QLabel*>("cardDescription");
    ASSERT_TRUE(description);
    for (const QString& line : shownLines(description)) {
        EXPECT_FALSE(line.endsWith("Darir") || line.endsWith("DU") || line.endsWith("ZA"))
            << line.toStdString();
    }
}

// The header's Analysis and Help stand on the dark page in its colours, not as Qt's light grey
// buttons; Analysis without a player looks unlike the usable Help beside it.
TEST_F(DrawnPartsTest, SelectorHeaderButtonsAreDrawnForTheDarkHeader) {
    open<MatchSelectorScreen>(std::nullopt);
    auto* analysis = find<QPushButton>("analysisButton");
    auto* help = find<QPushButton>("helpButton");
    ASSERT_TRUE(analysis && help);
    ASSERT_FALSE(analysis->isEnabled());
    // What the window shows where the button stands (a widget's own grab leaves out the page
    // under a see-through fill).
    auto shown = [](QPushButton* b) {
        QWidget* window = b->window();
        return window->grab(QRect(b->mapTo(window, QPoint()), b->size())).toImage();
    };
    for (QPushButton* b : {analysis, help}) {
        const QImage image = shown(b);
        const QColor fill = image.pixelColor(image.width() - 5, image.height() / 2);
        for (const QColor& light : lightDefaultColours())
            EXPECT_NE(fill.rgb(), light.rgb()) << b->objectName().toStdString();
        EXPECT_LT(fill.lightness(), 128) << b->objectName().toStdString();
    }
    // The word's ink: white on Help, dimmed on the disabled Analysis.
    auto lightest = [&shown](QPushButton* b) {
        const QImage image = shown(b);
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 2; x < image.width() - 4; ++x)
                most = std::max(most, image.pixelColor(x, y).lightness());
        return most;
    };
    EXPECT_GT(lightest(help), 240);
    EXPECT_LT(lightest(analysis), 200);
}

// ---- Resume list --------------------------------------------------------------------------

// Each tab shows its icon; the chosen one's label is bold and underlined in white, the other's
// regular; "CLEAN EMPTY" carries its icon.
TEST_F(DrawnPartsTest, ResumeTabsShowTheirIconsAndMarkTheChosenTab) {
    Player p = store.store(completePlayer("p1", "Ana"));
    open<SessionResumeScreen>(p, MatchMode::match60);
    auto* tabs = find<QTabWidget>(nullptr);
    ASSERT_TRUE(tabs);
    QTabBar* bar = tabs->tabBar();
    EXPECT_FALSE(bar->tabIcon(0).isNull());
    EXPECT_FALSE(bar->tabIcon(1).isNull());
    // The bar spans the page.
    EXPECT_EQ(bar->width(), tabs->width());

    auto underlined = [bar](int tab) {
        const QImage image = bar->grab().toImage();
        return image.pixelColor(bar->tabRect(tab).center().x(), image.height() - 2) ==
               QColor(Qt::white);
    };
    // The white ink of a tab's label (above the underline).
    auto ink = [bar](int tab) {
        const QImage image = bar->grab().toImage();
        const QRect r = bar->tabRect(tab).adjusted(0, 0, 0, -6);
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                count += image.pixelColor(x, y).lightness() > 200;
        return count;
    };
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(underlined(0));
    EXPECT_FALSE(underlined(1));
    const int chosenInk = ink(0);
    tabs->setCurrentIndex(1);
    flush();
    EXPECT_FALSE(underlined(0));
    EXPECT_TRUE(underlined(1));
    EXPECT_GT(chosenInk, ink(0) * 11 / 10) << "the chosen tab's label is not bolder";

    auto* clean = find<QPushButton>("cleanEmptyButton");
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->text(), "CLEAN EMPTY");
    EXPECT_FALSE(clean->icon().isNull());
}

// The tab bar joins the title bar: one app bar, with no strip of the page between them.
TEST_F(DrawnPartsTest, ResumeTabsStandRightUnderTheTitleBar) {
    Player p = store.store(completePlayer("p1", "Ana"));
    open<SessionResumeScreen>(p, MatchMode::match60);
    auto* title = find<QWidget>("titleBar");
    auto* tabs = find<QTabWidget>(nullptr);
    ASSERT_TRUE(title && tabs);
    QWidget* window = title->window();
    const int titleBottom = title->mapTo(window, QPoint(0, title->height())).y();
    EXPECT_EQ(tabs->tabBar()->mapTo(window, QPoint()).y(), titleBottom);
    // What shows there: the bars' greys, never the page's light grey.
    const QImage seam = window->grab(QRect(0, titleBottom - 2, window->width(), 4)).toImage();
    for (int y = 0; y < seam.height(); ++y)
        EXPECT_LT(seam.pixelColor(seam.width() / 2, y).lightness(), 160) << y;
}

}  // namespace
}  // namespace korvex::test
