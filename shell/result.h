#pragma once

#include <optional>
#include <string>
#include <utility>

namespace shell {

// The outcome of an operation whose result a page shows: a value, or an error text.
// At the bridge an error becomes a rejected promise carrying its text.
template <class T>
struct Result {
    T value{};
    std::optional<std::string> error;

    static Result ok(T v) { return Result{std::move(v), std::nullopt}; }
    static Result fail(std::string message) { return Result{T{}, std::move(message)}; }

    explicit operator bool() const { return !error.has_value(); }
};

}  // namespace shell
