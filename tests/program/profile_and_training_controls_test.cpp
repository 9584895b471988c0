// The profile's contact editor and PIN change, and the training sheet's drill buttons, as the
// program composes them and a user reaches them: the editor's place row and hand toggle, the
// PIN fields' counters, and the look of a start or stop the sheet cannot offer while the target
// is away.
#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/app_services.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "device_controls/ui/panel_kit.h"
#include "device_controls/ui/training_controls_panel.h"
#include "home/ui/home_screen.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_profile_screen.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "tour/tour_fixture.h"
#include "ui/segmented_choice.h"

namespace korvex::test {
namespace {

// The profile page of `p`: the match selector's player chip, "View Profile", the PIN.
PlayerProfileScreen* openProfile(Tour& t, const Player& p) {
    MatchSelectorScreen* selector = t.selectPlayer(p);
    if (!selector || !t.tap(QStringLiteral("playerChip"), selector) ||
        !t.tap(QStringLiteral("View Profile")))
        return nullptr;
    if (!t.shown<PinDialog>() || !t.type(QStringLiteral("pinField"), QStringLiteral("1234")) ||
        !t.tap(QStringLiteral("pinVerify")))
        return nullptr;
    return t.top<PlayerProfileScreen>();
}

QRect placeIn(const QWidget* w, const QWidget* in) {
    return QRect(w->mapTo(in, QPoint()), w->size());
}

TEST(ProfileDialogsTest, ContactEditorPutsStateBesideCountryAndStoresTheToggledHand) {
    Tour t;
    const Player p = t.addPlayer("Place Writer", EventType::airRifle10m);
    ASSERT_TRUE(p.isRightHanded);
    t.start();
    PlayerProfileScreen* screen = openProfile(t, p);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("editProfileInfo"), screen));
    QWidget* editor = t.shownNamed("contactEditor");
    ASSERT_NE(editor, nullptr);
    auto* state = editor->findChild<QLineEdit*>(QStringLiteral("state"));
    auto* country = editor->findChild<QLineEdit*>(QStringLiteral("country"));
    ASSERT_TRUE(state && country);
    EXPECT_EQ(state->text(), "Karnataka");
    EXPECT_EQ(country->text(), "India");

    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        t.window().resize(size);
        drainEvents();
        const QRect s = placeIn(state, editor);
        const QRect c = placeIn(country, editor);
        EXPECT_EQ(s.top(), c.top()) << size.width() << "x" << size.height();
        EXPECT_EQ(s.width(), c.width()) << size.width() << "x" << size.height();
        EXPECT_LT(s.right(), c.left()) << "State stands left of Country";
        // The pair spans the row the full-width fields above it take.
        const QRect club = placeIn(editor->findChild<QLineEdit*>(QStringLiteral("club")), editor);
        EXPECT_EQ(s.left(), club.left());
        EXPECT_EQ(c.right(), club.right());
    }

    // The add-player form's two-part toggle, not a drop-down.
    EXPECT_EQ(editor->findChild<QComboBox*>(), nullptr);
    auto* hand = editor->findChild<SegmentedChoice*>(QStringLiteral("hand"));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->currentIndex(), 0);
    ASSERT_EQ(hand->count(), 2);
    EXPECT_EQ(hand->segment(0)->text(), "Right");
    EXPECT_EQ(hand->segment(1)->text(), "Left");
    EXPECT_LT(hand->segment(0)->x(), hand->segment(1)->x());
    ASSERT_TRUE(t.tap(QStringLiteral("hand_Left"), editor));
    EXPECT_EQ(hand->currentIndex(), 1);
    ASSERT_TRUE(t.tap(QStringLiteral("saveContact"), editor));

    EXPECT_TRUE(waitUntil([&] { return !t.shownNamed("contactEditor", 0); }));
    const std::optional<Player> stored = t.services().database().getPlayerById(p.id);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isRightHanded);
    EXPECT_EQ(stored->state, "Karnataka");
    auto* shownHand = screen->findChild<QLabel*>(QStringLiteral("value_Dominant Hand"));
    ASSERT_NE(shownHand, nullptr);
    EXPECT_EQ(shownHand->text(), "Left");

    // Opened again, the toggle starts from the stored hand.
    ASSERT_TRUE(t.tap(QStringLiteral("editProfileInfo"), screen));
    editor = t.shownNamed("contactEditor");
    ASSERT_NE(editor, nullptr);
    hand = editor->findChild<SegmentedChoice*>(QStringLiteral("hand"));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->currentIndex(), 1);
}

TEST(ProfileDialogsTest, NewPinFieldsCountTheirDigitsAsTheCurrentPinDoes) {
    Tour t;
    const Player p = t.addPlayer("Pin Changer", EventType::airPistol10m);
    t.start();
    PlayerProfileScreen* screen = openProfile(t, p);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("changePin"), screen));
    QWidget* first = t.shownNamed("verifyCurrentPin");
    ASSERT_NE(first, nullptr);
    auto* currentCounter = first->findChild<QLabel*>(QStringLiteral("pinCounter"));
    ASSERT_NE(currentCounter, nullptr);
    ASSERT_TRUE(t.type(QStringLiteral("currentPin"), QStringLiteral("1234"), first));
    EXPECT_EQ(currentCounter->text(), "4/4");
    ASSERT_TRUE(t.tap(QStringLiteral("verifyCurrent"), first));
    QWidget* second = t.shownNamed("changePinDialog");
    ASSERT_NE(second, nullptr);

    struct Pair {
        const char* field;
        const char* counter;
    };
    for (const Pair pair :
         {Pair{"newPin", "newPinCounter"}, Pair{"confirmPin", "confirmPinCounter"}}) {
        SCOPED_TRACE(pair.field);
        auto* field = second->findChild<QLineEdit*>(QString::fromLatin1(pair.field));
        auto* counter = second->findChild<QLabel*>(QString::fromLatin1(pair.counter));
        ASSERT_TRUE(field && counter);
        EXPECT_TRUE(counter->isVisible());
        EXPECT_EQ(counter->text(), "0/4");
        EXPECT_EQ(counter->alignment() & Qt::AlignHorizontal_Mask,
                  currentCounter->alignment() & Qt::AlignHorizontal_Mask);
        // Under its own field, before the next label.
        EXPECT_GE(placeIn(counter, second).top(), placeIn(field, second).bottom());
        ASSERT_TRUE(t.tap(field, QString::fromLatin1(pair.field)));
        const Qt::Key digits[] = {Qt::Key_4, Qt::Key_3, Qt::Key_2, Qt::Key_1, Qt::Key_0};
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(field, digits[i]);
            drainEvents();
            // The fifth digit does not go in: the count stays at the field's limit.
            EXPECT_EQ(counter->text(), QString::number(std::min(i + 1, 4)) + "/4") << i;
        }
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(counter->text(), "3/4");
        QTest::keyClick(field, Qt::Key_1);
    }
    ASSERT_TRUE(t.tap(QStringLiteral("updatePin"), second));
    EXPECT_TRUE(t.services().database().verifyPlayerPin(p.id, "4321"));
}

// The colour most pixels of `image` have (a button's fill, around its text).
QRgb commonest(const QImage& image) {
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

double hueDegrees(QRgb c) {
    return QColor::fromRgb(c).hsvHueF() * 360.0;
}

// Unlinked, the sheet offers no drill: its starts and stops stay green and red, faded over the
// sheet in either theme, while its other buttons keep the panels' shared grey.
TEST(TrainingControlsLookTest, DisabledStartsAndStopsKeepTheirColourFaded) {
    Tour t;
    const Player p = t.addPlayer("Drill Watcher", EventType::airRifle10m);
    t.start();
    HomeScreen* home = t.openScoring(p, MatchMode::practice);
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("toolbarTraining"), home));
    auto* panel = t.shown<device_controls::TrainingControlsPanel>();
    ASSERT_NE(panel, nullptr);
    for (QToolButton* header : panel->sectionHeaders())
        ASSERT_TRUE(t.tap(header, header->text()));

    struct Drill {
        const char* text;
        QRgb fill;
    };
    const Drill drills[] = {{"Start Rhythm", 0xFF4CAF50},
                            {"Stop Rhythm", 0xFFF44336},
                            {"Start Stamina", 0xFF4CAF50},
                            {"Stop Stamina", 0xFFF44336}};
    const double a = device_controls::kFadedOpacity;
    for (const bool dark : {true, false}) {
        useTheme(ThemeService::instance(), dark);
        drainEvents();
        for (const Drill& d : drills) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + d.text);
            QPushButton* b = panel->button(QString::fromLatin1(d.text));
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(b->isVisible());
            EXPECT_FALSE(b->isEnabled());
            // As the sheet shows it: the fill laid over what lies beside the button at its
            // reduced opacity.
            const QRect place = placeIn(b, panel);
            const QImage shown = panel->grab(place).toImage();
            const QRgb behind = panel->grab(QRect(place.left() - 2, place.center().y(), 1, 1))
                                    .toImage()
                                    .pixel(0, 0);
            const QRgb fill = commonest(shown);
            const QColor want(qRound(qRed(d.fill) * a + qRed(behind) * (1 - a)),
                              qRound(qGreen(d.fill) * a + qGreen(behind) * (1 - a)),
                              qRound(qBlue(d.fill) * a + qBlue(behind) * (1 - a)));
            EXPECT_NEAR(qRed(fill), want.red(), 3);
            EXPECT_NEAR(qGreen(fill), want.green(), 3);
            EXPECT_NEAR(qBlue(fill), want.blue(), 3);
            EXPECT_NE(fill, d.fill);
            EXPECT_NEAR(hueDegrees(fill), hueDegrees(d.fill), 4.0);
            // A colour, not the near-grey of the shared disabled look.
            EXPECT_GT(QColor::fromRgb(fill).hsvSaturationF(), 0.15);
        }
        // The other actions of the sheet keep the shared disabled grey.
        QPushButton* apply = panel->button(QStringLiteral("Apply"));
        ASSERT_NE(apply, nullptr);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(QColor::fromRgb(commonest(panel->grab(placeIn(apply, panel)).toImage())),
                  QColor(0xE5, 0xE7, 0xEB));
    }
    useTheme(ThemeService::instance(), true);

    // Linked, they show their full colour.
    t.link(*home);
    ASSERT_TRUE(t.tap(QStringLiteral("close"), panel));
    ASSERT_TRUE(t.tap(QStringLiteral("toolbarTraining"), home));
    panel = t.shown<device_controls::TrainingControlsPanel>();
    ASSERT_NE(panel, nullptr);
    for (QToolButton* header : panel->sectionHeaders())
        ASSERT_TRUE(t.tap(header, header->text()));
    for (const Drill& d : drills) {
        if (QString::fromLatin1(d.text) == "Start Stamina")
            continue;  // waits for a mode
        SCOPED_TRACE(d.text);
        QPushButton* b = panel->button(QString::fromLatin1(d.text));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(commonest(panel->grab(placeIn(b, panel)).toImage()), d.fill);
    }
}

}  // namespace
}  // namespace korvex::test
