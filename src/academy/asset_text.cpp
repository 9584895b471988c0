/*
 * Looks a file up by its full path in a process-wide map and reads it from disk on a miss. One
 * mutex guards the map, and it is held only for the lookup and the insertion, so a slow read does
 * not block other threads. Failures are returned as text and not kept, so the next call tries the
 * disk again.
 */
#include "academy/asset_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <mutex>

#include "core/assets_dir.h"
#include "core/bounded_read.h"

namespace korvex::asset_text {

namespace {

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::map<QString, std::shared_ptr<const std::string>>& cache() {
    static std::map<QString, std::shared_ptr<const std::string>> c;
    return c;
}

}  // namespace

Result read(const std::string& path) {
    const QString full = QDir(assetsRoot()).filePath(QString::fromStdString(path));
    {
        std::lock_guard lock(cacheMutex());
        if (auto it = cache().find(full); it != cache().end())
            return {it->second, {}};
    }
    QFile file(full);
    if (!file.exists())
        return {nullptr, "file not found"};
    if (!file.open(QIODevice::ReadOnly))
        return {nullptr, "cannot open file: " + file.errorString().toStdString()};
    // A file of exactly the limit passes. The read below is bounded as well, because the size
    // reported here may no longer hold by then.
    if (file.size() > kMaxAssetBytes)
        return {nullptr, "file is larger than " + std::to_string(kMaxAssetBytes / (1024 * 1024)) +
                             " MiB (" + std::to_string(file.size()) + " bytes)"};
    const std::optional<QByteArray> bytes = readAtMost(file, kMaxAssetBytes);
    if (!bytes)
        return {nullptr,
                "file is larger than " + std::to_string(kMaxAssetBytes / (1024 * 1024)) + " MiB"};
    if (file.error() != QFileDevice::NoError)
        return {nullptr, "cannot read file: " + file.errorString().toStdString()};
    auto text = std::make_shared<const std::string>(bytes->constData(),
                                                    static_cast<std::size_t>(bytes->size()));
    std::lock_guard lock(cacheMutex());
    // Two threads may both miss and read the same file. emplace keeps the entry that came first,
    // and both callers get that one text.
    return {cache().emplace(full, text).first->second, {}};
}

void clearCache() {
    // Texts already handed out stay valid, since their holders share ownership.
    std::lock_guard lock(cacheMutex());
    cache().clear();
}

}  // namespace korvex::asset_text
