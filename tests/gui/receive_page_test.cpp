// The receive page: reached from the receive tile with receiving started, files
// from a second engine arrive, the stop button stops receiving and returns.
#include "pages.h"
#include "transfer/sender.h"

namespace guitest::pages {
namespace {

class ReceivePage : public PageTest {
protected:
    // Saves an address on port 0 and presses the receive tile; returns the port
    // that the start line names.
    int startReceiving()
    {
        EXPECT_EQ(save("127.0.0.1:0"), "保存成功");
        navigate("document.getElementById('receive').click()", "/receive.html");
        EXPECT_TRUE(waitUntil([&] { return program.log.listeningPort() != 0; })) << program.log.text();
        return program.log.listeningPort();
    }

    transfer::SendOutcome sendFrom(const std::filesystem::path& file, int port)
    {
        return transfer::sendFile(file.string(), "127.0.0.1:" + std::to_string(port),
                                  transfer::SendSettings{.log = senderLog.sink(), .events = nullptr});
    }

    TempDir outbox;
    LogLines senderLog;
};

TEST_F(ReceivePage, TheReceiveTileMovesHereAndAFileFromASecondEngineArrives)
{
    const int port = startReceiving();
    ASSERT_NE(port, 0);
    EXPECT_EQ(shell->eval("return document.title;"), "Title");
    EXPECT_EQ(shell->eval("return document.getElementById('over').textContent;"), "结束并返回");

    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    writeFile(outbox.path() / "报告 1.bin", bytes);
    ASSERT_EQ(sendFrom(outbox.path() / "报告 1.bin", port), transfer::SendOutcome::sent) << senderLog.text();

    ASSERT_TRUE(waitUntil([&] { return program.log.contains("本次文件传输完毕."); })) << program.log.text();
    EXPECT_EQ(readFile(program.target.path() / "报告 1.bin"), bytes);
}

TEST_F(ReceivePage, TheStopButtonReturnsToTheMainPageAndStopsReceiving)
{
    const int port = startReceiving();
    ASSERT_NE(port, 0);
    navigate("document.getElementById('over').click()", "/index.html");
    ASSERT_TRUE(waitUntil([&] { return program.log.contains("Server stopped."); })) << program.log.text();
    EXPECT_TRUE(program.log.contains("Stopping server...")) << program.log.text();
    // The main page is back with its bridge and the saved address.
    EXPECT_EQ(shell->eval("return document.getElementById('ipPort').value;"), "127.0.0.1:0");
    EXPECT_EQ(shell->eval("return typeof parvelot.controllers.Controller.Receive;"), "function");

    // Nobody listens any more.
    writeFile(outbox.path() / "late.txt", "late");
    EXPECT_EQ(sendFrom(outbox.path() / "late.txt", port), transfer::SendOutcome::noReceiver);
    EXPECT_FALSE(std::filesystem::exists(program.target.path() / "late.txt"));
}

}  // namespace
}  // namespace guitest::pages
