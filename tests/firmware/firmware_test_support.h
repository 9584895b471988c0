#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "firmware/debug_log.h"
#include "firmware/firmware_assets.h"
#include "firmware/firmware_link.h"
#include "support/test_support.h"

namespace korvex::test {

// A link that keeps what it is given to send and reports the identity a test sets.
class FakeFirmwareLink : public FirmwareLink {
public:
    void sendCommand(const std::string& text) override { sent.push_back(text); }
    bool isConnected() const override { return connected; }
    std::optional<DeviceInfo> deviceInfo() const override { return identity; }

    void setIdentity(std::optional<DeviceInfo> info) {
        identity = std::move(info);
        emit deviceInfoChanged();
    }
    // The sent commands, decoded.
    Json command(std::size_t i) const { return json::parse(sent.at(i)); }

    std::vector<std::string> sent;
    bool connected = true;
    std::optional<DeviceInfo> identity;
};

inline DeviceInfo identityOf(std::optional<long long> model, std::optional<long long> firmware) {
    DeviceInfo info;
    info.name = "KORVEX";
    info.model = model;
    info.firmwareNumber = firmware;
    info.connectionIp = "127.0.0.1";
    return info;
}

// A byte pattern of any length.
inline QByteArray imageOf(qsizetype length) {
    QByteArray bytes(length, '\0');
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char((i * 31 + 7) & 0xFF);
    return bytes;
}

// A firmware folder in a temp folder: a manifest and an image written as a test asks.
class FirmwareFolder {
public:
    FirmwareFolder() { QDir().mkpath(folder()); }

    QString folder() const { return QString::fromStdString(temp_.path("firmware")); }

    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(folder() + '/' + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    void writeManifestText(const std::string& text) const {
        writeFile(QStringLiteral("manifest.json"), QByteArray::fromStdString(text));
    }
    // The manifest of this image, as a valid one; tests change members before writing it.
    static Json manifestFor(const QByteArray& image, const std::string& filename = "image.bin") {
        return Json{{"version", 110},
                    {"versionString", "1.1.0"},
                    {"filename", filename},
                    {"size", image.size()},
                    {"checksum", firmware_assets::sha256Hex(image).toStdString()},
                    {"releaseNotes", "Test notes"},
                    {"releaseDate", "2024-05-01"},
                    {"compatibleModels", Json::array({1, 2})}};
    }
    // Writes the image as image.bin and its manifest (changed by edit first).
    void write(const QByteArray& image, const std::function<void(Json&)>& edit = {}) const {
        Json manifest = manifestFor(image);
        if (edit)
            edit(manifest);
        writeFile(QStringLiteral("image.bin"), image);
        writeManifestText(json::dump(manifest));
    }

private:
    TempFolder temp_;
};

// Collects the firmware debug lines while it lives.
class DebugLines {
public:
    DebugLines() {
        previous_ =
            firmware::setDebugSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~DebugLines() { firmware::setDebugSink(std::move(previous_)); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    firmware::DebugSink previous_;
};

}  // namespace korvex::test
