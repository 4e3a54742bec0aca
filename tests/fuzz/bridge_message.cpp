// A message as a page posts it, through the bridge's decoding and the binder's
// argument binding, to operations of every signature the program binds. Every
// message that carries a usable call identity must be answered exactly once.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "check.h"
#include "shell/binder.h"
#include "shell/bridge.h"
#include "shell/operation_table.h"
#include "shell/result.h"

namespace {

// Stands in for App and Controller: the same parameter and result kinds.
struct Backend {
    std::string Greet(std::string name) { return "Hello " + name + ", It's show time!"; }
    shell::Result<std::string> GetInternalIP() { return shell::Result<std::string>::fail("no internal IP found"); }
    void QuitReceive() {}
    void Receive(std::string address) { (void)address; }
    std::string Send(std::string path, std::string address) { return path.empty() || address.empty() ? "发送失败" : "发送完毕"; }
};

struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = 0;
    std::string last;
};

Backend backend;
Answers answers;

std::shared_ptr<const shell::OperationTable> makeTable()
{
    std::vector<shell::BoundObject> objects{
        {"main", "App", {shell::method("Greet", backend, &Backend::Greet)}},
        {"controllers",
         "Controller",
         {shell::method("GetInternalIP", backend, &Backend::GetInternalIP),
          shell::method("QuitReceive", backend, &Backend::QuitReceive),
          shell::method("Receive", backend, &Backend::Receive), shell::method("Send", backend, &Backend::Send)}}};
    auto table = shell::OperationTable::create(objects);
    FUZZ_CHECK(!table.error);
    return std::make_shared<const shell::OperationTable>(std::move(table.value));
}

// What the bridge must do with a message: answer it, or drop it when it has no
// call identity to answer to.
bool answerable(std::string_view message)
{
    const shell::Json request = shell::Json::parse(message, nullptr, false);
    if (request.is_discarded() || !request.is_object()) return false;
    const auto id = request.find("id");
    return id != request.end() && (id->is_string() || id->is_number_integer());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto table = makeTable();
    static const shell::Bridge bridge(table, [](std::string script) {
        std::lock_guard lock(answers.mutex);
        ++answers.count;
        answers.last = std::move(script);
        answers.changed.notify_all();
    });

    const std::string_view message(reinterpret_cast<const char*>(data), size);
    std::size_t before;
    {
        std::lock_guard lock(answers.mutex);
        before = answers.count;
    }
    bridge.receive(message);

    std::unique_lock lock(answers.mutex);
    if (answerable(message)) {
        // Generous: the call runs on a thread of its own and does no work.
        const bool answered = answers.changed.wait_for(lock, std::chrono::seconds(20),
                                                       [&] { return answers.count > before; });
        FUZZ_CHECK(answered);
        FUZZ_CHECK(answers.count == before + 1);
        // The answer is a script that hands one JSON object to the page's handler.
        FUZZ_CHECK(answers.last.find(shell::kAnswerHandler) != std::string::npos);
        FUZZ_CHECK(answers.last.ends_with(");"));
    } else {
        FUZZ_CHECK(answers.count == before);
    }

    // The binding itself, straight: any path and any argument list end in one answer,
    // and only a well-formed call of a known operation is fulfilled.
    const shell::Json request = shell::Json::parse(message, nullptr, false);
    if (request.is_object() && request.contains("method") && request["method"].is_string()) {
        const shell::Json args = request.value("args", shell::Json::array());
        const std::string method = request["method"].get<std::string>();
        const shell::Answer answer = table->call(method, args);
        if (answer.error.empty()) FUZZ_CHECK(table->paths().end() != std::find(table->paths().begin(), table->paths().end(), method));
        (void)shell::Bridge::answerScript(request.contains("id") ? request["id"] : shell::Json(), answer);
    }
    return 0;
}
