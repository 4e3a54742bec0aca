// The backend side of the bridge: every call on a thread of its own, exactly one
// answer per call, whatever the request looks like.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "shell/bridge.h"

namespace {

using namespace std::chrono_literals;
using shell::Json;

// Wait blocks its caller until Open sets the flag, which makes a call that stays in flight on
// demand. Echo returns at once.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::string Wait()
    {
        std::unique_lock lock(mutex);
        // The predicate lets Wait return at once if Open ran first, and it ignores spurious
        // wakeups.
        changed.wait(lock, [&] { return open; });
        return "passed";
    }
    void Open()
    {
        std::lock_guard lock(mutex);
        open = true;
        // notify_all releases every thread blocked in Wait, not just one.
        changed.notify_all();
    }
    std::string Echo(std::string s) { return s; }
};

// Collects the answer scripts that the bridge hands back.
struct Answers {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> scripts;

    // Scripts are stored in arrival order, under the mutex, because each call is answered from its
    // own thread.
    shell::Bridge::Deliver sink()
    {
        return [this](std::string script) {
            std::lock_guard lock(mutex);
            scripts.push_back(std::move(script));
            arrived.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // Bounded at 10 s, so a missing answer fails the ASSERT instead of hanging.
        return arrived.wait_for(lock, 10s, [&] { return scripts.size() >= count; });
    }
    // The JSON answer inside script `i`.
    Json answer(std::size_t i)
    {
        std::lock_guard lock(mutex);
        // The index is arrival order, not call order. at() throws if fewer scripts have arrived
        // than asked for.
        const std::string& s = scripts.at(i);
        // Same slicing as elsewhere: skip the three-character marker and drop the last two
        // characters of the script.
        auto open = s.rfind("})(");
        return Json::parse(s.substr(open + 3, s.size() - open - 3 - 2));
    }
};

// The operations bind to gate, so gate must outlive the returned table and any bridge using it.
// Paths read "tests.Gate.Wait" and so on.
std::shared_ptr<const shell::OperationTable> tableFor(Gate& gate)
{
    auto created = shell::OperationTable::create({{.group = "tests",
                                                   .className = "Gate",
                                                   .operations = {shell::method("Wait", gate, &Gate::Wait),
                                                                  shell::method("Open", gate, &Gate::Open),
                                                                  shell::method("Echo", gate, &Gate::Echo)}}});
    return std::make_shared<const shell::OperationTable>(std::move(created.value));
}

TEST(BridgeCalls, ABlockedCallBlocksNoOtherCall)
{
    Gate gate;
    Answers answers;
    shell::Bridge bridge(tableFor(gate), answers.sink());
    // Wait is sent first and blocks. The first answer to arrive must therefore be Echo's, which
    // shows that Wait runs on a thread of its own.
    bridge.receive(R"({"id":"p:1","method":"tests.Gate.Wait","args":[]})");
    bridge.receive(R"({"id":"p:2","method":"tests.Gate.Echo","args":["x"]})");
    ASSERT_TRUE(answers.waitFor(1));
    // A fulfilled answer carries an empty error string, not null.
    EXPECT_EQ(answers.answer(0), Json({{"id", "p:2"}, {"result", "x"}, {"error", ""}}));
    // A numeric id is accepted too. Open returns nothing, so its result is null.
    bridge.receive(R"({"id":3,"method":"tests.Gate.Open","args":[]})");
    // Wait's and Open's answers may arrive in either order, so they are compared as a set of
    // dumps.
    ASSERT_TRUE(answers.waitFor(3));
    std::set<std::string> settled;
    for (std::size_t i = 1; i < 3; ++i) settled.insert(answers.answer(i).dump());
    // The expected strings are compared with dump() output, so key order and spacing must match it
    // exactly.
    EXPECT_EQ(settled, (std::set<std::string>{R"({"error":"","id":"p:1","result":"passed"})",
                                              R"({"error":"","id":3,"result":null})"}));
}

TEST(BridgeCalls, ManyCallsAtOnceEachGetTheirOwnAnswer)
{
    Gate gate;
    Answers answers;
    shell::Bridge bridge(tableFor(gate), answers.sink());
    // 64 calls are in flight together. Each answer is matched to its own id, and 64 distinct ids
    // show that none is missing or repeated.
    constexpr int calls = 64;
    for (int i = 0; i < calls; ++i)
        bridge.receive(Json({{"id", i}, {"method", "tests.Gate.Echo"}, {"args", {std::to_string(i)}}}).dump());
    ASSERT_TRUE(answers.waitFor(calls));
    std::set<int> ids;
    for (int i = 0; i < calls; ++i) {
        Json a = answers.answer(static_cast<std::size_t>(i));
        // Echo's result must equal its own call's id as text, which proves answers are not swapped
        // between calls.
        EXPECT_EQ(a["result"], std::to_string(a["id"].get<int>()));
        ids.insert(a["id"].get<int>());
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(calls));
}

TEST(BridgeCalls, MalformedRequestsAreAnsweredWhenTheyCanBe)
{
    Gate gate;
    Answers answers;
    shell::Bridge bridge(tableFor(gate), answers.sink());
    testing::internal::CaptureStderr();
    // No id: nobody to answer; logged and dropped.
    bridge.receive("not json");
    bridge.receive(R"({"method":"tests.Gate.Echo","args":["x"]})");
    bridge.receive(R"({"id":{"a":1},"method":"tests.Gate.Echo","args":["x"]})");
    // An id, but no usable method or argument list: a rejection.
    bridge.receive(R"({"id":"p:9","method":"tests.Gate.Echo","args":"x"})");
    bridge.receive(R"({"id":"p:10","args":[]})");
    // An unknown operation: a rejection from its own thread.
    bridge.receive(R"({"id":"p:11","method":"tests.Gate.Startup","args":[]})");
    // Only three answers are expected: the first three messages have no usable id and are dropped.
    // The checks below are by position, so they expect both malformed-call rejections ahead of the
    // unknown-operation one.
    ASSERT_TRUE(answers.waitFor(3));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answers.answer(0), Json({{"id", "p:9"}, {"result", nullptr}, {"error", "bridge: malformed call"}}));
    EXPECT_EQ(answers.answer(1), Json({{"id", "p:10"}, {"result", nullptr}, {"error", "bridge: malformed call"}}));
    EXPECT_EQ(answers.answer(2),
              Json({{"id", "p:11"}, {"result", nullptr}, {"error", "unknown method 'tests.Gate.Startup'"}}));
    // The newline is part of the match, so the message must end the log line.
    EXPECT_NE(log.find("ERR | bridge: dropped a message that is not a call\n"), std::string::npos);
}

}  // namespace
