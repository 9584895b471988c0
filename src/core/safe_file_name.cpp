/*
 * Turns text from data into a usable part of a file name, and checks that a path lies right inside
 * a folder. The first replaces characters one for one, cuts, then trims the end; the second
 * compares resolved parent folders.
 */
#include "core/safe_file_name.h"

#include <QDir>
#include <QFileInfo>

namespace korvex {

namespace {

bool refusedInName(QChar c) {
    switch (c.unicode()) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            break;
    }
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
        return true;
    return c.isSpace() && c != QLatin1Char(' ');
}

}  // namespace

QString safeFileNamePart(const QString& text, int maxChars) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(refusedInName(c) ? QLatin1Char('_') : c);
    if (maxChars < 1)
        maxChars = 1;
    // Cutting comes before trimming because it can expose a dot: "ab.cd" cut to 3 is "ab.", then
    // "ab".
    if (out.size() > maxChars) {
        int cut = maxChars;
        if (out.at(cut - 1).isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    // Windows drops trailing dots and blanks, which would turn "a." into another file's name.
    while (!out.isEmpty() && (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' '))))
        out.chop(1);
    // Reached by empty input and by text of nothing but dots and blanks.
    if (out.isEmpty())
        return QStringLiteral("_");
    return out;
}

bool isDirectlyInside(const QString& folder, const QString& path) {
    // Empty when the folder does not exist, which refuses the path.
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty())
        return false;
    const QFileInfo info(path);
    // Only the parent is resolved, so the file itself need not exist yet.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString name = info.fileName();
    return !parent.isEmpty() && parent == base && !name.isEmpty() && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

}  // namespace korvex
