// The command line as scripts see it: help, version and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

namespace clitest {
namespace {

Process run(std::vector<std::string> args)
{
    args.insert(args.begin(), cliPath());
    return Process(args);
}

TEST(Usage, ErrorsEndWithStatusTwoAndAMessage)
{
    const std::vector<std::vector<std::string>> cases = {
        {},                                           // no command
        {"fetch"},                                    // unknown command
        {"receive"},                                  // no address
        {"receive", "127.0.0.1:0", "--dir"},          // option without its value
        {"receive", "127.0.0.1:0", "--bogus"},        // unknown option
        {"receive", "127.0.0.1:0", "extra"},          // one address only
        {"send", "127.0.0.1:9"},                      // no file
        {"send"},                                     // nothing at all
        {"ip", "--all", "extra"},                     // ip takes no argument
        {"ip", "--everything"},                       // unknown flag
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += " " + a;
        auto p = run(args);
        EXPECT_EQ(p.wait(), exitedWith(2)) << shown;
        EXPECT_EQ(p.out(), "") << shown;
        EXPECT_NE(p.err(), "") << shown;
        EXPECT_EQ(p.err().find("Sanitizer"), std::string::npos) << p.err();
    }
}

TEST(Usage, HelpForEachCommand)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {{"--help"}, {"receive", "send", "ip", "--version"}},
        {{"receive", "--help"}, {"ADDRESS", "--dir"}},
        {{"send", "--help"}, {"ADDRESS", "FILE"}},
        {{"ip", "--help"}, {"--all"}},
    };
    for (const auto& c : cases) {
        auto p = run(c.args);
        EXPECT_EQ(p.wait(), exitedWith(0)) << c.args.front();
        for (const auto& word : c.mentions) EXPECT_NE(p.out().find(word), std::string::npos) << word << "\n" << p.out();
    }
}

TEST(Usage, Version)
{
    auto p = run({"--version"});
    EXPECT_EQ(p.wait(), exitedWith(0));
    EXPECT_EQ(p.out(), "parvelot-cli 1.0.0\n");
}

}  // namespace
}  // namespace clitest
