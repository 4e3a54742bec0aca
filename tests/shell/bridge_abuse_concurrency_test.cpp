// The bridge under abuse from a page: text that is no JSON, messages of several
// megabytes, unknown operation paths and a thousand calls at once. Every call is
// answered (fulfilled or rejected) exactly once and the bridge keeps working.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/bridge.h"

namespace {

using namespace std::chrono_literals;
using shell::Json;

// Greet wraps its argument in fixed text, so an 8 MiB name must come back whole inside the result.
// Send joins its two strings with "|", so the expected "p|" for a call with a null second argument
// shows that the bridge accepted the null as an empty string.
struct Backend {
    std::string Greet(std::string name) { return "Hello " + name + ", It's show time!"; }
    std::string Send(std::string path, std::string address) { return path + "|" + address; }
};

// Answers by call identity, as the page would settle them.
class Answers {
public:
    shell::Bridge::Deliver sink()
    {
        // The answer JSON is taken as the text after the last "})(" in the delivered script, minus
        // its final two characters. For example, with the marker at 10 in a 40-character script,
        // the substring starts at 13 and is 25 characters long.
        return [this](std::string script) {
            const auto open = script.rfind("})(");
            Json answer = Json::parse(script.substr(open + 3, script.size() - open - 3 - 2));
            // The script is parsed before the lock is taken, so parsing a multi-megabyte answer
            // does not hold up other bridge threads delivering at the same time.
            std::lock_guard lock(mutex_);
            ++delivered_;
            // Answers are keyed by the dumped id, so the number 5 and the string "5" fall into
            // different buckets. Keeping a vector per id lets a second answer to the same call
            // show up as a size of 2.
            byId_[answer["id"].dump()].push_back(std::move(answer));
            arrived_.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        // Bounded at 60 s, so a lost answer makes the ASSERT fail instead of hanging the test. The
        // predicate also covers spurious wakeups and answers that arrived before the wait began.
        return arrived_.wait_for(lock, 60s, [&] { return delivered_ >= count; });
    }
    std::size_t delivered()
    {
        std::lock_guard lock(mutex_);
        return delivered_;
    }
    std::vector<Json> of(const Json& id)
    {
        std::lock_guard lock(mutex_);
        // operator[] inserts an empty list for an id that was never answered, so asking for it
        // gives zero answers rather than throwing.
        return byId_[id.dump()];
    }

private:
    // Guards delivered_ and byId_, which bridge threads write and the test thread reads.
    std::mutex mutex_;
    std::condition_variable arrived_;
    // Counts every delivery, duplicates included, so a total above the number of calls exposes
    // extra answers.
    std::size_t delivered_ = 0;
    std::map<std::string, std::vector<Json>> byId_;
};

class BridgeAbuse : public ::testing::Test {
protected:
    BridgeAbuse()
    {
        // Operation paths become group.Class.method, for example "main.App.Greet". The outcome of
        // create is not checked, and value is used directly.
        auto created = shell::OperationTable::create(
            {{"main", "App", {shell::method("Greet", backend, &Backend::Greet)}},
             {"controllers", "Controller", {shell::method("Send", backend, &Backend::Send)}}});
        table = std::make_shared<const shell::OperationTable>(std::move(created.value));
        bridge = std::make_unique<shell::Bridge>(table, answers.sink());
    }

    // One call that must still work after the abuse.
    void expectGreetStillAnswers(const std::string& id)
    {
        // The count is taken first, so waiting for one more delivery works however many answers
        // the test has already collected.
        const std::size_t before = answers.delivered();
        bridge->receive(Json({{"id", id}, {"method", "main.App.Greet"}, {"args", {"Ann"}}}).dump());
        ASSERT_TRUE(answers.waitFor(before + 1));
        const auto got = answers.of(id);
        // Exactly one entry under this id shows that the call was neither lost nor answered twice.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["result"], "Hello Ann, It's show time!");
    }

    Backend backend;
    Answers answers;
    std::shared_ptr<const shell::OperationTable> table;
    // bridge is declared last, so it is destroyed first: before answers, whose sink holds its this
    // pointer, and before backend, whose methods the table binds.
    std::unique_ptr<shell::Bridge> bridge;
};

TEST_F(BridgeAbuse, TextThatIsNoCallIsDroppedAndNothingElseBreaks)
{
    testing::internal::CaptureStderr();
    // None of these is an answerable call: they include invalid UTF-8, a non-object value, an
    // array nested a million levels deep and a boolean id. The three zero bytes need the explicit
    // length, because the plain literal constructor would stop at the first zero.
    for (const std::string& junk : {std::string("not json"), std::string("{"), std::string("\xff\xfe{]"),
                                    std::string("null"), std::string("[1,2]"), std::string(1 << 20, '['),
                                    std::string("{\"id\":true}"), std::string("\0\0\0", 3)})
        bridge->receive(junk);
    const std::string logged = testing::internal::GetCapturedStderr();
    // This only checks that the drop message appears at least once, not once per message.
    EXPECT_NE(logged.find("ERR | bridge: dropped a message that is not a call"), std::string::npos);
    // Not even {"id":true} is answered, so a boolean id counts as no id.
    EXPECT_EQ(answers.delivered(), 0u);
    expectGreetStillAnswers("after-junk");
}

TEST_F(BridgeAbuse, MessagesOfSeveralMegabytesAreAnswered)
{
    testing::internal::CaptureStderr();
    // 8 << 20 is 8,388,608 bytes.
    const std::string big(8 << 20, 'm');
    bridge->receive(Json({{"id", "big-arg"}, {"method", "main.App.Greet"}, {"args", {big}}}).dump());
    // The same huge string used as the method path must come back whole in the unknown-method
    // error.
    bridge->receive(Json({{"id", "big-path"}, {"method", big}, {"args", Json::array()}}).dump());
    Json manyArgs = Json::array();
    // 200,000 one-character arguments against a method that takes two.
    for (int i = 0; i < 200000; ++i) manyArgs.push_back("a");
    bridge->receive(Json({{"id", "many-args"}, {"method", "controllers.Controller.Send"}, {"args", manyArgs}}).dump());
    // The three answers may arrive in any order, which is why they are looked up by id.
    ASSERT_TRUE(answers.waitFor(3));
    // Ends the capture and discards the logged text. The tests in this file start a new capture
    // every time.
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(answers.of("big-arg").at(0)["result"], "Hello " + big + ", It's show time!");
    EXPECT_EQ(answers.of("big-path").at(0)["error"], "unknown method '" + big + "'");
    EXPECT_EQ(answers.of("many-args").at(0)["error"],
              "error parsing arguments: received 200000 arguments to method 'controllers.Controller.Send', expected 2");
    expectGreetStillAnswers("after-big");
}

TEST_F(BridgeAbuse, AThousandCallsAtOnceFromManyThreadsAreEachAnsweredOnce)
{
    testing::internal::CaptureStderr();
    // 8 × 125 = 1000 calls. The ids n = t·125 + i cover 0 to 999, each exactly once.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 125;
    std::vector<std::thread> pages;
    for (int t = 0; t < kThreads; ++t)
        pages.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const int n = t * kPerThread + i;
                Json call = {{"id", n}};
                // n % 4 picks the kind of call. For example, n = 7 gives 3: Greet with the number
                // 7, which must be rejected as a bad argument.
                switch (n % 4) {
                case 0: call.update({{"method", "main.App.Greet"}, {"args", {std::to_string(n)}}}); break;
                case 1: call.update({{"method", "controllers.Controller.Send"}, {"args", {"p", nullptr}}}); break;
                case 2: call.update({{"method", "no.such.Operation"}, {"args", Json::array()}}); break;
                case 3: call.update({{"method", "main.App.Greet"}, {"args", {n}}}); break;
                }
                bridge->receive(call.dump());
            }
        });
    // Joining only means that every receive call has returned. Answers may still be pending on
    // bridge threads, hence the wait that follows.
    for (auto& page : pages) page.join();
    ASSERT_TRUE(answers.waitFor(kThreads * kPerThread));
    testing::internal::GetCapturedStderr();

    for (int n = 0; n < kThreads * kPerThread; ++n) {
        SCOPED_TRACE(n);
        const auto got = answers.of(n);
        // ASSERT stops at the first id that got no answer or two.
        ASSERT_EQ(got.size(), 1u);
        const Json& answer = got[0];
        switch (n % 4) {
        case 0: EXPECT_EQ(answer["result"], "Hello " + std::to_string(n) + ", It's show time!"); break;
        case 1: EXPECT_EQ(answer["result"], "p|"); break;
        case 2: EXPECT_EQ(answer["error"], "unknown method 'no.such.Operation'"); break;
        case 3:
            // Only the prefix is fixed, since the rest of the conversion message is not spelled
            // out here.
            EXPECT_TRUE(answer["error"].get<std::string>().starts_with("error parsing arguments: "));
            EXPECT_TRUE(answer["result"].is_null());
            break;
        }
    }
    // A total of exactly 1000, with one answer per id, rules out stray answers under any other id.
    EXPECT_EQ(answers.delivered(), static_cast<std::size_t>(kThreads * kPerThread));
    expectGreetStillAnswers("after-thousand");
}

}  // namespace
