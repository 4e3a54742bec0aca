#pragma once

#include <string>

#include "shell/context.h"

// The greeting object bound under main.App, with the do-nothing lifecycle hooks.
class App {
public:
    std::string Greet(std::string name);

    // Lifecycle hooks registered by main(); never bound.
    void domReady(const shell::ContextPtr& ctx);
    bool beforeClose(const shell::ContextPtr& ctx);
    void shutdown(const shell::ContextPtr& ctx);
    void startup(const shell::ContextPtr& ctx);

private:
    shell::ContextPtr ctx;  // nothing sets it
};
