/*
 * Checks the limits that keep discovery inside chosen subnets. Subnet texts are parsed to their
 * first three octets, a restricted environment filters what a scan asks for against them, and
 * variables of the process decide whether such a restriction applies. The last test changes those
 * variables, so it restores them at the end of each block.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "discovery/discovery/network_environment.h"

namespace korvex {
namespace {

using namespace network_environment;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // A null value removes the variable. The name is kept as a pointer, so it must outlive this
    // object.
    void set(const char* name, const char* value) {
        // Saved before the change, along with whether the variable was set at all, since an empty
        // value and an unset variable need different restoring.
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

TEST(NetworkEnvironment, SubnetTexts) {
    // Three octets, or a full address with an optional /24, are accepted; another prefix length or
    // an octet above 255 is not.
    EXPECT_EQ(parseSubnet("127.0.0.0/24"), "127.0.0");
    EXPECT_EQ(parseSubnet(" 10.200.1.0 "), "10.200.1");
    EXPECT_EQ(parseSubnet("10.200.1"), "10.200.1");
    EXPECT_EQ(parseSubnet("10.0.0.0/16"), std::nullopt);
    EXPECT_EQ(parseSubnet("300.0.0.0/24"), std::nullopt);
    EXPECT_EQ(parseSubnet("10.0"), std::nullopt);
    EXPECT_EQ(parseSubnet("a.b.c"), std::nullopt);
    EXPECT_EQ(subnetOf("192.168.1.20"), "192.168.1");
    EXPECT_EQ(subnetOf("192.168.1"), std::nullopt);
}

TEST(NetworkEnvironment, RestrictedEnvironmentNeverBroadcastsOrLeavesItsSubnets) {
    RestrictedNetworkEnvironment::Config config;
    config.subnets = {"127.0.0.0/24"};
    config.datagramHosts = {"127.0.0.1", "192.168.1.5", "127.0.0.2"};
    config.localAddresses = std::vector<std::string>{"192.168.1.20", "127.0.0.1"};
    const RestrictedNetworkEnvironment env(config);

    const std::vector<std::string> wanted{"255.255.255.255", "192.168.4.255", "192.168.1.255",
                                          "127.0.0.255"};
    EXPECT_EQ(env.datagramDestinations(wanted), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    EXPECT_EQ(env.sweepSubnets({"192.168.1", "127.0.0", "10.10.10"}),
              std::vector<std::string>{"127.0.0"});
    EXPECT_EQ(env.localIPv4Addresses(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_TRUE(env.mayProbe("127.0.0.9"));
    EXPECT_FALSE(env.mayProbe("192.168.4.1"));
    EXPECT_FALSE(env.mayProbe("not an address"));
    EXPECT_EQ(env.datagramBindAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(env.describe(), "restricted to 127.0.0.0/24");
}

TEST(NetworkEnvironment, ProcessEnvironmentRestrictsTestsAndWhenAsked) {
    // ctest runs every test with KORVEX_TEST set: a test run is restricted to loopback.
    {
        // The block ends this object's life, so the next one starts from the original variables.
        ScopedEnv env;
        env.set(kTestRunVariable, "1");
        env.set(kSubnetsVariable, nullptr);
        env.set(kLoopbackOnlyVariable, nullptr);
        env.set(kHostsVariable, nullptr);
        const auto config = restrictionFromProcessEnvironment();
        ASSERT_TRUE(config);
        EXPECT_EQ(config->subnets, std::vector<std::string>{"127.0.0"});
        EXPECT_EQ(config->datagramHosts, std::vector<std::string>{"127.0.0.1"});
        EXPECT_EQ(fromProcessEnvironment()->describe(), "restricted to 127.0.0.0/24");
    }
    // Named subnets; an unusable one alone still means loopback, never the real networks.
    {
        ScopedEnv env;
        // Cleared first, because under ctest it is set and would bring in a restriction of its
        // own.
        env.set(kTestRunVariable, nullptr);
        env.set(kLoopbackOnlyVariable, nullptr);
        env.set(kSubnetsVariable, "10.200.1.0/24, 127.0.0.0/24, junk");
        env.set(kHostsVariable, "10.200.1.2");
        auto config = restrictionFromProcessEnvironment();
        ASSERT_TRUE(config);
        EXPECT_EQ(config->subnets, (std::vector<std::string>{"10.200.1", "127.0.0"}));
        EXPECT_EQ(config->datagramHosts, std::vector<std::string>{"10.200.1.2"});

        // A /8 is not a usable subnet, so with nothing else named the result falls back to
        // loopback.
        env.set(kSubnetsVariable, "10.0.0.0/8");
        env.set(kHostsVariable, nullptr);
        config = restrictionFromProcessEnvironment();
        ASSERT_TRUE(config);
        EXPECT_EQ(config->subnets, std::vector<std::string>{"127.0.0"});

        env.set(kSubnetsVariable, nullptr);
        env.set(kLoopbackOnlyVariable, "1");
        config = restrictionFromProcessEnvironment();
        ASSERT_TRUE(config);
        EXPECT_EQ(config->subnets, std::vector<std::string>{"127.0.0"});

        env.set(kLoopbackOnlyVariable, nullptr);
        // With the four variables unset there is no restriction.
        EXPECT_FALSE(restrictionFromProcessEnvironment());  // an ordinary run of the program
    }
}

}  // namespace
}  // namespace korvex
