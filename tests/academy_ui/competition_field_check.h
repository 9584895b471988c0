#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "academy/ui/competition_picker.h"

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

}  // namespace korvex::test
