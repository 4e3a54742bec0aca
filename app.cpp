/*
 * Greet wraps the name in a fixed greeting; the lifecycle hooks do nothing, and beforeClose
 * returns false.
 */
#include "app.h"

std::string App::Greet(std::string name)
{
    return "Hello " + name + ", It's show time!";
}

void App::domReady(const shell::ContextPtr&) {}

bool App::beforeClose(const shell::ContextPtr&)
{
    return false;  // closing is always allowed
}

void App::shutdown(const shell::ContextPtr&) {}

void App::startup(const shell::ContextPtr&) {}
