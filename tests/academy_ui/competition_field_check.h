#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "academy/ui/competition_picker.h"
#include "pixel_check.h"
#include "support/look_checks.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"

namespace korvex::test {

// The picker's chosen name (the field's first line) at 1280x800, where it fits whole; in a
// narrower window, where it is cut to the field's width; and whole again once the window widens.
inline void expectNameElidedAtTheFieldsWidth(QWidget* screen, const QString& name) {
    auto* field = screen->findChild<competition_picker::CompetitionField*>("competitionField");
    ASSERT_TRUE(field);
    for (const QSize size : {QSize(1280, 800), QSize(480, 800), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        SCOPED_TRACE(field->width());
        screen->resize(size);
        QApplication::processEvents();
        QLabel* line = field->nameLabel();
        const QString shown = line->text();
        // The field keeps the whole name, whatever width it shows it in.
        EXPECT_EQ(field->lines().front(), name);
        EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(shown),
                  line->contentsRect().width());
        if (size.width() == 1280) {
            EXPECT_EQ(shown, name);
        } else {
            EXPECT_NE(shown, name);
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // The name's own beginning, cut: never another text.
            EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString();
        }
    }
}

// The picker's drop-down list `name` on the application's themed page: no style bevel (neither
// Qt's light one nor the grey one the page's palette would give it), the competition field's dark
// fill, its value in white at the field's size, and the icon face's arrow at its right end.
inline void expectDarkDropdown(QWidget* screen, const char* name) {
    applyAppTheme(screen, 16);
    QApplication::processEvents();
    auto* list = screen->findChild<competition_picker::DarkDropdown*>(name);
    ASSERT_TRUE(list) << name;
    ASSERT_GT(list->count(), 0);
    EXPECT_TRUE(list->isEnabled());
    for (const LookFinding& f : checkDefaultBevels(screen))
        ADD_FAILURE() << f.describe();
    const QColor fill = competition_picker::CompetitionField::darkLook().fill;
    const QImage shown = list->grab().toImage();
    EXPECT_TRUE(nearColour(drawnPixel(shown, QPoint(4, list->height() / 2)), fill.rgb(), 6))
        << colourName(drawnPixel(shown, QPoint(4, list->height() / 2))).toStdString();
    // White ink in the value's part of the field (left of the arrow).
    int lightest = 0;
    for (int y = 4; y < list->height() - 4; ++y)
        for (int x = 8; x < list->width() / 2; ++x)
            lightest = std::max(lightest, QColor(drawnPixel(shown, QPoint(x, y))).lightness());
    EXPECT_GE(lightest, 240);
    EXPECT_EQ(list->font().pixelSize(), competition_picker::kFieldPixels);
    QLabel* arrow = list->arrowLabel();
    ASSERT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->text(), QString(QChar(MaterialIcons::kArrowDropDown)));
    EXPECT_EQ(arrow->font().family(), AppFonts::icons(24).family());
    EXPECT_GT(arrow->geometry().left(), list->width() * 3 / 4);
    // Opened, its entries stand on the same dark fill, in white.
    list->showPopup();
    QApplication::processEvents();
    QWidget* popup = list->view();
    ASSERT_TRUE(popup->isVisible());
    const QImage open = popup->grab().toImage();
    std::vector<int> lightness;
    for (int y = 0; y < open.height(); ++y)
        for (int x = 0; x < open.width(); ++x)
            lightness.push_back(QColor(open.pixel(x, y)).lightness());
    std::sort(lightness.begin(), lightness.end());
    EXPECT_LT(lightness[lightness.size() / 2], 90);  // mostly the dark fill (or its lifted row)
    EXPECT_GE(lightness.back(), 240);                 // white entries
    list->hidePopup();
}

}  // namespace korvex::test
