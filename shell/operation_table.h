#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/binder.h"
#include "shell/result.h"

namespace shell {

// How a call ends: fulfilled with `result` when `error` is empty, else rejected
// with `error` as a plain text.
struct Answer {
    Json result;
    std::string error;
};

// The bound operations by operation path ("controllers.Controller.Send"). Fixed at
// start-up; read-only afterwards, so any thread may call into it.
class OperationTable {
public:
    // Fails for an empty name or an operation path bound twice.
    static Result<OperationTable> create(const std::vector<BoundObject>& objects);

    // Operation paths in binding order.
    const std::vector<std::string>& paths() const { return order; }

    // Finds, checks, decodes and runs one call on the calling thread. Every call
    // ends in exactly one answer: a bad call, an unknown path and an exception
    // thrown inside the operation all become rejections (and "ERR | " lines).
    Answer call(std::string_view path, const Json& args) const noexcept;

    OperationTable() = default;

private:
    std::map<std::string, Operation, std::less<>> operations;
    std::vector<std::string> order;
};

}  // namespace shell
