/*
 * Creates and removes a network namespace for tests by running the ip tool. The constructor builds
 * a name from the process id and a per-process counter and creates the namespace; the destructor
 * deletes it only when creation succeeded. ip and ipOutput run `ip -n` against that name, and
 * inside runs a function on a new thread that joins the namespace through its /run/netns entry.
 */
#include "namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace testing_support {
namespace {

std::string run(const std::string& command)
{
    std::string output;
    // Stderr is discarded so only stdout is collected; if popen fails, the result is the empty
    // string.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

}  // namespace

NetworkNamespace::NetworkNamespace()
{
    static std::atomic<int> counter{0};
    // The counter keeps the names of several objects in one process distinct, and the pid keeps
    // concurrent test processes apart.
    name_ = "parvelot-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    made_ = std::system(("ip netns add " + name_ + " >/dev/null 2>&1").c_str()) == 0;
}

NetworkNamespace::~NetworkNamespace()
{
    if (made_) std::system(("ip netns del " + name_ + " >/dev/null 2>&1").c_str());
}

bool NetworkNamespace::ip(const std::string& arguments) const
{
    return std::system(("ip -n " + name_ + " " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::string NetworkNamespace::ipOutput(const std::string& arguments) const
{
    return run("ip -n " + name_ + " " + arguments);
}

void NetworkNamespace::inside(const std::function<void()>& fn) const
{
    std::string failure;
    std::thread([&] {
        // setns changes the namespace of the calling thread only.
        const int fd = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
        // A failure is stored in the captured string and thrown on the calling thread after join,
        // since an exception escaping the worker thread's function would terminate the process.
        if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
            failure = "cannot enter network namespace " + name_;
            if (fd >= 0) ::close(fd);
            return;
        }
        ::close(fd);
        fn();
    }).join();
    if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace testing_support
