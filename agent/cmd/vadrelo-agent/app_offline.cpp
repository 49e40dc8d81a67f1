/*
 * Carries the local half of a run: it greets the user, collects the data with one progress line
 * per section, and turns the document into JSON. runOffline calls intro, then collect, then writes
 * the JSON to the -out file or, when that is empty, to standard output. Messages go through the
 * printer held in app, while the document is written directly. The online run uses intro, collect,
 * save and problem as well.
 */
#include "app_offline.hpp"

#include <chrono>
#include <map>

#include "build_settings.hpp"
#include "model/json.hpp"
#include "ui/text.hpp"
#include "winapi/console.hpp"
#include "winapi/files.hpp"

namespace vadrelo::main {
namespace {

using ui::Color;

}  // namespace

void intro(app& a) {
    a.p.SetTitle(t(a, "app.title"));
    a.p.Print(Color::Strong, t(a, "app.title"));
    a.p.Print(Color::Dim, " (" + t(a, "app.version", build::kVersion) + ")");
    a.p.Blank();
    a.p.Line(Color::Plain, t(a, "app.readonly"));
    // While ElevatedKnown is false, Elevated tells nothing, so the note is left out.
    if (a.pre.ElevatedKnown && !a.pre.Elevated) a.p.Line(Color::Dim, t(a, "note.not_admin"));
    a.p.Blank();
}

std::string partName(const app& a, const std::string& section) {
    // Section names and text keys do not always match: "applications" leads to "part.apps", so the
    // key cannot be built from the name.
    static const std::map<std::string, std::string> keys = {
        {"system", "part.system"},       {"devices", "part.devices"},   {"disks", "part.disks"},
        {"autostart", "part.autostart"}, {"applications", "part.apps"}, {"security", "part.security"},
    };
    auto it = keys.find(section);
    return it == keys.end() ? section : t(a, it->second);
}

collect::PartFn progress(app& a) {
    // The callback keeps a reference to a, so it may be called only while that app lives.
    return [&a](const std::string& name, const std::string& status, collect::Duration took,
                const std::vector<model::ErrorEntry>& errs) {
        a.p.Print(Color::Plain, "  " + partName(a, name) + " ... ");
        if (status == "ok") {
            a.p.Print(Color::Good, t(a, "part.ok"));
        } else if (status == "partial") {
            a.p.Print(Color::Warn, t(a, "part.partial"));
        } else {
            // Takes "failed" and also a status that neither test above knows.
            a.p.Print(Color::Bad, t(a, "part.failed"));
        }
        if (a.opts.debug) a.p.Print(Color::Dim, " (" + std::to_string(took.count()) + " ms)");
        // Ends the line that the Print calls left open, so the debug entries start on lines of
        // their own.
        a.p.Blank();
        if (a.opts.debug) {
            for (const auto& e : errs) {
                a.p.Hanging(Color::Dim, "      ", Color::Dim, e.Section + ": " + ui::Clean(e.Message, 500));
            }
        }
    };
}

model::Diagnostics collect(app& a) {
    a.p.Line(Color::Plain, t(a, "step.collect"));
    collect::Options opts;
    opts.Version = std::string(build::kVersion);
    opts.Build = std::string(build::kBuildFlavour);
    opts.Toolchain = std::string(build::kToolchain);
    opts.Locale = a.lang;
    opts.OnPart = progress(a);
    if (a.opts.debug) opts.OnDebug = [&a](const std::string& line) { a.p.Line(Color::Dim, line); };
    model::Diagnostics doc = collect::Run(opts);
    a.p.Blank();
    return doc;
}

std::string offlineJSON(const model::Diagnostics& doc) { return model::ToJSON(doc, true) + "\n"; }

bool save(app& a, const model::Diagnostics& doc) {
    // The failure is told here and the caller picks what follows: runOffline stops with 3,
    // runOnline goes on with the upload.
    const base::Status<> saved = winapi::SaveFile(a.opts.out, offlineJSON(doc));
    if (!saved.ok()) {
        a.p.Line(Color::Bad, t(a, "err.save", ui::OneLine(saved.error().String(), 300)));
        return false;
    }
    a.p.Line(Color::Plain, t(a, "step.saved", a.opts.out));
    return true;
}

void problem(app& a, std::string_view key, const std::optional<std::string>& error) {
    a.p.Blank();
    a.p.Line(Color::Bad, t(a, key));
    if (error) a.p.Line(Color::Dim, t(a, "err.detail", ui::OneLine(*error, 300)));
}

int runOffline(app& a) {
    intro(a);
    model::Diagnostics doc = collect(a);
    if (a.opts.out.empty()) {
        // The same text that save would write, so redirected output and a saved file hold the same
        // JSON.
        const std::string json = offlineJSON(doc);
        // Standard output that cannot take the whole document (a full disk behind "> file")
        // is a failed save like any other.
        if (const auto written = winapi::WriteStream(winapi::Stream::Output, json); !written.ok()) {
            a.p.Line(Color::Bad, t(a, "err.save", ui::OneLine(written.error().String(), 300)));
            return 3;
        }
    } else if (!save(a, doc)) {
        return 3;
    }
    // Reached only after a successful write, so a failed one does not end with this message.
    a.p.Line(Color::Good, t(a, "offline.done"));
    return 0;
}

}  // namespace vadrelo::main
