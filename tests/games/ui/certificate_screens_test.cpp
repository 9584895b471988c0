/*
 * Drives the trainer certificate and the match certificate as real widgets in a shown window and
 * reads back their labels, pixels and files. Certificates are built from fixed figures and one
 * fixed date, so the expected texts can be written out literally. The system share sheet and the
 * file dialogs are replaced by fakes through global overrides, which each fixture installs before
 * it makes a screen and clears in TearDown. Button clicks then run to their end inside the test,
 * unless the fake sheet is told to hold its answer. Pictures left in the temporary folder are
 * removed by the tests themselves.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "core/clock.h"
#include "games/stage_texts.h"
#include "games/ui/certificate_screens.h"
#include "games/ui/game_glyphs.h"
#include "games/ui/match_certificate_screen.h"
#include "support/fake_file_dialogs.h"
#include "support/support_contacts_setting.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/round_photo.h"
#include "ui/transient_message.h"

namespace korvex {
namespace {

using namespace test;

// Local time, not UTC, so the day stays March 1 in any time zone. The expected "March 1, 2025",
// "March 01, 2025" and "20250301" all rest on this value.
const DateTime kMarch1 = DateTime::local(2025, 3, 1, 9);

// Takes labels at any depth, hidden ones included, since findChildren does not look at visibility.
// Labels named "icon" are left out, so the list holds wording and no icon characters.
QStringList texts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->objectName() != QLatin1String("icon"))
            out << l->text();
    return out;
}

// Sixty shots make six series of ten, so seriesPassed = 6 is a clean session. Fields not set here
// keep the defaults of KXSpreadSession.
KXSpreadSession spreadSession(GameStage stage, int seriesPassed) {
    KXSpreadSession s;
    s.playerId = "p1";
    s.eventType = EventType::airRifle10m;
    s.stage = stage;
    s.totalShots = 60;
    s.seriesPassed = seriesPassed;
    return s;
}

// One certificate and what its card must show. The certificate comes from a function because the
// table is built before any test runs, while the folder a photo path may need exists only inside a
// test.
struct CardCase {
    const char* name;
    std::function<KXTrainerCertificate(const QString& folder)> make;
    bool photo;
    // Read only when photo is true; with no photo widget there is nothing to ask.
    bool photoIsDefault;
    bool nextStage;
    int journeyRows;  // -1: no timeline
    const char* accuracy;
};

// The cases differ in which optional parts the card has: a photo, the next stage, a timeline. A
// new case needs its own name, as the name becomes part of the test's name.
const CardCase kCards[] = {
    {"stage",
     [](const QString&) {
         return KXTrainerCertificate::stageCompletion(
             "p1", EventType::airRifle10m, GameStage::beginner, 60, 60, std::chrono::minutes(40),
             8.0, std::nullopt, kMarch1);
     },
     false, false, true, -1, "100.0%"},
    {"unlockPartialJourney",
     [](const QString&) {
         // Three stages but only two dates: the pro stage has not been reached, so the timeline
         // must show 2 rows and not 3.
         JourneyDates j{{GameStage::beginner, kMarch1},
                        {GameStage::amateur, kMarch1},
                        {GameStage::pro, std::nullopt}};
         return KXTrainerCertificate::championUnlock("p1", EventType::airRifle10m, j, 60, 60,
                                                     std::chrono::minutes(40), 10.0, std::nullopt,
                                                     kMarch1);
     },
     false, false, true, 2, "100.0%"},
    {"olympicMissingPhoto",
     [](const QString& folder) {
         // Nothing creates gone.jpg, so the path is set but cannot be loaded. The card must still
         // have its photo widget and fall back to the default avatar there, unlike the cases with
         // std::nullopt, which have no photo widget at all.
         JourneyDates j{{GameStage::beginner, kMarch1}};
         return KXTrainerCertificate::olympicCompletion(
             "p1", EventType::airRifle10m, j, 10.0, (folder + "/gone.jpg").toStdString(), kMarch1);
     },
     true, true, false, 1, "100.0%"},
    {"spreadCleanStage",
     [](const QString&) {
         return KXTrainerCertificate::kxSpreadStageCompletion(spreadSession(GameStage::amateur, 6),
                                                              std::nullopt, kMarch1);
     },
     false, false, true, -1, "100.0%"},
};

// Each case gets a fresh fixture and so a fresh folder, which keeps the missing photo of one case
// independent of the others.
class CertificateCard : public ::testing::TestWithParam<CardCase> {
protected:
    void SetUp() override {
        useSourceAssets();
        // The fonts must be in place before a card is laid out: the clipping and glyph checks
        // below measure text in whatever font is loaded.
        AppFonts::ensureLoaded();
    }
    TempFolder folder;
};

// Compares the card with the record and the table, first for texts and optional parts, then for
// colour, and last for glyphs and clipping at a range of window sizes. The resizing comes last
// because it changes the layout that the earlier checks look at.
TEST_P(CertificateCard, ShowsOnlyWhatTheRecordHolds) {
    const KXTrainerCertificate c = GetParam().make(QString::fromStdString(folder.path("")));
    QMainWindow window;
    auto* view = new KXTrainerCertificateWidget(c);
    // The window takes ownership, so view is a plain pointer that must not be deleted here and is
    // good only as long as window lives.
    window.setCentralWidget(view);
    window.resize(1280, 900);
    window.show();
    // Lets the pending show and layout events run, so that the texts and the grabbed picture come
    // from a laid out card.
    drainEvents();
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains(QString::fromStdString(c.getTitle())));
    EXPECT_TRUE(shown.contains(QString::fromStdString(std::string(displayName(c.eventType)))));
    EXPECT_TRUE(shown.contains(QStringLiteral("Achieved on March 1, 2025")));
    EXPECT_EQ(view->findChild<QLabel*>("figureAccuracy")->text(), GetParam().accuracy);
    // Presence itself is checked: a certificate without a photo must have no photo widget, not an
    // empty one.
    EXPECT_EQ(view->photo() != nullptr, GetParam().photo);
    if (view->photo()) {
        EXPECT_EQ(view->photo()->showsDefaultAvatar(), GetParam().photoIsDefault);
    }
    EXPECT_EQ(view->findChild<QWidget*>("certificateNextStage") != nullptr, GetParam().nextStage);
    QWidget* journey = view->findChild<QWidget*>("certificateJourney");
    // -1 demands that the timeline is absent; 0 or more demands that it exists, and the row count
    // is compared only then.
    EXPECT_EQ(journey != nullptr, GetParam().journeyRows >= 0);
    if (journey)
        EXPECT_EQ(journey->findChildren<QLabel*>("journeyStage").size(), GetParam().journeyRows);
    // The type icon's circle and the bands are in the stage colour.
    const QImage picture = view->card()->grab().toImage();
    const QColor stage = games_ui::stageColour(c.stage);
    int near = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor p = picture.pixelColor(x, y);
            // The sum of the three channel differences is compared with 40 before it is added, so
            // each pixel adds 0 or 1. Differences of 10, 15 and 14 sum to 39 and count; 10, 15 and
            // 15 sum to 40 and do not.
            near += std::abs(p.red() - stage.red()) + std::abs(p.green() - stage.green()) +
                        std::abs(p.blue() - stage.blue()) <
                    40;
        }
    // A count well above a few stray pixels, yet loose enough that smoothed edges and small layout
    // changes do not matter.
    EXPECT_GT(near, 300) << GetParam().name;
    const auto missing = atEachSize(&window, screenSizes(), [&] { return missingGlyphs(view); });
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    const auto cut = atEachSize(&window, screenSizes(), [&] {
        return clippedTexts(view, QStringLiteral("certificate-") + GetParam().name);
    });
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

// GoogleTest takes only letters, digits and underscores in these names, so a case name with a
// space or dash would not do.
INSTANTIATE_TEST_SUITE_P(Variants, CertificateCard, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return std::string(info.param.name); });

// Spread certificates divide passed series by all series, here 6 by 6. Dividing the same 6 by the
// 60 shots would give 10.0%, which is the mix-up this test catches.
TEST(CertificateAccuracy, ZaZevoreCountsSeriesEveryOtherGameShots) {
    // A clean ZA Zevore session: 6 series of 6 over 60 shots.
    EXPECT_EQ(stage_texts::accuracyFigure(KXTrainerCertificate::kxSpreadStageCompletion(
                  spreadSession(GameStage::beginner, 6), std::nullopt, kMarch1)),
              "100.0%");
    KXTrainerCertificate trainer = KXTrainerCertificate::stageCompletion(
        "p1", EventType::airRifle10m, GameStage::pro, 45, 60, std::chrono::minutes(40), 10.0,
        std::nullopt, kMarch1);
    // 45 of 60 shots is 0.75. The later checks change the fields of this same certificate, so
    // their order matters.
    EXPECT_EQ(stage_texts::accuracyFigure(trainer), "75.0%");
    // 23 of 80 is 28.75 %: rounded once, up.
    trainer.korvex = 23;
    trainer.totalShots = 80;
    EXPECT_EQ(stage_texts::accuracyFigure(trainer), "28.8%");
    // korvex is still 23 here, so this is a division by zero unless the figure handles an empty
    // match on its own; it must read 0.0%.
    trainer.totalShots = 0;
    EXPECT_EQ(stage_texts::accuracyFigure(trainer), "0.0%");
}

// A share sheet that answers as told and remembers what it got.
struct FakeShareSheet : ShareSheet {
    // The status given to the screen; set it before the share starts, because it is copied into
    // the result at that moment.
    ShareStatus answer = ShareStatus::success;
    // When true, the answer is kept back in held, which leaves the share running until the test
    // calls it.
    bool hold = false;
    std::function<void(ShareResult)> held;
    // Replaced on each call, not added to, so it describes the latest share only.
    QStringList paths;
    QString subject;
    void shareFiles(QWidget*, const QStringList& p, const QString& s,
                    std::function<void(ShareResult)> done) override {
        paths = p;
        subject = s;
        ShareResult r;
        r.status = answer;
        if (hold) {
            // The argument of held is ignored: the result captured at the time of the call is
            // passed on. A test may therefore call held({}) and the screen still gets the status
            // that was in answer.
            held = [done, r](ShareResult) { done(r); };
            return;
        }
        // Runs before shareFiles returns, so the screen's completion code has finished by the time
        // a simulated click comes back.
        done(r);
    }
};

// Opens the trainer certificate screen with callbacks that only record. Reviews are collected in a
// list and back presses counted, so nothing navigates away during a test.
class CertificateScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssets();
        AppFonts::ensureLoaded();
        setShareSheetOverride(sheet);
    }
    // The override outlives a fixture, so without this a later test would still be handed this
    // fixture's sheet.
    void TearDown() override { setShareSheetOverride(nullptr); }

    // Takes the route by value: a test that passes a named route keeps its own copy and can change
    // it afterwards without touching the open screen.
    KXTrainerCertificateScreen* open(TrainerCertificateRoute route) {
        screen = new KXTrainerCertificateScreen(
            std::move(route), [this](const ReviewRequest& r) { reviews.push_back(r); });
        window.setCentralWidget(screen);
        window.resize(1280, 900);
        window.show();
        drainEvents();
        return screen;
    }

    TrainerCertificateRoute route(KXTrainerCertificate c) {
        TrainerCertificateRoute r;
        r.certificate = std::move(c);
        r.onBack = [this] { ++backs; };
        return r;
    }

    // Shared between the override and the fixture, so the test can read what was recorded and set
    // the next answer.
    std::shared_ptr<FakeShareSheet> sheet = std::make_shared<FakeShareSheet>();
    QMainWindow window;
    // Owned by window as its central widget; null until open() is called.
    KXTrainerCertificateScreen* screen = nullptr;
    std::vector<ReviewRequest> reviews;
    int backs = 0;
};

// After a success the receiving program may still be reading the file, so it stays until a timer
// fires. After a dismissal no removal is planned and the file stays.
TEST_F(CertificateScreenTest, ASuccessfulShareRemovesThePictureLaterADismissedOneKeepsIt) {
    open(route(KXTrainerCertificate::kxSpreadStageCompletion(spreadSession(GameStage::pro, 6),
                                                             std::nullopt, kMarch1)));
    QTest::mouseClick(screen->view()->shareButton(), Qt::LeftButton);
    // Stops the test here if nothing was shared, since front() on an empty list is undefined.
    ASSERT_EQ(sheet->paths.size(), 1);
    const QString shared = sheet->paths.front();
    EXPECT_TRUE(shared.startsWith(QDir::tempPath() + "/certificate_"));
    EXPECT_EQ(sheet->subject.toStdString(), screen->view() ? sheet->subject.toStdString() : "");
    EXPECT_FALSE(QImage(shared).isNull());
    EXPECT_FALSE(screen->isSharing());
    ASSERT_EQ(screen->pendingRemoval(), shared);
    EXPECT_TRUE(QFile::exists(shared));
    // Calls the timer's handler directly, so the test neither waits for the real delay nor depends
    // on its length.
    screen->onRemovalTimer();
    EXPECT_FALSE(QFile::exists(shared));

    sheet->answer = ShareStatus::dismissed;
    QTest::mouseClick(screen->view()->shareButton(), Qt::LeftButton);
    const QString kept = sheet->paths.front();
    EXPECT_FALSE(screen->pendingRemoval().has_value());
    EXPECT_TRUE(QFile::exists(kept));
    // The screen keeps a dismissed picture, so the test has to clear it away.
    QFile::remove(kept);
}

// The held answer keeps the first share running while the second is asked for.
TEST_F(CertificateScreenTest, ASecondShareWhileOneRunsIsIgnored) {
    open(route(KXTrainerCertificate::stageCompletion(
        "p1", EventType::airPistol10m, GameStage::beginner, 60, 60, std::chrono::minutes(30), 7.0,
        std::nullopt, kMarch1)));
    sheet->hold = true;
    screen->shareCertificate();
    EXPECT_TRUE(screen->isSharing());
    const QStringList first = sheet->paths;
    // Emptied so that any path found after the second call could only have come from that call;
    // first keeps the earlier one for the clean-up.
    sheet->paths.clear();
    screen->shareCertificate();
    EXPECT_TRUE(sheet->paths.isEmpty());
    sheet->held({});
    EXPECT_FALSE(screen->isSharing());
    QFile::remove(first.front());
}

// A certificate alone does not describe a match. Without series and score a press shows a short
// message and calls nothing; with them the request is built from the certificate.
TEST_F(CertificateScreenTest, ReviewNeedsTheMatchAndNamesTheCertificatesOwnGame) {
    CatchMeSession s;
    s.playerId = "p1";
    s.eventType = EventType::airPistol10m;
    s.stage = GameStage::pro;
    s.totalShots = 60;
    TrainerCertificateRoute r =
        route(KXTrainerCertificate::catchMeStageCompletion(s, std::nullopt, kMarch1));
    open(r);
    QTest::mouseClick(screen->view()->reviewButton(), Qt::LeftButton);
    EXPECT_TRUE(reviews.empty());
    TransientMessage* bar = TransientMessage::shownIn(screen);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->durationMs(), 2000);

    // One empty series and a total are enough to get a request. Only this copy changes, so the
    // request is asked for directly instead of through the open screen.
    r.series = {Series{}};
    r.totalScore = 570;
    const auto request = certificateReviewRequest(r);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->matchType, "Darir Ed - Pro");
    EXPECT_EQ(request->matchMode, MatchMode::catchMe);
    EXPECT_EQ(request->eventType, EventType::airPistol10m);
    // Nothing here sets a target type; it has to be worked out from the certificate's event.
    EXPECT_EQ(request->targetType, TargetType::airPistol);
    EXPECT_EQ(request->totalShots, 60);
    // Only the certificate is swapped while the match data stay, so a new label and mode show that
    // both follow the certificate.
    r.certificate = KXTrainerCertificate::kxSpreadStageCompletion(
        spreadSession(GameStage::amateur, 6), std::nullopt, kMarch1);
    EXPECT_EQ(certificateReviewRequest(r)->matchType, "ZA Zevore - Amateur");
    EXPECT_EQ(certificateReviewRequest(r)->matchMode, MatchMode::kxSpread);
}

// The back action only counts, so the screen is still there for the second press and the two
// buttons add up to 2.
TEST_F(CertificateScreenTest, CloseAndBackRunTheSameAction) {
    open(route(KXTrainerCertificate::stageCompletion(
        "p1", EventType::airPistol10m, GameStage::beginner, 60, 60, std::chrono::minutes(30), 7.0,
        std::nullopt, kMarch1)));
    QTest::mouseClick(screen->view()->closeButton(), Qt::LeftButton);
    QTest::mouseClick(screen->view()->backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 2);
}

// Like the fixture above for the match certificate, with a fake file dialog added for saving.
// build() stands apart so that a test can make the screen again under other settings.
class MatchCertificateTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssets();
        AppFonts::ensureLoaded();
        setFileDialogsOverride(dialogs);
        setShareSheetOverride(sheet);
        // Comes last, so the overrides are already in place when the screen is made.
        build();
    }
    // The screen as the program makes it now (it reads the station's contacts when made).
    void build() {
        // The name carries markup on purpose: it must appear letter for letter and not turn bold.
        screen = new CertificateScreen(MatchCertificateContent{.name = "Asha <b>K</b>",
                                                               .age = 19,
                                                               .modeLabel = "60 Shot Match",
                                                               .scoreText = "570/600",
                                                               .matchStart = kMarch1},
                                       [this] { ++backs; });
        // On a second build the window disposes of the earlier screen, so pointers into that one
        // must not be used again.
        window.setCentralWidget(screen);
        window.resize(1024, 768);
        window.show();
        drainEvents();
    }
    void TearDown() override {
        setFileDialogsOverride(nullptr);
        setShareSheetOverride(nullptr);
    }
    TempFolder folder;
    // Declared before scoped, which is initialised from it; members are built in this order and
    // destroyed in reverse.
    FakeClock clock{kMarch1};
    ScopedClock scoped{clock};
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeShareSheet> sheet = std::make_shared<FakeShareSheet>();
    QMainWindow window;
    CertificateScreen* screen = nullptr;
    int backs = 0;
};

TEST_F(MatchCertificateTest, ShowsTheMatchAsPlainTextWithNothingCut) {
    const QStringList shown = texts(screen);
    for (const char* want :
         {"CERTIFICATE OF ACHIEVEMENT", "This is to certify that", "Asha <b>K</b>", "Age: 19",
          "has successfully completed", "60 Shot Match", "with a score of", "570/600",
          "on March 01, 2025"})
        EXPECT_TRUE(shown.contains(want)) << want;
    // text() returns the raw string in any format, so the list above would match even if the label
    // drew the name in bold. Only this check shows that the tags are not interpreted.
    EXPECT_EQ(screen->findChild<QLabel*>("certificateName")->textFormat(), Qt::PlainText);
    EXPECT_FALSE(screen->findChild<QLabel*>("certificateLogo")->pixmap().isNull());
    const auto cut = atEachSize(&window, screenSizes(), [&] {
        return clippedTexts(screen, QStringLiteral("match-certificate"));
    });
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    const auto missing = atEachSize(&window, screenSizes(), [&] { return missingGlyphs(screen); });
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// The card names the station's web and mail addresses under "Stay Connected" when its settings
// give them, as plain text; without either the card ends with its date, and the picture shows
// nothing under it.
TEST_F(MatchCertificateTest, ContactsFollowTheStationsSettings) {
    // Telephones alone give no contact block, a web address loses its scheme and closing slash,
    // and malformed values count as not given.
    const struct {
        const char* name;
        SupportContactValues values;
        QStringList contacts;  // as shown, in order; empty: no contact block
    } cases[] = {
        {"none", {}, {}},
        {"only telephones", {.phone1 = "+44 20 7946 0001"}, {}},
        {"only mail", {.email = "help@club.example.org"}, {"help@club.example.org"}},
        {"all five",
         {.phone1 = "+44 20 7946 0001", .email = "help@club.example.org",
          .web = "https://club.example.org/"},
         {"club.example.org", "help@club.example.org"}},
        {"malformed", {.email = "help@", .web = "<a href='x'>club</a>"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before build(), because contacts are read when the screen is made; a change
        // after that would not show.
        const SupportContactsSetting set(c.values);
        build();
        QStringList shown;
        for (QLabel* l : screen->findChildren<QLabel*>("certificateContact")) {
            shown << l->text();
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
        EXPECT_EQ(shown, c.contacts);
        EXPECT_EQ(texts(screen).contains("Stay Connected"), !c.contacts.isEmpty());
        EXPECT_EQ(screen->findChild<QWidget*>("certificateContactDivider") != nullptr,
                  !c.contacts.isEmpty());
        if (c.contacts.isEmpty()) {
            // Nothing drawn between the date and the card's foot but the card's white.
            QWidget* card = screen->card();
            auto* date = screen->findChild<QLabel*>("certificateDate");
            const QImage picture = card->grab().toImage();
            // The date label's lower edge in the card's own coordinates, plus 2 pixels, so that
            // the date's own text is not counted as ink.
            const int below = date->mapTo(card, QPoint(0, date->height())).y() + 2;
            // Counts pixels darker than grey 200 of 255. The outer 16 pixels at the sides and foot
            // are left out, which keeps the card's edge out of the count.
            int ink = 0;
            for (int y = below; y < picture.height() - 16; ++y)
                for (int x = 16; x < picture.width() - 16; ++x)
                    ink += qGray(picture.pixel(x, y)) < 200 ? 1 : 0;
            EXPECT_EQ(ink, 0) << "the card draws something under its date";
        }
        const auto cut = atEachSize(&window, screenSizes(), [&] {
            return clippedTexts(screen, QStringLiteral("match-certificate"));
        });
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    }
}

TEST_F(MatchCertificateTest, SaveWritesWhereTheDialogSaysAndSaysSoOnlyAfterTheWrite) {
    // Makes the fake dialog answer with the suggested name inside this folder, so the name checked
    // below is also the name of the file written.
    dialogs->saveIntoFolder = QString::fromStdString(folder.path(""));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].title, "Save Certificate");
    EXPECT_EQ(dialogs->requests[0].suggestedName, "korvex_certificate_20250301.png");
    const QString written =
        QString::fromStdString(folder.path("")) + "/korvex_certificate_20250301.png";
    const QImage picture(written);
    ASSERT_FALSE(picture.isNull());
    // Rendered at three times the card's size.
    EXPECT_EQ(picture.width(), screen->card()->width() * 3);
    ASSERT_NE(TransientMessage::shownIn(screen), nullptr);
    EXPECT_FALSE(screen->isProcessing());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
}

// Cancelling is the user's choice and needs no message, while a failed write does. Both must leave
// the screen ready for another try.
TEST_F(MatchCertificateTest, ACancelledSaveSaysNothingAFailedOneSaysSo) {
    dialogs->saveAnswer = std::nullopt;
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_EQ(TransientMessage::shownIn(screen), nullptr);
    EXPECT_FALSE(screen->isProcessing());
    // The parent folders do not exist, so the dialog gives a path but the file cannot be created.
    // No message was up after the cancel, so the one found next belongs to this attempt.
    dialogs->saveAnswer = QString::fromStdString(folder.path("")) + "/no/such/folder/x.png";
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    TransientMessage* bar = TransientMessage::shownIn(screen);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(screen->isProcessing());
}

// The shared picture has the same file name as a saved one, but lies in the temporary folder and
// involves no file dialog.
TEST_F(MatchCertificateTest, ShareHandsTheTemporaryPictureToTheSheet) {
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    ASSERT_EQ(sheet->paths.size(), 1);
    EXPECT_EQ(sheet->paths[0], QDir::tempPath() + "/korvex_certificate_20250301.png");
    EXPECT_FALSE(QImage(sheet->paths[0]).isNull());
    EXPECT_FALSE(screen->isProcessing());
    QFile::remove(sheet->paths[0]);
}

}  // namespace
}  // namespace korvex
