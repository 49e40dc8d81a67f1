// Scheduled tasks: the task definition files below System32\Tasks (walked breadth-first
// with the file system's native view), or the job files of Windows before Vista.
#include <deque>

#include "collect/autostart.hpp"
#include "parse/tasks.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"

namespace vadrelo::collect {
namespace {

constexpr size_t kMaxTaskEntries = 300;
constexpr size_t kMaxTaskBytes = 512 * 1024;
constexpr size_t kMaxJobBytes = 64 * 1024;
constexpr int kMaxTaskDepth = 6;
constexpr size_t kMaxQueuedFolders = 500;

struct folder {
    std::string dir;
    std::string rel;
    int depth = 0;
};

}  // namespace

Entries autostartTasks(Context& ctx, const environment& e, fileChecker& fc) {
    if (e.major < 6) return autostartJobs(ctx, e, fc);

    Entries out;
    std::optional<winapi::Error> rootError;
    bool unreadable = false;
    bool timedOut = false;
    bool capped = false;
    winapi::WithNativeFS([&] {
        std::deque<folder> queue;
        queue.push_back({e.windir + "\\System32\\Tasks", "", 0});
        bool root = true;
        while (!queue.empty() && !capped) {
            if (ctx.Expired()) {
                timedOut = true;
                break;
            }
            const folder f = std::move(queue.front());
            queue.pop_front();
            const auto listed = winapi::ReadDir(f.dir, [&](const winapi::DirEntry& entry) {
                if (entry.Attrs & winapi::FileAttributeReparsePoint) return true;
                if (entry.IsDir()) {
                    if (f.depth == 0 && parse::unicode::Lower(entry.Name) == "microsoft") return true;
                    if (f.depth >= kMaxTaskDepth || queue.size() >= kMaxQueuedFolders) return true;
                    queue.push_back({f.dir + "\\" + entry.Name, f.rel + "\\" + entry.Name, f.depth + 1});
                    return true;
                }
                if (entry.Size > static_cast<int64_t>(kMaxTaskBytes)) return true;
                if (out.size() >= kMaxTaskEntries) {
                    capped = true;
                    return false;
                }
                const auto data = readFileLimited(f.dir + "\\" + entry.Name, kMaxTaskBytes);
                if (!data) {
                    unreadable = true;
                    return true;
                }
                auto task = parse::TaskXML(*data);
                // A damaged definition is listed by its name only, as a damaged job file is;
                // a file that is no task at all is left out.
                if (!task && !parse::LooksLikeTaskXML(*data)) return true;
                model::AutostartEntry a;
                a.Name = entry.Name;
                a.Source = "scheduled_task";
                a.Scope = "machine";
                a.Location = f.rel + "\\" + entry.Name;
                if (task) {
                    a.Command = task->CommandLine();
                    a.Enabled = task->Enabled;
                    fc.describe(a, a.Command, true);
                }
                out.push_back(std::move(a));
                return true;
            });
            if (!listed.ok()) {
                if (root) {
                    rootError = listed.error();
                } else {
                    unreadable = true;
                }
            }
            root = false;
        }
    });
    if (rootError) {
        ctx.Fail("scheduled_tasks", "Naplánované úlohy nelze přečíst: " + shortError(rootError));
    } else if (unreadable) {
        ctx.Fail("scheduled_tasks", "Některé naplánované úlohy nelze bez práv správce přečíst.");
    }
    if (timedOut) ctx.Fail("scheduled_tasks", "Časový limit vypršel, seznam naplánovaných úloh není úplný.");
    if (capped) ctx.Fail("scheduled_tasks", capMessage);
    return out;
}

Entries autostartJobs(Context& ctx, const environment& e, fileChecker& fc) {
    Entries out;
    bool capped = false;
    const std::string dir = e.windir + "\\Tasks";
    const auto listed = winapi::ReadDir(dir, [&](const winapi::DirEntry& entry) {
        if (entry.IsDir()) return true;
        const std::string lowerName = parse::unicode::Lower(entry.Name);
        if (!lowerName.ends_with(".job")) return true;
        if (out.size() >= kMaxTaskEntries) {
            capped = true;
            return false;
        }
        model::AutostartEntry a;
        a.Name = entry.Name.substr(0, entry.Name.size() - 4);
        a.Source = "scheduled_task";
        a.Scope = "machine";
        a.Location = dir;
        if (entry.Size <= static_cast<int64_t>(kMaxJobBytes)) {
            const auto data = readFileLimited(dir + "\\" + entry.Name, kMaxJobBytes);
            if (data) {
                if (auto job = parse::JobFile(*data)) {
                    a.Command = job->CommandLine();
                    a.Enabled = job->Enabled;
                    // The scheduler of 64-bit XP and Server 2003 is a 64-bit program: its
                    // jobs name native paths.
                    fc.describe(a, a.Command, true);
                }
            }
        }
        out.push_back(std::move(a));
        return true;
    });
    if (!listed.ok()) ctx.Fail("scheduled_tasks", "Naplánované úlohy nelze přečíst: " + shortError(listed));
    if (capped) ctx.Fail("scheduled_tasks", capMessage);
    return out;
}

}  // namespace vadrelo::collect
