#include "ui/screens/license_page.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/assets_dir.h"
#include "core/help/open_source_components.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"

#include "qt_print.h"

namespace korvex {
namespace {

// The data folder pointed at the source tree's (or `folder`) for the test's length.
class AssetsAt {
public:
    explicit AssetsAt(const QString& folder = {}) : previous_(qgetenv(kAssetsDirVariable)) {
        if (folder.isEmpty())
            test::useSourceAssets();
        else
            qputenv(kAssetsDirVariable, folder.toUtf8());
    }
    ~AssetsAt() {
        if (previous_.isNull())
            qunsetenv(kAssetsDirVariable);
        else
            qputenv(kAssetsDirVariable, previous_);
    }

private:
    QByteArray previous_;
};

// A phrase the text of each licence the list names must hold: an entry that named one licence
// and shipped another's text fails here.
QString phraseOf(const QString& license) {
    static const std::vector<std::pair<QString, QString>> phrases{
        {"GNU Lesser General Public License v3.0", "GNU LESSER GENERAL PUBLIC LICENSE"},
        {"MIT License", "Permission is hereby granted, free of charge, to any person"},
        {"Public Domain", "dedicated to the\npublic domain"},
        {"BSD 2-Clause License", "2. Redistributions in binary form must reproduce"},
        {"Flite License (BSD-style, Carnegie Mellon University)",
         "CARNEGIE MELLON UNIVERSITY AND THE CONTRIBUTORS"},
        {"SIL Open Font License 1.1", "SIL OPEN FONT LICENSE Version 1.1"},
        {"Bitstream Vera Fonts License, DejaVu changes in the public domain",
         "DejaVu changes are in public domain"},
        {"Apache License 2.0", "Apache License\n                           Version 2.0"},
    };
    for (const auto& [name, phrase] : phrases) {
        if (name == license)
            return phrase;
    }
    return {};
}

TEST(OpenSourceComponents, EveryEntryShipsTheFullTextOfTheLicenceItNames) {
    AssetsAt source;
    QStringList named;
    for (const OpenSourceComponent& c : openSourceComponents()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_FALSE(c.license.isEmpty());
        EXPECT_TRUE(c.homepage.startsWith("http"));
        ASSERT_FALSE(c.licenseFiles.isEmpty());
        for (const QString& file : c.licenseFiles) {
            const QFileInfo info(licenseTextsFolder() + "/" + file);
            EXPECT_TRUE(info.isFile()) << file.toStdString();
            EXPECT_GT(info.size(), 200) << file.toStdString();
            named << file;
        }
        const auto text = licenseText(c);
        ASSERT_TRUE(text.has_value());
        const QString phrase = phraseOf(c.license);
        ASSERT_FALSE(phrase.isEmpty()) << "no phrase known for " << c.license.toStdString();
        EXPECT_TRUE(text->contains(phrase)) << c.license.toStdString();
    }
    // Qt's LGPL builds on the GPL, whose text must come with it.
    const auto qt = licenseText(openSourceComponents().front());
    ASSERT_TRUE(qt.has_value());
    EXPECT_TRUE(qt->contains("GNU GENERAL PUBLIC LICENSE\n                       Version 3"));
    // Every shipped text belongs to an entry, so none is left out of the page.
    named.removeDuplicates();
    named.sort();
    EXPECT_EQ(QDir(licenseTextsFolder()).entryList(QDir::Files, QDir::Name), named);
}

// Every font the program draws with, and every font file it ships, has its entry and licence.
TEST(OpenSourceComponents, EveryShippedFontHasAnEntry) {
    AssetsAt source;
    QSet<QString> covered;
    for (const OpenSourceComponent& c : openSourceComponents()) {
        for (const QString& file : c.fontFiles) {
            EXPECT_TRUE(QFileInfo(assetsRoot() + "/fonts/" + file).isFile()) << file.toStdString();
            covered << file;
        }
    }
    QStringList loaded{AppFonts::kDisplayFontFile, AppFonts::kIconFontFile,
                       AppFonts::kMonoFontFile};
    for (const char* file : AppFonts::kDefaultFontFiles)
        loaded << file;
    for (const char* file : AppFonts::kTextFontFiles)
        loaded << file;
    for (const QString& file : loaded)
        EXPECT_TRUE(covered.contains(file)) << file.toStdString();
    const QStringList shipped =
        QDir(assetsRoot() + "/fonts").entryList({"*.ttf", "*.otf", "*.woff", "*.woff2"});
    ASSERT_FALSE(shipped.isEmpty());
    for (const QString& file : shipped)
        EXPECT_TRUE(covered.contains(file)) << file.toStdString();
}

TEST(OpenSourceComponents, AMissingOrEmptyTextIsNoText) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AssetsAt empty(folder.path());
    const OpenSourceComponent& qt = openSourceComponents().front();
    EXPECT_FALSE(licenseText(qt).has_value());  // no "licenses" folder at all
    ASSERT_TRUE(QDir(folder.path()).mkpath("licenses"));
    for (const QString& file : qt.licenseFiles) {
        QFile f(folder.path() + "/licenses/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file == qt.licenseFiles.last() ? "  \n" : "text");
    }
    EXPECT_FALSE(licenseText(qt).has_value());  // its last part empty
}

class LicensePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<LicensePage>("Korvex", "1.0.0+1");
        page->resize(560, 640);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    AssetsAt source;
    std::unique_ptr<LicensePage> page;
};

// Each entry's "View License" shows that component's licence as plain text, and the back arrow
// returns to the list; nothing opens a window of its own.
TEST_F(LicensePageTest, EachEntryShowsItsOwnLicenceTextAndComesBack) {
    const auto& components = openSourceComponents();
    const auto names = page->findChildren<QLabel*>("licenseEntryName");
    ASSERT_EQ(names.size(), static_cast<qsizetype>(components.size()));
    auto* back = page->findChild<QAbstractButton*>("licenseBack");
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < static_cast<int>(components.size()); ++i) {
        SCOPED_TRACE(components[i].name.toStdString());
        EXPECT_EQ(names[i]->text(), components[i].name);
        QAbstractButton* view = page->viewLicenseButton(i);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->text(), "View License");
        test::drainEvents();
        QTest::mouseClick(view, Qt::LeftButton);
        ASSERT_TRUE(page->showsLicense());
        QPlainTextEdit* text = page->licenseTextView();
        EXPECT_TRUE(text->isVisible());
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->toPlainText(), licenseText(components[i]).value_or("(none)"));
        EXPECT_EQ(page->findChild<QLabel*>("licenseTextTitle")->text(), components[i].name);
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_FALSE(page->showsLicense());
        EXPECT_TRUE(view->isVisible());
    }
    // Qt's licence is one of the entries; no "About Qt" box of its own.
    for (auto* button : page->findChildren<QAbstractButton*>())
        EXPECT_NE(button->text(), "About Qt");
}

TEST_F(LicensePageTest, ALongTextScrollsAndAMissingOneSaysWhereToFindIt) {
    page->showLicense(0);  // Qt: the LGPL and the GPL, some 800 lines
    test::drainEvents();
    QPlainTextEdit* text = page->licenseTextView();
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);  // from its start

    QTemporaryDir empty;
    AssetsAt nowhere(empty.path());
    page->showLicense(1);
    EXPECT_EQ(text->toPlainText(),
              "The license text could not be read. It is available at "
              "https://github.com/nlohmann/json.");
}

}  // namespace
}  // namespace korvex
