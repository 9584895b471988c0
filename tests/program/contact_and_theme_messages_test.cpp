// The support contacts in every view that shows them, the match selector's title block, and the
// scoring screen's theme switch, as the program composes them: each view lists the contacts this
// station's settings give, and only those, and opens the links they stand for (with none set it
// says so, with nothing to tap); the title block fits its logo and tagline to the window; the
// theme switch's refusal shows in the window's message bar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/settings/settings_service.h"
#include "core/settings/support_contacts.h"
#include "home/ui/contact_info_dialog.h"
#include "home/ui/home_views.h"
#include "home/ui/unauthorized_hardware_dialog.h"
#include "core/theme/theme_service.h"
#include "home/ui/home_screen.h"
#include "players/ui/match_selector_screen.h"
#include "support/support_contacts_setting.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "tour/tour_fixture.h"
#include "ui/responsive.h"
#include "ui/screens/help_screen.h"
#include "ui/tap_area.h"
#include "ui/theme/theme_toggle_button.h"
#include "ui/transient_message.h"

namespace korvex::test {

// Takes the links the program hands to the desktop for these schemes, in place of the
// system's applications, and keeps them in the order they came.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    explicit LinkRecorder(QStringList schemes) : schemes_(std::move(schemes)) {
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~LinkRecorder() override {
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }

private:
    QStringList schemes_;
};

namespace {

// One support contact as an installer sets it: what the views show and the link a tap opens.
struct Contact {
    enum Kind { phone, mail, web } kind;
    QString shown;
    QString link;
};

// A station's support settings, and the contacts the views show for them (in the order the
// help screen, the scoring screen's dialog and the unauthorized-hardware dialog list them).
struct ContactCase {
    const char* name;
    test::SupportContactValues values;
    std::vector<Contact> shown;
    QStringList neverShown;  // texts set but malformed, which no view may offer
};

const QString kSupportMail =
    QStringLiteral("mailto:help@club.example.org?subject=Korvex%20Support%20Request&body=");

const ContactCase kContactCases[] = {
    {"None", {}, {}, {}},
    {"OnlyMail",
     {.email = "help@club.example.org"},
     {{Contact::mail, "help@club.example.org", kSupportMail}},
     {}},
    {"AllFive",
     {.phone1 = "+44 20 7946 0001",
      .phone2 = "+44 20 7946 0002",
      .phone3 = "0800 123 456",
      .email = "help@club.example.org",
      .web = "club.example.org/help"},
     {{Contact::phone, "+44 20 7946 0001", "tel:+442079460001"},
      {Contact::phone, "+44 20 7946 0002", "tel:+442079460002"},
      {Contact::phone, "0800 123 456", "tel:0800123456"},
      {Contact::mail, "help@club.example.org", kSupportMail},
      {Contact::web, "club.example.org/help", "https://club.example.org/help"}},
     {}},
    {"Malformed",
     {.phone1 = "ring the office",
      .phone2 = "+44 20 7946 0002",
      .email = "help(at)club.example.org",
      .web = "javascript:alert(1)"},
     {{Contact::phone, "+44 20 7946 0002", "tel:+442079460002"}},
     {"ring the office", "help(at)club.example.org", "javascript:alert(1)"}},
};

// The match selector's panel lists the web address, then the mail, then the telephones.
std::vector<Contact> selectorOrder(std::vector<Contact> contacts) {
    std::stable_sort(contacts.begin(), contacts.end(), [](const Contact& a, const Contact& b) {
        const auto rank = [](Contact::Kind k) { return k == Contact::web ? 0 : k == Contact::mail ? 1 : 2; };
        return rank(a.kind) < rank(b.kind);
    });
    return contacts;
}

// Every visible label under `root` reading `text`.
int labelsReading(QWidget* root, const QString& text) {
    int found = 0;
    for (QLabel* label : root->findChildren<QLabel*>())
        found += label->isVisible() && label->text() == text ? 1 : 0;
    return found;
}

class SupportContactViews : public ::testing::TestWithParam<ContactCase> {
protected:
    // `rows` (the view's tappable contact rows) are the contacts expected, named as shown; a tap
    // on each opens its link, through the program's launcher to the desktop. With none set the
    // view says so in one line, and offers nothing to tap.
    void expectRows(Tour& tour, QWidget* view, const std::vector<QAbstractButton*>& rows,
                    const std::vector<Contact>& expected, const char* where,
                    bool plainLine = true) {
        SCOPED_TRACE(where);
        ASSERT_NE(view, nullptr);
        LinkRecorder links({"https", "http", "mailto", "tel"});
        QStringList shown, wantShown, wantLinks;
        for (const Contact& c : expected) {
            wantShown << c.shown;
            wantLinks << c.link;
        }
        for (QAbstractButton* row : rows) {
            shown << row->accessibleName();
            EXPECT_TRUE(tour.tap(row, row->accessibleName()));
        }
        EXPECT_EQ(shown, wantShown);
        EXPECT_EQ(links.opened, wantLinks);
        const QString none = QString::fromLatin1(kNoSupportContact);
        if (plainLine)
            EXPECT_EQ(labelsReading(view, none), expected.empty() ? 1 : 0);
        for (const QString& text : GetParam().neverShown)
            EXPECT_EQ(labelsReading(view, text), 0) << text.toStdString();
    }
};

TEST_P(SupportContactViews, EveryViewShowsOnlyTheContactsSet) {
    const ContactCase& c = GetParam();
    Tour tour;
    const test::SupportContactsSetting contacts(c.values);
    // The scoring screen dials the stand-in by itself, and its marker does not verify: the
    // unauthorized-hardware dialog comes up over it.
    {
        SettingsService settings;
        AddressPlan plan = settings.getAddressPlan();
        plan.targetAccessPointAddress = "127.0.0.1";
        settings.setAddressPlan(plan);
        settings.setConnectionMode(NetworkMode::direct);
    }
    tour.emu.setMarkerWrong();
    const Player player = tour.addPlayer("Contact Reader", EventType::airRifle10m);
    tour.start();

    // The help screen from the player list: the "Contact Support" topic opened.
    ASSERT_TRUE(tour.tap(QStringLiteral("helpButton")));
    auto* help = tour.top<HelpScreen>();
    ASSERT_NE(help, nullptr);
    HelpTopicCard* topic = help->card(QStringLiteral("Contact Support"));
    ASSERT_NE(topic, nullptr);
    ASSERT_TRUE(tour.tap(topic->header(), QStringLiteral("Contact Support")));
    finishRunningAnimations(help);
    const std::vector<TapArea*> helpTaps = help->contactRows();
    const std::vector<QAbstractButton*> helpRows(helpTaps.begin(), helpTaps.end());
    // The help screen's line is its topic's body (shownBody), drawn as the other bodies are.
    expectRows(tour, topic, helpRows, c.shown, "help screen", false);
    EXPECT_EQ(help->shownBody(QStringLiteral("Contact Support")),
              c.shown.empty() ? QString::fromLatin1(kNoSupportContact) : QString());
    ASSERT_TRUE(tour.tap(help->backButton(), QStringLiteral("the help screen's back")));

    // The match selector's title block.
    MatchSelectorScreen* selector = tour.selectPlayer(player);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(tour.tap(QStringLiteral("titleBlock"), selector));
    QWidget* panel = tour.shownNamed("contactPanel");
    ASSERT_NE(panel, nullptr);
    const QList<QAbstractButton*> selectorRows =
        panel->findChildren<QAbstractButton*>(QStringLiteral("contactRow"));
    expectRows(tour, panel, {selectorRows.begin(), selectorRows.end()}, selectorOrder(c.shown),
               "match selector");
    ASSERT_TRUE(tour.tap(tour.button(QStringLiteral("Close"), panel), QStringLiteral("Close")));

    // The scoring screen: first the target it dialled is refused, then the app bar's title.
    ASSERT_TRUE(tour.tap(QStringLiteral("modeCard_practice"), selector));
    ASSERT_TRUE(tour.tap(QStringLiteral("startMatch"), tour.top<MatchSelectorScreen>()));
    auto* home = tour.top<HomeScreen>();
    ASSERT_NE(home, nullptr);
    auto* refused = tour.shown<UnauthorizedHardwareDialog>(10000);
    ASSERT_NE(refused, nullptr);
    expectRows(tour, refused, refused->contactRows(), c.shown, "unauthorized hardware");
    EXPECT_EQ(labelsReading(refused, QStringLiteral("Only genuine Korvex targets work with this "
                                                    "app. For help, contact support:")),
              c.shown.empty() ? 0 : 1);
    ASSERT_TRUE(tour.tap(refused->okButton(), QStringLiteral("OK")));

    ASSERT_TRUE(tour.tap(home->findChild<PulsingTitle*>(), QStringLiteral("the app bar's title")));
    auto* dialog = tour.shown<ContactInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    expectRows(tour, dialog, dialog->rows(), c.shown, "scoring screen's contact dialog");
    EXPECT_EQ(TransientMessage::shownIn(home), nullptr);  // every link was taken
}

INSTANTIATE_TEST_SUITE_P(Settings, SupportContactViews, ::testing::ValuesIn(kContactCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchSelectorContactTest, TitleBlockFitsTheWindowsShorterSide) {
    Tour tour;
    const Player player = tour.addPlayer("Window Sizer", EventType::airPistol10m);
    tour.start();
    MatchSelectorScreen* selector = tour.selectPlayer(player);
    ASSERT_NE(selector, nullptr);
    auto* logo = selector->findChild<QLabel*>(QStringLiteral("logo"));
    auto* tagline = selector->findChild<QLabel*>(QStringLiteral("tagline"));
    ASSERT_NE(logo, nullptr);  // the program ships its logo
    ASSERT_NE(tagline, nullptr);

    struct Size {
        int width, height;
        bool roomy;
    };
    for (const Size size : {Size{1280, 800, true}, Size{900, 560, false}, Size{1920, 1080, true},
                            Size{560, 900, false}}) {
        tour.window().resize(size.width, size.height);
        drainEvents();
        const ResponsiveUtils r = responsiveUtilsFor(selector);
        ASSERT_EQ(r.shortestSide(), std::min(size.width, size.height)) << "the window kept its size";
        const int side = wholePixels((size.roomy ? 3 : 2) * r.iconSize());
        EXPECT_EQ(std::max(logo->pixmap().width(), logo->pixmap().height()), side)
            << size.width << "x" << size.height;
        EXPECT_EQ(tagline->isVisible(), size.roomy) << size.width << "x" << size.height;
    }
}

TEST(ThemeToggleMessageTest, RefusalBeforeTheThemeIsReadyShowsInTheMessageBar) {
    TempFolder prefs;
    // A service still loading, as it is until start-up's initialisation has run.
    ThemeService loading(QString::fromStdString(prefs.path("prefs.ini")));
    {
        Tour tour;
        const Player player = tour.addPlayer("Theme Switcher", EventType::airRifle10m);
        tour.start();
        ThemeService& ready = ThemeService::instance();
        ThemeService::setInstance(&loading);
        HomeScreen* home = tour.openScoring(player, MatchMode::practice);
        ASSERT_NE(home, nullptr);
        auto* toggle = tour.shown<ThemeToggleButton>();
        ASSERT_NE(toggle, nullptr);
        ASSERT_TRUE(tour.tap(toggle, QStringLiteral("the theme switch")));
        TransientMessage* bar = TransientMessage::shownIn(home);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), "Theme service is loading...");
        EXPECT_EQ(bar->durationMs(), 1000);
        EXPECT_FALSE(loading.isDarkMode());
        ThemeService::setInstance(&ready);
    }
}

}  // namespace
}  // namespace korvex::test

#include "contact_and_theme_messages_test.moc"
