#pragma once

// Turns member-function pointers into type-erased operations that page scripts
// call with a list of JSON arguments. Decoding is by parameter type; no operation
// decodes its own arguments.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace shell {

using Json = nlohmann::json;

// What an operation gave back: a result, or an error text for the rejection.
struct Outcome {
    Json result;  // null for an operation without a result
    std::optional<std::string> error;
};

// A call with its arguments decoded, ready to run on a thread of its own.
using PreparedCall = std::function<Outcome()>;

struct Operation {
    std::string name;   // "Greet"
    std::size_t arity;  // number of parameters
    // Decodes exactly `arity` arguments; throws nlohmann::json::exception for an
    // argument of the wrong kind.
    std::function<PreparedCall(const Json& args)> prepare;
};

// One object handed to the shell, under its group (the module that declares its
// class) and class name.
struct BoundObject {
    std::string group;
    std::string className;
    std::vector<Operation> operations;
};

namespace binder_detail {

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class T>
Plain<T> decode(const Json& value)
{
    if constexpr (std::is_same_v<Plain<T>, std::string>) {
        // A text takes a string, or null for the empty text; nothing else.
        if (value.is_null()) return {};
        if (!value.is_string())
            throw Json::type_error::create(302, std::string("type must be string, but is ") + value.type_name(),
                                           &value);
        return value.get<std::string>();
    } else {
        return value.get<Plain<T>>();
    }
}

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

template <class R, class Fn>
Outcome runAndEncode(Fn&& fn)
{
    if constexpr (std::is_void_v<R>) {
        fn();
        return {};
    } else if constexpr (IsResult<Plain<R>>::value) {
        auto r = fn();
        if (r.error) return Outcome{nullptr, std::move(r.error)};
        return Outcome{Json(std::move(r.value)), std::nullopt};
    } else {
        return Outcome{Json(fn()), std::nullopt};
    }
}

template <class R, class... P, class Invoke, std::size_t... I>
PreparedCall prepare(Invoke invoke, const Json& args, std::index_sequence<I...>)
{
    // Decode every argument before anything runs: a wrong kind refuses the call.
    std::tuple<Plain<P>...> decoded{decode<P>(args.at(I))...};
    return [invoke, decoded = std::move(decoded)]() mutable -> Outcome {
        return runAndEncode<R>([&]() -> R { return invoke(std::move(std::get<I>(decoded))...); });
    };
}

template <class R, class... P, class Invoke>
Operation makeOperation(std::string name, Invoke invoke)
{
    return Operation{std::move(name), sizeof...(P), [invoke](const Json& args) {
                         return prepare<R, P...>(invoke, args, std::index_sequence_for<P...>{});
                     }};
}

}  // namespace binder_detail

// One bound operation: `object.*fn`, called with the decoded arguments. The object
// must outlive the shell.
template <class C, class R, class... P>
Operation method(std::string name, C& object, R (C::*fn)(P...))
{
    C* self = &object;
    return binder_detail::makeOperation<R, P...>(
        std::move(name), [self, fn](binder_detail::Plain<P>&&... a) -> R { return (self->*fn)(std::move(a)...); });
}

template <class C, class R, class... P>
Operation method(std::string name, const C& object, R (C::*fn)(P...) const)
{
    const C* self = &object;
    return binder_detail::makeOperation<R, P...>(
        std::move(name), [self, fn](binder_detail::Plain<P>&&... a) -> R { return (self->*fn)(std::move(a)...); });
}

}  // namespace shell
