// A dialog or panel in the window's layer hangs off the window, not off the widget that opened it;
// it must still go with that widget, unanswered, since its answers reach what went with the
// opener.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "support/test_support.h"
#include "ui/layer_dialogs.h"
#include "ui/modal_overlay.h"

namespace korvex {
namespace {

using test::drainEvents;

TEST(DialogInLayer, GoesUnansweredWithTheWidgetThatOpenedIt) {
    for (const bool openerGoes : {false, true}) {
        SCOPED_TRACE(openerGoes ? "opener deleted" : "opener stays");
        QWidget window;
        window.resize(640, 480);
        window.show();
        auto* opener = new QWidget(&window);
        auto* dialog = new QDialog(opener);
        auto* yes = new QPushButton(QStringLiteral("Yes"), dialog);
        (new QVBoxLayout(dialog))->addWidget(yes);
        int pressed = 0;
        int finished = 0;
        // No context object: as a callback into the opener's collaborators is wired.
        QObject::connect(yes, &QPushButton::clicked, [&pressed] { ++pressed; });
        QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
        QObject::connect(dialog, &QDialog::finished, [&finished](int) { ++finished; });
        QPointer<ModalOverlay> layer = openDialogInLayer(dialog, opener, true);
        QPointer<QDialog> held(dialog);
        QPointer<QPushButton> button(yes);
        ASSERT_TRUE(layer && dialog->isVisible());
        EXPECT_EQ(dialog->parentWidget(), layer.data());

        if (openerGoes) {
            delete opener;
            // At once, before the event loop turns: the dialog is gone from sight and deaf.
            ASSERT_TRUE(held);
            EXPECT_FALSE(held->isVisible());
            EXPECT_FALSE(held->isEnabled());
        }
        if (button)
            button->click();
        if (openerGoes && held)
            QTest::keyClick(held, Qt::Key_Escape);
        drainEvents();
        EXPECT_EQ(pressed, openerGoes ? 0 : 1);
        EXPECT_EQ(finished, openerGoes ? 0 : 1);
        // Either way the layer and its dialog are deleted once the loop has turned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(layer);
        EXPECT_FALSE(held);
    }
}

TEST(DialogInLayer, AMessageNeverAnswersAnOpenerThatWent) {
    QWidget window;
    window.resize(640, 480);
    window.show();
    auto* opener = new QWidget(&window);
    int answers = 0;
    QDialog* message = showMessageInLayer(
        opener, {.title = QStringLiteral("Leave?"), .text = QStringLiteral("Sure?"),
                 .buttons = {QStringLiteral("No"), QStringLiteral("Yes")}},
        [&answers](int) { ++answers; });
    QPointer<QDialog> held(message);
    QPointer<QPushButton> yes = message->findChild<QPushButton*>("layerMessageButton1");
    ASSERT_TRUE(yes);
    auto* layer = qobject_cast<ModalOverlay*>(message->parentWidget());
    ASSERT_NE(layer, nullptr);
    delete opener;
    // The main answer, Escape and a press on the dimmed window: none of them reaches anyone.
    if (yes)
        yes->click();
    if (held) {
        QTest::keyClick(held, Qt::Key_Escape);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2));
    }
    drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(held);
}

// Any panel of the layer (a progress card, a form, a sheet) goes with the widget that opened it
// in the same way, quietly; one opened by the window itself stays until it is closed.
TEST(PanelInLayer, GoesQuietlyWithTheWidgetThatOpenedIt) {
    for (const bool byTheWindow : {false, true}) {
        SCOPED_TRACE(byTheWindow ? "opened by the window" : "opened by a screen");
        QWidget window;
        window.resize(640, 480);
        window.show();
        auto* screen = new QWidget(&window);
        QPointer<ModalOverlay> layer =
            new ModalOverlay(byTheWindow ? &window : screen, /*dismissible=*/true);
        auto* panel = new QPushButton(QStringLiteral("Working..."));
        layer->setPanel(panel);
        int dismissals = 0;
        int closings = 0;
        QObject::connect(layer, &ModalOverlay::dismissRequested, [&] { ++dismissals; });
        QObject::connect(layer, &ModalOverlay::closed, [&] { ++closings; });
        layer->open();
        ASSERT_TRUE(layer->isVisible());

        delete screen;
        if (byTheWindow) {
            drainEvents();
            ASSERT_TRUE(layer);
            EXPECT_TRUE(layer->isVisible());
            layer->closeOverlay();
            EXPECT_EQ(closings, 1);
            continue;
        }
        // At once: out of sight and deaf, with nobody told.
        ASSERT_TRUE(layer);
        EXPECT_FALSE(layer->isVisible());
        EXPECT_FALSE(layer->isEnabled());
        QTest::keyClick(layer, Qt::Key_Escape);
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(layer);
        EXPECT_EQ(dismissals, 0);
        EXPECT_EQ(closings, 0);
    }
}

}  // namespace
}  // namespace korvex
