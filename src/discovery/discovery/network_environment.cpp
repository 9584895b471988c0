/*
 * Decides which local addresses, datagram targets, sweep subnets and probe addresses discovery may
 * use. The system variant passes requests through unchanged, while the restricted one filters them
 * against a list of /24 subnets held as their first three numbers. That list is normalised in the
 * constructor, and the later checks compare plain text against it. The process variables are read
 * when the factory runs, and they choose between the two variants.
 */
#include "discovery/discovery/network_environment.h"

#include <QNetworkInterface>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace korvex {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Every IPv4 address of every interface that is up; loopback only when asked.
std::vector<std::string> interfaceAddresses(bool includeLoopback) {
    std::vector<std::string> out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!iface.isValid()) continue;
        if (!(iface.flags() & QNetworkInterface::IsUp)) continue;
        const bool loopback = iface.flags() & QNetworkInterface::IsLoopBack;
        if (loopback && !includeLoopback) continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol) continue;
            // The address is tested as well as the interface flag, so a loopback address on an
            // interface without that flag is left out too.
            if (ip.isLoopback() && !includeLoopback) continue;
            const std::string text = ip.toString().toStdString();
            if (!contains(out, text)) out.push_back(text);
        }
    }
    return out;
}

bool allLoopback(const std::vector<std::string>& subnets) {
    // all_of is true for an empty list, so the first test is what keeps an empty restriction from
    // counting as loopback.
    return !subnets.empty() && std::all_of(subnets.begin(), subnets.end(), [](const std::string& s) {
               return s.rfind("127.", 0) == 0;
           });
}

}  // namespace

// ---- SystemNetworkEnvironment -------------------------------------------------------------

std::vector<std::string> SystemNetworkEnvironment::localIPv4Addresses() const {
    return interfaceAddresses(false);
}

std::vector<std::string> SystemNetworkEnvironment::datagramDestinations(
    const std::vector<std::string>& wanted) const {
    return wanted;
}

std::vector<std::string> SystemNetworkEnvironment::sweepSubnets(
    const std::vector<std::string>& wanted) const {
    return wanted;
}

bool SystemNetworkEnvironment::mayProbe(const std::string&) const { return true; }

QHostAddress SystemNetworkEnvironment::datagramBindAddress() const {
    return QHostAddress(QHostAddress::AnyIPv4);
}

std::string SystemNetworkEnvironment::describe() const { return "all interfaces"; }

// ---- RestrictedNetworkEnvironment ---------------------------------------------------------

RestrictedNetworkEnvironment::RestrictedNetworkEnvironment(Config config)
    : config_(std::move(config)) {
    // Keep only well-formed subnets; a restriction that ends up empty allows nothing at all.
    std::vector<std::string> subnets;
    for (const std::string& s : config_.subnets) {
        if (auto parsed = network_environment::parseSubnet(s); parsed && !contains(subnets, *parsed))
            subnets.push_back(*parsed);
    }
    config_.subnets = std::move(subnets);
}

bool RestrictedNetworkEnvironment::inAllowedSubnet(const std::string& address) const {
    const auto subnet = network_environment::subnetOf(address);
    return subnet && contains(config_.subnets, *subnet);
}

std::vector<std::string> RestrictedNetworkEnvironment::localIPv4Addresses() const {
    // A given list replaces reading the interfaces, even when it is empty. Either way the
    // addresses still pass the subnet filter below.
    std::vector<std::string> source =
        config_.localAddresses ? *config_.localAddresses : interfaceAddresses(true);
    std::vector<std::string> out;
    for (const std::string& a : source)
        if (inAllowedSubnet(a) && !contains(out, a)) out.push_back(a);
    return out;
}

std::vector<std::string> RestrictedNetworkEnvironment::datagramDestinations(
    const std::vector<std::string>&) const {
    // The wanted list is made of broadcast addresses; none of them may be used here.
    std::vector<std::string> out;
    // The configured hosts are filtered here, not in the constructor, so a host outside the
    // subnets stays in the config but gets no datagram.
    for (const std::string& h : config_.datagramHosts)
        if (inAllowedSubnet(h) && !contains(out, h)) out.push_back(h);
    return out;
}

std::vector<std::string> RestrictedNetworkEnvironment::sweepSubnets(
    const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    // The wanted subnets must already be in the three-number form, as they are compared as text.
    // The result keeps their order, and an allowed subnet nobody asked for is not added.
    for (const std::string& s : wanted)
        if (contains(config_.subnets, s) && !contains(out, s)) out.push_back(s);
    return out;
}

bool RestrictedNetworkEnvironment::mayProbe(const std::string& address) const {
    return inAllowedSubnet(address);
}

QHostAddress RestrictedNetworkEnvironment::datagramBindAddress() const {
    // An explicit bind address wins and is not checked against the subnets.
    if (config_.bindAddress) return *config_.bindAddress;
    // On loopback alone the socket cannot even reach a real interface.
    return allLoopback(config_.subnets) ? QHostAddress(QHostAddress::LocalHost)
                                        : QHostAddress(QHostAddress::AnyIPv4);
}

std::string RestrictedNetworkEnvironment::describe() const {
    std::string out = "restricted to";
    if (config_.subnets.empty()) return out + " nothing";
    for (std::size_t i = 0; i < config_.subnets.size(); ++i)
        out += (i ? ", " : " ") + config_.subnets[i] + ".0/24";
    return out;
}

// ---- Process environment ------------------------------------------------------------------

namespace network_environment {

namespace {

std::optional<int> octet(const QString& part) {
    // Longer text is refused before conversion, so "0001" is not accepted although its value would
    // fit.
    if (part.isEmpty() || part.size() > 3) return std::nullopt;
    bool ok = false;
    const int v = part.toInt(&ok);
    if (!ok || v < 0 || v > 255) return std::nullopt;
    // toInt also accepts a sign, so this loop is what rejects "+5".
    for (QChar c : part)
        if (!c.isDigit()) return std::nullopt;
    return v;
}

std::vector<std::string> splitList(const QByteArray& value) {
    std::vector<std::string> out;
    // Blank items are dropped, so "a, ,b," gives "a" and "b".
    for (const QString& item : QString::fromUtf8(value).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.isEmpty()) out.push_back(t.toStdString());
    }
    return out;
}

}  // namespace

std::optional<std::string> parseSubnet(const std::string& text) {
    QString t = QString::fromStdString(text).trimmed();
    if (const int slash = t.indexOf(QLatin1Char('/')); slash >= 0) {
        // Only the exact suffix "24" is accepted, since the rest of the code compares three whole
        // numbers and cannot express another prefix length.
        if (t.mid(slash + 1) != QLatin1String("24")) return std::nullopt;
        t = t.left(slash);
    }
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    for (const QString& p : parts)
        if (!octet(p)) return std::nullopt;
    return QStringList(parts.mid(0, 3)).join(QLatin1Char('.')).toStdString();
}

// Stricter than parseSubnet: all four numbers are required, and neither surrounding spaces nor a
// prefix length is accepted.
std::optional<std::string> subnetOf(const std::string& address) {
    const QStringList parts = QString::fromStdString(address).split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    for (const QString& p : parts)
        if (!octet(p)) return std::nullopt;
    return QStringList(parts.mid(0, 3)).join(QLatin1Char('.')).toStdString();
}

std::optional<RestrictedNetworkEnvironment::Config> restrictionFromProcessEnvironment() {
    const QByteArray subnetsText = qgetenv(kSubnetsVariable);
    const bool loopbackOnly = qEnvironmentVariableIntValue(kLoopbackOnlyVariable) == 1;
    // Any non-empty value counts as a test run, whatever it says.
    const bool testRun = !qEnvironmentVariableIsEmpty(kTestRunVariable);
    // The raw text decides here, not the parsed list, so a subnet list full of typing errors still
    // leads to a restriction.
    if (subnetsText.trimmed().isEmpty() && !loopbackOnly && !testRun) return std::nullopt;

    RestrictedNetworkEnvironment::Config config;
    // A fresh Config already holds loopback; without clearing it, loopback would stay allowed next
    // to the subnets named.
    config.subnets.clear();
    // The loopback switch overrides the subnet list, which is then not read at all.
    if (!loopbackOnly) {
        for (const std::string& s : splitList(subnetsText))
            if (auto parsed = parseSubnet(s)) config.subnets.push_back(*parsed);
    }
    // Asked to restrict but nothing usable named: loopback, never the real networks.
    if (config.subnets.empty()) config.subnets.push_back("127.0.0");

    config.datagramHosts.clear();
    const QByteArray hostsText = qgetenv(kHostsVariable);
    // Once hosts are named they replace the default, even if none of them is a valid address; the
    // list is then empty and no datagram goes out.
    if (!hostsText.trimmed().isEmpty()) {
        for (const std::string& h : splitList(hostsText))
            if (subnetOf(h)) config.datagramHosts.push_back(h);
    } else if (std::find(config.subnets.begin(), config.subnets.end(), "127.0.0") !=
               config.subnets.end()) {
        // The default host is added only when loopback is allowed. With just 10.200.1 allowed and
        // no hosts named, the list stays empty and discovery relies on probes.
        config.datagramHosts.push_back("127.0.0.1");
    }
    return config;
}

std::unique_ptr<NetworkEnvironment> fromProcessEnvironment() {
    if (auto config = restrictionFromProcessEnvironment())
        return std::make_unique<RestrictedNetworkEnvironment>(std::move(*config));
    return std::make_unique<SystemNetworkEnvironment>();
}

}  // namespace network_environment

}  // namespace korvex
