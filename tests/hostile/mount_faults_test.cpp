// Faults of the file system under a running receiving service: a full disk and a
// target folder that cannot be written. Each test runs in a private mount namespace
// of its own process with a small tmpfs as the target folder (needs root; skipped
// otherwise). Root ignores permission bits, so the unwritable folder is a read-only
// mount.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "raw_peer.h"
#include "receiving.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

std::string systemText(int value)
{
    return std::error_code(value, std::system_category()).message();
}

class MountFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ctest runs each test in a process of its own: the namespace ends with it.
        if (::unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        folder = receiving.dir / "target";
        fs::create_directory(folder);
    }

    void TearDown() override
    {
        if (!folder.empty()) ::umount2(folder.c_str(), MNT_DETACH);
    }

    void mountTmpfs(const char* options, unsigned long flags = 0)
    {
        ASSERT_EQ(::mount("parvelot-test", folder.c_str(), "tmpfs", flags, options), 0) << std::strerror(errno);
    }

    void startInto()
    {
        controllers::ControllerOptions options;
        options.targetFolder = folder;
        options.log = receiving.log.sink();
        options.events = receiving.events;
        receiving.controller = std::make_unique<controllers::Controller>(std::move(options));
        port = receiving.start();
        ASSERT_NE(port, 0);
    }

    std::string sendRaw(const std::string& stream) { return receiving.sendRaw(stream); }

    Receiving receiving;
    fs::path folder;
    std::uint16_t port = 0;
};

TEST_F(MountFaults, AFullDiskEndsTheFileWithTheSystemsErrorAndKeepsThePart)
{
    mountTmpfs("size=256k,mode=0755");
    startInto();
    const std::string body = everyByteValue(4 * 1024);  // 1 MiB: four times the disk

    EXPECT_EQ(sendRaw("big.bin\n" + body), "Error reading file: " + systemText(ENOSPC));
    const std::string kept = readFile(folder / "big.bin");
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), body.size());
    EXPECT_TRUE(body.starts_with(kept));

    // Still receiving: with room made again, the next file arrives whole.
    fs::remove(folder / "big.bin");
    EXPECT_EQ(sendRaw("small.txt\nit fits"), "本次文件传输完毕.");
    EXPECT_EQ(readFile(folder / "small.txt"), "it fits");
}

TEST_F(MountFaults, AFolderThatCannotBeWrittenRefusesEachFileAndTheServiceGoesOn)
{
    mountTmpfs("size=64k,mode=0755", MS_RDONLY);
    startInto();

    for (const char* name : {"first.txt", "second.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sendRaw(std::string(name) + "\nbytes"), "Error creating file: " + systemText(EROFS));
        EXPECT_FALSE(fs::exists(folder / name));
    }
    receiving.quit();
    EXPECT_EQ(receiving.log.count("端口监听结束..."), 1u);
    EXPECT_EQ(receiving.log.count("Server stopped."), 1u);
}

}  // namespace
