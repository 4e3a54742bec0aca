// The send page: the real open-file dialog driven with the keyboard, send to a
// receiver of the test's own, send with no file, back.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "pages.h"

namespace guitest::pages {
namespace {

// A second Controller receiving on a port of the system's choice, as another
// computer's program would.
class Receiver {
public:
    Receiver()
    {
        worker = std::thread([this] { controller.Receive("127.0.0.1:0"); });
        waitUntil([&] { return log.listeningPort() != 0; });
    }
    ~Receiver()
    {
        controller.QuitReceive();
        worker.join();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(log.listeningPort()); }

    TempDir target;
    LogLines log;

private:
    controllers::Controller controller{
        controllers::ControllerOptions{.targetFolder = target.path(), .log = log.sink(), .events = nullptr}};
    std::thread worker;
};

// A bare listening socket that only counts who connects, never accepting for real.
class Watcher {
public:
    Watcher()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0)
            throw std::runtime_error("cannot listen on loopback");
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Watcher() { ::close(fd); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    // True when a connection waits in the backlog.
    bool someoneConnected()
    {
        int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return false;
        ::close(c);
        return true;
    }

private:
    int fd = -1;
    int port = 0;
};

class SendPage : public PageTest {
protected:
    void SetUp() override
    {
        // The dialog opens on a folder rather than on the list of recent files, as it
        // does for a user whose file chooser starts in the current folder.
        GSettings* chooser = g_settings_new("org.gtk.Settings.FileChooser");
        g_settings_set_string(chooser, "startup-mode", "cwd");
        g_object_unref(chooser);
        PageTest::SetUp();
    }
    void open(const std::string& address)
    {
        ASSERT_EQ(save(address), "保存成功");
        navigate("document.getElementById('sendHtml').click()", "/send.html");
    }
    std::string hint() { return shell->eval("return document.getElementById('hint').textContent;").get<std::string>(); }
    // Presses the choose button and chooses `file` in the real dialog.
    void choose(const std::filesystem::path& file)
    {
        click("test");
        ASSERT_TRUE(waitForFileDialog());
        chooseInDialog(file);
        ASSERT_TRUE(waitForScript("return document.getElementById('hint').textContent;", file.string()))
            << "hint: " << hint() << "\nlog:\n" << program.log.text();
    }

    TempDir outbox;
};

TEST_F(SendPage, TheDialogIsTheSystemsOpenFileDialogOwnedByTheWindow)
{
    open("127.0.0.1:9");
    EXPECT_EQ(shell->eval("return document.title;"), "File Upload");
    EXPECT_EQ(hint(), "");
    click("test");
    ASSERT_TRUE(waitForFileDialog());
    GtkWindow* dialog = fileDialog();
    EXPECT_STREQ(gtk_window_get_title(dialog), "Open File");
    EXPECT_EQ(gtk_window_get_transient_for(dialog), shell->gtkWindow());
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)), GTK_FILE_CHOOSER_ACTION_OPEN);
    EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog)));
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
    ASSERT_EQ(g_slist_length(filters), 1u);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "All Files (*.*)");
    g_slist_free(filters);
    cancelDialog();
}

TEST_F(SendPage, ChoosingShowsThePathAsPlainTextAndCancellingClearsIt)
{
    open("127.0.0.1:9");
    // A name that would be markup if it were put in as such.
    const auto file = outbox.path() / "<b>bold & more.txt";
    writeFile(file, "hello");
    ASSERT_TRUE(std::filesystem::exists(file));
    choose(file);
    EXPECT_EQ(shell->eval("return document.getElementById('hint').children.length;"), 0);
    EXPECT_EQ(shell->eval("return filePath;"), file.string());

    click("test");
    ASSERT_TRUE(waitForFileDialog());
    cancelDialog();
    EXPECT_TRUE(waitForScript("return document.getElementById('hint').textContent;", ""));
    EXPECT_EQ(shell->eval("return filePath;"), "");
}

TEST_F(SendPage, SendDeliversTheChosenFileToTheSavedAddress)
{
    Receiver receiver;
    ASSERT_NE(receiver.address(), "127.0.0.1:0") << receiver.log.text();
    open(receiver.address());

    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 253);
    const auto file = outbox.path() / "photo 1.jpg";
    writeFile(file, bytes);
    choose(file);

    click("send");
    ASSERT_TRUE(waitUntil([&] { return receiver.log.contains("本次文件传输完毕."); })) << receiver.log.text();
    EXPECT_EQ(readFile(receiver.target.path() / "photo 1.jpg"), bytes);
    EXPECT_TRUE(waitUntil([&] { return program.log.contains("发送完毕"); })) << program.log.text();
    EXPECT_EQ(path(), "/send.html");
}

TEST_F(SendPage, SendWithNoFileChosenConnectsToNobody)
{
    Watcher watcher;
    open(watcher.address());
    click("send");
    // Send logs why the empty path cannot be opened, and stops there.
    ASSERT_TRUE(waitUntil([&] { return program.log.count() > 0; })) << program.log.text();
    EXPECT_FALSE(watcher.someoneConnected());
    EXPECT_FALSE(program.log.contains("发送完毕")) << program.log.text();
}

TEST_F(SendPage, BackReturnsToTheMainPageAndForgetsTheChoice)
{
    open("127.0.0.1:9");
    const auto file = outbox.path() / "a.txt";
    writeFile(file, "a");
    choose(file);
    navigate("document.getElementById('back').click()", "/index.html");
    EXPECT_EQ(shell->eval("return document.getElementById('ipPort').value;"), "127.0.0.1:9");
    navigate("document.getElementById('sendHtml').click()", "/send.html");
    EXPECT_EQ(hint(), "");
    EXPECT_EQ(shell->eval("return filePath;"), "");
}

}  // namespace
}  // namespace guitest::pages
