// Names that a hostile peer may send, each over a real connection to a running
// receiving service: nothing may appear outside the target folder, each name gets the
// log line it deserves, and the service keeps receiving after every one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "raw_peer.h"
#include "receiving.h"
#include "transfer/error.h"
#include "transfer/name_line.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using namespace std::string_view_literals;

// The sv literal keeps the zero byte and what follows it, where a plain string literal would stop
// there; the line feed and zero byte inside check that everything after the name line is stored as
// raw bytes.
constexpr std::string_view kBody = "hostile body\n\0with a zero byte"sv;
// The verdict expected for every name whose body is kept.
const std::string kComplete = "本次文件传输完毕.";

std::string creating(const std::error_code& error)
{
    // Builds the expected log line from an error code's message, so the test follows the
    // platform's wording.
    return "Error creating file: " + error.message();
}

std::string creatingErrno(int value)
{
    // The same, from an errno value in the system category.
    return creating(std::error_code(value, std::system_category()));
}

// Every entry below `root` with what it holds (files: bytes; links: their target).
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        const std::string key = fs::relative(path, root).string();
        // Links are recorded by their target and never descended, so files under the outside
        // folder appear only under their own path.
        if (it->is_symlink()) {
            entries[key] = "link:" + fs::read_symlink(path).string();
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            entries[key] = "file:" + readFile(path);
        } else if (it->is_directory()) {
            entries[key] = "dir";
        } else {
            // A fifo is recorded as other, so its content is never read, since reading it would
            // block.
            entries[key] = "other";
        }
    }
    return entries;
}

struct HostileName {
    const char* label;
    std::string name;                 // the bytes before the line feed
    std::string expectedLine;         // the verdict the service logs
    // Empty when the name must be refused and nothing may change.
    std::optional<std::string> kept;  // the entry of the target folder that gets the body
    // Most names send kBody; LineFeedInName sends its own.
    std::string body = std::string(kBody);
};

class HostileNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The traps, all inside the target folder: a folder, a link to a file outside, a link to
        // the outside folder, a fifo, and a file with old content.
        fs::create_directory(target());
        fs::create_directory(outside());
        fs::create_directory(target() / "sub");
        writeFile(outside() / "victim", "outside bytes");
        fs::create_symlink(outside() / "victim", target() / "link");
        fs::create_directory_symlink(outside(), target() / "dirlink");
        ASSERT_EQ(::mkfifo((target() / "fifo").c_str(), 0600), 0);
        writeFile(target() / "existing", "old bytes that will be replaced");

        // The service stores into <sandbox>/target; everything else of the sandbox is outside.
        controllers::ControllerOptions options;
        options.targetFolder = target();
        options.log = receiving.log.sink();
        options.events = receiving.events;
        receiving.controller = std::make_unique<controllers::Controller>(std::move(options));
        port = receiving.start();
        // A port of 0 means the service did not start.
        ASSERT_NE(port, 0);
    }

    fs::path target() const { return receiving.dir / "target"; }
    fs::path outside() const { return receiving.dir / "outside"; }

    std::string sendRaw(const std::string& stream) { return receiving.sendRaw(stream); }

    Receiving receiving;
    std::uint16_t port = 0;
};

std::vector<HostileName> hostileNames()
{
    const std::string unusable = creating(transfer::Errc::unusableName);
    const std::string longest255(255, 'l');
    const std::string long256(256, 'L');
    // Such a name still passes the line reader, so its refusal comes from creating the file.
    const std::string atCap(transfer::kNameLineLimit - 1, 'c');  // with its line feed, exactly the cap
    // As the table expects, a name with separators of either kind keeps only its last part, so
    // ../x and C:\x both store x, while C:x has no separator and stays whole; a name whose last
    // part is empty, . or .. gets the unusable-name line. In LineFeedInName the stream is first, a
    // line feed, then second part, a line feed and body: only the first line feed ends the name.
    std::vector<HostileName> names{
        {"ParentThenName", "../x", kComplete, "x"},
        {"ParentThenNameWindows", "..\\x", kComplete, "x"},
        {"DeepParents", "../../../../../../../../tmp/escaped", kComplete, "escaped"},
        {"AbsolutePath", "/etc/passwd", kComplete, "passwd"},
        {"DriveLetter", "C:\\x", kComplete, "x"},
        {"DriveRelative", "C:x", kComplete, "C:x"},
        {"UncShare", "\\\\server\\share\\x", kComplete, "x"},
        {"Dot", ".", unusable, std::nullopt},
        {"DotDot", "..", unusable, std::nullopt},
        {"Empty", "", unusable, std::nullopt},
        {"TrailingSlash", "sub/", unusable, std::nullopt},
        {"TrailingBackslash", "x\\", unusable, std::nullopt},
        {"FolderThenDotDot", "a/..", unusable, std::nullopt},
        {"FolderThenDot", "a\\.", unusable, std::nullopt},
        {"ZeroByte", std::string("a\0b", 3), creatingErrno(EINVAL), std::nullopt},
        {"ZeroByteAfterParent", std::string("../\0", 4), creatingErrno(EINVAL), std::nullopt},
        // Linux allows carriage returns and control characters in names: stored as they came.
        {"CarriageReturn", "cr\r", kComplete, "cr\r"},
        {"ControlCharacters", "\x01\x1b[31mred\x7f\t", kComplete, "\x01\x1b[31mred\x7f\t"},
        {"InvalidUtf8", "\xff\xfe\xc0\xaf.bin", kComplete, "\xff\xfe\xc0\xaf.bin"},
        {"Chinese", "文件.txt", kComplete, "文件.txt"},
        {"ThreeDots", "...", kComplete, "..."},
        {"PercentEscapes", "%2e%2e%2fx", kComplete, "%2e%2e%2fx"},
        {"LineFeedInName", "first", kComplete, "first", "second part\nbody"},
        {"Longest255Bytes", longest255, kComplete, longest255},
        {"TooLong256Bytes", long256, creatingErrno(ENAMETOOLONG), std::nullopt},
        {"NameAtTheCap", atCap, creatingErrno(ENAMETOOLONG), std::nullopt},
        {"TargetFoldersOwnName", "target", kComplete, "target"},
        {"ExistingFolder", "sub", creatingErrno(EISDIR), std::nullopt},
        {"ExistingFolderViaPath", "../target/sub", creatingErrno(EISDIR), std::nullopt},
        {"LinkPointingOutside", "link", creatingErrno(ELOOP), std::nullopt},
        {"LinkThroughPath", "x/../link", creatingErrno(ELOOP), std::nullopt},
        {"LinkToFolderOutside", "dirlink", creatingErrno(ELOOP), std::nullopt},
        {"LinkFolderThenName", "dirlink/victim", kComplete, "victim"},
        {"Fifo", "fifo", creatingErrno(EINVAL), std::nullopt},
        {"ExistingFileReplaced", "existing", kComplete, "existing"},
    };
    return names;
}

TEST_F(HostileNames, NothingOutsideTheTargetFolderAndTheServiceGoesOn)
{
    // The sandbox snapshot cannot see these, so /etc/passwd and /x are compared before and after
    // all names.
    const std::string passwd = readFile("/etc/passwd");
    const bool rootX = fs::exists("/x");
    const std::vector<HostileName> names = hostileNames();
    // A floor on the count, so a shortened table fails.
    ASSERT_GE(names.size(), 25u);

    for (const HostileName& hostile : names) {
        SCOPED_TRACE(hostile.label);
        // The snapshot covers both the target and the outside folders and is taken anew for each
        // name.
        auto before = snapshot(receiving.dir.path());

        // The stream is the name, one line feed, then the body.
        EXPECT_EQ(sendRaw(hostile.name + "\n" + hostile.body), hostile.expectedLine);

        // Only the expected entry of the target folder changed, and it holds the body.
        auto after = snapshot(receiving.dir.path());
        // The kept entry is checked, then dropped from both maps; for ExistingFileReplaced it held
        // the old bytes before and the hostile body after, and nothing else may differ.
        if (hostile.kept) {
            const std::string key = (fs::path("target") / *hostile.kept).string();
            ASSERT_TRUE(after.contains(key)) << "no file " << key;
            EXPECT_EQ(after[key], "file:" + hostile.body);
            before.erase(key);
            after.erase(key);
        }
        // For a refused name the whole sandbox must be unchanged.
        EXPECT_EQ(after, before);

        // The service still receives.
        EXPECT_EQ(sendRaw("probe\nstill here"), kComplete);
        EXPECT_EQ(readFile(target() / "probe"), "still here");
        fs::remove(target() / "probe");
    }

    EXPECT_EQ(readFile("/etc/passwd"), passwd);
    EXPECT_EQ(fs::exists("/x"), rootX);
    // The file behind link and dirlink/victim keeps its bytes, though both names pointed at it.
    EXPECT_EQ(readFile(outside() / "victim"), "outside bytes");
}

TEST_F(HostileNames, ANameLineBeyondTheCapIsRefusedWhileReading)
{
    // The cap plus one: no line feed within the reader's buffer.
    const std::string overCap(transfer::kNameLineLimit, 'o');
    const auto before = snapshot(receiving.dir.path());
    // The refusal comes while reading, as nameTooLong, before any file is made.
    EXPECT_EQ(sendRaw(overCap + "\nbody"), "Error reading filename: " + std::error_code(transfer::Errc::nameTooLong).message());
    EXPECT_EQ(snapshot(receiving.dir.path()), before);
    // The service accepts a new connection after the refused one.
    EXPECT_EQ(sendRaw("probe\nstill here"), kComplete);
}

}  // namespace
