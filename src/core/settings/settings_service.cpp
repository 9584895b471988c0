/*
 * Turns typed getters and setters into reads and writes of the preferences store, and keeps the
 * Wi-Fi station password in an asynchronous credential store instead. A getter opens a Preferences
 * object on the service's path, checks the value's range or shape and falls back to a default; a
 * setter ends in writeLogged, which logs a failure and returns false. Station passwords are stored
 * as salted hashes, and checkPassword recomputes the hash from the stored salt. The Wi-Fi calls
 * first ask protected storage, then settle any plain copy left in the preferences, which goes only
 * once protected storage holds a password. The service's only state is the path and a borrowed
 * store pointer, and pending callbacks copy both, so they do not need the service itself.
 */
#include "core/settings/settings_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QMetaObject>
#include <QPointer>
#include <limits>

#include "core/logging/app_logger.h"
#include "core/settings/preferences.h"
#include "core/settings/station_codes.h"
#include "core/settings/target_network.h"

namespace korvex {

namespace {

using namespace settings_keys;

constexpr int kDefaultLedBrightness = 75;
// Both the first field of a stored hash and the mark checkPassword looks for; changing it makes
// every password hash already stored fail to match.
constexpr const char* kPasswordHashTag = "sha256";

// "sha256$<salt hex>$<hash hex>" of a password: what the store keeps instead of its text.
QString passwordHash(const std::string& password, const QByteArray& salt) {
    // The salt goes before the password bytes, and checkPassword relies on the same order. With
    // the 16-byte salt of setPassword the text is 6 + 1 + 32 + 1 + 64 = 104 characters, and as hex
    // digits never include '$' it splits back into exactly three fields.
    const QByteArray digest = QCryptographicHash::hash(
        salt + QByteArray::fromStdString(password), QCryptographicHash::Sha256);
    return QStringLiteral("%1$%2$%3")
        .arg(QLatin1String(kPasswordHashTag), QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(digest.toHex()));
}

// Returns a reference to the one program-wide pointer, so the same function serves for reading and
// for assigning it. It starts as null and does not own the store.
CredentialStore*& programStore() {
    static CredentialStore* store = nullptr;
    return store;
}

// Narrows a stored whole number to int without wrapping: 3000000000 is above 2147483647, so it
// reads as missing and the caller's default applies.
std::optional<int> toIntRange(std::optional<long long> value) {
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

// Wraps a caller's callback so that it is skipped once its context object is gone and so that
// nothing it throws leaves the event handler that runs it.
CredentialStore::Done guarded(QObject* context, CredentialStore::Done done) {
    // A QPointer is null both when no context was given and when the context has been destroyed.
    // Remembering which case it was lets a callback without a context still run.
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
    // Without an application object there is no event loop to post to, so the callback runs at
    // once, before the calling method returns. Otherwise it is queued on the application object
    // and runs in that object's thread.
    QObject* target = QCoreApplication::instance();
    if (target == nullptr) {
        done(result);
        return;
    }
    QMetaObject::invokeMethod(
        target, [done = std::move(done), result = std::move(result)] { done(result); },
        Qt::QueuedConnection);
}

// Reads the password kept as clear text in the preferences. An empty text counts as none, so it is
// never handed out or moved into protected storage.
std::optional<std::string> plainPassword(const QString& iniPath) {
    Preferences prefs(iniPath);
    auto value = prefs.readString(kStaSetupPassword);
    if (value && value->empty()) return std::nullopt;
    return value;
}

// The log line names the key and the store's error but not the value, because values passing
// through here include password hashes and PIN hashes.
bool writeLogged(Preferences& prefs, const QString& key, const QVariant& value) {
    if (prefs.write(key, value)) return true;
    AppLogger::logError("Could not store " + key.toStdString() + ": " +
                            prefs.errorText().toStdString(),
                        "SettingsService");
    return false;
}

// Adds the trailing dot only when it is absent, so "a.b" becomes "a.b." and "a.b." stays as it is.
// An empty prefix stays empty, which lets a later read recognise it and use the default.
std::string withDot(std::string prefix) {
    if (!prefix.empty() && prefix.back() != '.')
        prefix.push_back('.');
    return prefix;
}

std::string nonEmptyOr(const Preferences& prefs, const char* key, std::string fallback) {
    auto value = prefs.readString(key);
    return value && !value->empty() ? std::move(*value) : std::move(fallback);
}

// The range is checked on the long long before the cast, so 256, -1 or a huge number gives the
// fallback rather than a truncated host number.
int hostNumberOr(const Preferences& prefs, const char* key, int fallback) {
    const auto value = prefs.readInt(key);
    return value && *value >= 0 && *value <= 255 ? static_cast<int>(*value) : fallback;
}

// True means no plain copy is left, including when there was none to begin with, so it can be
// called again without harm. It tests for the key rather than the text, so an empty entry is
// removed too.
bool removePlainPassword(const QString& iniPath) {
    Preferences prefs(iniPath);
    if (!prefs.contains(kStaSetupPassword) || prefs.remove(kStaSetupPassword))
        return true;
    AppLogger::logError(
        "Could not remove the plain Wi-Fi password: " + prefs.errorText().toStdString(),
        "SettingsService");
    return false;
}

// What to do with a plain password an older version left, once protected storage has answered
// a read: a stored protected copy wins and the plain one is only a leftover of an interrupted
// move; otherwise the plain one is written there, and removed only once that write succeeded.
// finished(ok, error) says whether the plain copy is gone.
void settlePlainPassword(const QString& iniPath, CredentialStore* store, const std::string& plain,
                         const SecretResult& stored,
                         std::function<void(bool ok, const std::string& error)> finished) {
    if (stored.ok && stored.found) {
        const bool removed = removePlainPassword(iniPath);
        finished(removed, removed ? "" : "the preferences store could not be written");
        return;
    }
    // A failed read does not tell whether a protected copy exists. Writing now could replace a
    // newer password with the old plain one, so the plain copy stays for a later attempt.
    if (!stored.ok) {
        finished(false, stored.error);
        return;
    }
    // The path is captured by value because the write may complete after the caller's stack frame
    // is gone. If the write fails, the plain copy is left as the only one.
    store->writeSecret(kStaSetupPassword, plain,
                       [iniPath, finished = std::move(finished)](const SecretResult& written) {
                           if (!written.ok)
                               return finished(false, written.error);
                           const bool removed = removePlainPassword(iniPath);
                           finished(removed,
                                    removed ? "" : "the preferences store could not be written");
                       });
}

}  // namespace

// Path and store pointer are copied here, once. A service made before setProgramCredentialStore()
// keeps a null store even after one is installed, so the installation has to come first.
SettingsService::SettingsService()
    : SettingsService(Preferences::defaultLocation(), programStore()) {}

SettingsService::SettingsService(QString iniPath, CredentialStore* credentials)
    : iniPath_(std::move(iniPath)), credentials_(credentials) {}

void SettingsService::setProgramCredentialStore(CredentialStore* store) { programStore() = store; }

CredentialStore* SettingsService::programCredentialStore() { return programStore(); }

// The comparison is exact and case-sensitive: "LAN" gives direct, as does the empty text that
// getConnectionMode passes when nothing is stored.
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
    // The text is passed together with its length, so it need not end in a null character. What is
    // written here must stay among the texts connectionModeFromText recognises, or the mode reads
    // back as direct.
    return writeValue(kConnectionMode, QString::fromUtf8(enumName(mode).data(),
                                                          qsizetype(enumName(mode).size())));
}

// The fallback follows a customised address plan, not only the built-in address. The argument of
// value_or is evaluated even when an address is stored, so each call also reads the plan. A stored
// empty text counts as present and is returned as it is.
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
    // The && stops at the first failed write: when the address cannot be stored the port is not
    // attempted, and when only the port fails the new address stays stored.
    return writeLogged(prefs, kConnectionIpAddress, QString::fromStdString(address)) &&
           writeLogged(prefs, kConnectionPort, port);
}

AddressPlan SettingsService::getAddressPlan() const {
    const Preferences prefs(iniPath_);
    // The plan starts with its built-in values, and each line below passes the current field as
    // its own fallback. One bad entry therefore costs only that entry, and the other stored parts
    // still apply.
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

// Writes the parts one after another and stops at the first failure, so false can leave the
// earlier parts new and the later ones old. An empty address or prefix is stored as empty, which
// getAddressPlan reads as the default.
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
    // The callbacks below capture this copy and not the service, which may be a temporary that is
    // gone before protected storage answers. The credential store itself must outlive the pending
    // call.
    const QString iniPath = iniPath_;
    // Without protected storage the plain value is the only source, and it is not moved. The
    // result is ok even when there is no password; found tells the two cases apart. The answer is
    // queued so that callers see the same order of events as with a real store.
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
        // The plain copy is read when the answer arrives, not when the request was made, so a copy
        // removed in the meantime is not handed out or moved.
        const auto plain = plainPassword(iniPath);
        if (stored.ok && stored.found) {
            // A plain copy can only be a leftover of an interrupted move; the protected one wins.
            if (plain)
                removePlainPassword(iniPath);
            deliver(stored);
            return;
        }
        if (!plain) {
            // Covers both "no password" and "storage failed": ok, found and error pass through
            // unchanged, and only the value is forced to empty.
            SecretResult result = stored;
            result.value.clear();
            deliver(result);
            return;
        }
        // An older version kept the password in clear: hand it out, and move it into protected
        // storage; the plain copy goes only once the protected one is safely written.
        SecretResult result;
        // This holds even when protected storage failed to answer: the plain value is enough to
        // satisfy the caller, so that error is not reported.
        result.ok = true;
        result.found = true;
        result.value = *plain;
        // The caller gets the password before the move starts, so it neither waits for the write
        // nor sees its failure.
        deliver(result);
        // The outcome is dropped on purpose: after a failure the plain copy is still there, and
        // the next read tries the move again.
        settlePlainPassword(iniPath, store, *plain, stored, [](bool, const std::string&) {});
    });
}

void SettingsService::movePlainStaPassword(std::function<void(PlainPasswordMove)> done) const {
    // Unlike the other two password calls, this one has no context object and does not catch what
    // done throws. done also runs before this method returns when there is nothing to move or no
    // protected storage.
    auto finish = [done = std::move(done)](PlainPasswordMove outcome) {
        if (done)
            done(outcome);
    };
    const QString iniPath = iniPath_;
    const auto plain = plainPassword(iniPath);
    if (!plain)
        return finish(PlainPasswordMove::nothingToMove);
    if (credentials_ == nullptr) {
        AppLogger::log(
            "The Wi-Fi password is still stored in clear: no protected storage is available",
            "SettingsService", LogLevel::warning);
        return finish(PlainPasswordMove::failed);
    }
    CredentialStore* store = credentials_;
    // Protected storage is asked first even though the plain value is already known, because a
    // copy stored there must not be overwritten.
    store->readSecret(kStaSetupPassword, [iniPath, store, plainValue = *plain,
                                          finish](const SecretResult& stored) {
        settlePlainPassword(
            iniPath, store, plainValue, stored, [finish](bool ok, const std::string& error) {
                // ok means that the plain copy is gone, so an outcome of moved also covers the
                // case where a protected copy already existed and only the leftover was removed.
                if (ok) {
                    AppLogger::log("Moved the Wi-Fi password into protected storage",
                                   "SettingsService");
                    return finish(PlainPasswordMove::moved);
                }
                AppLogger::log("The Wi-Fi password is still stored in clear: " + error,
                               "SettingsService", LogLevel::warning);
                finish(PlainPasswordMove::failed);
            });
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
        // This matters most after a deletion: a plain copy left behind would be found by the next
        // getStaPassword, handed out and written back into protected storage. When the store
        // reports failure, the plain copy is kept.
        if (stored.ok) removePlainPassword(iniPath);
        deliver(stored);
    };
    // An empty password is a request to forget it, so the entry is deleted rather than stored as
    // an empty text. Both branches share the same completion.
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
    // The flag is kept per player by appending the id to the prefix: player "7" uses the key
    // "handedness_asked_7". setHandednessAsked must build the key in the same way.
    return readFlag(kHandednessAskedPrefix + QString::fromStdString(playerId), false);
}

bool SettingsService::setHandednessAsked(const std::string& playerId) {
    return writeValue(kHandednessAskedPrefix + QString::fromStdString(playerId), true);
}

// The fallback is true, so a missing or unreadable flag leaves the PIN required.
bool SettingsService::getRequirePin() const { return readFlag(kRequirePlayerPin, true); }

bool SettingsService::setRequirePin(bool required) {
    return writeValue(kRequirePlayerPin, required);
}

// Shared by the four station passwords. A missing or empty value leaves the default in force;
// otherwise the stored text must be a hash this class wrote.
bool SettingsService::checkPassword(const char* key, const char* fallback,
                                    const std::string& entry) const {
    const auto stored = Preferences(iniPath_).readString(key);
    if (!stored || stored->empty()) return entry == fallback;
    const QStringList parts = QString::fromStdString(*stored).split(QLatin1Char('$'));
    // A value that is not one of our hashes matches nothing: the gate stays shut rather than
    // falling back to the well-known default.
    if (parts.size() != 3 || parts[0] != QLatin1String(kPasswordHashTag)) return false;
    const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
    // The whole text is compared, not just the digest. A damaged salt such as "zz" decodes to no
    // bytes and is rebuilt as an empty field, so it cannot match the stored text.
    return passwordHash(entry, salt) == QString::fromStdString(*stored);
}

bool SettingsService::setPassword(const char* key, const std::string& password) {
    // The array may start uninitialised because the loop fills each of its 16 bytes with a value
    // from 0 to 255. A fresh salt on each call gives the same password a different stored text
    // every time.
    QByteArray salt(16, Qt::Uninitialized);
    for (char& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return writeValue(key, passwordHash(password, salt));
}

bool SettingsService::checkConsolePassword(const std::string& entry) const {
    return checkPassword(kConsolePassword, station_codes::kDefaultConsolePassword, entry);
}

bool SettingsService::setConsolePassword(const std::string& password) {
    return setPassword(kConsolePassword, password);
}

bool SettingsService::checkAdminPassword(const std::string& entry) const {
    return checkPassword(kAdminPassword, station_codes::kDefaultAdminPassword, entry);
}

bool SettingsService::setAdminPassword(const std::string& password) {
    return setPassword(kAdminPassword, password);
}

bool SettingsService::checkDevToolPassword(const std::string& entry) const {
    return checkPassword(kDevToolPassword, station_codes::kDefaultDevToolPassword, entry);
}

bool SettingsService::setDevToolPassword(const std::string& password) {
    return setPassword(kDevToolPassword, password);
}

bool SettingsService::checkConsoleAdminPassword(const std::string& entry) const {
    return checkPassword(kConsoleAdminPassword, station_codes::kDefaultConsoleAdminPassword, entry);
}

bool SettingsService::setConsoleAdminPassword(const std::string& password) {
    return setPassword(kConsoleAdminPassword, password);
}

// The value must have exactly four digits: 999 and 10000 both give the default, as does a number
// too large for int.
int SettingsService::getFactoryResetGuard() const {
    const auto value = toIntRange(Preferences(iniPath_).readInt(kFactoryResetGuard));
    if (!value || *value < 1000 || *value > 9999) return station_codes::kDefaultFactoryResetGuard;
    return *value;
}

bool SettingsService::setFactoryResetGuard(int guard) {
    // Refused before the store is opened, so the previous value stays and nothing is logged. The
    // limits must match those in getFactoryResetGuard, or an accepted value would read back as the
    // default.
    if (guard < 1000 || guard > 9999) return false;
    return writeValue(kFactoryResetGuard, guard);
}

// An empty stored text counts as no PIN, so setImportPinHash("") effectively clears it.
std::optional<std::string> SettingsService::getImportPinHash() const {
    const auto stored = Preferences(iniPath_).readString(kImportPlayerPin);
    if (!stored || stored->empty()) return std::nullopt;
    return *stored;
}

bool SettingsService::setImportPinHash(const std::string& hash) {
    return writeValue(kImportPlayerPin, QString::fromStdString(hash));
}

std::optional<DateTime> SettingsService::getLastAutoBackupTime() const {
    const auto ms = Preferences(iniPath_).readInt(kAutoBackupLastTimestamp);
    if (!ms) return std::nullopt;
    return DateTime::fromMillisecondsSinceEpoch(*ms);
}

bool SettingsService::setLastAutoBackupTime(const DateTime& time) {
    // The 64-bit type is needed: a 32-bit int holds less than 25 days of milliseconds.
    return writeValue(kAutoBackupLastTimestamp, qint64(time.millisecondsSinceEpoch()));
}

// Both coordinates come from one opened store, and one alone is not a position. The point (0, 0)
// is a valid result, distinct from nullopt.
std::optional<QPointF> SettingsService::readPoint(const char* xKey, const char* yKey) const {
    Preferences prefs(iniPath_);
    const auto x = prefs.readDouble(xKey);
    const auto y = prefs.readDouble(yKey);
    if (!x || !y) return std::nullopt;
    return QPointF(*x, *y);
}

bool SettingsService::writePoint(const char* xKey, const char* yKey, QPointF position) {
    Preferences prefs(iniPath_);
    // x is written first, and y only if that succeeded.
    return writeLogged(prefs, xKey, position.x()) && writeLogged(prefs, yKey, position.y());
}

// A flag that is missing and one that cannot be read as a bool give the same fallback, so each
// caller picks the value that suits both cases.
bool SettingsService::readFlag(const QString& key, bool fallback) const {
    return Preferences(iniPath_).readBool(key).value_or(fallback);
}

bool SettingsService::writeValue(const QString& key, const QVariant& value) {
    Preferences prefs(iniPath_);
    return writeLogged(prefs, key, value);
}

}  // namespace korvex
