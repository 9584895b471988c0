// The program's prompts as main() composes them open in the window's dimming layer: the start's
// "Player Profiles Found" asks over the window, with its title inside the card, and only its
// buttons answer.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "app/app_root.h"
#include "app/app_services.h"
#include "support/test_support.h"
#include "tour/tour_fixture.h"
#include "ui/modal_overlay.h"

namespace korvex::test {
namespace {

TEST(DialogLayer, RestorePromptAsksInTheWindowsLayerAndOnlyItsButtonsAnswer) {
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "Restore" : "Skip");
        Tour tour;
        tour.start();
        std::optional<bool> answer;
        tour.services().rootServices().askRestore(&tour.window(), 3,
                                                   [&answer](bool r) { answer = r; });
        auto* dialog = qobject_cast<QDialog*>(tour.shownNamed("restoreProfilesDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isWindow());
        EXPECT_EQ(dialog->window(), &tour.window());
        auto* layer = qobject_cast<ModalOverlay*>(dialog->parentWidget());
        ASSERT_NE(layer, nullptr);
        QStringList texts;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            texts << l->text();
        EXPECT_TRUE(texts.contains("Player Profiles Found")) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(
            "Found 3 profile(s) from a previous install of Korvex.\n\nRestore them?"));
        // Neither Escape nor a press on the dimmed window answers.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
        drainEvents();
        EXPECT_FALSE(answer.has_value());
        EXPECT_TRUE(dialog->isVisible());
        tour.click(restore ? QStringLiteral("Restore") : QStringLiteral("Skip"), dialog);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, restore);
    }
}

}  // namespace
}  // namespace korvex::test
