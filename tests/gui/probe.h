#pragma once

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "shell/binder.h"
#include "shell/result.h"

namespace guitest {

// A test-only object bound next to the program's own, to see what reached the
// backend and to make calls block, fail or throw on demand.
class Probe {
public:
    std::string Hit(std::string marker)
    {
        std::lock_guard lock(mutex);
        hits.push_back(marker);
        changed.notify_all();
        return marker;
    }
    // Blocks until Release() is called.
    std::string Block()
    {
        std::unique_lock lock(mutex);
        ++blocked;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return "unblocked";
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    shell::Result<std::string> Fail(std::string text) { return shell::Result<std::string>::fail(text); }
    std::string Throw() { throw std::runtime_error("boom"); }

    std::vector<std::string> seen()
    {
        std::lock_guard lock(mutex);
        return hits;
    }
    int blockedCalls()
    {
        std::lock_guard lock(mutex);
        return blocked;
    }

    shell::BoundObject bound()
    {
        return {.group = "tests",
                .className = "Probe",
                .operations = {shell::method("Hit", *this, &Probe::Hit), shell::method("Block", *this, &Probe::Block),
                               shell::method("Release", *this, &Probe::Release),
                               shell::method("Fail", *this, &Probe::Fail),
                               shell::method("Throw", *this, &Probe::Throw)}};
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> hits;
    int blocked = 0;
    bool released = false;
};

// A shell with the program's own settings and the probe bound beside its objects,
// its first page loaded.
class ProbedShell : public testing::Test {
protected:
    void SetUp() override
    {
        auto options = program.options();
        options.bind.push_back(probe.bound());
        shell = std::make_unique<ShellUnderTest>(std::move(options));
        ASSERT_TRUE(shell->waitForLoads(1));
    }

    Program program;
    Probe probe;
    std::unique_ptr<ShellUnderTest> shell;
};

}  // namespace guitest
