// The match selector's contact panel and title block, and the scoring screen's theme switch, as
// the program composes them: the panel lists the build's own contact values and opens the links
// they stand for; the title block fits its logo and tagline to the window; the theme switch's
// refusal shows in the window's message bar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "core/build_info.h"
#include "core/theme/theme_service.h"
#include "home/ui/home_screen.h"
#include "players/ui/match_selector_screen.h"
#include "support/test_support.h"
#include "tour/tour_fixture.h"
#include "ui/responsive.h"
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

QString phoneText(const build_info::PhoneNumber& phone) {
    return QString::fromUtf8(phone.countryCode) + QLatin1Char(' ') +
           QString::fromUtf8(phone.nationalNumber);
}

TEST(MatchSelectorContactTest, ListsAndOpensTheBuildsContactValues) {
    Tour tour;
    const Player player = tour.addPlayer("Contact Reader", EventType::airRifle10m);
    tour.start();
    MatchSelectorScreen* selector = tour.selectPlayer(player);
    ASSERT_NE(selector, nullptr);
    LinkRecorder links({"https", "mailto", "tel"});

    ASSERT_TRUE(tour.tap(QStringLiteral("titleBlock"), selector));
    QWidget* panel = tour.shownNamed("contactPanel");
    ASSERT_NE(panel, nullptr);

    // The web address, the support mail, then the three telephones, as every other contact
    // place of this build shows them.
    QStringList shown{QString::fromUtf8(build_info::kSupportWebDomain),
                      QString::fromUtf8(build_info::kSupportEmail)};
    QStringList expectedLinks{
        QStringLiteral("https://") + QString::fromUtf8(build_info::kSupportWebDomain),
        QStringLiteral("mailto:") + QString::fromUtf8(build_info::kSupportEmail) +
            QStringLiteral("?subject=Korvex%20Support%20Request&body=")};
    for (const auto& phone : build_info::kSupportPhones) {
        shown << phoneText(phone);
        // Dialled without the blank the number shows.
        expectedLinks << QStringLiteral("tel:") + QString::fromUtf8(phone.countryCode) +
                             QString::fromUtf8(phone.nationalNumber);
    }
    const QList<QAbstractButton*> rows =
        panel->findChildren<QAbstractButton*>(QStringLiteral("contactRow"));
    ASSERT_EQ(rows.size(), shown.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->accessibleName(), shown[i]) << "row " << i;
        ASSERT_TRUE(tour.tap(rows[i], shown[i]));
    }
    EXPECT_EQ(links.opened, expectedLinks);
    EXPECT_EQ(TransientMessage::shownIn(selector), nullptr);  // every link was taken
}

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
