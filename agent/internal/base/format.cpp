/*
 * Expands a format string in one pass, taking the next argument for each verb except "%%".
 * Mismatches become markers in the output, so a wrong message text still yields a readable line.
 */
#include "base/format.hpp"

namespace vadrelo::base {
namespace {

std::string typeName(const Arg& a) {
    if (a.isInt()) return "int";
    if (a.isBool()) return "bool";
    return "string";
}

// A bool already carries "true" or "false" as its text, so only integers need converting.
std::string valueText(const Arg& a) { return a.isInt() ? std::to_string(a.integer()) : std::string(a.text()); }

// Writes one argument for a verb, or the marker of a verb that does not fit it.
void appendArg(std::string& out, char verb, const Arg& a) {
    const bool fits = verb == 'v' || (verb == 's' && !a.isInt() && !a.isBool()) || (verb == 'd' && a.isInt());
    if (fits) {
        out += valueText(a);
        return;
    }
    out += "%!";
    out += verb;
    out += '(' + typeName(a) + '=' + valueText(a) + ')';
}

}  // namespace

std::string Format(std::string_view format, std::span<const Arg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 == format.size()) {
            out += "%!(NOVERB)";
            break;
        }
        // The single byte after "%" is the verb; there are no widths or flags. "%5d" with 3 gives
        // "%!5(int=3)d".
        const char verb = format[++i];
        if (verb == '%') {
            out += '%';
        } else if (next >= args.size()) {
            out += "%!";
            out += verb;
            out += "(MISSING)";
        } else {
            appendArg(out, verb, args[next++]);
        }
    }
    // Also reached after a lone "%" at the end, so both markers can appear together.
    if (next < args.size()) {
        out += "%!(EXTRA ";
        for (std::size_t k = next; k < args.size(); ++k) {
            if (k > next) out += ", ";
            out += typeName(args[k]) + '=' + valueText(args[k]);
        }
        out += ')';
    }
    return out;
}

}  // namespace vadrelo::base
