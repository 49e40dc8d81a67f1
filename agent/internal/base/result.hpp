// Results as values: Result<T, E> holds a value or the error that stopped it, Status<E> only
// says whether an operation worked. Both must be looked at; ignoring one is a warning.
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "base/error.hpp"

namespace vadrelo::base {

template <class T, class E = Error>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<T, E>, "a result's value and error types must differ");

public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return check(), std::get<0>(v_); }
    const T& value() const& { return check(), std::get<0>(v_); }
    T&& value() && { return check(), std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The value, or fallback when there is an error.
    T value_or(T fallback) const& { return ok() ? std::get<0>(v_) : std::move(fallback); }

    const E& error() const {
        assert(!ok());
        return std::get<1>(v_);
    }

private:
    void check() const { assert(ok()); }
    std::variant<T, E> v_;
};

template <class E = Error>
class [[nodiscard]] Status {
public:
    Status() = default;  // success
    Status(E error) : err_(std::move(error)) {}
    static Status Ok() { return {}; }

    // No conversion to bool: code written against an optional error ("if (err)") must not
    // compile with its meaning turned round.
    bool ok() const { return !err_.has_value(); }
    const E& error() const {
        assert(!ok());
        return *err_;
    }

private:
    std::optional<E> err_;
};

}  // namespace vadrelo::base
