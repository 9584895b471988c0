/*
 * Drives a real help screen through synthetic clicks and key presses, then checks what it shows,
 * which links it launches and how it is drawn. A test builds the screen through the fixture,
 * usually narrows the list to one topic and taps its card, then reads labels, palettes or grabbed
 * pixels. Links end in a fake launcher, whose record and preset results stand in for the system's.
 * The version reaches the screen only once the event loop runs, so tests that depend on it drain
 * events first. Support contacts and the assets folder are set for a test's length by scoped
 * objects created before the screen.
 */
#include "ui/screens/help_screen.h"
#include "core/assets_dir.h"
#include "core/theme/readable_colour.h"
#include "fake_url_launcher.h"
#include "platform/dialog_opener.h"
#include "support/look_checks.h"
#include "support/support_contacts_setting.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/screens/license_page.h"
#include "ui/tap_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvex {
namespace {

// The screen pointer is empty until a test calls open() or builds the screen itself. GoogleTest
// makes a new fixture for each test, so search text, open cards and launched links don't carry
// over.
class HelpScreenTest : public ::testing::Test {
protected:
    // Waits until the window is exposed, because the taps need visible widgets. That wait runs the
    // event loop, so a test that must see the state straight after construction can't use this
    // helper. A failed ASSERT here leaves only the helper, not the test that called it.
    void open(
        AppVersionSource version =
            [] {
                return AppVersion{"1.0.0", "1"};
            },
        int width = 1280, int height = 800) {
        screen = std::make_unique<HelpScreen>(launcher, nullptr, std::move(version));
        screen->resize(width, height);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // Checks that the button is visible before clicking, so a card hidden by the filter or a
    // closed panel fails here rather than in a later, less clear expectation.
    void tap(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Filters the list by the full title so that the card's header is at hand, then toggles it.
    // The title must exist: a function that returns a value can't use ASSERT, so the code goes on
    // to the header even after the failed expectation. The title stays in the search field, and
    // calling this on a card that is already open closes it.
    HelpTopicCard* openCard(const QString& title) {
        HelpTopicCard* card = screen->card(title);
        EXPECT_NE(card, nullptr);
        screen->searchField()->setText(title);
        tap(card->header());
        return card;
    }

    // Declared before the screen because members are destroyed in reverse order: the screen that
    // was given this launcher goes first.
    test::FakeUrlLauncher launcher;
    std::unique_ptr<HelpScreen> screen;
};

// The count label and the list of titles are checked separately, so a label that falls out of step
// with the list is caught. The 66 has to change along with the number of topics, here and in the
// filter test.
TEST_F(HelpScreenTest, StartsWithEveryTopicAndTheFixedTexts) {
    open();
    EXPECT_EQ(screen->countLabel()->text(), "66 topics");
    EXPECT_EQ(screen->shownTitles().size(), 66);
    EXPECT_EQ(screen->searchField()->placeholderText(), "Search topics...");
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_TRUE(screen->chip("All")->property("selected").toBool());
    auto* title = screen->findChild<QLabel*>("helpTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Help & Guide");
    EXPECT_FALSE(screen->emptyState()->isVisible());
}

TEST_F(HelpScreenTest, ChipsAndSearchFilterTheList) {
    const test::SupportContactsSetting set({.phone1 = "+44 20 7946 0001"});
    open();
    tap(screen->chip("Troubleshooting"));
    EXPECT_EQ(screen->countLabel()->text(), "7 topics");
    EXPECT_TRUE(screen->chip("Troubleshooting")->property("selected").toBool());
    EXPECT_FALSE(screen->chip("All")->property("selected").toBool());
    tap(screen->chip("Troubleshooting"));  // the selected chip stays selected
    EXPECT_EQ(screen->countLabel()->text(), "7 topics");

    // The chip and the search text apply together: of the 7 troubleshooting topics one matches,
    // and upper case finds it just as well. The label has no singular form, hence "1 topics".
    QTest::keyClicks(screen->searchField(), "PHONE");
    EXPECT_EQ(screen->shownTitles(), QStringList{"Contact Support"});
    EXPECT_EQ(screen->countLabel()->text(), "1 topics");

    // Changing the chip keeps the search text. "About Korvex" has no "phone" in its title, so its
    // presence also shows that the search looks beyond titles.
    tap(screen->chip("All"));
    EXPECT_TRUE(screen->shownTitles().contains("About Korvex"));

    screen->searchField()->clear();  // what the clear button does
    EXPECT_EQ(screen->countLabel()->text(), "66 topics");
}

TEST_F(HelpScreenTest, NoMatchShowsTheEmptyState) {
    open();
    QTest::keyClicks(screen->searchField(), "zq-nothing");
    EXPECT_EQ(screen->countLabel()->text(), "0 topics");
    EXPECT_TRUE(screen->emptyState()->isVisible());
    auto* text = screen->findChild<QLabel*>("helpEmptyText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "No topics found");
}

TEST_F(HelpScreenTest, ACardOpensAndClosesOnTap) {
    open();
    HelpTopicCard* card = openCard("Finals Mode");
    EXPECT_TRUE(card->isOpen());
    EXPECT_TRUE(card->content()->isVisible());
    // The numbers in the text agree with each other: 2 × 5 shots in series and 14 singles make the
    // 24.
    EXPECT_EQ(screen->shownBody("Finals Mode"),
              "5min sighting > 2x5 shots (250s each) > 14 singles (50s each)\n"
              "24 total shots. Not for 50m Free Pistol or Rifle Prone.");
    tap(card->header());
    EXPECT_FALSE(card->isOpen());
    EXPECT_FALSE(card->content()->isVisible());
}

// A topic's picture and its open and close arrows are the icon face's glyphs, drawn as icons:
// no text character stands in for them, and each shows against the card in both palettes.
TEST_F(HelpScreenTest, PicturesAndArrowsAreIconGlyphs) {
    open();
    // Each round must leave the card closed and the search empty. Both palettes use the same card,
    // so without the closing tap the second openCard would shut it and the open arrow would be
    // missing.
    for (const HelpScreenColors& colours : {HelpScreenColors::dark(), HelpScreenColors::light()}) {
        screen->applyColors(colours);
        HelpTopicCard* card = openCard("Finals Mode");
        test::drainEvents();
        auto* picture = card->findChild<QLabel*>("helpCardIcon");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->text(), QString(QChar(MaterialIcons::kStar)));
        EXPECT_EQ(QFontInfo(picture->font()).family(), AppFonts::iconFamily());
        EXPECT_EQ(card->arrow()->text(), QString(QChar(MaterialIcons::kExpandLess)));
        EXPECT_EQ(QFontInfo(card->arrow()->font()).family(), AppFonts::iconFamily());
        // Findings from the three checks are gathered and compared with an empty list once, so a
        // failure prints them all. The text mark check covers the whole screen, the other two just
        // this card.
        std::vector<test::LookFinding> found = test::checkTextMarks(screen.get());
        for (test::LookFinding& f : test::checkGlyphs(card))
            found.push_back(std::move(f));
        for (test::LookFinding& f : test::checkContrast(card))
            found.push_back(std::move(f));
        EXPECT_EQ(test::describe(found), std::vector<std::string>{});
        tap(card->header());
        EXPECT_EQ(card->arrow()->text(), QString(QChar(MaterialIcons::kExpandMore)));
        screen->searchField()->clear();
    }
}

// Builds the screen directly, since the wait in open() could already deliver the version and the
// "..." would never be seen. The first expectation must come before drainEvents(). The version and
// build number are then joined by a plus: "1.0.0" and "1" give "1.0.0+1".
TEST_F(HelpScreenTest, VersionIsPendingThenKnown) {
    screen = std::make_unique<HelpScreen>(launcher, nullptr, [] {
        return AppVersion{"1.0.0", "1"};
    });
    EXPECT_TRUE(screen->shownBody("Version & Updates").startsWith("Current version: ...\n\n"));
    test::drainEvents();
    EXPECT_TRUE(screen->shownBody("Version & Updates").startsWith("Current version: 1.0.0+1\n\n"));
}

TEST_F(HelpScreenTest, VersionIsUnknownWhenThePlatformFails) {
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // as returning void, which is no version source.
    open([]() -> std::optional<AppVersion> { throw std::runtime_error("no package info"); });
    test::drainEvents();
    EXPECT_TRUE(screen->shownBody("Version & Updates").startsWith("Current version: unknown\n\n"));
    // Drops the first screen before the second is made. Plain reassignment would construct the new
    // one while the old one still existed.
    screen.reset();
    open([] { return std::optional<AppVersion>{}; });
    test::drainEvents();
    EXPECT_EQ(screen->model().versionText(), "unknown");
}

TEST_F(HelpScreenTest, ContactRowsOpenTheirLinks) {
    const test::SupportContactsSetting set({.phone1 = "+44 20 7946 0001",
                                            .phone2 = "+44 20 7946 0002",
                                            .phone3 = "+44 20 7946 0003",
                                            .email = "help@club.example.org",
                                            .web = "club.example.org"});
    open();
    openCard("Contact Support");
    const auto rows = screen->contactRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(screen->shownBody("Contact Support"), "");  // the panel replaces the body

    tap(rows[0]);
    EXPECT_EQ(launcher.lastLink(), "tel:+442079460001");
    tap(rows[2]);
    EXPECT_EQ(launcher.lastLink(), "tel:+442079460003");
    tap(rows[3]);
    EXPECT_EQ(launcher.launched.back().first,
              UrlLauncherUtil::supportEmailUrl("help@club.example.org"));
    tap(rows[4]);
    EXPECT_EQ(launcher.lastLink(), "https://club.example.org");
    EXPECT_FALSE(screen->failureMessage()->isVisible());
}

// Only the contacts set show, each as its link; with none, one plain line says so and nothing
// can be tapped.
TEST_F(HelpScreenTest, TheContactPanelShowsOnlyTheContactsSet) {
    // The malformed case expects the same as the empty one: a value that can't be used as a
    // contact gives no row, and with no rows left the plain line appears.
    const struct {
        const char* name;
        test::SupportContactValues values;
        QStringList shown;
    } cases[] = {
        {"none", {}, {}},
        {"only mail", {.email = "help@club.example.org"}, {"help@club.example.org"}},
        {"malformed", {.phone1 = "x", .email = "help", .web = "ftp://club.example.org"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::SupportContactsSetting set(c.values);
        open();
        openCard("Contact Support");
        QStringList values;
        for (TapArea* row : screen->contactRows())
            values << row->findChild<QLabel*>("helpContactValue")->text();
        EXPECT_EQ(values, c.shown);
        auto* panel = screen->findChild<QWidget*>("helpContactPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(screen->shownBody("Contact Support"),
                  c.shown.isEmpty() ? "No support contact is configured for this station."
                                    : "");
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(panel->findChildren<QAbstractButton*>().isEmpty());
            auto* line = panel->findChild<QLabel*>("helpBody");
            ASSERT_NE(line, nullptr);
            EXPECT_TRUE(line->isVisible());
            EXPECT_FALSE(line->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        }
        // The screen goes before this round's contact setting does, and the next round builds a
        // new one under its own values.
        screen.reset();
    }
}

// The contact links read on the card in both palettes: the link blue on the light card, a
// lighter shade of it on the dark one (the blue itself stands at 2.7:1 there).
TEST_F(HelpScreenTest, ContactLinksReadOnTheCardInBothPalettes) {
    const test::SupportContactsSetting set({.phone1 = "+44 20 7946 0001",
                                            .email = "help@club.example.org",
                                            .web = "club.example.org"});
    open();
    openCard("Contact Support");
    auto* panel = screen->findChild<QWidget*>("helpContactPanel");
    ASSERT_NE(panel, nullptr);
    for (const HelpScreenColors& colors : {HelpScreenColors::dark(), HelpScreenColors::light()}) {
        screen->applyColors(colors);
        test::drainEvents();
        const auto faint = test::describe(test::checkContrast(panel));
        EXPECT_TRUE(faint.empty()) << ::testing::PrintToString(faint);
        const QColor link = screen->contactRows()[0]
                                ->findChild<QLabel*>("helpContactValue")
                                ->palette()
                                .color(QPalette::WindowText);
        // The contrast check alone would also pass white or grey text. Grey has equal channels, so
        // asking for blue to exceed red by more than 60 rules it out: with red at 100, blue must
        // be at least 161.
        EXPECT_GT(link.blue(), link.red() + 60) << link.name().toStdString() << " is no blue";
    }
}

TEST_F(HelpScreenTest, ALinkThatCannotBeOpenedShowsItsMessage) {
    const test::SupportContactsSetting set({.phone1 = "+44 20 7946 0001",
                                            .phone2 = "+44 20 7946 0002",
                                            .phone3 = "+44 20 7946 0003",
                                            .email = "help@club.example.org"});
    open();
    openCard("Contact Support");
    QSignalSpy failed(screen.get(), &HelpScreen::linkLaunchFailed);

    // The launcher refuses the link at the first question, so the message names the link itself.
    // The text on screen and the one carried by the signal must be the same.
    launcher.canLaunchResult = false;
    tap(screen->contactRows()[1]);
    EXPECT_TRUE(screen->failureMessage()->isVisible());
    EXPECT_EQ(screen->failureMessage()->text(), "Could not launch tel:+442079460002");
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Could not launch tel:+442079460002");

    // The system takes the link but has no program for it.
    launcher.canLaunchResult = true;
    launcher.launchResult = false;
    // Only contacts that are set get a row, so the mail row is at index 3 just because all three
    // phones are set. With one phone it would be at index 1. This failure has its own wording,
    // without the address.
    tap(screen->contactRows()[3]);
    EXPECT_EQ(screen->failureMessage()->text(), "Could not launch email client");

    screen->hideFailureMessage();  // the message timer's handler
    EXPECT_FALSE(screen->failureMessage()->isVisible());
}

TEST_F(HelpScreenTest, ViewLicensesOpensTheLicencePageWithNameAndVersion) {
    open();
    // Lets the version arrive before the licence page is opened, as the page is expected to show
    // "1.0.0+1" and not the pending dots.
    test::drainEvents();
    openCard("Open-Source Licenses");
    EXPECT_EQ(screen->shownBody("Open-Source Licenses"),
              "Korvex is built on open-source packages. The button below shows their full "
              "attribution list.");
    tap(screen->viewLicensesButton());
    auto* page = screen->findChild<LicensePage*>("licensePage");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>("licenseAppName")->text(), "Korvex");
    EXPECT_EQ(page->findChild<QLabel*>("licenseVersion")->text(), "1.0.0+1");
    page->close();
}

// A licence text opens in the same layer over the help screen: no window of its own, whatever
// the entry (the fonts' licences among them).
TEST_F(HelpScreenTest, ALicenceTextOpensInThePagesLayer) {
    // The old value is read by the member's initialiser, before the constructor body changes the
    // variable. Restoring it in the destructor also covers a failed ASSERT that leaves the test
    // early. A null value means the variable was not set at all, so it is removed again instead of
    // being set to nothing.
    struct SourceAssets {
        QByteArray previous = qgetenv(kAssetsDirVariable);
        SourceAssets() { test::useSourceAssets(); }
        ~SourceAssets() {
            if (previous.isNull())
                qunsetenv(kAssetsDirVariable);
            else
                qputenv(kAssetsDirVariable, previous);
        }
    } sourceAssets;
    open();
    test::drainEvents();
    openCard("Open-Source Licenses");
    tap(screen->viewLicensesButton());
    auto* page = screen->findChild<LicensePage*>("licensePage");
    ASSERT_NE(page, nullptr);
    auto windows = [] {
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown += w->isVisible() ? 1 : 0;
        return shown;
    };
    // Counted with the licence page already open, so a difference afterwards can come only from
    // opening the text.
    const int before = windows();
    const auto& components = openSourceComponents();
    // Finds the entry by the font file it covers, so reordering the components doesn't break the
    // test. Its position in the list is also the index of its button.
    const auto material = std::find_if(components.begin(), components.end(), [](const auto& c) {
        return c.fontFiles.contains("MaterialIcons-Regular.ttf");
    });
    ASSERT_NE(material, components.end());
    const int index = static_cast<int>(material - components.begin());
    // The entry may lie below the visible part of the list, so it is scrolled into view and the
    // move is processed before the tap.
    page->findChild<QScrollArea*>("licenseListArea")->ensureWidgetVisible(
        page->viewLicenseButton(index));
    test::drainEvents();
    tap(page->viewLicenseButton(index));
    EXPECT_TRUE(page->showsLicense());
    EXPECT_TRUE(page->licenseTextView()->isVisible());
    EXPECT_TRUE(page->licenseTextView()->toPlainText().contains("Apache License"));
    EXPECT_EQ(page->licenseTextView()->window(), screen.get());
    EXPECT_EQ(windows(), before);
    page->close();
}

// "View Licenses" is drawn in the page's palette in both themes: filled with the page's colour
// (not Qt's light button grey, on which the dark theme's light book vanished), its book standing
// out from that fill.
TEST_F(HelpScreenTest, ViewLicensesIsDrawnInThePagesColours) {
    open();
    test::drainEvents();
    openCard("Open-Source Licenses");
    // Relative luminance as WCAG defines it: each channel is made linear, then weighted by how
    // bright it looks. Black gives 0 and white 1.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
               0.0722 * channel(c.blue());
    };
    // Ordering the two by luminance makes the result independent of the argument order. It runs
    // from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const HelpScreenColors& colors : {HelpScreenColors::dark(), HelpScreenColors::light()}) {
        screen->applyColors(colors);
        test::drainEvents();
        QAbstractButton* button = screen->viewLicensesButton();
        ASSERT_NE(button, nullptr);
        const QImage image = button->grab().toImage();
        // Sampled near the right edge at mid-height, well away from the book on the left. The
        // comparison uses rgb(), which leaves alpha out.
        const QColor fill = image.pixelColor(image.width() - 6, image.height() / 2);
        EXPECT_EQ(fill.rgb(), colors.background.rgb()) << fill.name().toStdString();
        // The book, in the button's first third.
        double best = 1.0;
        // The best pixel decides, because the smoothed edges of a glyph blend into the fill and
        // would pull an average down. The search starts at 1.0, the lowest ratio there is.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 3; ++x)
                best = std::max(best, contrast(image.pixelColor(x, y), fill));
        EXPECT_GE(best, 3.0);
    }
}

// A disabled control's glyph fades one way wherever it is drawn: the shared glyph icons, the
// licences' book and the calendar's month arrows all keep the glyph's colour at the one faded
// alpha (disabledGlyph), none at an alpha of its own.
TEST_F(HelpScreenTest, DisabledGlyphsFadeAlikeOnEveryControl) {
    // Takes the highest alpha in the picture: smoothed edge pixels are weaker, and only fully
    // covered ones carry the glyph's own alpha.
    const auto strongest = [](const QPixmap& pixmap) {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qAlpha(image.pixel(x, y)));
        return most;
    };
    const int faded = qAlpha(disabledGlyph(0xFFFFFFFFu));
    // The fade multiplies the colour's own alpha: 255 × 0.38 = 96.9 gives 97, and 0x80, which is
    // 128, gives 48.64, rounded to 49 or 0x31. The red, green and blue bytes stay as they are.
    EXPECT_EQ(faded, 97);                                // 38 % of opaque
    EXPECT_EQ(disabledGlyph(0x80123456u), 0x31123456u);  // a translucent colour keeps its hue

    const QIcon shared = AppFonts::glyphIcon(MaterialIcons::kMenuBook, 18, Qt::white);
    EXPECT_EQ(strongest(shared.pixmap(QSize(18, 18), QIcon::Disabled)), faded);

    open();
    test::drainEvents();
    openCard("Open-Source Licenses");
    screen->applyColors(HelpScreenColors::dark());
    QAbstractButton* licenses = screen->viewLicensesButton();
    ASSERT_NE(licenses, nullptr);
    // The expected alpha is worked out from the theme's text colour, so it still holds if that
    // colour is itself translucent.
    EXPECT_EQ(strongest(licenses->icon().pixmap(licenses->iconSize(), QIcon::Disabled)),
              qAlpha(disabledGlyph(HelpScreenColors::dark().text.rgba())));

    QCalendarWidget calendar;
    calendarArrows(&calendar);
    // These are the object names QCalendarWidget gives its own month buttons, the only way to
    // reach them from outside. The calendar need not be shown, as the icons are rendered directly.
    for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
        auto* arrow = calendar.findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(arrow, nullptr) << name;
        EXPECT_EQ(strongest(arrow->icon().pixmap(arrow->iconSize(), QIcon::Disabled)), faded)
            << name;
    }
}

TEST_F(HelpScreenTest, BackActionAsksToClose) {
    open();
    QSignalSpy back(screen.get(), &HelpScreen::backRequested);
    tap(screen->backButton());
    // Escape is sent to the search field, so it must get through from there and not be swallowed
    // while typing. The screen only asks to close: it has to outlive the first request to make the
    // second.
    QTest::keyClick(screen->searchField(), Qt::Key_Escape);
    EXPECT_EQ(back.count(), 2);
}

TEST_F(HelpScreenTest, FollowsThePaletteAndTheWindowsSizeTier) {
    open();
    test::drainEvents();
    // Reads a pixel two in from the lower left corner, where the page's own background shows and
    // no card covers it.
    auto background = [&] { return screen->grab().toImage().pixelColor(2, screen->height() - 2); };
    EXPECT_EQ(background(), HelpScreenColors::dark().background);
    screen->applyColors(HelpScreenColors::light());
    EXPECT_EQ(background(), HelpScreenColors::light().background);

    // The same label is read after both resizes, so the screen must restyle its cards in place and
    // not rebuild them. Pixel sizes are whole numbers, so 19.2 reads as 19. The 33.28 for 2560 is
    // a share of 0.013, larger than the 0.01 used at 1920, and is raised to the lower bound of 36.
    auto* title = screen->card("Player Profiles")->findChild<QLabel*>("helpCardTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), 18);  // desktop body size
    screen->resize(1920, 1080);
    test::drainEvents();
    EXPECT_EQ(title->font().pixelSize(), 19);  // 1920 × 0.01 = 19.2
    screen->resize(2560, 1440);
    test::drainEvents();
    EXPECT_EQ(title->font().pixelSize(), 36);  // TV: 33.28 held to 36
}

}  // namespace
}  // namespace korvex
