#include "core/settings/settings_service.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <limits>

#include "core/logging/app_logger.h"
#include "core/settings/preferences.h"

namespace korvex {

namespace {

using namespace settings_keys;

constexpr int kDefaultLedBrightness = 75;

CredentialStore*& programStore() {
    static CredentialStore* store = nullptr;
    return store;
}

std::optional<int> toIntRange(std::optional<long long> value) {
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

// Wraps a caller's callback so that it is skipped once its context object is gone and so that
// nothing it throws leaves the event handler that runs it.
CredentialStore::Done guarded(QObject* context, CredentialStore::Done done) {
    const bool hasContext = context != nullptr;
    return [guard = QPointer<QObject>(context), hasContext,
            done = std::move(done)](const SecretResult& result) {
        if (!done || (hasContext && guard.isNull())) return;
        try {
            done(result);
        } catch (const std::exception& e) {
            AppLogger::logError(std::string("Wi-Fi password callback failed: ") + e.what(),
                                "SettingsService");
        } catch (...) {
            AppLogger::logError("Wi-Fi password callback failed", "SettingsService");
        }
    };
}

// Completes a callback after the current event, as a protected-storage answer would.
void completeLater(CredentialStore::Done done, SecretResult result) {
    QObject* target = QCoreApplication::instance();
    if (target == nullptr) {
        done(result);
        return;
    }
    QMetaObject::invokeMethod(
        target, [done = std::move(done), result = std::move(result)] { done(result); },
        Qt::QueuedConnection);
}

std::optional<std::string> plainPassword(const QString& iniPath) {
    Preferences prefs(iniPath);
    auto value = prefs.readString(kStaSetupPassword);
    if (value && value->empty()) return std::nullopt;
    return value;
}

bool writeLogged(Preferences& prefs, const QString& key, const QVariant& value) {
    if (prefs.write(key, value)) return true;
    AppLogger::logError("Could not store " + key.toStdString() + ": " +
                            prefs.errorText().toStdString(),
                        "SettingsService");
    return false;
}

std::string withDot(std::string prefix) {
    if (!prefix.empty() && prefix.back() != '.')
        prefix.push_back('.');
    return prefix;
}

std::string nonEmptyOr(const Preferences& prefs, const char* key, std::string fallback) {
    auto value = prefs.readString(key);
    return value && !value->empty() ? std::move(*value) : std::move(fallback);
}

int hostNumberOr(const Preferences& prefs, const char* key, int fallback) {
    const auto value = prefs.readInt(key);
    return value && *value >= 0 && *value <= 255 ? static_cast<int>(*value) : fallback;
}

void removePlainPassword(const QString& iniPath) {
    Preferences prefs(iniPath);
    if (prefs.contains(kStaSetupPassword) && !prefs.remove(kStaSetupPassword))
        AppLogger::logError("Could not remove the plain Wi-Fi password: " +
                                prefs.errorText().toStdString(),
                            "SettingsService");
}

}  // namespace

SettingsService::SettingsService()
    : SettingsService(Preferences::defaultLocation(), programStore()) {}

SettingsService::SettingsService(QString iniPath, CredentialStore* credentials)
    : iniPath_(std::move(iniPath)), credentials_(credentials) {}

void SettingsService::setProgramCredentialStore(CredentialStore* store) { programStore() = store; }

CredentialStore* SettingsService::programCredentialStore() { return programStore(); }

NetworkMode SettingsService::connectionModeFromText(std::string_view text) {
    if (text == "lan") return NetworkMode::lan;
    if (text == "range" || text == "sta") return NetworkMode::range;
    return NetworkMode::direct;
}

NetworkMode SettingsService::getConnectionMode() const {
    const auto text = Preferences(iniPath_).readString(kConnectionMode);
    return connectionModeFromText(text.value_or(""));
}

bool SettingsService::setConnectionMode(NetworkMode mode) {
    return writeValue(kConnectionMode, QString::fromUtf8(enumName(mode).data(),
                                                          qsizetype(enumName(mode).size())));
}

std::string SettingsService::getIpAddress() const {
    return Preferences(iniPath_)
        .readString(kConnectionIpAddress)
        .value_or(getAddressPlan().targetAccessPointAddress);
}

int SettingsService::getPort() const {
    return toIntRange(Preferences(iniPath_).readInt(kConnectionPort)).value_or(kDefaultTargetPort);
}

bool SettingsService::saveConnectionSettings(const std::string& address, int port) {
    Preferences prefs(iniPath_);
    return writeLogged(prefs, kConnectionIpAddress, QString::fromStdString(address)) &&
           writeLogged(prefs, kConnectionPort, port);
}

AddressPlan SettingsService::getAddressPlan() const {
    const Preferences prefs(iniPath_);
    AddressPlan plan;
    plan.targetAccessPointAddress =
        nonEmptyOr(prefs, kAccessPointAddress, plan.targetAccessPointAddress);
    plan.targetWiredNetworkPrefix =
        withDot(nonEmptyOr(prefs, kWiredNetworkPrefix, plan.targetWiredNetworkPrefix));
    auto& lanes = plan.laneAddressPlan;
    lanes.laneZeroHost = hostNumberOr(prefs, kLaneZeroHost, lanes.laneZeroHost);
    lanes.wiredUpperHost = hostNumberOr(prefs, kLaneWiredUpperHost, lanes.wiredUpperHost);
    lanes.privateNetworkPrefix =
        withDot(nonEmptyOr(prefs, kLanePrivateNetworkPrefix, lanes.privateNetworkPrefix));
    lanes.privateUpperHost = hostNumberOr(prefs, kLanePrivateUpperHost, lanes.privateUpperHost);
    return plan;
}

bool SettingsService::setAddressPlan(const AddressPlan& plan) {
    Preferences prefs(iniPath_);
    const auto& lanes = plan.laneAddressPlan;
    return writeLogged(prefs, kAccessPointAddress,
                       QString::fromStdString(plan.targetAccessPointAddress)) &&
           writeLogged(prefs, kWiredNetworkPrefix,
                       QString::fromStdString(withDot(plan.targetWiredNetworkPrefix))) &&
           writeLogged(prefs, kLaneZeroHost, lanes.laneZeroHost) &&
           writeLogged(prefs, kLaneWiredUpperHost, lanes.wiredUpperHost) &&
           writeLogged(prefs, kLanePrivateNetworkPrefix,
                       QString::fromStdString(withDot(lanes.privateNetworkPrefix))) &&
           writeLogged(prefs, kLanePrivateUpperHost, lanes.privateUpperHost);
}

std::string SettingsService::getPeerCheckKey() const {
    return nonEmptyOr(Preferences(iniPath_), kPeerCheckKey, std::string(kDefaultPeerCheckKey));
}

bool SettingsService::setPeerCheckKey(const std::string& key) {
    return writeValue(kPeerCheckKey, QString::fromStdString(key));
}

int SettingsService::getLedBrightness() const {
    return toIntRange(Preferences(iniPath_).readInt(kLedBrightness))
        .value_or(kDefaultLedBrightness);
}

bool SettingsService::saveLedBrightness(int value) { return writeValue(kLedBrightness, value); }

std::string SettingsService::getStaSsid() const {
    return Preferences(iniPath_).readString(kStaSetupSsid).value_or("");
}

bool SettingsService::setStaSsid(const std::string& ssid) {
    return writeValue(kStaSetupSsid, QString::fromStdString(ssid));
}

void SettingsService::getStaPassword(QObject* context, PasswordDone done) const {
    auto deliver = guarded(context, std::move(done));
    const QString iniPath = iniPath_;
    if (credentials_ == nullptr) {
        SecretResult result;
        result.ok = true;
        if (auto plain = plainPassword(iniPath)) {
            result.found = true;
            result.value = *plain;
        }
        completeLater(std::move(deliver), std::move(result));
        return;
    }
    CredentialStore* store = credentials_;
    store->readSecret(kStaSetupPassword, [iniPath, store, deliver](const SecretResult& stored) {
        const auto plain = plainPassword(iniPath);
        if (stored.ok && stored.found) {
            // A plain copy can only be a leftover of an interrupted move; the protected one wins.
            if (plain) removePlainPassword(iniPath);
            deliver(stored);
            return;
        }
        if (!plain) {
            SecretResult result = stored;
            result.value.clear();
            deliver(result);
            return;
        }
        // An older version kept the password in clear: hand it out, and move it into protected
        // storage; the plain copy goes only once the protected one is safely written.
        SecretResult result;
        result.ok = true;
        result.found = true;
        result.value = *plain;
        deliver(result);
        if (stored.ok) {
            store->writeSecret(kStaSetupPassword, *plain, [iniPath](const SecretResult& written) {
                if (written.ok) removePlainPassword(iniPath);
            });
        }
    });
}

void SettingsService::setStaPassword(const std::string& password, QObject* context,
                                     PasswordDone done) {
    auto deliver = guarded(context, std::move(done));
    if (credentials_ == nullptr) {
        SecretResult result;
        result.error = "No protected storage for credentials is available";
        completeLater(std::move(deliver), std::move(result));
        return;
    }
    const QString iniPath = iniPath_;
    auto finish = [iniPath, deliver](const SecretResult& stored) {
        if (stored.ok) removePlainPassword(iniPath);
        deliver(stored);
    };
    if (password.empty())
        credentials_->deleteSecret(kStaSetupPassword, std::move(finish));
    else
        credentials_->writeSecret(kStaSetupPassword, password, std::move(finish));
}

std::optional<QPointF> SettingsService::getShotInfoPosition() const {
    return readPoint(kShotInfoPositionX, kShotInfoPositionY);
}

bool SettingsService::saveShotInfoPosition(QPointF position) {
    return writePoint(kShotInfoPositionX, kShotInfoPositionY, position);
}

std::optional<QPointF> SettingsService::loadFullscreenShotInfoPosition() const {
    return readPoint(kFullscreenShotInfoPositionX, kFullscreenShotInfoPositionY);
}

bool SettingsService::saveFullscreenShotInfoPosition(QPointF position) {
    return writePoint(kFullscreenShotInfoPositionX, kFullscreenShotInfoPositionY, position);
}

bool SettingsService::getImmersiveTooltipShown() const {
    return readFlag(kImmersiveTooltipShown, false);
}

bool SettingsService::setImmersiveTooltipShown() { return writeValue(kImmersiveTooltipShown, true); }

bool SettingsService::getSafetyGuidelinesAccepted() const {
    return readFlag(kSafetyGuidelinesAccepted, false);
}

bool SettingsService::setSafetyGuidelinesAccepted() {
    return writeValue(kSafetyGuidelinesAccepted, true);
}

bool SettingsService::wasHandednessAsked(const std::string& playerId) const {
    return readFlag(kHandednessAskedPrefix + QString::fromStdString(playerId), false);
}

bool SettingsService::setHandednessAsked(const std::string& playerId) {
    return writeValue(kHandednessAskedPrefix + QString::fromStdString(playerId), true);
}

bool SettingsService::getRequirePin() const { return readFlag(kRequirePlayerPin, true); }

bool SettingsService::setRequirePin(bool required) {
    return writeValue(kRequirePlayerPin, required);
}

std::optional<DateTime> SettingsService::getLastAutoBackupTime() const {
    const auto ms = Preferences(iniPath_).readInt(kAutoBackupLastTimestamp);
    if (!ms) return std::nullopt;
    return DateTime::fromMillisecondsSinceEpoch(*ms);
}

bool SettingsService::setLastAutoBackupTime(const DateTime& time) {
    return writeValue(kAutoBackupLastTimestamp, qint64(time.millisecondsSinceEpoch()));
}

std::optional<QPointF> SettingsService::readPoint(const char* xKey, const char* yKey) const {
    Preferences prefs(iniPath_);
    const auto x = prefs.readDouble(xKey);
    const auto y = prefs.readDouble(yKey);
    if (!x || !y) return std::nullopt;
    return QPointF(*x, *y);
}

bool SettingsService::writePoint(const char* xKey, const char* yKey, QPointF position) {
    Preferences prefs(iniPath_);
    return writeLogged(prefs, xKey, position.x()) && writeLogged(prefs, yKey, position.y());
}

bool SettingsService::readFlag(const QString& key, bool fallback) const {
    return Preferences(iniPath_).readBool(key).value_or(fallback);
}

bool SettingsService::writeValue(const QString& key, const QVariant& value) {
    Preferences prefs(iniPath_);
    return writeLogged(prefs, key, value);
}

}  // namespace korvex
