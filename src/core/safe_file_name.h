#pragma once

#include <QString>

namespace korvex {

// One rule for every part of a file name that comes from data (player names, event labels, ids
// read from files): characters Windows or Linux refuse in a name (< > : " / \ | ? *), control
// characters and white space other than the blank become "_"; a part that would be "." or ".."
// or end in a dot or blank is mended; other letters (non-Latin too) stay. The result is cut to
// maxChars characters (never inside a surrogate pair) and is never empty ("_" then).
QString safeFileNamePart(const QString& text, int maxChars = 100);

// Whether path names a file directly inside folder (after resolving "." and ".." and symbolic
// links of the folder), so that a name built from data cannot reach anywhere else.
bool isDirectlyInside(const QString& folder, const QString& path);

}  // namespace korvex
