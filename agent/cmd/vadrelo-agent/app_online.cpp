// The default road: session, collection, upload, report, browser.
#include <optional>

#include "api/new.hpp"
#include "app.hpp"
#include "app_offline.hpp"
#include "build_settings.hpp"
#include "exit_code.hpp"
#include "model/json.hpp"
#include "ui/report.hpp"
#include "ui/text.hpp"
#include "version.hpp"
#include "winapi/browser.hpp"

namespace vadrelo::main {
namespace {

using ui::Color;
using namespace std::chrono_literals;

// Five minutes at most for PollReport, well above the one minute that the waiting message calls
// usual.
constexpr auto kReportLimit = 300s;

// 429 answers get their own calm message instead of a connection problem.
bool limited(app& a, const api::Error& e) {
    // For any other error nothing is printed and the caller still has to tell it.
    if (e.kind != api::KindHTTP || e.status != 429) return false;
    // Only "machine_limit" has a text of its own. Another code on a 429, such as "too_many", gets
    // the general one.
    const char* key = e.code == "machine_limit" ? "err.machine_limit" : "err.rate_limited";
    a.p.Blank();
    a.p.Line(Color::Warn, t(a, key));
    // The detail needs -debug here, while connectProblem passes it on in each run.
    if (a.opts.debug) a.p.Line(Color::Dim, t(a, "err.detail", ui::OneLine(e.Text(), 300)));
    return true;
}

void connectProblem(app& a, const api::Error& e) {
    problem(a, e.kind == api::KindClock ? "err.clock" : "err.connect", e.Text());
}

bool openBrowser(const std::string& url) { return winapi::OpenURL(url); }

void showAddress(app& a, const api::Session& s) {
    // Without an address there is neither a text nor a browser start, and the run can still end
    // with ExitOK.
    if (s.ReportURL.empty()) return;
    a.p.Blank();
    a.p.Line(Color::Plain, t(a, "report.url"));
    a.p.Indented(Color::Accent, 2, s.ReportURL);
    // The conditions are tested from left to right, so the browser is started only when the system
    // can open one and -no-browser is absent. The line below appears only after that start
    // succeeded.
    if (a.pre.CanOpenBrowser && !a.opts.noBrowser && openBrowser(s.ReportURL))
        a.p.Line(Color::Dim, t(a, "report.opened"));
}

std::string userAgent() {
    // Version "1.4" with flavour "test" would give "vadrelo-agent/1.4 (test)".
    return "vadrelo-agent/" + std::string(build::kVersion) + " (" + std::string(build::kBuildFlavour) + ")";
}

// The client with the build's pinned authority; an error is the program's own fault.
api::Result<api::Client> newClient(const app& a) {
    api::Result<std::string> pinned = api::DecodePinnedCA(build::kPinnedCerts);
    // Certificates that cannot be decoded stop here, so no client is made without them.
    if (!pinned) return pinned.error();
    api::Options o;
    o.Server = a.opts.server;
    o.PinnedCA = pinned.value();
    o.BuildTime = builtAt();
    o.UserAgent = userAgent();
    return api::New(o);
}

// Opens the session and shows its code; nullopt once the failure is told.
std::optional<api::Session> openSession(app& a, api::Client& client) {
    a.p.Line(Color::Plain, t(a, "step.connect"));
    api::Result<api::Session> session = client.CreateSession(build::kVersion, build::kBuildFlavour, a.lang,
                                                             a.pre.OSFamily);
    if (!session) {
        // limited returns true only after printing its own message, so the user gets one message
        // and not two.
        if (!limited(a, session.error())) connectProblem(a, session.error());
        return std::nullopt;
    }
    // The empty argument leaves just the label, and the code follows on the same line in its own
    // colour.
    a.p.Print(Color::Plain, t(a, "session.code", ""));
    a.p.Print(Color::Accent, session->Code);
    // The first Blank ends the line of the code, the second leaves an empty line under it.
    a.p.Blank();
    a.p.Blank();
    a.p.Line(Color::Dim, t(a, "session.code.hint"));
    a.p.Blank();
    return std::move(session).value();
}

// Sends the document; false once the failure is told.
bool upload(app& a, api::Client& client, const api::Session& session, const model::Diagnostics& doc) {
    // Sent without the indentation of the offline file, so the body and a saved -out file differ
    // in their bytes but come from the same document.
    const std::string body = model::ToJSON(doc, false);
    a.p.Line(Color::Plain, t(a, "step.send"));
    api::Status up = client.UploadDiagnostics(session, body);
    if (up.ok()) return true;
    const api::Error& e = up.error();
    // Must come before the tests below: a 429 is a KindHTTP error and would otherwise get the
    // general upload text.
    if (limited(a, e)) return false;
    if (e.kind == api::KindNetwork || e.kind == api::KindClock)
        connectProblem(a, e);
    else
        problem(a, "err.upload", e.Text());
    return false;
}

// Tells why no report came; true when it may still appear at the report address later.
bool reportProblem(app& a, const api::Error& e) {
    switch (e.kind) {
    case api::KindTimeout: problem(a, "err.report.timeout"); return true;
    case api::KindReportFailed: problem(a, "err.report.failed"); return false;
    case api::KindNetwork:
    case api::KindClock: connectProblem(a, e); return true;
    // The remaining kinds are told as a failed report too, but with the technical detail added.
    default: problem(a, "err.report.failed", e.Text()); return false;
    }
}

// Waits for the report and renders it: ExitOK, or ExitFailure once the failure is told.
int awaitReport(app& a, api::Client& client, const api::Session& session) {
    a.p.Print(Color::Plain, t(a, "step.wait") + " ");
    // The callback adds dots to the line left open above. The Blank after it closes that line
    // whether a report came or not.
    api::Result<model::Report> report = client.PollReport(session, kReportLimit, [&a] { a.p.Print(Color::Dim, "."); });
    a.p.Blank();
    if (report) {
        ui::RenderReport(a.p, &report.value(), a.lang, a.opts.debug);
        showAddress(a, session);
        // The report is already on the screen, so a missing address or a browser that did not
        // start leaves the result unchanged.
        return ExitOK;
    }
    if (reportProblem(a, report.error())) showAddress(a, session);
    return ExitFailure;
}

}  // namespace

int runOnline(app& a) {
    // Checked before the first screen, so a bad address ends the run with its own message alone.
    // The parsed value serves only the debug line below, as the client gets the text from the
    // options.
    api::Result<api::URL> server = api::ParseServer(a.opts.server);
    if (!server) {
        a.p.Line(Color::Bad, t(a, "err.server", ui::OneLine(a.opts.server, 200)));
        return ExitUsage;
    }
    api::Result<api::Client> client = newClient(a);
    if (!client) {
        problem(a, "err.internal", client.error().Text());
        return ExitFailure;
    }
    intro(a);
    if (a.opts.debug) a.p.Line(Color::Dim, server->text);
    // The session is opened before the collection, so a service that refuses or cannot be reached
    // ends the run before data is collected or a file saved.
    std::optional<api::Session> session = openSession(a, *client);
    if (!session) return ExitFailure;

    model::Diagnostics doc = collect(a);
    // An empty -out counts as saved. A failed save does not stop the upload; it is remembered for
    // the exit code.
    const bool saved = a.opts.out.empty() || save(a, doc);
    if (!upload(a, *client, *session, doc)) return ExitFailure;
    const int result = awaitReport(a, *client, *session);
    // ExitSaveFailed replaces only a success: a report shown after a failed save gives 3, while a
    // missing report gives 1 whether the save worked or not.
    return result == ExitOK && !saved ? ExitSaveFailed : result;
}

}  // namespace vadrelo::main
