#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vadrelo::api {

// The kind decides which message the user sees; the text is only a technical detail.
enum Kind {
    KindNetwork = 0,
    KindClock = 1,
    KindHTTP = 2,
    KindProtocol = 3,
    KindReportFailed = 4,
    KindTimeout = 5,
};

struct Error {
    Kind kind = KindNetwork;
    int status = 0;
    std::string code;
    std::string message;

    std::string Text() const;
};

Error MakeError(Kind kind, std::string message);

// A value or the Error that stopped it.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

struct Done {};
using Status = Result<Done>;

}  // namespace vadrelo::api
