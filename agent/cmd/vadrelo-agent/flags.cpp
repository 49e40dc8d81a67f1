/*
 * Turns the command line into options: the defaults are set first, then the flag set writes the
 * given values through the pointers registered with it. On an error the usage lines are added to
 * the result.
 */
#include "flags.hpp"

#include "build_settings.hpp"
#include "i18n/i18n.hpp"

namespace vadrelo::main {
namespace {

std::string hint(std::string_view name) {
    if (name == "out") return " file.json";
    if (name == "lang") return " cs|sk";
    if (name == "server") return " http://...";
    return "";
}

}  // namespace

std::string defaultServer() {
    if (build::kDefaultServer.empty()) return "http://127.0.0.1:8000";
    return std::string(build::kDefaultServer);
}

parsedFlags parseFlags(const std::vector<std::string>& args, std::string_view lang) {
    parsedFlags r;
    options& o = r.opts;
    // Set before parsing, so a -server argument replaces it.
    o.server = defaultServer();
    FlagSet fs;
    fs.String("server", &o.server, i18n::T(lang, "flag.server"));
    fs.String("lang", &o.lang, i18n::T(lang, "flag.lang"));
    fs.String("out", &o.out, i18n::T(lang, "flag.out"));
    fs.Bool("offline", &o.offline, i18n::T(lang, "flag.offline"));
    fs.Bool("no-browser", &o.noBrowser, i18n::T(lang, "flag.no_browser"));
    fs.Bool("version", &o.version, i18n::T(lang, "flag.version"));
    fs.Bool("debug", &o.debug, i18n::T(lang, "flag.debug"));

    r.err = fs.Parse(args);
    // Parse stops at the first argument that is no flag. In "-debug yes" the word "yes" is left
    // over, as a Bool flag takes a value only after "=", and becomes the error.
    if (!r.err && !fs.Args().empty()) r.err = FlagError{false, "unexpected argument " + Quote(fs.Args().front())};
    if (r.err) {
        for (const FlagSet::Flag* f : fs.Sorted()) r.usage.push_back({"-" + f->name + hint(f->name), f->usage});
    }
    return r;
}

}  // namespace vadrelo::main
