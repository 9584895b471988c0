/*
 * Checks the links UrlLauncherUtil builds and how it reports failure, with a fake launcher that
 * records each opened link beside its launch mode. Two outcomes are kept apart: a launch that was
 * tried and failed returns false, while a link that cannot be opened, or a mail without an
 * address, throws UrlLaunchError. The last test only asks DesktopUrlLauncher what it can open, so
 * no application starts.
 */
#include "ui/url_launcher_util.h"
#include "fake_url_launcher.h"

#include "qt_print.h"
#include "support/support_contacts_setting.h"

#include <gtest/gtest.h>

namespace korvex {
namespace {

TEST(UrlLauncherUtil, SupportMailHasTheSubjectAndAnEmptyBody) {
    EXPECT_EQ(UrlLauncherUtil::supportEmailUrl("help@club.example.org").toString(QUrl::FullyEncoded),
              "mailto:help@club.example.org?subject=Korvex%20Support%20Request&body=");
}

// The mail goes to the address this station's settings give, and to none when none is set.
TEST(UrlLauncherUtil, EmailOpensInTheDefaultWayToTheConfiguredAddress) {
    test::FakeUrlLauncher fake;
    UrlLauncherUtil util(fake);
    {
        // The address holds only for this block; once it ends no address is configured, which the
        // last part of the test relies on.
        const test::SupportContactsSetting set({.email = "help@club.example.org"});
        EXPECT_TRUE(util.launchSupportEmail());
        ASSERT_EQ(fake.launched.size(), 1u);
        EXPECT_EQ(fake.launched[0].second, LaunchMode::platformDefault);
        EXPECT_EQ(fake.launched[0].first,
                  UrlLauncherUtil::supportEmailUrl("help@club.example.org"));

        fake.launchResult = false;
        EXPECT_FALSE(util.launchEmail());
    }
    // Forgets the earlier launches, so the final check speaks only for the mail without an
    // address.
    fake.launched.clear();
    try {
        util.launchEmail();
        FAIL() << "a mail to no one was opened";
    } catch (const UrlLaunchError& e) {
        EXPECT_STREQ(e.what(), "Could not launch email client");
    }
    EXPECT_TRUE(fake.launched.empty());
}

TEST(UrlLauncherUtil, ExternalLinksOpenInAnOutsideApplication) {
    test::FakeUrlLauncher fake;
    UrlLauncherUtil util(fake);
    EXPECT_TRUE(util.launchExternalUrl("tel:+442079460001"));
    ASSERT_EQ(fake.launched.size(), 1u);
    EXPECT_EQ(fake.lastLink(), "tel:+442079460001");
    EXPECT_EQ(fake.launched[0].second, LaunchMode::externalApplication);
}

TEST(UrlLauncherUtil, LinksTheSystemCannotOpenFailWithTheirMessage) {
    test::FakeUrlLauncher fake;
    fake.canLaunchResult = false;
    UrlLauncherUtil util(fake);
    // An address is set so that the mail error comes from canLaunchResult and not from a missing
    // address.
    const test::SupportContactsSetting set({.email = "help@club.example.org"});
    try {
        util.launchEmail();
        FAIL() << "no error";
    } catch (const UrlLaunchError& e) {
        EXPECT_STREQ(e.what(), "Could not launch email client");
    }
    try {
        util.launchExternalUrl("https://club.example.org");
        FAIL() << "no error";
    } catch (const UrlLaunchError& e) {
        // The message names the link here, unlike the fixed wording for mail.
        EXPECT_STREQ(e.what(), "Could not launch https://club.example.org");
    }
    EXPECT_TRUE(fake.launched.empty());
}

TEST(DesktopUrlLauncher, RefusesLinksThatCannotBeOpenedAnywhere) {
    DesktopUrlLauncher desktop;
    EXPECT_TRUE(desktop.canLaunch(QUrl("https://club.example.org")));
    EXPECT_TRUE(desktop.canLaunch(QUrl("tel:+442079460001")));
    EXPECT_FALSE(desktop.canLaunch(QUrl("no scheme here")));
    EXPECT_FALSE(desktop.canLaunch(QUrl()));
}

}  // namespace
}  // namespace korvex
