// The firmware manifest (a file beside the image; a wrong or foreign one must not lead anywhere):
// the update service's load of manifest.json, every text it shows of it, and the start of an
// update, which must send nothing to the target unless the image in the firmware folder has the
// manifest's size and checksum. The firmware folder is one per process and holds one image.
#include <QCryptographicHash>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/firmware_assets.h"
#include "firmware/firmware_link.h"
#include "firmware/ota_service.h"
#include "fuzz_support.h"

namespace {

using namespace korvex;

class RecordingLink : public FirmwareLink {
public:
    std::vector<std::string> sent;
    void sendCommand(const std::string& text) override { sent.push_back(text); }
    bool isConnected() const override { return true; }
    std::optional<DeviceInfo> deviceInfo() const override {
        DeviceInfo info;
        info.model = 2;
        info.firmwareNumber = 100;
        return info;
    }
};

QString folder() { return fuzz::processFolder() + QStringLiteral("/firmware"); }

// The image the seeds' manifests describe: "firmware.bin", 5000 bytes of a fixed pattern.
QByteArray image() {
    QByteArray bytes(5000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initialize(argc, argv);
    QDir().mkpath(folder());
    fuzz::writeFile(folder() + QStringLiteral("/firmware.bin"), image());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(folder() + QStringLiteral("/manifest.json"), fuzz::bytes(data, size));
    OtaService service(OtaSettings{folder(), {}});
    const std::optional<FirmwareManifest> manifest = service.loadManifest();
    if (!manifest)
        return 0;
    (void)manifest->toJson();
    (void)manifest->formattedVersion();
    (void)manifest->formattedSize();
    (void)manifest->toString();
    for (std::optional<long long> model : {std::optional<long long>{}, std::optional<long long>{2}})
        (void)manifest->isCompatibleWithModel(model);

    RecordingLink link;
    bool finished = false;
    service.startUpdate(link, [&](bool) { finished = true; });
    if (!link.sent.empty()) {
        static const QByteArray bytes = image();
        if (manifest->size != bytes.size() ||
            !firmware_assets::checksumMatches(QString::fromStdString(manifest->checksum), bytes) ||
            !firmware_assets::isPlainFileName(QString::fromStdString(manifest->filename)))
            fuzz::finding("an update started with an image the manifest does not describe");
    }
    service.reset();
    if (!finished)
        fuzz::finding("the update's done never ran");
    return 0;
}
