#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace korvex {

// The focus headband's GATT service; its data and battery characteristics share the UUID with
// the last group 109109002 and 109109003.
inline constexpr const char* kHeadbandServiceUuid = "109face1-babe-109d-eadf-ace109109001";
inline constexpr const char* kHeadbandDataUuid = "109face1-babe-109d-eadf-ace109109002";
inline constexpr const char* kHeadbandBatteryUuid = "109face1-babe-109d-eadf-ace109109003";

// One headband seen by a scan.
struct HeadbandAdvertisement {
    QString id;    // the link's handle of it (a Bluetooth address, or the simulator's id)
    QString name;  // the advertised name ("LumiBand-...")
};

// The radio link to a focus headband: a scan filtered by the service UUID, one connection, and
// the raw frames and battery value it delivers. The bytes are decoded once, by the focus
// service, whatever link brought them. Every call returns at once; results arrive as signals.
class HeadbandLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HeadbandLink() override = default;

    virtual bool isSupported() const = 0;
    virtual bool isAdapterOn() const = 0;
    // Starts a scan without time limit for advertisements carrying `serviceUuid`. Throws
    // std::exception when the scan cannot start.
    virtual void startScan(const QString& serviceUuid) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;
    // What the running (or the last) scan found, each headband once.
    virtual std::vector<HeadbandAdvertisement> scanResults() const = 0;
    virtual void connectTo(const QString& id) = 0;
    virtual void disconnectFromDevice() = 0;

signals:
    void scanningChanged(bool scanning);
    // The scan found something new; scanResults() holds it.
    void resultsChanged();
    // The headband is connected and both characteristics are subscribed; `value` is its battery
    // percentage (-1 when it has not told yet).
    void connected(const QString& name, int value);
    // A connection attempt failed, or the link broke with an error; the link is closed.
    void failure(const QString& message);
    // One notification of the data characteristic, undecoded.
    void frame(const QByteArray& bytes);
    void valueChanged(int value);
    // The headband went away without being asked to.
    void linkLost(const QString& reason);
};

// The Bluetooth LE link of this machine (Qt Bluetooth). Without an adapter it is not supported.
std::unique_ptr<HeadbandLink> makeBluetoothHeadbandLink(QObject* parent = nullptr);

}  // namespace korvex
