/*
 * Drives the focus analysis page, the trimmed shot card and the focus history page through their
 * public widgets and compares texts, geometry and rendered pixels with figures worked out by hand.
 * The page tests store sessions and samples through the database helper, push a page onto a
 * Navigator, let the event loop run the deferred load, then look child widgets up by object name.
 * Expected values follow from the numbers in storeSession and storeHistory, so changing those
 * generators means recomputing the expectations. Two later test groups, for the insight glyphs and
 * the shot card, need no database and load the fonts themselves.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

#include "database_test_support.h"
#include "focus/ui/focus_history_screen.h"
#include "focus/ui/focus_icons.h"
#include "focus/ui/lumivo_analysis_screen.h"
#include "focus/ui/trimmed_shot_card.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/navigator.h"

namespace korvex {
namespace {

// Base time in milliseconds since the epoch. Series, shots and samples are placed at offsets from
// it, so shots and samples can be matched on one time axis.
constexpr std::int64_t kT0 = 1'700'000'000'000;

// Collects the text of each label under `w` that is not hidden. isVisibleTo asks about visibility
// relative to the window, so a label scrolled out of view still counts.
QStringList labelTexts(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w->window()))
            out << l->text();
    return out;
}

// Colour `argb` at `alpha` laid over the opaque `under`.
QColor over(unsigned argb, int alpha, unsigned under) {
    const QColor c = QColor::fromRgba(argb), u = QColor::fromRgba(under);
    // Integer blend, rounded down: a channel of 200 at alpha 25 over 30 gives (200 * 25 + 30 *
    // 230) / 255 = 46. Callers compare with a tolerance, so the lost fraction does not matter.
    const auto mix = [&](int a, int b) { return (a * alpha + b * (255 - alpha)) / 255; };
    return QColor(mix(c.red(), u.red()), mix(c.green(), u.green()), mix(c.blue(), u.blue()));
}

// Each channel must lie within the tolerance on its own; a large error in one is not averaged away
// by the other two.
bool near(QRgb got, const QColor& want, int tolerance = 12) {
    return std::abs(qRed(got) - want.red()) <= tolerance &&
           std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance;
}

// Counts the statements run on a database connection while it lives.
class StatementCounter {
public:
    // SQLite keeps one trace callback per connection, so this replaces one set earlier, and two
    // counters on the same database would not both count. The address of this object is handed to
    // SQLite, so the object must stay where it is while it counts, and the database must outlive
    // it.
    explicit StatementCounter(SQLite::Database& db) : handle_(db.getHandle()) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }
    // A mask of 0 with no callback switches tracing off; otherwise the next statement would write
    // through a pointer to a dead object.
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    int count = 0;

private:
    static int onStatement(unsigned, void* self, void*, void*) {
        ++static_cast<StatementCounter*>(self)->count;
        return 0;
    }
    sqlite3* handle_;
};

// A player with stored sessions whose series carry focus levels and samples.
class FocusPages : public ::testing::Test, public test::DatabaseFixture {
protected:
    void SetUp() override {
        // The asset location is set before the fonts are loaded, since text widths and glyph
        // checks depend on the fonts found there.
        test::useSourceAssets();
        AppFonts::ensureLoaded();
        test::addPlayer(db(), "p1");
        player = Player{
            .id = "p1", .name = "Ana Shooter", .pin = "1234", .eventType = EventType::airRifle10m};
        nav.resize(1024, 768);
        // This plain widget is the bottom of the stack, which is why a page's back button is
        // expected to leave a depth of 1.
        nav.push([] { return new QWidget; });  // the review the page is opened from
        nav.show();
    }

    // Six series of ten shots, 6 s apart; series 1-5 with samples at 10 Hz (the first three at
    // focus 85, the next two at 25), series 6 without. Shots carry the focus of their moment.
    std::vector<Series> storeSession(const std::string& id, const std::string& start,
                                     bool focusOnShots = true) {
        // The samples are stored whatever `focusOnShots` says; that flag affects just the shots in
        // the returned series, which are not written to the database here.
        test::addSession(db(), id, "p1", start, 600.5);
        std::vector<Series> series;
        sql::Rows rows;
        for (int s = 0; s < 6; ++s) {
            Series one{.id = id + "-" + std::to_string(s), .sessionId = id, .index = s};
            const std::int64_t begin = kT0 + s * 100'000;
            const double level = s < 3 ? 85 : 25;
            // Scores follow focus: the first three series score 10 and the others 8 or 9, so the
            // correlation over all shots is positive. Shots fall 10 s to 64 s after the series
            // begins, inside the 75 s covered by the samples.
            for (int k = 0; k < 10; ++k) {
                const int score = s < 3 ? 10 : 8 + k % 2;
                one.shots.push_back(Shot{
                    .score = score,
                    .decimalScore = score + 0.1 * (k % 8),
                    .isInnerTen = s < 3 && k % 3 == 0,
                    .timestamp = DateTime::fromMillisecondsSinceEpoch(begin + 10'000 + k * 6'000),
                    .focusLevel =
                        focusOnShots ? std::optional<double>(level + k % 4) : std::nullopt});
            }
            if (s < 5)
                for (int i = 0; i < 750; ++i)
                    rows.push_back({{"session_id", id},
                                    {"series_id", one.id},
                                    {"timestamp", begin + 100 * i},
                                    {"focus", level + (i % 7) - 3},
                                    {"distraction", 20},
                                    {"blink_detected", i % 100 == 0 ? 1 : 0}});
            series.push_back(std::move(one));
        }
        // An ASSERT macro cannot be used here because it returns without a value and this function
        // returns the series.
        EXPECT_TRUE(helper().insertFocusSamplesBatch(rows));
        return series;
    }

    // Returns without running the event loop, so a test can look at the loading state first and
    // call settle() for the loaded page. `hasFocus` chooses between the analysis and the
    // promotional page.
    LumivoAnalysisScreen* openAnalysis(const std::vector<Series>& series, std::optional<Player> who,
                                       bool hasFocus, const std::string& sessionId = "s1") {
        auto* page = static_cast<LumivoAnalysisScreen*>(nav.push([&] {
            return new LumivoAnalysisScreen(sessionId, series, who, hasFocus, {&helper(), &nav});
        }));
        return page;
    }

    // The pixel at `point` of `w` as the window shows it (a widget's own grab lacks what lies under
    // it).
    QRgb shownPixel(QWidget* w, QPoint point) {
        // Scrolls each enclosing scroll area until the widget is in view; a widget outside the
        // viewport would not appear in the window's picture. Events are then processed so the new
        // position is in effect before the grab.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p))
                scroll->ensureWidgetVisible(w, 0, 0);
        QApplication::processEvents();
        const QImage window = nav.grab().toImage();
        // The grab is in device pixels while widget positions are in logical ones. At a ratio of
        // 2, the point (100, 50) is read at pixel (200, 100).
        const double ratio = window.width() / static_cast<double>(nav.width());
        const QPoint at = w->mapTo(&nav, point);
        return window.pixel(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio));
    }

    // The second pass handles work that is still queued after the first. Callers rely on the
    // deferred load being finished when this returns.
    void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Resizes the window through the screen sizes and gathers clipped texts and missing glyphs at
    // each. Events run before measuring so that the layout fits the new size. Tests that go on to
    // check pixels set 1024 x 768 again and look their widgets up anew, because a page may rebuild
    // its children on a resize.
    std::vector<std::string> textProblems(QWidget* page) {
        return test::atEachSize(&nav, test::screenSizes(), [&] {
            QApplication::processEvents();
            auto found = test::clippedTexts(page);
            for (auto& line : test::missingGlyphs(page))
                found.push_back(line);
            return found;
        });
    }

    Player player;
    // Members are destroyed before base classes, so the navigator goes before the database fixture
    // whose helper its pages point to.
    Navigator nav;
};

// ---- Promotional page -------------------------------------------------------------------------

TEST_F(FocusPages, PromoPageForASessionWithoutFocusReadsNothing) {
    storeSession("s1", "2024-05-01T10:00:00.000", false);
    // Created after the samples are stored, so the inserts are not counted. The database does hold
    // focus data for this session, which makes a count of zero meaningful.
    StatementCounter statements(db());
    auto* page = openAnalysis({}, player, false);
    settle();
    EXPECT_EQ(statements.count, 0);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->timelineSegment(true), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("focusTitle")->text(), "Lumivo");
    const QStringList texts = labelTexts(page);
    for (const char* t :
         {"EEG Focus Tracking\nfor Competitive Shooters", "Real-time focus % at every shot",
          "Full series timeline graphs with shot markers",
          "Pre-shot focus buildup analysis (10s window)", "Blink detection at critical moments",
          "Focus-score correlation insights", "Connect a Lumivo headband to unlock this analysis"})
        EXPECT_TRUE(texts.contains(t)) << t;
    EXPECT_EQ(page->findChildren<QPushButton*>().size(), 1);  // the way back only
    for (const auto& line : textProblems(page))
        ADD_FAILURE() << line;

    // The badge's disc runs from indigo at its top left to purple at its bottom right.
    QWidget* badge = page->findChild<QWidget*>("promoBadge");
    ASSERT_NE(badge, nullptr);
    const QImage picture = badge->grab().toImage();
    const double ratio = picture.width() / 160.0;
    // The disc spans (20, 20) to (140, 140); points beside the glyph, inside the disc.
    const auto gradientAt = [](double x, double y) {
        // Position along the diagonal, 0 at (20, 20) and 1 at (140, 140), hence the division by
        // 120 + 120. For (42, 60) it is (22 + 40) / 240 = 0.258, which gives red 92 + 0.258 * 50 =
        // 105.
        const double t = ((x - 20) + (y - 20)) / 240;
        const QColor a(0x5C, 0x6B, 0xC0), b(0x8E, 0x24, 0xAA);
        const auto mix = [t](int u, int v) {
            return static_cast<int>(std::lround(u + t * (v - u)));
        };
        return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
    };
    // Both points are about 43 from the centre (80, 80), within the radius of 60, and lie on
    // opposite sides of it, so a flat fill or a reversed gradient would fail at one of them at
    // least.
    for (const QPointF point : {QPointF(42, 60), QPointF(118, 100)}) {
        const QRgb got =
            picture.pixel(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
        EXPECT_TRUE(near(got, gradientAt(point.x(), point.y()), 16)) << std::hex << got;
    }

    page->findChild<QPushButton*>("focusBack")->click();
    EXPECT_EQ(nav.depth(), 1);
}

// ---- Analysis page ----------------------------------------------------------------------------

TEST_F(FocusPages, AnalysisLoadsAfterItIsShownAndShowsEverySection) {
    // Three sessions with samples are stored because the way into the history, checked at the end,
    // is missing with two.
    const auto series = storeSession("s1", "2024-05-03T10:00:00.000");
    storeSession("s2", "2024-05-01T10:00:00.000");
    storeSession("s3", "2024-05-02T10:00:00.000");
    StatementCounter statements(db());
    auto* page = openAnalysis(series, player, true);
    EXPECT_TRUE(page->isLoading());
    EXPECT_NE(page->findChild<QProgressBar*>("analysisLoading"), nullptr);
    EXPECT_EQ(statements.count, 0);  // the spinner is up before the read
    ASSERT_NE(page->timelineSegment(true), nullptr);
    EXPECT_TRUE(page->timelineSegment(true)->isChecked());
    settle();
    ASSERT_FALSE(page->isLoading());
    EXPECT_EQ(page->findChild<QLabel*>("focusTitle")->text(), "Lumivo Analysis");

    const auto cards = page->findChildren<QWidget*>("seriesCard");
    ASSERT_EQ(cards.size(), 6);
    EXPECT_EQ(cards[0]->findChild<QLabel*>("seriesTitle")->text(), "Series 1");
    // The figure comes from the samples, not the shots: the shots of this series average 85 + 1.3,
    // which would read 86%.
    EXPECT_EQ(cards[0]->findChild<QLabel*>("seriesFocus")->text(), "Avg Focus: 85%");
    EXPECT_EQ(cards[3]->findChild<QLabel*>("seriesFocus")->text(), "Avg Focus: 25%");
    EXPECT_EQ(cards[5]->findChild<QLabel*>("seriesFocus")->text(), "No focus data");
    EXPECT_NE(cards[5]->findChild<QLabel*>("seriesNoData"), nullptr);
    EXPECT_EQ(page->findChildren<QWidget*>("seriesTimeline").size(), 5);

    ASSERT_NE(page->findChild<QWidget*>("correlationCard"), nullptr);
    // All six series supply points, since the shots of the sixth carry a focus level even though
    // it has no samples.
    ASSERT_NE(page->findChild<QLabel*>("correlationCaption"), nullptr);  // 60 points
    EXPECT_TRUE(page->findChild<QLabel*>("correlationCaption")
                    ->text()
                    .startsWith("Higher focus correlates"));
    const auto tiles = page->findChildren<QWidget*>("insightTile");
    ASSERT_EQ(tiles.size(), static_cast<int>(page->loaded().figures.insights.size()));
    ASSERT_FALSE(tiles.empty());
    QStringList chips;
    for (QWidget* chip : page->findChildren<QWidget*>("statChip"))
        chips << chip->property("label").toString() + "=" +
                     chip->findChild<QLabel*>("chipValue")->text();
    EXPECT_EQ(chips.size(), 9);
    // 8 blinks in each of the five series with samples make 40.
    EXPECT_TRUE(chips.contains("Total Blinks=40")) << chips.join(", ").toStdString();
    // Three series at focus 85 with 750 samples of 0.1 s each: 3 * 75 s = 225 s.
    EXPECT_TRUE(chips.contains("High Focus Time=225s")) << chips.join(", ").toStdString();
    // The highest level is 85 + 3 = 88, first reached at k = 3, the fourth shot. Later shots with
    // the same level do not replace it.
    EXPECT_TRUE(chips.contains("Best Focus Shot=#4: 10 @ 88%")) << chips.join(", ").toStdString();
    for (const auto& line : textProblems(page))
        ADD_FAILURE() << line;

    // The first series is drawn in green (focus 85), the fourth in red (25) and never green.
    nav.resize(1024, 768);
    settle();
    const auto timelines = page->findChildren<QWidget*>("seriesTimeline");
    const auto colourCount = [](const QImage& image, const std::function<bool(QRgb)>& test) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    // The limits are loose enough to accept blended edge pixels, yet no colour can satisfy both
    // tests: green needs a green value above 140 and red one below 90.
    const auto green = [](QRgb c) { return qGreen(c) > 140 && qRed(c) < 110 && qBlue(c) < 110; };
    const auto red = [](QRgb c) { return qRed(c) > 190 && qGreen(c) < 90 && qBlue(c) < 90; };
    const QImage high = timelines[0]->grab().toImage(), low = timelines[3]->grab().toImage();
    EXPECT_GT(colourCount(high, green), 100);
    EXPECT_GT(colourCount(low, red), 100);
    EXPECT_EQ(colourCount(low, green), 0);

    // A chip is filled with its colour at alpha 25 over the card.
    QWidget* focusChip = nullptr;
    for (QWidget* chip : page->findChildren<QWidget*>("statChip"))
        if (chip->property("label").toString() == "Total Blinks")
            focusChip = chip;
    ASSERT_NE(focusChip, nullptr);
    // Sampled 4 pixels in from the right edge at half height, to read the fill and not the text.
    // The expected colour is a blend with the card, so the pixel must come from the window and not
    // from a grab of the chip.
    const QRgb chipFill =
        shownPixel(focusChip, QPoint(focusChip->width() - 4, focusChip->height() / 2));
    EXPECT_TRUE(near(chipFill, over(lumivo_analysis::kLightRed, 25, lumivo_analysis::kCard)))
        << std::hex << chipFill;

    // Three sessions with samples: the way into the history, for this player and session.
    QPushButton* trends = page->focusTrendsButton();
    ASSERT_NE(trends, nullptr);
    trends->click();
    auto* history = qobject_cast<FocusHistoryScreen*>(nav.top());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->playerId(), "p1");
    EXPECT_EQ(history->playerName(), "Ana Shooter");
    EXPECT_EQ(history->eventType(), EventType::airRifle10m);
    EXPECT_EQ(history->currentSessionId(), "s1");
}

TEST_F(FocusPages, TrimmedViewMakesOneCardPerShotForEverySeriesAtOnce) {
    const auto series = storeSession("s1", "2024-05-01T10:00:00.000");
    auto* page = openAnalysis(series, player, true);
    settle();
    page->timelineSegment(false)->click();
    EXPECT_FALSE(page->showFullTimeline());
    EXPECT_TRUE(page->timelineSegment(false)->isChecked());
    EXPECT_FALSE(page->timelineSegment(true)->isChecked());
    EXPECT_TRUE(page->findChildren<QWidget*>("seriesTimeline").empty());
    const auto cards = page->findChildren<TrimmedShotCard*>();
    ASSERT_EQ(cards.size(), 50);  // the five series with samples; the sixth says it has none
    EXPECT_EQ(cards[0]->texts().number, "#1");
    EXPECT_EQ(cards[9]->texts().number, "#10");
    // The star marks an inner ten, which storeSession sets on the first shot of this series (k =
    // 0).
    EXPECT_EQ(cards[0]->texts().score, "10.0*");
    // Two columns on a 1024 x 768 window, each card 1.6 times as wide as high, 8 apart.
    QApplication::processEvents();
    // Cards 0 and 1 share a row and card 2 starts the next one, so these checks cover the gap in
    // both directions. The ratio has a small tolerance because widths and heights are whole
    // pixels.
    EXPECT_EQ(cards[1]->x() - cards[0]->x(), cards[0]->width() + 8);
    EXPECT_NEAR(cards[0]->width() / static_cast<double>(cards[0]->height()), 1.6, 0.02);
    EXPECT_EQ(cards[2]->y() - cards[0]->y(), cards[0]->height() + 8);
    for (const auto& line : textProblems(page))
        ADD_FAILURE() << line;
    page->timelineSegment(true)->click();
    EXPECT_EQ(page->findChildren<QWidget*>("seriesTimeline").size(), 5);
}

TEST_F(FocusPages, ALargerWindowKeepsThePlaceReadTo) {
    const auto series = storeSession("s1", "2024-05-01T10:00:00.000");
    auto* page = openAnalysis(series, player, true);
    settle();
    // Looks the scroll bar up on each call, so no pointer is held across the resize, during which
    // the page may rebuild its content.
    const auto bar = [&] {
        return page->findChild<QScrollArea*>("analysisContent")->verticalScrollBar();
    };
    // Without something to scroll, value and maximum would both be 0 and the final comparison
    // would hold trivially.
    ASSERT_GT(bar()->maximum(), 0);
    bar()->setValue(bar()->maximum());
    nav.resize(1920, 1080);
    settle();
    EXPECT_GT(bar()->maximum(), 0);
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(FocusPages, EmptyStatesAndWhenTheHistoryIsOffered) {
    const auto series = storeSession("s1", "2024-05-01T10:00:00.000");
    storeSession("s2", "2024-05-02T10:00:00.000");

    // Two sessions with samples: no way into the history.
    auto* page = openAnalysis(series, player, true);
    settle();
    EXPECT_EQ(page->loaded().focusHistoryCount, 2);
    EXPECT_EQ(page->focusTrendsButton(), nullptr);

    // A guest: no history count read at all.
    storeSession("s3", "2024-05-03T10:00:00.000");
    page = openAnalysis(series, std::nullopt, true);
    settle();
    EXPECT_EQ(page->loaded().focusHistoryCount, 0);
    EXPECT_EQ(page->focusTrendsButton(), nullptr);

    // Samples but no focus level on any shot: the cards show the samples, the summary zeros and
    // dashes, no correlation and no insights.
    std::vector<Series> bare = series;
    for (Series& s : bare)
        for (Shot& shot : s.shots)
            shot.focusLevel.reset();
    page = openAnalysis(bare, player, true);
    settle();
    EXPECT_EQ(page->findChildren<QWidget*>("seriesTimeline").size(), 5);
    EXPECT_EQ(page->findChild<QWidget*>("correlationCard"), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>("insightsCard"), nullptr);
    QStringList values;
    for (QWidget* chip : page->findChildren<QWidget*>("statChip"))
        values << chip->findChild<QLabel*>("chipValue")->text();
    // The same stored samples gave 40 blinks and 225s in the full analysis; without a focus level
    // on the shots none of that reaches the summary.
    EXPECT_EQ(values, QStringList({"0.0%", "0.0%", "0%", "0s", "0", " - ", " - ", " - ", " - "}));

    // A stored row of the wrong kind: the page shows every series without data.
    db().exec(
        "INSERT INTO focus_samples (session_id, series_id, timestamp, focus, distraction) "
        "VALUES ('s1', 's1-0', 1, 'high', 20)");
    page = openAnalysis(series, player, true);
    settle();
    EXPECT_TRUE(page->loaded().failed);
    for (QWidget* card : page->findChildren<QWidget*>("seriesCard"))
        EXPECT_EQ(card->findChild<QLabel*>("seriesFocus")->text(), "No focus data");
    EXPECT_EQ(page->focusTrendsButton(), nullptr);
}

TEST(FocusInsightGlyphTest, EveryRemarksEmojiHasItsOwnGlyphInTheIconFont) {
    test::useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    const QFontMetrics icons(AppFonts::icons(24));
    // The emoji of the coaching remarks; no shipped font draws them.
    const std::pair<const char*, char16_t> table[] = {
        {"😴", FocusIcons::kBedtime},      {"💪", FocusIcons::kFitnessCenter},
        {"🎯", FocusIcons::kTrackChanges}, {"📊", FocusIcons::kBarChart},
        {"✅", FocusIcons::kCheckCircle},  {"💡", FocusIcons::kLightbulb},
        {"ℹ️", FocusIcons::kInfo},
    };
    for (const auto& [emoji, glyph] : table) {
        EXPECT_EQ(FocusIcons::insightGlyph(emoji), glyph) << emoji;
        // A mapped code point is of use just when the icon font can draw it, so the font is asked
        // as well as the mapping.
        EXPECT_TRUE(icons.inFontUcs4(glyph)) << emoji;
    }
    // Text outside the table falls back to the info glyph.
    EXPECT_EQ(FocusIcons::insightGlyph("?"), FocusIcons::kInfo);
}

// ---- Trimmed shot card ------------------------------------------------------------------------

TEST(TrimmedShotCardWidgetTest, TextsChartAndOutlineByFocus) {
    test::useSourceAssets();
    AppFonts::ensureLoaded();
    struct Case {
        const char* name;
        int score;
        bool innerTen;
        std::optional<double> focus;
        int samples;
        QString scoreText, focusText;
        unsigned focusColour;
        unsigned outline;
        int outlineAlpha;
        bool chart;
    };
    // The cases cover the chart's lower limit: two samples draw a chart, one shows the no-data
    // label instead. A missing focus level gives a dash and a faint outline of alpha 60 in place
    // of 180. The level 49.6 is shown rounded as 50% and the card is red.
    const Case cases[] = {
        {"inner ten at high focus", 10, true, 72, 3, "10.0*", "Fo: 72%", lumivo_analysis::kGreen,
         lumivo_analysis::kGreen, 180, true},
        {"no focus level, one sample", 9, false, std::nullopt, 1, "9.0", "Fo:  - ", 0xFF757575,
         lumivo_analysis::kGrey, 60, false},
        {"low focus", 8, false, 49.6, 2, "8.0", "Fo: 50%", lumivo_analysis::kRed,
         lumivo_analysis::kRed, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FocusSample> samples;
        for (int i = 0; i < c.samples; ++i)
            samples.push_back({kT0 - 5'000 + i * 2'000, 60.0 + i, false});
        QWidget window;
        window.resize(360, 240);
        auto* card = new TrimmedShotCard(3, c.score, c.innerTen, c.focus, samples, kT0, &window);
        // The fixed size matters: the ratio below divides by this width of 320.
        card->setGeometry(0, 0, 320, 200);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(card->numberLabel()->text(), "#3");
        EXPECT_EQ(card->scoreLabel()->text(), c.scoreText);
        EXPECT_EQ(card->focusLabel()->text(), c.focusText);
        EXPECT_EQ(card->texts().focusColor, c.focusColour);
        EXPECT_EQ(card->chart() != nullptr, c.chart);
        EXPECT_EQ(card->findChild<QLabel*>("noData") != nullptr, !c.chart);
        EXPECT_TRUE(test::clippedTexts(&window).empty());
        const QImage picture = card->grab().toImage();
        const double ratio = picture.width() / 320.0;
        // Reads 1.5 logical pixels in from the left edge at half height, where the outline runs.
        // The tolerance of 40 is wide because a thin line blends with its surroundings.
        const QRgb edge = picture.pixel(static_cast<int>(1.5 * ratio), picture.height() / 2);
        EXPECT_TRUE(near(edge, over(c.outline, c.outlineAlpha, focus_palette::kCardBackground), 40))
            << std::hex << edge;
    }
}

// ---- Focus history ----------------------------------------------------------------------------

class FocusHistoryPage : public FocusPages {
protected:
    // `n` sessions of the player, one day apart, each with `samples` samples at 50 + 5 i.
    void storeHistory(int n, int samples = 125) {
        // Session i has focus 50 + 5 i and total 600 + i, except h1, whose total is 0 to test the
        // missing score. The default 125 samples at 100 ms last 12.5 s. The date is built with one
        // digit for the day, so `n` must not exceed 9, and the fixed ids allow one call with
        // sessions per test.
        for (int i = 0; i < n; ++i) {
            const std::string id = "h" + std::to_string(i);
            test::addSession(db(), id, "p1", "2024-05-0" + std::to_string(i + 1) + "T10:00:00.000",
                             i == 1 ? 0.0 : 600 + i);
            sql::Rows rows;
            for (int k = 0; k < samples; ++k)
                rows.push_back({{"session_id", id},
                                {"series_id", id + "-0"},
                                {"timestamp", kT0 + 100 * k},
                                {"focus", 50.0 + 5 * i},
                                {"distraction", 20},
                                {"blink_detected", 0}});
            ASSERT_TRUE(helper().insertFocusSamplesBatch(rows));
        }
    }
    // Opens the page, checks that it starts in the loading state and returns it loaded. Without an
    // event, sessions of all events are taken; `current` names the session to be highlighted.
    FocusHistoryScreen* openHistory(std::optional<EventType> event = EventType::airRifle10m,
                                    const std::string& current = "h1") {
        auto* page = static_cast<FocusHistoryScreen*>(nav.push([&] {
            return new FocusHistoryScreen("p1", "Ana Shooter", event, current, &helper(), &nav);
        }));
        EXPECT_TRUE(page->isLoading());
        settle();
        EXPECT_FALSE(page->isLoading());
        return page;
    }
};

TEST_F(FocusHistoryPage, FewerThanThreeSessionsAskForMore) {
    struct Case {
        int sessions;
        const char* text;
        bool button;
    };
    // Both passes share one database, which works because the first stores nothing. No event is
    // passed, since the stored sessions are air pistol ones and the default event would filter
    // them out.
    for (const Case c :
         {Case{0, "3 more sessions with Lumivo data needed for trend analysis.", false},
          Case{2, "1 more session with Lumivo data needed for trend analysis.", true}}) {
        storeHistory(c.sessions);
        FocusHistoryScreen* page = openHistory(std::nullopt);
        ASSERT_NE(page->findChild<QLabel*>("insufficientText"), nullptr);
        EXPECT_EQ(page->findChild<QLabel*>("insufficientText")->text(), c.text);
        EXPECT_TRUE(labelTexts(page).contains("Keep training!"));
        EXPECT_EQ(page->overlayButton()->isVisible(), c.button);
        if (c.button) {
            EXPECT_EQ(page->overlayButton()->toolTip(), "Show score overlay");
            page->overlayButton()->click();
            EXPECT_TRUE(page->showScoreOverlay());
            EXPECT_EQ(page->overlayButton()->toolTip(), "Hide score overlay");
            EXPECT_TRUE(page->overlayButton()->styleSheet().contains("#ff4caf50"));
        }
        for (const auto& line : textProblems(page))
            ADD_FAILURE() << line;
        // Takes the page off the stack so the next pass starts from the same base widget.
        nav.popWithResult({}, page);
    }
}

TEST_F(FocusHistoryPage, ThreeOrMoreSessionsShowTheChartAndTheSessionsNewestFirst) {
    storeHistory(4);
    // Another event's session is left out; one stored without an event on the event's face stays.
    db().exec("UPDATE sessions SET eventType = 'airRifle10m', targetType = 'TargetType.airRifle' "
              "WHERE id IN ('h0', 'h1')");
    db().exec("UPDATE sessions SET eventType = NULL, targetType = 'TargetType.airRifle' "
              "WHERE id = 'h2'");  // h3 stays an air pistol session
    FocusHistoryScreen* page = openHistory();
    ASSERT_EQ(page->history().size(), 3u)
        << "the event filter: h0 and h1 of the event, h2 without one on its face";
    // The mean of h0, h1 and h2 is (50 + 55 + 60) / 3 = 55. Had h3 with its 65 slipped through the
    // filter, it would be 57.5.
    EXPECT_EQ(page->trend().message, "→ Focus: 55% avg (+0% recent trend)");
    EXPECT_EQ(page->findChild<QLabel*>("basedOn")->text(), "Based on 3 sessions (10m Air Rifle)");
    EXPECT_EQ(page->findChild<QLabel*>("historyPlayerName")->text(), "Ana Shooter");

    QStringList order;
    // The pattern matches both sessionTile and currentSessionTile, so the highlighted session
    // takes its place in the order being checked.
    for (QWidget* tile :
         page->findChildren<QWidget*>(QRegularExpression("^(current)?[sS]essionTile$")))
        order << tile->property("sessionId").toString();
    EXPECT_EQ(order, QStringList({"h2", "h1", "h0"}));
    QWidget* current = page->findChild<QWidget*>("currentSessionTile");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->property("sessionId").toString(), "h1");
    const QStringList currentTexts = labelTexts(current);
    EXPECT_TRUE(currentTexts.contains("May 2"));
    EXPECT_TRUE(currentTexts.contains("Avg Focus: 55%"));
    EXPECT_TRUE(currentTexts.contains("12s"));                // 125 samples
    // A total of 0 leaves the score out of the tile; h2, with 600 + 2, shows that it is otherwise
    // present.
    EXPECT_FALSE(currentTexts.join("|").contains("Score:"));  // both totals 0
    EXPECT_TRUE(labelTexts(page).contains("Score: 602"));
    for (const auto& line : textProblems(page))
        ADD_FAILURE() << line;

    // The session opened from is filled with indigo at alpha 30 and ringed in white on the chart.
    nav.resize(1024, 768);
    settle();
    current = page->findChild<QWidget*>("currentSessionTile");  // the page was laid out anew
    ASSERT_NE(current, nullptr);
    const QRgb tileFill = shownPixel(current, QPoint(current->width() - 3, current->height() / 2));
    EXPECT_TRUE(near(tileFill, over(FocusHistoryScreen::kIndigo, 30, lumivo_analysis::kBackground)))
        << std::hex << tileFill;
    QWidget* chart = page->findChild<QWidget*>("focusTrendChart");
    ASSERT_NE(chart, nullptr);
    const QImage picture = chart->grab().toImage();
    const double ratio = picture.width() / static_cast<double>(chart->width());
    // h1 is point 1 of 3, counted from the oldest. Moving 8 pixels right of its centre lands on
    // the ring around the point.
    const double x = FocusTrendPainter::pointX(1, 3, chart->width()) + 8;
    // The plot leaves 30 pixels free above and below and maps 100% to the top. With a chart 260
    // high, 55% lies at 30 + 200 * 0.45 = 120.
    const double y = 30 + (chart->height() - 60) * (1 - 55 / 100.0);
    const QRgb ring = picture.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    EXPECT_GT(qGray(ring), 200) << std::hex << ring;

    page->overlayButton()->click();
    // The button must reach the painter's own flag, since that is what the chart is drawn from.
    EXPECT_TRUE(page->chartPainter().showScoreOverlay);
    page->findChild<QPushButton*>("focusBack")->click();
    EXPECT_EQ(nav.depth(), 1);
}

}  // namespace
}  // namespace korvex
