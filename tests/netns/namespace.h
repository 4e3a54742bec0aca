#pragma once

#include <functional>
#include <string>

namespace testing_support {

// A network namespace of this test's own, named uniquely, removed when the object
// goes. Interfaces are made with `ip -n`; code runs inside it on a thread that
// joins the namespace (the rest of the process stays where it was).
class NetworkNamespace {
public:
    NetworkNamespace();
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    // False when this machine does not let the test make a namespace.
    bool made() const { return made_; }
    // Runs `ip -n <name> <arguments>`; true on success.
    bool ip(const std::string& arguments) const;
    // The output of `ip -n <name> <arguments>`.
    std::string ipOutput(const std::string& arguments) const;
    // Runs `fn` on a thread inside the namespace and waits for it.
    void inside(const std::function<void()>& fn) const;

private:
    std::string name_;
    bool made_ = false;
};

}  // namespace testing_support
