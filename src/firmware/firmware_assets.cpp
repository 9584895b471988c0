/*
 * Locates the firmware folder and checks a manifest's file name and image checksum; the checks
 * work on text and bytes alone.
 */
#include "firmware/firmware_assets.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

namespace korvex::firmware_assets {

QString firmwareFolder() {
    // An unset variable and an empty one both read as an empty string, so either falls back to the
    // assets root.
    const QString configured = qEnvironmentVariable(kFirmwareDirVariable);
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return assetsRoot() + QStringLiteral("/firmware");
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // ':' covers drive letters and alternate data streams on Windows.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c == QChar(0))
            return false;
    }
    return true;
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool checksumMatches(const QString& checksumText, const QByteArray& bytes) {
    // The whole text must match the 64 hex digits, so a shortened checksum or surrounding spaces
    // fail.
    return checksumText.compare(sha256Hex(bytes), Qt::CaseInsensitive) == 0;
}

}  // namespace korvex::firmware_assets
