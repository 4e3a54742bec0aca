// `parvelot-cli ip` in network namespaces this test makes, with interfaces it
// chooses, so the answer does not depend on the machine's own network.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace clitest {
namespace {

struct Entry {
    std::string address;
    std::string name;
    bool marked = false;
    bool operator==(const Entry& o) const { return address == o.address && name == o.name && marked == o.marked; }
};

std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << e.address << ' ' << e.name << (e.marked ? " *" : "");
}

// What one run inside the namespace printed, section by section.
struct Sections {
    std::vector<std::string> system, all, one;
    std::string allStatus, oneStatus;
};

bool namespacesAvailable()
{
    Process probe({"/usr/bin/unshare", "-n", "/bin/true"});
    return probe.wait() == exitedWith(0);
}

// Makes a network namespace, runs `setup` in it, then lists its IPv4 addresses
// with the system's own tool and asks the program under test.
Sections runInNamespace(const std::string& setup)
{
    const std::string cli = cliPath();
    const std::string script = "ip link set lo up || exit 97\n" + setup +
                               "\necho '== system'; ip -o -4 addr show"
                               "\necho '== all'; '" + cli + "' ip --all; echo \"status $?\""
                               "\necho '== one'; '" + cli + "' ip; echo \"status $?\"\n";
    Process p({"/usr/bin/unshare", "-n", "/bin/sh", "-c", script});
    EXPECT_EQ(p.wait(), exitedWith(0)) << p.err();

    Sections s;
    std::vector<std::string>* into = nullptr;
    for (const auto& line : p.outLines()) {
        if (line == "== system") into = &s.system;
        else if (line == "== all") into = &s.all;
        else if (line == "== one") into = &s.one;
        else if (line.starts_with("status ")) (into == &s.all ? s.allStatus : s.oneStatus) = line.substr(7);
        else if (into) into->push_back(line);
    }
    return s;
}

// "3: pva    inet 10.77.2.1/24 scope global pva ..." -> {10.77.2.1, pva}
std::vector<Entry> parseSystem(const std::vector<std::string>& lines)
{
    std::vector<Entry> entries;
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string index, name, family, cidr;
        in >> index >> name >> family >> cidr;
        entries.push_back({cidr.substr(0, cidr.find('/')), name});
    }
    return entries;
}

// "10.77.2.1       pva *" -> {10.77.2.1, pva, marked}
std::vector<Entry> parseAll(const std::vector<std::string>& lines)
{
    std::vector<Entry> entries;
    for (const auto& line : lines) {
        std::istringstream in(line);
        Entry e;
        std::string mark;
        in >> e.address >> e.name >> mark;
        e.marked = mark == "*";
        EXPECT_TRUE(mark.empty() || e.marked) << line;
        entries.push_back(e);
    }
    return entries;
}

class IpCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!namespacesAvailable()) GTEST_SKIP() << "network namespaces cannot be made here";
    }
};

TEST_F(IpCommand, AllListsEveryAddressInSystemOrderAndMarksTheShownOne)
{
    // Two interfaces: dummy links where the kernel has them, else a veth pair.
    // pva carries two addresses.
    const auto s = runInNamespace(
        "if ip link add pva type dummy 2>/dev/null; then ip link add pvb type dummy || exit 97;\n"
        "else ip link add pva type veth peer name pvb || exit 97; fi\n"
        "ip addr add 10.77.1.1/24 dev pvb || exit 97\n"
        "ip addr add 10.77.2.1/24 dev pva || exit 97\n"
        "ip addr add 10.77.3.1/24 dev pva || exit 97");

    auto expected = parseSystem(s.system);
    ASSERT_EQ(expected.size(), 4u) << "lo, pva twice, pvb";
    // The link shows the first address that is not a loopback one.
    for (auto& e : expected) {
        if (!e.address.starts_with("127.")) {
            e.marked = true;
            break;
        }
    }
    EXPECT_EQ(parseAll(s.all), expected);
    EXPECT_EQ(s.allStatus, "0");

    for (const auto& e : expected) {
        if (e.marked) {
            EXPECT_EQ(s.one, std::vector<std::string>{e.address});
        }
    }
    EXPECT_EQ(s.oneStatus, "0");
}

TEST_F(IpCommand, OnlyLoopbackMeansNoInternalIp)
{
    const auto s = runInNamespace("ip addr add 127.0.0.2/8 dev lo || exit 97");
    EXPECT_EQ(parseAll(s.all), parseSystem(s.system));  // listed, none marked
    EXPECT_EQ(s.allStatus, "1");
    EXPECT_TRUE(s.one.empty()) << "the error goes to standard error, not into the address";
    EXPECT_EQ(s.oneStatus, "1");
}

}  // namespace
}  // namespace clitest
