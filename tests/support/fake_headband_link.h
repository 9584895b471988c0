#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headband_link.h"

namespace korvex::test {

// A headband link that records what it was asked and lets the test play the platform: scan
// results, the scan ending by itself, connections, frames, value and loss. Header-only (no new
// signals), so any test that links the platform library can use it.
class FakeHeadbandLink : public HeadbandLink {
public:
    bool supported = true;
    bool adapterOn = true;
    bool failScanStart = false;
    int scanStarts = 0;
    int scanStops = 0;
    int disconnects = 0;
    QString lastServiceUuid;
    QString lastConnectId;

    bool isSupported() const override { return supported; }
    bool isAdapterOn() const override { return adapterOn; }
    void startScan(const QString& serviceUuid) override {
        ++scanStarts;
        lastServiceUuid = serviceUuid;
        if (failScanStart)
            throw std::runtime_error("radio busy");
        results.clear();
        scanning = true;
        emit scanningChanged(true);
    }
    void stopScan() override {
        ++scanStops;
        scanning = false;  // like a platform that stops quietly when asked
    }
    bool isScanning() const override { return scanning; }
    std::vector<HeadbandAdvertisement> scanResults() const override { return results; }
    void connectTo(const QString& id) override { lastConnectId = id; }
    void disconnectFromDevice() override { ++disconnects; }

    // --- The platform's side ---
    void find(const QString& id, const QString& name) {
        results.push_back({id, name});
        emit resultsChanged();
    }
    void endScan() {
        scanning = false;
        emit scanningChanged(false);
    }
    void accept(const QString& name, int value) { emit connected(name, value); }
    void refuse(const QString& message) { emit failure(message); }
    void send(int focus, int distraction, bool blink = false) {
        QByteArray bytes(4, '\0');
        bytes[0] = 1;
        bytes[1] = static_cast<char>(focus);
        bytes[2] = static_cast<char>(distraction);
        bytes[3] = static_cast<char>(blink ? 1 : 0);
        emit frame(bytes);
    }
    void sendRaw(const QByteArray& bytes) { emit frame(bytes); }
    void battery(int value) { emit valueChanged(value); }
    void lose(const QString& reason) { emit linkLost(reason); }

    bool scanning = false;
    std::vector<HeadbandAdvertisement> results;
};

}  // namespace korvex::test
