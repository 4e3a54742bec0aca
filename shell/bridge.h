#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/operation_table.h"

namespace shell {

// The global name of the binding object in every page: parvelot.controllers.Controller.Send(...)
inline constexpr std::string_view kBindingGlobal = "parvelot";
// The runtime script's handler that settles a pending call.
inline constexpr std::string_view kAnswerHandler = "parvelotAnswer";
// The channel name pages post requests to (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kMessageChannel = "parvelot";

// The backend side of the script bridge, free of any toolkit. A request arrives
// as text on the window's thread; the call runs on a thread of its own; its
// answer, as a script for the page loaded at that moment, goes to `deliver`,
// which must hand it back to the window's thread.
class Bridge {
public:
    using Deliver = std::function<void(std::string script)>;

    Bridge(std::shared_ptr<const OperationTable> table, Deliver deliver);

    // Request: {"id": <string or number>, "method": "<operation path>", "args": [...]}.
    // A message without a usable id cannot be answered: it is logged and dropped.
    void receive(std::string_view message) const;

    // The script that settles call `id` in the loaded page, or reports on that
    // page's console that no such call is pending there.
    static std::string answerScript(const Json& id, const Answer& answer);

private:
    std::shared_ptr<const OperationTable> table;
    Deliver deliver;
};

// The two bridge scripts served to every page.
std::string ipcScript();
// The runtime script with the list of bound operations written in.
std::string runtimeScript(const OperationTable& table);

}  // namespace shell
