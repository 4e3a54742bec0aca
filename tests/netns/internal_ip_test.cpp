// GetInternalIP in network namespaces made by the test, so the interfaces and their
// order are known.
#include <gtest/gtest.h>

#include <sstream>

#include "controllers/controller.h"
#include "namespace.h"
#include "transfer/interfaces.h"

namespace {

using testing_support::NetworkNamespace;

class InternalIP : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.made()) GTEST_SKIP() << "cannot make a network namespace here (needs root and ip netns)";
    }

    // Makes a veth pair inside the namespace (dummy links need a module that may be
    // missing); both ends stay down.
    void makePair(const std::string& a, const std::string& b)
    {
        ASSERT_TRUE(ns.ip("link add name " + a + " type veth peer name " + b));
    }

    shell::Result<std::string> lookup()
    {
        shell::Result<std::string> result;
        ns.inside([&] {
            controllers::Controller controller(controllers::ControllerOptions{{}, [](std::string_view) {}, nullptr});
            result = controller.GetInternalIP();
        });
        return result;
    }

    std::vector<transfer::InterfaceAddress> addresses()
    {
        std::vector<transfer::InterfaceAddress> list;
        ns.inside([&] {
            std::error_code error;
            list = transfer::ipv4Addresses(error);
            EXPECT_FALSE(error) << error.message();
        });
        return list;
    }

    // The interfaces' names in the order the system lists them.
    std::vector<std::string> linkOrder()
    {
        std::vector<std::string> names;
        std::istringstream lines(ns.ipOutput("-o link show"));
        std::string line;
        while (std::getline(lines, line)) {
            // "3: pva@pvb: <...": the name runs from after ": " to "@" or ":".
            const auto start = line.find(": ") + 2;
            const auto end = line.find_first_of("@:", start);
            names.push_back(line.substr(start, end - start));
        }
        return names;
    }

    NetworkNamespace ns;
};

TEST_F(InternalIP, OnlyLoopbackAddresses)
{
    ASSERT_TRUE(ns.ip("link set lo up"));
    ASSERT_TRUE(ns.ip("addr add 127.0.0.2/8 dev lo"));
    makePair("pva", "pvb");
    // A loopback address is skipped by its value, whatever interface carries it.
    ASSERT_TRUE(ns.ip("addr add 127.0.0.9/32 dev pva"));

    const auto result = lookup();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, "no internal IP found");
    EXPECT_EQ(result.value, "");

    const auto list = addresses();
    ASSERT_EQ(list.size(), 3u);
    for (const auto& entry : list) EXPECT_TRUE(entry.loopback) << entry.address;
}

TEST_F(InternalIP, NoInterfaceAtAllButADownLoopback)
{
    const auto result = lookup();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, "no internal IP found");
}

TEST_F(InternalIP, Ipv6Only)
{
    ASSERT_TRUE(ns.ip("link set lo up"));
    makePair("pva", "pvb");
    ASSERT_TRUE(ns.ip("-6 addr add fd00::1/64 dev pva nodad"));
    ASSERT_TRUE(ns.ip("-6 addr add fe80::1234/64 dev pvb nodad"));

    const auto result = lookup();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, "no internal IP found");
    EXPECT_TRUE(addresses().size() == 1u);  // 127.0.0.1 alone
}

TEST_F(InternalIP, Ipv6BeforeIpv4OnOneInterface)
{
    makePair("pva", "pvb");
    ASSERT_TRUE(ns.ip("-6 addr add fd00::7/64 dev pva nodad"));
    ASSERT_TRUE(ns.ip("addr add 10.20.30.40/24 dev pva"));

    const auto result = lookup();
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.value, "10.20.30.40");
}

TEST_F(InternalIP, Ipv6OnlyInterfaceBeforeAnIpv4One)
{
    makePair("pva", "pvb");
    const auto order = linkOrder();
    ASSERT_EQ(order.size(), 3u);
    ASSERT_TRUE(ns.ip("-6 addr add fd00::8/64 dev " + order[1] + " nodad"));
    ASSERT_TRUE(ns.ip("addr add 10.1.1.1/24 dev " + order[2]));

    const auto result = lookup();
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.value, "10.1.1.1");
}

TEST_F(InternalIP, FirstInterfaceInTheSystemsOrderWins)
{
    makePair("pva", "pvb");
    const auto order = linkOrder();
    ASSERT_EQ(order.size(), 3u);  // lo and the pair
    const std::string& first = order[1];
    const std::string& second = order[2];
    // Give the later interface its address first, so that neither the time of
    // adding nor the address's value decides; both interfaces are down.
    ASSERT_TRUE(ns.ip("addr add 10.0.0.1/24 dev " + second));
    ASSERT_TRUE(ns.ip("addr add 192.168.77.5/24 dev " + first));
    ASSERT_TRUE(ns.ip("addr add 192.168.77.6/24 dev " + first));
    ASSERT_TRUE(ns.ip("link set lo up"));

    const auto result = lookup();
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.value, "192.168.77.5");

    // The list the terminal companion shows: interfaces in order, each one's
    // addresses in order, loopback marked.
    const auto list = addresses();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].interfaceName, "lo");
    EXPECT_TRUE(list[0].loopback);
    EXPECT_EQ(list[1].interfaceName, first);
    EXPECT_EQ(list[1].address, "192.168.77.5");
    EXPECT_EQ(list[2].address, "192.168.77.6");
    EXPECT_EQ(list[3].interfaceName, second);
    EXPECT_EQ(list[3].address, "10.0.0.1");
    EXPECT_EQ(transfer::internalAddress(list), "192.168.77.5");
}

TEST_F(InternalIP, LinkLocalIpv4Qualifies)
{
    makePair("pva", "pvb");
    ASSERT_TRUE(ns.ip("addr add 169.254.10.20/16 dev pva"));
    const auto result = lookup();
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.value, "169.254.10.20");
}

}  // namespace
