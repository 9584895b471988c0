#pragma once

#include <QHostAddress>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvex {

// Everything discovery learns about, and is allowed to reach on, the host's networks: the
// host's own addresses, where the discovery datagram may go, which /24 subnets the TCP sweep may
// visit and which single addresses a probe may reach. It is the one place that decides, so a
// machine that must not touch its real networks (a developer's desk, CI, the tests) restricts
// discovery by giving it a restricted environment.
class NetworkEnvironment {
public:
    virtual ~NetworkEnvironment() = default;

    // The host's IPv4 addresses as dotted text. Throws std::runtime_error when the interface
    // list cannot be read.
    virtual std::vector<std::string> localIPv4Addresses() const = 0;
    // Of the addresses the scan would send its datagram to (in order, without repeats), those it
    // may use; a restricted environment may put its own unicast hosts in their place.
    virtual std::vector<std::string> datagramDestinations(
        const std::vector<std::string>& wanted) const = 0;
    // Of the /24 subnets ("192.168.1") the sweep would visit, those it may.
    virtual std::vector<std::string> sweepSubnets(const std::vector<std::string>& wanted) const = 0;
    // Whether one TCP probe may go to this address.
    virtual bool mayProbe(const std::string& address) const = 0;
    // The local address the discovery socket binds to.
    virtual QHostAddress datagramBindAddress() const = 0;
    // For the log: "all interfaces", "restricted to 127.0.0.0/24".
    virtual std::string describe() const = 0;
};

// The real networks: the interfaces' IPv4 addresses (loopback left out), every wanted
// destination and subnet, any address.
class SystemNetworkEnvironment : public NetworkEnvironment {
public:
    std::vector<std::string> localIPv4Addresses() const override;
    std::vector<std::string> datagramDestinations(
        const std::vector<std::string>& wanted) const override;
    std::vector<std::string> sweepSubnets(const std::vector<std::string>& wanted) const override;
    bool mayProbe(const std::string& address) const override;
    QHostAddress datagramBindAddress() const override;
    std::string describe() const override;
};

// Discovery held inside a few /24 subnets (loopback by default). Nothing is ever broadcast: the
// datagram goes only to the given unicast hosts (those inside the subnets); the sweep visits only
// the allowed subnets it was going to visit anyway; a probe reaches only addresses inside them.
// The host's addresses are the given ones, else the interfaces' addresses inside the subnets
// (loopback included, so a loopback-only machine still has a network of its own).
class RestrictedNetworkEnvironment : public NetworkEnvironment {
public:
    struct Config {
        std::vector<std::string> subnets{"127.0.0"};       // first three numbers
        std::vector<std::string> datagramHosts{"127.0.0.1"};
        std::optional<std::vector<std::string>> localAddresses;  // none: read the interfaces
        std::optional<QHostAddress> bindAddress;  // none: 127.0.0.1 when every subnet is 127.x
    };

    RestrictedNetworkEnvironment() : RestrictedNetworkEnvironment(Config{}) {}
    explicit RestrictedNetworkEnvironment(Config config);

    std::vector<std::string> localIPv4Addresses() const override;
    std::vector<std::string> datagramDestinations(
        const std::vector<std::string>& wanted) const override;
    std::vector<std::string> sweepSubnets(const std::vector<std::string>& wanted) const override;
    bool mayProbe(const std::string& address) const override;
    QHostAddress datagramBindAddress() const override;
    std::string describe() const override;

    const Config& config() const { return config_; }
    bool inAllowedSubnet(const std::string& address) const;

private:
    Config config_;
};

namespace network_environment {

// Environment variables that restrict the running program:
//   KORVEX_DISCOVERY_SUBNETS="127.0.0.0/24,10.200.1.0/24"   (or "127.0.0"); /24 only
//   KORVEX_DISCOVERY_LOOPBACK_ONLY=1                          same as 127.0.0.0/24
//   KORVEX_DISCOVERY_HOSTS="127.0.0.1,127.0.0.2"              unicast datagram hosts
// A test run (KORVEX_TEST=1) is always restricted, to loopback unless the subnets say otherwise.
inline constexpr const char* kSubnetsVariable = "KORVEX_DISCOVERY_SUBNETS";
inline constexpr const char* kLoopbackOnlyVariable = "KORVEX_DISCOVERY_LOOPBACK_ONLY";
inline constexpr const char* kHostsVariable = "KORVEX_DISCOVERY_HOSTS";
inline constexpr const char* kTestRunVariable = "KORVEX_TEST";

// The first three numbers of a "/24" subnet text: "127.0.0.0/24", "127.0.0.0", "127.0.0" ->
// "127.0.0"; none for anything else (another prefix length, numbers above 255).
std::optional<std::string> parseSubnet(const std::string& text);
// The first three numbers of a dotted IPv4 address, none when it is not one.
std::optional<std::string> subnetOf(const std::string& address);

// The restriction the process environment asks for, or none for the real networks.
std::optional<RestrictedNetworkEnvironment::Config> restrictionFromProcessEnvironment();
// The environment the program uses: restricted when the process environment says so.
std::unique_ptr<NetworkEnvironment> fromProcessEnvironment();

}  // namespace network_environment

}  // namespace korvex
