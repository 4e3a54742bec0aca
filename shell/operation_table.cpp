/*
 * Maps each bound operation path to its operation and dispatches calls by path. create validates
 * the bound objects, builds paths of the form group.class.name, refuses duplicates and keeps
 * binding order alongside the sorted map. call looks up the path, checks the argument count, lets
 * the operation decode its arguments into a prepared call, runs it, and turns every failure into a
 * rejection text. It logs the failures it raises itself, but not an error the operation reports in
 * its outcome.
 */
#include "shell/operation_table.h"

#include <cstdio>
#include <exception>

#include "shell/log.h"

namespace shell {
namespace {

constexpr std::string_view kArgumentPrefix = "error parsing arguments: ";

Answer reject(std::string text)
{
    // Logs before returning, so each rejection raised here also shows up as an "ERR | " line.
    logError(text);
    return Answer{nullptr, std::move(text)};
}

std::string countMismatch(std::size_t received, std::string_view path, std::size_t expected)
{
    // For example, 2 arguments to "a.B.c" when 1 is expected gives "received 2 arguments to method
    // 'a.B.c', expected 1".
    std::string text = "received " + std::to_string(received) + " arguments to method '";
    text.append(path).append("', expected ").append(std::to_string(expected));
    return text;
}

}  // namespace

Result<OperationTable> OperationTable::create(const std::vector<BoundObject>& objects)
{
    OperationTable table;
    // The first invalid object or operation fails the whole table; nothing is partly bound.
    for (const BoundObject& object : objects) {
        if (object.group.empty() || object.className.empty())
            return Result<OperationTable>::fail("cannot bind value to app: an object needs a group and a class name");
        for (const Operation& op : object.operations) {
            if (op.name.empty() || !op.prepare)
                return Result<OperationTable>::fail("cannot bind value to app: an operation of " + object.className +
                                                    " has no name or no body");
            std::string path = object.group + "." + object.className + "." + op.name;
            if (table.operations.contains(path))
                return Result<OperationTable>::fail("cannot bind value to app: " + path + " is bound twice");
            // The map orders paths by name; this vector keeps the order in which they were bound
            // for paths().
            table.order.push_back(path);
            table.operations.emplace(std::move(path), op);
        }
    }
    return Result<OperationTable>::ok(std::move(table));
}

Answer OperationTable::call(std::string_view path, const Json& args) const noexcept
{
    try {
        auto found = operations.find(path);
        if (found == operations.end()) return reject("unknown method '" + std::string(path) + "'");
        const Operation& op = found->second;

        // Arguments that are not an array count as zero, so a null argument list passes only for
        // an operation with arity 0.
        std::size_t received = args.is_array() ? args.size() : 0;
        if (received != op.arity)
            return reject(std::string(kArgumentPrefix) + countMismatch(received, path, op.arity));

        PreparedCall prepared;
        try {
            // The operation decodes the JSON arguments here; a type mismatch surfaces as a JSON
            // exception and is reported as an argument error, not as a method failure.
            prepared = op.prepare(args);
        } catch (const Json::exception& e) {
            return reject(std::string(kArgumentPrefix) + e.what());
        }

        Outcome outcome;
        try {
            outcome = prepared();
        } catch (const std::exception& e) {
            return reject("method '" + std::string(path) + "' failed: " + e.what());
        } catch (...) {
            return reject("method '" + std::string(path) + "' failed: unknown exception");
        }
        // An error the operation returns itself is passed on as it is, without the "method failed"
        // prefix and without a log line.
        if (outcome.error) return Answer{nullptr, std::move(*outcome.error)};
        return Answer{std::move(outcome.result), {}};
    } catch (...) {
        // Only allocation can fail out here; the page must still get its answer.
        return Answer{nullptr, "method '" + std::string(path) + "' failed: out of memory"};
    }
}

}  // namespace shell
