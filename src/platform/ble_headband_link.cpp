/*
 * Talks to a Bluetooth low-energy headband through Qt. startScan collects matching advertisements,
 * and connectTo takes an id from the latest scan. From there signals drive each next step: the
 * controller connects, services are discovered, openService asks for the service's details, and
 * subscribe turns on notifications and reports the link as up. Every way out goes through release,
 * which returns the object to its unconnected state; isUp_ decides whether a breakdown is told as
 * a lost link or a failed attempt.
 */
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>

#include <map>
#include <stdexcept>

#include "platform/headband_link.h"

namespace korvex {
namespace {

// Qt Bluetooth under the headband link: an unlimited low-energy discovery that keeps the
// advertisements carrying the headband's service, one controller, and notifications from the
// data and battery characteristics.
class BleHeadbandLink : public HeadbandLink {
public:
    explicit BleHeadbandLink(QObject* parent) : HeadbandLink(parent) {}

    // Asks only whether an adapter exists; one that is switched off still counts, and isAdapterOn
    // tells the two apart.
    bool isSupported() const override { return !QBluetoothLocalDevice::allDevices().isEmpty(); }
    bool isAdapterOn() const override {
        QBluetoothLocalDevice local;
        return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
    }

    void startScan(const QString& serviceUuid) override {
        // Used twice: keep filters advertisements by it, and openService later opens the service
        // with the same UUID.
        serviceUuid_ = QBluetoothUuid(serviceUuid);
        // The agent is made once and reused; connecting its signals at every scan would deliver
        // each one several times.
        if (!agent_) {
            agent_ = new QBluetoothDeviceDiscoveryAgent(this);
            agent_->setLowEnergyDiscoveryTimeout(0);  // until stopped
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                    [this](const QBluetoothDeviceInfo& info) { keep(info); });
            // An update can bring service UUIDs that the first report of a device lacked, so it
            // goes through the same filter.
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                    [this](const QBluetoothDeviceInfo& info) { keep(info); });
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, this,
                    [this] { emit scanningChanged(false); });
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::canceled, this,
                    [this] { emit scanningChanged(false); });
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                    [this] { emit scanningChanged(false); });
        }
        // Both lists are emptied together, so ids from an earlier scan are unknown to connectTo
        // from here on.
        found_.clear();
        devices_.clear();
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        // Catches a start that fails at once, by exception. An error during the scan shows only as
        // scanningChanged(false).
        if (agent_->error() != QBluetoothDeviceDiscoveryAgent::NoError)
            throw std::runtime_error(agent_->errorString().toStdString());
        emit scanningChanged(true);
    }
    void stopScan() override {
        if (agent_ && agent_->isActive())
            agent_->stop();
    }
    bool isScanning() const override { return agent_ && agent_->isActive(); }
    std::vector<HeadbandAdvertisement> scanResults() const override { return found_; }

    void connectTo(const QString& id) override {
        const auto it = devices_.find(id);
        if (it == devices_.end()) {
            emit failure(QStringLiteral("unknown headband %1").arg(id));
            return;
        }
        stopScan();
        disconnectFromDevice();
        name_ = it->second.name();
        controller_ = QLowEnergyController::createCentral(it->second, this);
        connect(controller_, &QLowEnergyController::connected, controller_,
                &QLowEnergyController::discoverServices);
        connect(controller_, &QLowEnergyController::discoveryFinished, this, [this] { openService(); });
        // The message and isUp_ are read first because release clears the controller and the flag.
        // It also cuts the controller's signals, so a disconnect that follows the error is not
        // reported again.
        connect(controller_, &QLowEnergyController::errorOccurred, this, [this] {
            const QString message = controller_->errorString();
            const bool wasUp = isUp_;
            release();
            if (wasUp)
                emit linkLost(message);
            else
                emit failure(message);
        });
        connect(controller_, &QLowEnergyController::disconnected, this, [this] {
            const bool wasUp = isUp_;
            release();
            if (wasUp)
                emit linkLost(QStringLiteral("headband disconnected"));
        });
        controller_->connectToDevice();
    }

    void disconnectFromDevice() override {
        if (!controller_)
            return;
        isUp_ = false;
        // release nulls controller_, so the pointer is kept for the last call. Cutting the signals
        // first keeps a wanted disconnect from being told as a lost link; deleteLater leaves the
        // object alive until control returns to the event loop.
        QLowEnergyController* c = controller_;
        release();
        c->disconnectFromDevice();
    }

private:
    void keep(const QBluetoothDeviceInfo& info) {
        if (!info.serviceUuids().contains(serviceUuid_))
            return;
        // Some platforms, such as macOS, hide the address and give a device UUID instead.
        const QString id = info.address().isNull() ? info.deviceUuid().toString()
                                                   : info.address().toString();
        // The first report of a device wins; without this check each update would add it to found_
        // again.
        if (devices_.count(id))
            return;
        devices_.emplace(id, info);
        found_.push_back({id, info.name()});
        emit resultsChanged();
    }

    void openService() {
        // Null when the connected device does not offer the service.
        service_ = controller_->createServiceObject(serviceUuid_, this);
        if (!service_) {
            failAndRelease(QStringLiteral("headband service missing"));
            return;
        }
        connect(service_, &QLowEnergyService::stateChanged, this, [this](QLowEnergyService::ServiceState s) {
            if (s == QLowEnergyService::RemoteServiceDiscovered)
                subscribe();
        });
        // A battery value counts only when it is exactly one byte long. The cast to unsigned keeps
        // a byte of 0xC8 at 200 instead of -56.
        connect(service_, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                    if (c.uuid() == QBluetoothUuid(QString::fromLatin1(kHeadbandDataUuid)))
                        emit frame(value);
                    else if (c.uuid() == QBluetoothUuid(QString::fromLatin1(kHeadbandBatteryUuid)) &&
                             value.size() == 1)
                        emit valueChanged(static_cast<unsigned char>(value[0]));
                });
        service_->discoverDetails();
    }

    void subscribe() {
        // Stays -1 when no one-byte battery value was read, which tells "unknown" from a real 0.
        int battery = -1;
        for (const char* uuid : {kHeadbandDataUuid, kHeadbandBatteryUuid}) {
            const QLowEnergyCharacteristic c =
                service_->characteristic(QBluetoothUuid(QString::fromLatin1(uuid)));
            if (!c.isValid()) {
                failAndRelease(QStringLiteral("headband characteristic %1 missing").arg(uuid));
                return;
            }
            const QLowEnergyDescriptor cccd =
                c.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
            if (cccd.isValid())
                service_->writeDescriptor(cccd, QLowEnergyCharacteristic::CCCDEnableNotification);
            // Compares addresses, not text, which works because the loop runs over these same
            // constants.
            if (uuid == kHeadbandBatteryUuid && c.value().size() == 1)
                battery = static_cast<unsigned char>(c.value()[0]);
        }
        isUp_ = true;
        emit connected(name_, battery);
    }

    void failAndRelease(const QString& message) {
        // Same order as in disconnectFromDevice. The failure is emitted last, so a handler that
        // connects again at once finds the old link already cleared.
        QLowEnergyController* c = controller_;
        release();
        if (c)
            c->disconnectFromDevice();
        emit failure(message);
    }

    // Can run at any stage of a connection: what does not exist yet is skipped, and a second call
    // changes nothing.
    void release() {
        isUp_ = false;
        if (service_) {
            service_->disconnect(this);
            // Deletion is put off because release often runs inside a signal of the very object it
            // drops.
            service_->deleteLater();
            service_ = nullptr;
        }
        if (controller_) {
            controller_->disconnect(this);
            controller_->deleteLater();
            controller_ = nullptr;
        }
    }

    QBluetoothUuid serviceUuid_;
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
    std::map<QString, QBluetoothDeviceInfo> devices_;
    std::vector<HeadbandAdvertisement> found_;
    QLowEnergyController* controller_ = nullptr;
    QLowEnergyService* service_ = nullptr;
    QString name_;
    bool isUp_ = false;
};

}  // namespace

std::unique_ptr<HeadbandLink> makeBluetoothHeadbandLink(QObject* parent) {
    return std::make_unique<BleHeadbandLink>(parent);
}

}  // namespace korvex
