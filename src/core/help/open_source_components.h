#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace korvex {

// One open-source component the program is built on or ships (a library, a font), with its
// licence and the files of its licence text the program ships.
struct OpenSourceComponent {
    QString name;
    QString license;
    QString homepage;
    // Its licence text: these files of the "licenses" folder of the data folder, in order (Qt's
    // LGPL comes with the GPL it builds on).
    QStringList licenseFiles;
    // The files of the "fonts" folder it covers (empty for a library).
    QStringList fontFiles;
};

// The components, libraries first, then the shipped fonts.
const std::vector<OpenSourceComponent>& openSourceComponents();

// The folder of the shipped licence texts: "licenses" in the program's data folder.
QString licenseTextsFolder();

// The licence text of `component`: its files read as UTF-8 and joined, each but the first after
// a divider line. Empty when a file is missing, unreadable or empty (that is logged).
std::optional<QString> licenseText(const OpenSourceComponent& component);

}  // namespace korvex
