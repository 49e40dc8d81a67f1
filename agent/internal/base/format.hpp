// A small printf-style formatter with the verbs the message catalogue and the error entries
// use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vadrelo::base {

// One formatting argument: a text or an integer.
class Arg {
public:
    Arg(std::string_view s) : text_(s) {}
    Arg(const std::string& s) : text_(s) {}
    Arg(const char* s) : text_(s ? s : "") {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    Arg(I v) : isInt_(true), int_(static_cast<std::int64_t>(v)) {}
    Arg(bool b) : text_(b ? "true" : "false"), isBool_(true) {}

    bool isInt() const { return isInt_; }
    bool isBool() const { return isBool_; }
    std::string_view text() const { return text_; }
    std::int64_t integer() const { return int_; }

private:
    std::string_view text_;
    bool isInt_ = false;
    bool isBool_ = false;
    std::int64_t int_ = 0;
};

// Replaces "%s", "%d" and "%v" in order by the arguments and "%%" by "%". A verb that does not
// fit its argument, a missing argument and extra arguments are marked in the output
// ("%!d(string=x)", "%!s(MISSING)", "%!(EXTRA int=3)") instead of failing.
std::string Format(std::string_view format, std::span<const Arg> args);

}  // namespace vadrelo::base
