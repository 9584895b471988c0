/*
 * Holds a fixed table of third-party components and builds the licence text of one of them from
 * files on disk. A caller picks an entry from the table and hands it to licenseText, which looks
 * up the entry's file names under licenseTextsFolder and joins their contents in the listed order.
 * The table stores only file names, so a wrong or missing one shows up when that text is
 * requested, not when the table is built.
 */
#include "core/help/open_source_components.h"

#include <QFile>

#include "core/assets_dir.h"
#include "core/logging/app_logger.h"

namespace korvex {

// Built on the first call and kept for the rest of the run, so callers may hold the reference or
// pointers to its entries. Each name in licenseFiles has to match a shipped file exactly, because
// a single unreadable one makes licenseText return nothing for the whole component.
const std::vector<OpenSourceComponent>& openSourceComponents() {
    static const std::vector<OpenSourceComponent> components{
        {QStringLiteral("Qt 6 (Core, Gui, Widgets, Network, Bluetooth, TextToSpeech)"),
         QStringLiteral("GNU Lesser General Public License v3.0"),
         QStringLiteral("https://www.qt.io/licensing/open-source-lgpl-obligations"),
         {QStringLiteral("Qt-Notice.txt"), QStringLiteral("LGPL-3.0.txt"),
          QStringLiteral("GPL-3.0.txt")},
         {}},
        {QStringLiteral("nlohmann/json"),
         QStringLiteral("MIT License"),
         QStringLiteral("https://github.com/nlohmann/json"),
         {QStringLiteral("nlohmann-json-MIT.txt")},
         {}},
        {QStringLiteral("SQLiteCpp"),
         QStringLiteral("MIT License"),
         QStringLiteral("https://github.com/SRombauts/SQLiteCpp"),
         {QStringLiteral("SQLiteCpp-MIT.txt")},
         {}},
        {QStringLiteral("SQLite"),
         QStringLiteral("Public Domain"),
         QStringLiteral("https://www.sqlite.org/copyright.html"),
         {QStringLiteral("SQLite-Public-Domain.txt")},
         {}},
        {QStringLiteral("QtKeychain"),
         QStringLiteral("BSD 2-Clause License"),
         QStringLiteral("https://github.com/frankosterfeld/qtkeychain"),
         {QStringLiteral("QtKeychain-BSD-2-Clause.txt")},
         {}},
        {QStringLiteral("Flite speech engine"),
         QStringLiteral("Flite License (BSD-style, Carnegie Mellon University)"),
         QStringLiteral("http://www.festvox.org/flite/"),
         {QStringLiteral("Flite-License.txt")},
         {}},
        {QStringLiteral("Iceland font"),
         QStringLiteral("SIL Open Font License 1.1"),
         QStringLiteral("https://fonts.google.com/specimen/Iceland"),
         {QStringLiteral("Iceland-OFL-1.1.txt")},
         {QStringLiteral("Iceland-Regular.ttf")}},
        {QStringLiteral("DejaVu Sans and DejaVu Sans Mono fonts"),
         QStringLiteral("Bitstream Vera Fonts License, DejaVu changes in the public domain"),
         QStringLiteral("https://dejavu-fonts.github.io/"),
         {QStringLiteral("DejaVu-Fonts-License.txt")},
         {QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf"),
          QStringLiteral("DejaVuSans-Oblique.ttf"), QStringLiteral("DejaVuSans-BoldOblique.ttf"),
          QStringLiteral("DejaVuSansMono.ttf"), QStringLiteral("DejaVuSansMono-Bold.ttf")}},
        {QStringLiteral("Liberation Sans, Mono and Serif fonts"),
         QStringLiteral("SIL Open Font License 1.1"),
         QStringLiteral("https://github.com/liberationfonts/liberation-fonts"),
         {QStringLiteral("Liberation-Fonts-OFL-1.1.txt")},
         {QStringLiteral("LiberationSans-Regular.ttf"), QStringLiteral("LiberationSans-Bold.ttf"),
          QStringLiteral("LiberationSans-Italic.ttf"), QStringLiteral("LiberationMono-Bold.ttf"),
          QStringLiteral("LiberationSerif-Bold.ttf")}},
        {QStringLiteral("Material Icons font"),
         QStringLiteral("Apache License 2.0"),
         QStringLiteral("https://github.com/google/material-design-icons"),
         {QStringLiteral("Material-Icons-Apache-2.0.txt")},
         {QStringLiteral("MaterialIcons-Regular.ttf")}},
    };
    return components;
}

QString licenseTextsFolder() {
    return assetsRoot() + QStringLiteral("/licenses");
}

// All or nothing: a file that fails discards the parts already gathered, so a caller can't show an
// incomplete licence as if it were complete. The files are read again on each call.
std::optional<QString> licenseText(const OpenSourceComponent& component) {
    // 72 dashes with an empty line above and below, built once.
    static const QString divider =
        QStringLiteral("\n\n") + QString(72, QLatin1Char('-')) + QStringLiteral("\n\n");
    QString text;
    for (const QString& name : component.licenseFiles) {
        const QString path = licenseTextsFolder() + QLatin1Char('/') + name;
        QFile file(path);
        QString part;
        // A file that can't be opened leaves part empty and so takes the same exit as an empty
        // one. Trimming makes a file of nothing but whitespace count as empty too, and leaves the
        // spacing between parts to the divider alone.
        if (file.open(QIODevice::ReadOnly))
            part = QString::fromUtf8(file.readAll()).trimmed();
        if (part.isEmpty()) {
            AppLogger::log(QStringLiteral("Licence text not readable: %1").arg(path).toStdString(),
                           "Licenses");
            return std::nullopt;
        }
        // Each part added is non-empty, so text is empty only before the first one. Qt's three
        // files therefore get two dividers, with none at the start or end.
        if (!text.isEmpty())
            text += divider;
        text += part;
    }
    // Reached only when the component lists no files at all; unlike a failed read, this isn't
    // logged.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace korvex
