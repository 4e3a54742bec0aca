// parvelot-cli: the desktop program's transfers from a terminal, on the same
// engine and the same wire format.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"

#ifndef PARVELOT_VERSION
#error "PARVELOT_VERSION must name the project's version"
#endif

namespace {

// Exit status of a command line that does not parse.
constexpr int kUsageError = 2;

int run(int argc, char** argv)
{
    CLI::App app{"Send and receive files on the local network, one file per connection.", "parvelot-cli"};
    app.set_version_flag("--version", std::string("parvelot-cli ") + PARVELOT_VERSION);
    app.require_subcommand(1);

    std::string address;
    std::string folder;
    std::vector<std::string> files;
    bool all = false;

    auto* receive = app.add_subcommand("receive", "Receive files until interrupted (Ctrl+C)");
    receive->add_option("ADDRESS", address, "host:port to listen on, for example 192.168.2.1:8080")->required();
    receive->add_option("--dir", folder, "Folder that stores the received files (default: the current folder)");

    auto* send = app.add_subcommand("send", "Send files, each over a connection of its own");
    send->add_option("ADDRESS", address, "host:port of the receiver")->required();
    send->add_option("FILE", files, "Files to send, one after the other")->required();

    auto* ip = app.add_subcommand("ip", "Print this computer's address on the local network");
    ip->add_flag("--all", all, "List every IPv4 address with its interface; '*' marks the one shown by default");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end with status 0; every other parse failure is a usage error.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }

    auto& console = cli::Console::standard();
    if (receive->parsed()) return cli::runReceive(console, address, folder);
    if (send->parsed()) return cli::runSend(console, address, files);
    return cli::runIp(console, all);
}

}  // namespace

int main(int argc, char** argv)
{
    int status;
    try {
        status = run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "parvelot-cli: " << e.what() << std::endl;
        status = 1;
    }
    // Engine threads may still be ending; no static destructor should run under them.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
