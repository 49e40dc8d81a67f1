#include "run.hpp"

#include <exception>

#include "base/ascii.hpp"
#include "exit_code.hpp"
#include "i18n/i18n.hpp"
#include "parse/unicode.hpp"
#include "ui/text.hpp"
#include "ui/utf8.hpp"
#include "version.hpp"
#include "winapi/console.hpp"

namespace vadrelo::main {
namespace {

constexpr const char* kProgram = "vadrelo-agent";

bool versionRequested(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "-version" || a == "--version") return true;
    return false;
}

// Trimmed of white space and lower-cased; bytes that are not UTF-8 are dropped first.
std::string languageValue(std::string_view raw) {
    const std::string valid = ui::Encode(ui::Decode(raw));
    return base::ascii::Lower(parse::unicode::Trim(valid));
}

int usage(ui::Printer& p, const std::string& lang, const parsedFlags& parsed) {
    if (!parsed.err->help) p.Line(ui::Color::Bad, i18n::T(lang, "err.detail", parsed.err->text));
    p.Line(ui::Color::Plain, i18n::T(lang, "flag.usage", kProgram));
    for (const auto& u : parsed.usage) {
        p.Indented(ui::Color::Strong, 2, u.flag);
        p.Indented(ui::Color::Plain, 6, u.text);
    }
    return parsed.err->help ? ExitOK : ExitUsage;
}

// Everything after the failure handler is installed; lang becomes the run's language.
int guard(ui::Printer& p, std::string& lang, const collect::Preflight& pre, const parsedFlags& parsed,
          const std::function<int(app&)>& guided) {
    if (parsed.err) return usage(p, lang, parsed);
    if (!parsed.opts.lang.empty()) {
        const std::string chosen = languageValue(parsed.opts.lang);
        if (chosen != "cs" && chosen != "sk") {
            p.Line(ui::Color::Bad, i18n::T(lang, "err.lang", ui::OneLine(parsed.opts.lang, 40)));
            return ExitUsage;
        }
        lang = chosen;
    }
    app a{p, lang, parsed.opts, pre};
    return guided(a);
}

void reportFailure(ui::Printer& p, const std::string& lang, const std::string& what) {
    p.Blank();
    p.Line(ui::Color::Bad, i18n::T(lang, "err.internal"));
    p.Line(ui::Color::Dim, i18n::T(lang, "err.detail", what));
}

}  // namespace

int runWith(const collect::Preflight& pre, const std::vector<std::string>& args,
            const std::function<int(app&)>& guided) {
    std::string lang = i18n::Normalize(pre.Locale);
    if (versionRequested(args)) {
        (void)winapi::WriteStream(winapi::Stream::Output, versionLine() + "\n");
        return ExitOK;
    }
    const parsedFlags parsed = parseFlags(args, lang);
    ui::Printer p = ui::New(!parsed.err && parsed.opts.offline && parsed.opts.out.empty());
    p.Simple = pre.OSFamily != "10" && pre.OSFamily != "11";

    int code;
    try {
        code = guard(p, lang, pre, parsed, guided);
    } catch (const std::exception& e) {
        reportFailure(p, lang, e.what());
        code = ExitFailure;
    } catch (...) {
        reportFailure(p, lang, "unknown exception");
        code = ExitFailure;
    }
    if (p.OwnsWindow()) p.WaitEnter(i18n::T(lang, "exit.enter"));
    return code;
}

int run(const std::vector<std::string>& args) {
    const collect::Preflight pre = collect::Prepare();
    return runWith(pre, args, [](app& a) { return a.run(); });
}

}  // namespace vadrelo::main
