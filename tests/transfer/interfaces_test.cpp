#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "transfer/interfaces.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Ipv4Form, FourBytesAndMappedOnly)
{
    using V4 = std::array<std::uint8_t, 4>;
    EXPECT_EQ(transfer::ipv4Form(Bytes{192, 168, 2, 1}), (V4{192, 168, 2, 1}));
    EXPECT_EQ(transfer::ipv4Form(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 7}), (V4{10, 0, 0, 7}));
    // ::1, an ordinary IPv6 address, a near-miss of the mapped form, odd lengths.
    EXPECT_FALSE(transfer::ipv4Form(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(transfer::ipv4Form(Bytes{0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(transfer::ipv4Form(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xff, 0xff, 10, 0, 0, 7}));
    EXPECT_FALSE(transfer::ipv4Form(Bytes{}));
    EXPECT_FALSE(transfer::ipv4Form(Bytes{1, 2, 3}));
}

TEST(InternalAddress, FirstNonLoopbackByOrderAlone)
{
    EXPECT_FALSE(transfer::internalAddress({}));
    EXPECT_FALSE(transfer::internalAddress({{"lo", "127.0.0.1", true}, {"lo", "127.0.0.2", true}}));
    EXPECT_EQ(transfer::internalAddress({{"lo", "127.0.0.1", true},
                                         {"virbr0", "169.254.3.4", false},
                                         {"eth0", "192.168.2.1", false}}),
              "169.254.3.4");
}

TEST(Ipv4Addresses, ListsThisMachinesLoopback)
{
    // The test's own machine has at least a loopback interface with 127.0.0.1 in
    // the usual case; in an empty network namespace it may have nothing at all.
    std::error_code error;
    const auto addresses = transfer::ipv4Addresses(error);
    ASSERT_FALSE(error) << error.message();
    for (const auto& entry : addresses) {
        EXPECT_FALSE(entry.interfaceName.empty());
        EXPECT_EQ(entry.loopback, entry.address.starts_with("127."));
    }
}

}  // namespace
