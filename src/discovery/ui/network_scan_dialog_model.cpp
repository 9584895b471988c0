/*
 * Holds the decisions behind the scan dialog: what to draw, when to choose a target automatically
 * and when to close. Signals from the scan service become onChanged calls, after which the view
 * reads the state again through the const getters. initialize() must come first, because shown_
 * gates scanning, taps, redraws and both timers. Every way of closing goes through finish(), which
 * reports one result, either a device or none, and tears the model down through dispose(). Saved
 * devices and defaults are cached by address and reloaded from the repository after a toggle.
 */
#include "discovery/ui/network_scan_dialog_model.h"

#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "device/ip_mask.h"
#include "discovery/discovery/discovery_log.h"
#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/saved_device_repository.h"

namespace korvex {

namespace {

// The "s" goes at the end of the whole phrase, so 2 with "on other network" gives "2 on other
// networks"; zero takes the plural too.
std::string plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

NetworkScanDialogModel::NetworkScanDialogModel(NetworkScanService& scan,
                                               SavedDeviceRepository& repository, Options options,
                                               QObject* parent)
    : QObject(parent), scan_(scan), repository_(repository), options_(std::move(options)) {
    autoPickTimer_.setSingleShot(true);
    connect(&autoPickTimer_, &QTimer::timeout, this, [this] { onAutoPickTimer(); });
    reconnectTimer_.setSingleShot(true);
    reconnectTimer_.setInterval(kReconnectedCloseDelayMs);
    connect(&reconnectTimer_, &QTimer::timeout, this, [this] { onReconnectedCloseTimer(); });
}

// Destroying an open model stops its running scan but does not call onClose; only finish() reports
// a result.
NetworkScanDialogModel::~NetworkScanDialogModel() { dispose(); }

// ---- Lifecycle ------------------------------------------------------------------------------

void NetworkScanDialogModel::initialize() {
    // A finished model cannot be shown again, and a second call while shown would connect the
    // listeners twice.
    if (shown_ || finished_) return;
    // Must be set before loadSavedDevicesInfo(), which drops what it read while shown_ is false.
    shown_ = true;
    openedAt_ = Clock::nowLocal();
    loadSavedDevicesInfo();
    devicesListener_ = connect(&scan_, &NetworkScanService::devicesChanged, this, [this] {
        changed();
        if (options_.autoScan) checkAutoConnect();
    });
    scanStatusListener_ =
        connect(&scan_, &NetworkScanService::statusChanged, this, [this] { changed(); });
}

void NetworkScanDialogModel::watchConnection(ConnectionHandler* link) {
    if (!link || !options_.autoScan) return;
    // Dropping the earlier connection lets a second call replace the watched link instead of
    // handling each status twice.
    QObject::disconnect(statusListener_);
    statusListener_ = connect(link, &ConnectionHandler::statusChanged, this,
                              [this](const ConnectionStatus& status) { onConnectionStatus(status); });
}

void NetworkScanDialogModel::dispose() {
    autoPickTimer_.stop();
    reconnectTimer_.stop();
    QObject::disconnect(devicesListener_);
    QObject::disconnect(statusListener_);
    QObject::disconnect(scanStatusListener_);
    // The old value is kept so that a second dispose(), from the destructor after finish(), does
    // not stop a scan the service may be running by then. The listeners are already gone here, so
    // stopping causes no redraw.
    const bool wasShown = shown_;
    shown_ = false;
    if (wasShown && scan_.status() == ScanStatus::scanning) scan_.stopScan();
}

void NetworkScanDialogModel::finish(const std::optional<DiscoveredDevice>& result) {
    if (finished_) return;
    // Set before anything else runs, so a nested close or a second selection returns at the guard
    // and the result is delivered once.
    finished_ = true;
    // The callback is moved to a local and called last, with no member used afterwards, so it may
    // destroy this model.
    auto callback = std::move(onClose);
    dispose();
    if (callback) callback(result);
}

void NetworkScanDialogModel::changed() {
    if (shown_ && onChanged) onChanged();
}

// ---- Actions --------------------------------------------------------------------------------

void NetworkScanDialogModel::startScan() {
    if (scanStarted_ || !shown_) return;
    // Marked before the service is called, so a re-entrant call cannot start a second scan.
    scanStarted_ = true;
    scan_.startScan();
    changed();
}

void NetworkScanDialogModel::rescan() {
    // startScan() returns early while this flag is set, so it has to be cleared for each new run.
    scanStarted_ = false;
    changed();
    startScan();
}

void NetworkScanDialogModel::stopScan() { scan_.stopScan(); }

void NetworkScanDialogModel::close() { finish(std::nullopt); }

void NetworkScanDialogModel::tapDevice(const DiscoveredDevice& device) {
    if (!shown_) return;
    if (device.isReachable)
        selectDevice(device);
    else if (onShowUnreachableWarning)
        onShowUnreachableWarning(device);
}

// The implicit optional copies the device before dispose() stops the scan, so the result does not
// depend on the service's list.
void NetworkScanDialogModel::selectDevice(const DiscoveredDevice& device) { finish(device); }

void NetworkScanDialogModel::tryAnyway(const DiscoveredDevice& device) { selectDevice(device); }

// Does not stop a pending pick timer; its handler sees the flag and does nothing. The flag also
// counts when deciding whether to close after a reconnection.
void NetworkScanDialogModel::noteUserTouch() { userTouched_ = true; }

void NetworkScanDialogModel::loadSavedDevicesInfo() {
    try {
        // Both reads finish before either cache is touched, so an exception leaves the previous
        // contents in place.
        const auto all = repository_.getAllDevices();
        const auto defaults = repository_.getDefaultDevices();
        if (!shown_) return;
        savedByAddress_.clear();
        // If two saved entries share an address, the later one wins.
        for (const SavedDevice& d : all) savedByAddress_.insert_or_assign(d.ipAddress, d);
        defaultAddresses_.clear();
        for (const SavedDevice& d : defaults) defaultAddresses_.insert(d.ipAddress);
        changed();
    } catch (const std::exception& e) {
        discovery::debugLine(std::string("Error loading saved devices info: ") + e.what());
    }
}

void NetworkScanDialogModel::toggleDefault(const DiscoveredDevice& device) {
    const std::string displayName = device.displayName(options_.addressPlan);
    std::optional<SavedDevice> saved;
    // Toggling needs a stored id, so a device that was only discovered is saved first.
    if (auto it = savedByAddress_.find(device.address); it != savedByAddress_.end())
        saved = it->second;
    else
        saved = repository_.saveFromDiscovery(device.address, device.model, displayName,
                                              device.networkMode, device.port,
                                              device.versionNumber);
    if (!saved) {
        if (shown_ && onMessage) onMessage("Failed to save device", MessageKind::failure);
        return;
    }

    // The stored value, told apart from a failure: a failed toggle is reported as one, and the
    // mark follows what was stored rather than what the dialog believed.
    const std::optional<bool> nowDefault = repository_.toggleDefaultDeviceChecked(saved->id);
    if (!shown_) return;
    if (!nowDefault) {
        if (onMessage) onMessage("Failed to update default for " + displayName, MessageKind::failure);
    } else {
        // The mark is updated and drawn at once, before the reload below, so it is right even if
        // that reload fails.
        if (*nowDefault)
            defaultAddresses_.insert(device.address);
        else
            defaultAddresses_.erase(device.address);
        changed();
        if (onMessage)
            onMessage(displayName + (*nowDefault ? " added to defaults" : " removed from defaults"),
                      *nowDefault ? MessageKind::success : MessageKind::removed);
    }
    // Runs after a failed toggle as well, and brings a newly saved device into the cache so the
    // next toggle finds its id.
    loadSavedDevicesInfo();
}

// ---- Automatic pick and reconnection --------------------------------------------------------

int NetworkScanDialogModel::reachableCount() const {
    const auto& list = scan_.devices();
    return static_cast<int>(std::count_if(list.begin(), list.end(),
                                          [](const DiscoveredDevice& d) { return d.isReachable; }));
}

void NetworkScanDialogModel::checkAutoConnect() {
    if (!options_.autoScan) return;
    if (autoSelected_ || userTouched_ || reconnectHandled_ || !shown_) return;
    // The pick needs exactly one candidate. Going from one to two reachable devices cancels the
    // wait, and dropping back to one starts a full new one.
    if (reachableCount() != 1) {
        autoPickTimer_.stop();
        hasAutoPickTimer_ = false;
        return;
    }
    // Further list changes with still one candidate do not restart the wait. The delay is fixed
    // when armed, so a scan that ends meanwhile does not alter it.
    if (hasAutoPickTimer_) return;
    hasAutoPickTimer_ = true;
    autoPickTimer_.start(scan_.status() == ScanStatus::scanning ? kAutoPickWhileScanningMs
                                                                : kAutoPickAfterScanMs);
}

void NetworkScanDialogModel::onAutoPickTimer() {
    autoPickTimer_.stop();
    if (!shown_ || autoSelected_ || userTouched_ || reconnectHandled_) return;
    // Counted afresh, since the list may have changed during the wait. The candidate is held as a
    // copy, which stays valid while finish() stops the scan.
    const auto& list = scan_.devices();
    std::optional<DiscoveredDevice> only;
    int count = 0;
    for (const DiscoveredDevice& d : list)
        if (d.isReachable) {
            ++count;
            only = d;
        }
    if (count != 1) return;
    autoSelected_ = true;
    selectDevice(*only);
}

void NetworkScanDialogModel::onConnectionStatus(const ConnectionStatus& status) {
    // Being connected is not enough; the version must have arrived too.
    if (!status.isConnected || !status.versionReceived) return;
    if (!shown_ || reconnectHandled_) return;
    // Set once and never cleared here: repeated status signals cannot restart the close delay, and
    // the automatic pick is disabled from now on.
    reconnectHandled_ = true;
    handleAutoReconnected();
}

void NetworkScanDialogModel::handleAutoReconnected() {
    showReconnected_ = true;
    changed();
    reconnectTimer_.start(kReconnectedCloseDelayMs);
}

void NetworkScanDialogModel::onReconnectedCloseTimer() {
    reconnectTimer_.stop();
    if (!shown_) return;
    const auto openFor = Clock::nowLocal().difference(openedAt_);
    // The dialog stays open only if the user touched it and it has been open for at least
    // kKeepOpenAfterMs; otherwise it closes with no device.
    if (openFor < std::chrono::milliseconds(kKeepOpenAfterMs) || !userTouched_) close();
}

// ---- View -----------------------------------------------------------------------------------

ScanStatus NetworkScanDialogModel::status() const { return scan_.status(); }

const std::vector<DiscoveredDevice>& NetworkScanDialogModel::devices() const {
    return scan_.devices();
}

NetworkScanDialogModel::Content NetworkScanDialogModel::content() const {
    const ScanStatus s = status();
    const bool empty = devices().empty();
    // The order matters: a scan that has already found something falls through to the list, while
    // an error hides any devices found. Idle shows the list even when it is empty.
    if (s == ScanStatus::scanning && empty) return Content::scanningIndicator;
    if (s == ScanStatus::error) return Content::errorState;
    if (s == ScanStatus::completed && empty) return Content::emptyState;
    return Content::deviceList;
}

std::string NetworkScanDialogModel::headerStatusText() const {
    switch (status()) {
        case ScanStatus::idle:
            return "Ready to scan";
        case ScanStatus::scanning:
            return "Scanning for devices...";
        case ScanStatus::error:
            return "Scan failed";
        case ScanStatus::completed:
            break;
    }
    const std::size_t n = devices().size();
    if (n == 0) return "No devices found";
    const auto r = static_cast<std::size_t>(reachableCount());
    if (r == n) return "Found " + plural(n, "device");
    // With three devices, two of them reachable, this reads "2 reachable, 1 on other network".
    return std::to_string(r) + " reachable, " + plural(n - r, "on other network");
}

bool NetworkScanDialogModel::showsContextBanner() const {
    return options_.autoScan && options_.contextMessage && !options_.contextMessage->empty() &&
           !showReconnected_;
}

std::string NetworkScanDialogModel::errorText() const {
    const auto& error = scan_.lastError();
    return error && !error->empty() ? *error : "Unknown error occurred";
}

bool NetworkScanDialogModel::isDefaultAddress(const std::string& address) const {
    return defaultAddresses_.count(address) > 0;
}

std::vector<NetworkScanDialogModel::Row> NetworkScanDialogModel::rows() const {
    std::vector<DiscoveredDevice> ordered = devices();
    // Reachable devices come first, and each group keeps its order: A (unreachable), B, C becomes
    // B, C, A. The sort works on a copy, leaving the service's list alone.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const DiscoveredDevice& d) { return d.isReachable; });
    std::vector<Row> out;
    for (const DiscoveredDevice& d : ordered) {
        Row row;
        row.device = d;
        row.displayName = d.displayName(options_.addressPlan);
        row.isDefault = isDefaultAddress(d.address);
        row.isReachable = d.isReachable;
        if (d.networkMode) row.modeLabel = std::string(label(*d.networkMode));
        if (d.model) row.modelLabel = std::string(shortModelLabel(*d.model));
        // Only reachable rows offer the default star, though the tooltip is filled in for all.
        row.hasStar = d.isReachable;
        row.starTooltip = row.isDefault ? "Remove Default" : "Set as Default";
        out.push_back(std::move(row));
    }
    return out;
}

NetworkScanDialogModel::UnreachableWarning NetworkScanDialogModel::unreachableWarning(
    const DiscoveredDevice& device, const AddressPlan& plan) {
    // A device without a mode shows "Unknown" in both the text and the heading.
    const std::string mode = device.networkMode ? std::string(label(*device.networkMode)) : "Unknown";
    UnreachableWarning w;
    w.title = "Not Reachable";
    // The address is masked here as everywhere else on screen.
    w.text = IpMask::mask(device.displayName(plan) + " is on the " + mode + " network (" +
                          device.address + ") which is not reachable from your current network.");
    w.stepsHeading = "To connect via " + mode + ":";
    if (device.networkMode == NetworkMode::lan)
        w.steps = {"Connect your device to the same Ethernet/LAN network",
                   "Or use a router that bridges WiFi and LAN subnets"};
    else
        w.steps = {"Connect your device to the same WiFi network"};
    return w;
}

QSize NetworkScanDialogModel::dialogSize(QSize window) {
    const int shortest = std::min(window.width(), window.height());
    auto clampTo = [](double v, int lo, int hi) {
        // The fraction is cut off before clamping.
        return std::clamp(static_cast<int>(v), lo, hi);
    };
    // The shorter side decides, so rotating a window keeps its class. 1000x800 gives 480x600, the
    // width capped from 500; 800x500 gives 380x400, both capped, from 440 and 425.
    if (shortest >= 600)
        return {clampTo(window.width() * 0.5, 300, 480), clampTo(window.height() * 0.75, 300, 700)};
    return {clampTo(window.width() * 0.55, 260, 380), clampTo(window.height() * 0.85, 200, 400)};
}

}  // namespace korvex
