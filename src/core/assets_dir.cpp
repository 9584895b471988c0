/*
 * Works out the data folder afresh on every call; nothing is cached.
 */
#include "core/assets_dir.h"

#include <QCoreApplication>
#include <QDir>

namespace korvex {

QString assetsRoot() {
    const QString configured = qEnvironmentVariable(kAssetsDirVariable);
    // A variable that is set but empty falls through to the default.
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/assets"));
}

}  // namespace korvex
