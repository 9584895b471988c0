/*
 * Pins down two helpers: one turns text into a single usable file name part, the other accepts a
 * path only if it names an entry directly in an existing folder.
 */
#include "core/safe_file_name.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace korvex {
namespace {

struct NameCase {
    const char* input;
    const char* expected;
};

TEST(SafeFileNamePart, MendsWhatAFileSystemRefusesAndKeepsOtherLetters) {
    // A refused character becomes one underscore each, so the colon and backslash after C give
    // two; trailing dots and blanks go, and an empty remainder becomes "_".
    const NameCase cases[] = {
        {"Ann Marie", "Ann Marie"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"C:\\Users\\x", "C__Users_x"},
        {"a<b>c\"d|e?f*g", "a_b_c_d_e_f_g"},
        {"tab\there\nnl\rcr", "tab_here_nl_cr"},
        {".", "_"},
        {"..", "_"},
        {"name. . ", "name"},
        {"   ", "_"},
        {"", "_"},
        {"Łukasz Żółć 射撃", "Łukasz Żółć 射撃"},
        {"zero\u200bwidth", "zero_width"},
        {"nb\u00a0space", "nb_space"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(safeFileNamePart(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(SafeFileNamePart, CutsLongNamesWithoutSplittingASurrogatePair) {
    EXPECT_EQ(safeFileNamePart(QString(300, QLatin1Char('a'))).size(), 100);
    // 9 letters then an emoji (two UTF-16 units) across the cut at 10.
    const QString text = QStringLiteral("abcdefghi") + QString::fromUtf8("😀") + QStringLiteral("z");
    // The limit counts UTF-16 units: the emoji takes units 10 and 11, so the cut falls back to 9
    // letters.
    const QString cut = safeFileNamePart(text, 10);
    EXPECT_EQ(cut, QStringLiteral("abcdefghi"));
}

TEST(IsDirectlyInside, RefusesEverythingButAFileOfTheFolderItself) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkdir("inner"));
    const QString base = tmp.path() + "/inner";
    EXPECT_TRUE(isDirectlyInside(base, base + "/file.pdf"));
    // Going up and back into inner still counts, so the path is resolved before it is compared.
    EXPECT_TRUE(isDirectlyInside(base, base + "/../inner/file.pdf"));
    EXPECT_FALSE(isDirectlyInside(base, base + "/../file.pdf"));
    EXPECT_FALSE(isDirectlyInside(base, base + "/sub/file.pdf"));
    EXPECT_FALSE(isDirectlyInside(base, base + "/.."));
    // A folder that does not exist holds nothing.
    EXPECT_FALSE(isDirectlyInside(tmp.path() + "/missing", tmp.path() + "/missing/file"));
}

}  // namespace
}  // namespace korvex
