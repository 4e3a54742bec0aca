/*
 * Parses page requests, runs each one on a detached thread through the operation table and turns
 * its answer into a script for deliver. It also builds the two page scripts from files embedded in
 * the executable.
 */
#include "shell/bridge.h"

#include <thread>

#include "shell/log.h"
#include "shell/scripts.h"

namespace shell {
namespace {

std::string dumpJson(const Json& value)
{
    // Texts from the system (paths) need not be UTF-8; never fail on them.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A linear search of the embedded shell scripts by path; a missing script is logged as fatal.
std::string_view scriptText(std::string_view name)
{
    for (const EmbeddedFile& file : shellScripts())
        if (file.path == name) return file.bytes;
    logFatal("the bridge script " + std::string(name) + " is missing from the executable");
}

}  // namespace

Bridge::Bridge(std::shared_ptr<const OperationTable> table, Deliver deliver)
    : table(std::move(table)), deliver(std::move(deliver))
{
}

void Bridge::receive(std::string_view message) const
{
    // Parsing without exceptions turns bad JSON into a discarded value instead of a throw.
    Json request = Json::parse(message, nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("id") ||
        !(request["id"].is_string() || request["id"].is_number_integer())) {
        logError("bridge: dropped a message that is not a call");
        return;
    }
    Json id = request["id"];
    // Once an id is known, even a malformed call is answered, so the page's pending call settles
    // with the error.
    if (!request.contains("method") || !request["method"].is_string() || !request.contains("args") ||
        !request["args"].is_array()) {
        std::string text = "bridge: malformed call";
        logError(text);
        deliver(answerScript(id, Answer{nullptr, text}));
        return;
    }

    // Calls block for as long as they like (Receive runs until QuitReceive), so each
    // one gets a thread of its own; nothing waits for it.
    std::thread([table = table, deliver = deliver, id = std::move(id), method = request["method"].get<std::string>(),
                 args = std::move(request["args"])]() {
        // Lookup and call both run on this thread; deliver is called from here too, so it must
        // move the script to the window's thread.
        Answer answer = table->call(method, args);
        deliver(answerScript(id, answer));
    }).detach();
}

std::string Bridge::answerScript(const Json& id, const Answer& answer)
{
    Json message = {{"id", id}, {"result", answer.result}, {"error", answer.error}};
    std::string script = "(function(a){if(typeof window.";
    // The script checks that the handler exists, since the loaded page may have changed while the
    // call ran.
    script.append(kAnswerHandler)
        .append("==='function'){window.")
        .append(kAnswerHandler)
        .append("(a);}else{console.warn('parvelot: answer for call '+a.id+' dropped: this page has no such call');}})(")
        .append(dumpJson(message))
        .append(");");
    return script;
}

std::string ipcScript() { return std::string(scriptText("ipc.js")); }

std::string runtimeScript(const OperationTable& table)
{
    static constexpr std::string_view kPlaceholder = "/*OPERATIONS*/[]";
    std::string script(scriptText("runtime.js"));
    auto at = script.find(kPlaceholder);
    if (at == std::string::npos) logFatal("the runtime script has no place for the bound operations");
    // The placeholder is replaced by a JSON array of the table's operation paths; a script without
    // it is fatal.
    script.replace(at, kPlaceholder.size(), dumpJson(Json(table.paths())));
    return script;
}

}  // namespace shell
