// A widget that stands for a button (a card, a row, a toggle line) answers the mouse as a push
// button does: a left click on it acts; a right or middle click, and a press dragged off and
// released outside, do nothing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "support/click_check.h"
#include "ui/click_gesture.h"

namespace korvex {
namespace {

using test::Gesture;

TEST(ClickGesture, AWidgetWithOnClickAnswersEachGestureAsAPushButton) {
    QWidget window;
    window.resize(400, 300);
    auto* column = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Button"), &window);
    auto* card = new QWidget(&window);
    // A label on the card: a press on it passes up to the card, as on a real card's texts.
    auto* text = new QLabel(QStringLiteral("Card text"), card);
    (new QVBoxLayout(card))->addWidget(text);
    column->addWidget(button);
    column->addWidget(card);
    int buttonClicks = 0;
    int cardClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });
    onClick(card, [&] { ++cardClicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Target {
        const char* name;
        QWidget* widget;
        const int* clicks;
    };
    const Target targets[] = {{"push button", button, &buttonClicks},
                              {"card", card, &cardClicks},
                              {"text on the card", text, &cardClicks}};
    for (const Target& t : targets) {
        for (const Gesture g : test::kGestures) {
            SCOPED_TRACE(std::string(t.name) + ", " + test::gestureName(g));
            const int before = *t.clicks;
            test::perform(g, t.widget, t.widget->rect().center());
            EXPECT_EQ(*t.clicks - before, test::buttonActsOn(g) ? 1 : 0);
        }
    }
}

TEST(ClickGesture, OnlyTheLeftPressThatCameDownInsideAndItsReleaseMakeAClick) {
    const QRectF area(0, 0, 100, 40);
    struct Step {
        QEvent::Type type;
        Qt::MouseButton button;
        QPointF at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool click;
    };
    const QPointF in(50, 20);
    const QPointF out(150, 20);
    const auto press = QEvent::MouseButtonPress;
    const auto release = QEvent::MouseButtonRelease;
    const Case cases[] = {
        {"left press and release inside",
         {{press, Qt::LeftButton, in}, {release, Qt::LeftButton, in}},
         true},
        {"a release without a press", {{release, Qt::LeftButton, in}}, false},
        {"pressed outside, released inside",
         {{press, Qt::LeftButton, out}, {release, Qt::LeftButton, in}},
         false},
        {"a right click while the left button is held leaves the left click",
         {{press, Qt::LeftButton, in},
          {press, Qt::RightButton, in},
          {release, Qt::RightButton, in},
          {release, Qt::LeftButton, in}},
         true},
        {"the second press of a double click",
         {{QEvent::MouseButtonDblClick, Qt::LeftButton, in}, {release, Qt::LeftButton, in}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickGesture gesture;
        bool clicked = false;
        for (const Step& s : c.steps) {
            const QMouseEvent e(s.type, s.at, s.at, s.button,
                                s.type == release ? Qt::NoButton : s.button, Qt::NoModifier);
            clicked = gesture.feed(e, area);
        }
        EXPECT_EQ(clicked, c.click);
        EXPECT_FALSE(gesture.pressPoint().has_value());
    }
}

}  // namespace
}  // namespace korvex
