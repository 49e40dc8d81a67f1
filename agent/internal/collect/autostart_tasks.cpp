// Scheduled tasks: the task definition files below System32\Tasks (walked breadth-first
// with the file system's native view), or the job files of Windows before Vista.
#include <deque>
#include <functional>

#include "collect/autostart.hpp"
#include "parse/tasks.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"

namespace vadrelo::collect {
namespace {

constexpr size_t kMaxTaskBytes = 512 * 1024;
constexpr size_t kMaxJobBytes = 64 * 1024;
constexpr int kMaxTaskDepth = 6;
constexpr size_t kMaxQueuedFolders = 500;

struct folder {
    std::string dir;
    std::string rel;
    int depth = 0;
};

// The Tasks folder and the folders below it, breadth-first. Junctions are never entered (they
// may lead anywhere, or back up the tree), nor the top-level Microsoft folder, which holds the
// operating system's own tasks.
class taskFolders {
public:
    explicit taskFolders(std::string root) { queue_.push_back({std::move(root), "", 0}); }

    // The next folder to list; absent when the walk is over.
    std::optional<folder> next() {
        if (queue_.empty()) return std::nullopt;
        folder f = std::move(queue_.front());
        queue_.pop_front();
        return f;
    }

    // Lists f: queues its subfolders within the depth and queue caps, and hands each file to
    // file until it answers false.
    void list(const folder& f, const std::function<bool(const winapi::DirEntry&)>& file) {
        const auto listed = winapi::ReadDir(f.dir, [&](const winapi::DirEntry& entry) {
            if (entry.Attrs & winapi::FileAttributeReparsePoint) return true;
            if (!entry.IsDir()) return file(entry);
            queue(f, entry.Name);
            return true;
        });
        if (listed.ok()) return;
        if (f.depth == 0) {
            rootError = listed.error();
        } else {
            unreadable = true;
        }
    }

    std::optional<winapi::Error> rootError;
    bool unreadable = false;  // a folder below the root could not be listed

private:
    void queue(const folder& parent, const std::string& name) {
        if (parent.depth == 0 && parse::unicode::Lower(name) == "microsoft") return;
        if (parent.depth >= kMaxTaskDepth || queue_.size() >= kMaxQueuedFolders) return;
        queue_.push_back({parent.dir + "\\" + name, parent.rel + "\\" + name, parent.depth + 1});
    }

    std::deque<folder> queue_;
};

// What the task walk found, and what kept it from being whole.
struct taskWalk {
    Entries out;
    std::optional<winapi::Error> rootError;
    bool unreadable = false;
    bool timedOut = false;
    bool capped = false;
};

// A task's entry: with its command and enabled flag when its definition could be read, by its
// name only when not.
void addTask(entrySink& sink, std::string name, const parse::Task* task, std::string_view child = {}) {
    const std::string command = task ? task->CommandLine() : std::string();
    const std::optional<bool> enabled = task ? std::optional<bool>(task->Enabled) : std::nullopt;
    sink.add({.Name = std::move(name), .Command = command, .Enabled = enabled}, command, child);
}

// The entry of one file of a task folder, when it is a task; false once the cap stops the walk.
bool taskEntry(const folder& f, const winapi::DirEntry& file, entrySink& sink, taskWalk& w) {
    if (file.Size > static_cast<int64_t>(kMaxTaskBytes)) return true;
    if (!sink.room()) return false;
    const auto data = readFileLimited(f.dir + "\\" + file.Name, kMaxTaskBytes);
    if (!data) {
        w.unreadable = true;
        return true;
    }
    const auto task = parse::TaskXML(*data);
    // A damaged definition is listed by its name only, as a damaged job file is; a file that
    // is no task at all is left out.
    if (!task && !parse::LooksLikeTaskXML(*data)) return true;
    addTask(sink, file.Name, task ? &*task : nullptr, file.Name);
    return true;
}

// The walk itself, to be run in the native file-system view.
void walkTasks(Context& ctx, fileChecker& fc, const std::string& root, taskWalk& w) {
    taskFolders folders(root);
    while (const std::optional<folder> f = folders.next()) {
        if (ctx.Expired()) {
            w.timedOut = true;
            break;
        }
        entrySink sink(w.out, fc, {"scheduled_task", "machine", f->rel, true}, MaxTaskEntries);
        folders.list(*f, [&](const winapi::DirEntry& file) { return taskEntry(*f, file, sink, w); });
        if (sink.capped()) {
            w.capped = true;
            break;
        }
    }
    w.rootError = folders.rootError;
    w.unreadable = w.unreadable || folders.unreadable;
}

// The job file's task; absent when the file is too large, unreadable or damaged.
std::optional<parse::Task> readJob(const std::string& path, const winapi::DirEntry& file) {
    if (file.Size > static_cast<int64_t>(kMaxJobBytes)) return std::nullopt;
    const auto data = readFileLimited(path, kMaxJobBytes);
    if (!data) return std::nullopt;
    auto job = parse::JobFile(*data);
    if (!job) return std::nullopt;
    return std::move(*job);
}

// The entry of one job file, listed by its name also when its task cannot be read.
void jobEntry(const std::string& dir, const winapi::DirEntry& file, entrySink& sink) {
    const std::optional<parse::Task> job = readJob(dir + "\\" + file.Name, file);
    addTask(sink, file.Name.substr(0, file.Name.size() - 4), job ? &*job : nullptr);
}

}  // namespace

Entries autostartTasks(Context& ctx, const environment& e, fileChecker& fc) {
    if (e.major < 6) return autostartJobs(ctx, e, fc);
    taskWalk w;
    const std::string root = e.windir + "\\System32\\Tasks";
    winapi::WithNativeFS([&] { walkTasks(ctx, fc, root, w); });
    if (w.rootError) {
        ctx.Fail("scheduled_tasks", "Naplánované úlohy nelze přečíst: " + shortError(w.rootError));
    } else if (w.unreadable) {
        ctx.Fail("scheduled_tasks", "Některé naplánované úlohy nelze bez práv správce přečíst.");
    }
    if (w.timedOut) ctx.Fail("scheduled_tasks", "Časový limit vypršel, seznam naplánovaných úloh není úplný.");
    if (w.capped) ctx.Fail("scheduled_tasks", CapMessage);
    return std::move(w.out);
}

Entries autostartJobs(Context& ctx, const environment& e, fileChecker& fc) {
    Entries out;
    const std::string dir = e.windir + "\\Tasks";
    // The scheduler of 64-bit XP and Server 2003 is a 64-bit program: its jobs name native paths.
    entrySink sink(out, fc, {"scheduled_task", "machine", dir, true}, MaxTaskEntries);
    const auto listed = winapi::ReadDir(dir, [&](const winapi::DirEntry& file) {
        if (file.IsDir() || !parse::unicode::Lower(file.Name).ends_with(".job")) return true;
        if (!sink.room()) return false;
        jobEntry(dir, file, sink);
        return true;
    });
    if (!listed.ok()) ctx.Fail("scheduled_tasks", "Naplánované úlohy nelze přečíst: " + shortError(listed));
    if (sink.capped()) ctx.Fail("scheduled_tasks", CapMessage);
    return out;
}

}  // namespace vadrelo::collect
