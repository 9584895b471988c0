#include "ui/url_launcher_util.h"
#include "fake_url_launcher.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace korvex {
namespace {

TEST(UrlLauncherUtil, SupportMailHasTheSubjectAndAnEmptyBody) {
    EXPECT_EQ(UrlLauncherUtil::supportEmailUrl().toString(QUrl::FullyEncoded),
              "mailto:support@example.invalid?subject=Korvex%20Support%20Request&body=");
}

TEST(UrlLauncherUtil, EmailOpensInTheDefaultWayAndReturnsTheAnswer) {
    test::FakeUrlLauncher fake;
    UrlLauncherUtil util(fake);
    EXPECT_TRUE(util.launchSupportEmail());
    ASSERT_EQ(fake.launched.size(), 1u);
    EXPECT_EQ(fake.launched[0].second, LaunchMode::platformDefault);
    EXPECT_EQ(fake.launched[0].first, UrlLauncherUtil::supportEmailUrl());

    fake.launchResult = false;
    EXPECT_FALSE(util.launchEmail());
}

TEST(UrlLauncherUtil, ExternalLinksOpenInAnOutsideApplication) {
    test::FakeUrlLauncher fake;
    UrlLauncherUtil util(fake);
    EXPECT_TRUE(util.launchExternalUrl("tel:+000000000001"));
    ASSERT_EQ(fake.launched.size(), 1u);
    EXPECT_EQ(fake.lastLink(), "tel:+000000000001");
    EXPECT_EQ(fake.launched[0].second, LaunchMode::externalApplication);
}

TEST(UrlLauncherUtil, LinksTheSystemCannotOpenFailWithTheirMessage) {
    test::FakeUrlLauncher fake;
    fake.canLaunchResult = false;
    UrlLauncherUtil util(fake);
    try {
        util.launchEmail();
        FAIL() << "no error";
    } catch (const UrlLaunchError& e) {
        EXPECT_STREQ(e.what(), "Could not launch email client");
    }
    try {
        util.launchExternalUrl("https://www.example.invalid");
        FAIL() << "no error";
    } catch (const UrlLaunchError& e) {
        EXPECT_STREQ(e.what(), "Could not launch https://www.example.invalid");
    }
    EXPECT_TRUE(fake.launched.empty());
}

TEST(DesktopUrlLauncher, RefusesLinksThatCannotBeOpenedAnywhere) {
    DesktopUrlLauncher desktop;
    EXPECT_TRUE(desktop.canLaunch(QUrl("https://www.example.invalid")));
    EXPECT_TRUE(desktop.canLaunch(QUrl("tel:+000000000001")));
    EXPECT_FALSE(desktop.canLaunch(QUrl("no scheme here")));
    EXPECT_FALSE(desktop.canLaunch(QUrl()));
}

}  // namespace
}  // namespace korvex
