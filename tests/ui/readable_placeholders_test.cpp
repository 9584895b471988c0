// A field's placeholder reads on the field: Qt draws it at half the text's strength, which on the
// program's light grey fields fell under the contrast text needs; the application-wide filter
// strengthens it when the field is polished and follows its style sheet when that changes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <memory>

#include "core/theme/readable_colour.h"
#include "support/test_support.h"
#include "ui/readable_placeholders.h"

namespace korvex {
namespace {

double placeholderContrast(QLineEdit& field, QRgb background) {
    const QColor drawn = field.palette().color(QPalette::Active, QPalette::PlaceholderText);
    return contrastRatio(drawnOver(drawn.rgba(), background), background);
}

TEST(ReadablePlaceholdersTest, ThePlaceholderReadsOnTheFieldAndFollowsItsTextColour) {
    installReadablePlaceholders(QCoreApplication::instance());
    QWidget page;
    auto* field = new QLineEdit(&page);
    field->setPlaceholderText(QStringLiteral("Password"));
    field->setStyleSheet(QStringLiteral("QLineEdit { color: #1F2937; background: #EDEDED; }"));
    page.show();
    test::drainEvents();
    EXPECT_GE(placeholderContrast(*field, 0xFFEDEDED), kReadableText);
    const QColor dark = field->palette().color(QPalette::Active, QPalette::PlaceholderText);
    EXPECT_EQ(dark.rgb(), QColor(0x1F, 0x29, 0x37).rgb()) << "the text's hue";
    EXPECT_LT(dark.alpha(), 255) << "fainter than typed text";

    // A theme switch gives the field light text on a dark background.
    field->setStyleSheet(QStringLiteral("QLineEdit { color: #F9FAFB; background: #303030; }"));
    test::drainEvents();
    EXPECT_GE(placeholderContrast(*field, 0xFF303030), kReadableText);
    // Its other colours still come from its style sheet and parents.
    EXPECT_EQ(field->palette().color(QPalette::Text).rgb(), QColor(0xF9, 0xFA, 0xFB).rgb());
}

}  // namespace
}  // namespace korvex
