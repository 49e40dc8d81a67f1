/*
 * Answers file queries for a fake Windows machine out of two sources: nodes held in a sorted map,
 * and host folders standing in for mapped drives. Setup calls fill the maps under keys made by
 * Key. A query turns its path into a key, applies the System32 redirection through resolve, and
 * lets hostPath claim the key before nodes_ is searched, so a mapped drive hides nodes added under
 * the same letter. Failures come back as Windows error codes, and host calls use error codes where
 * a missing or unreadable entry is expected.
 */
#include <filesystem>
#include <fstream>

#include "base/ascii.hpp"
#include "winapi/fake/files.hpp"

namespace vadrelo::winapi::fake {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kErrorDirectory = 267;

// True only strictly below dir, not for dir itself. The separator test keeps
// "c:\windows\system32x" from counting as below "c:\windows\system32", and the size test before it
// makes that index valid.
bool under(const std::string& key, const std::string& dir) {
    return key.size() > dir.size() && key.compare(0, dir.size(), dir) == 0 && key[dir.size()] == '\\';
}

// "c:\a\b" gives "c:\a"; a bare "c:" has no separator and gives an empty string.
std::string parentOf(const std::string& key) {
    size_t sep = key.rfind('\\');
    return sep == std::string::npos ? std::string() : key.substr(0, sep);
}

// Folders below system32 that WOW64 never redirects.
bool redirectionExempt(std::string_view rest) {
    // rest is what follows system32 in a key: empty, or lower case with a leading separator, so
    // the names here must be written the same way.
    for (std::string_view dir :
         {"\\catroot", "\\catroot2", "\\driverstore", "\\drivers\\etc", "\\logfiles", "\\spool"}) {
        // A match has to end at a component boundary. "\catroot2" begins with "\catroot" but goes
        // on with "2", which is why it needs an entry of its own.
        if (rest.size() >= dir.size() && rest.substr(0, dir.size()) == dir &&
            (rest.size() == dir.size() || rest[dir.size()] == '\\')) {
            return true;
        }
    }
    return false;
}

// Host entries are reduced to folder or archive. An entry that cannot be examined counts as a file
// instead of throwing.
uint32_t hostAttrs(const fs::directory_entry& e) {
    std::error_code ec;
    if (e.is_directory(ec)) return FileAttributeDirectory;
    return FileAttributeArchive;
}

}  // namespace

std::string FileTree::Key(std::string_view path) {
    std::string p(path);
    for (char& c : p) {
        if (c == '/') c = '\\';
    }
    // The UNC form is tested first because the shorter prefix matches it too. "\\?\UNC\srv\share"
    // loses 8 characters and gets its two leading separators back: "\\srv\share".
    if (p.rfind("\\\\?\\UNC\\", 0) == 0) {
        p = "\\\\" + p.substr(8);
    } else if (p.rfind("\\\\?\\", 0) == 0) {
        p = p.substr(4);
    }
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    return base::ascii::Lower(p);
}

// Finds or creates the node of a path and its missing parents. A new node starts as a folder, and
// an existing one is returned untouched, so callers set the attributes they want afterwards.
FileTree::Node& FileTree::ensureDir(std::string_view path) {
    std::string key = Key(path);
    std::string shown(path);
    for (char& c : shown) {
        if (c == '/') c = '\\';
    }
    while (shown.size() > 1 && shown.back() == '\\') shown.pop_back();
    // Create parents first, each named as written in this path.
    for (size_t sep = key.find('\\'); sep != std::string::npos; sep = key.find('\\', sep + 1)) {
        if (sep == 0) continue;
        std::string parent = key.substr(0, sep);
        // A parent that is already there keeps its name and attributes, so the first spelling is
        // the one listings show.
        if (!nodes_.count(parent)) {
            std::string name = shown.substr(0, sep);
            name = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
            nodes_[parent] = Node{name, FileAttributeDirectory, {}, 0};
        }
    }
    // The subscript creates an empty node for a new key; the empty name below is what tells it
    // from one added earlier.
    Node& n = nodes_[key];
    if (n.Name.empty()) {
        size_t sep = shown.rfind('\\');
        n.Name = sep == std::string::npos ? shown : shown.substr(sep + 1);
        n.Attrs = FileAttributeDirectory;
    }
    return n;
}

// The folder bit is forced in, so attributes such as hidden alone still leave a node that List
// accepts.
void FileTree::AddDir(std::string_view path, uint32_t attrs) { ensureDir(path).Attrs = attrs | FileAttributeDirectory; }

// Adding the same path again replaces contents and attributes but keeps the first name. The folder
// bit is masked out because ensureDir sets it on new nodes.
void FileTree::AddFile(std::string_view path, std::string data, uint32_t attrs) {
    Node& n = ensureDir(path);
    n.Attrs = attrs & ~FileAttributeDirectory;
    // Taken before the move below, which leaves data without its contents.
    n.Size = static_cast<int64_t>(data.size());
    n.Data = std::move(data);
}

void FileTree::AddSizedFile(std::string_view path, int64_t size, uint32_t attrs) {
    Node& n = ensureDir(path);
    n.Attrs = attrs & ~FileAttributeDirectory;
    // With no bytes held, reading the file gives nothing, while Size and listings report the given
    // number.
    n.Data.clear();
    n.Size = size;
}

// Stored under the path as given, whereas Company looks up the redirected one: for a file seen
// through redirection, name its SysWOW64 path here.
void FileTree::SetCompany(std::string_view path, std::string company) { company_[Key(path)] = std::move(company); }

void FileTree::SetShortPath(std::string_view longPath, std::string shortPath) {
    // Filled first, since the next line moves shortPath away.
    long_[Key(shortPath)] = std::string(longPath);
    short_[Key(longPath)] = std::move(shortPath);
}

// List and Open compare the redirected key, so name the real folder. They check it before anything
// else, which lets a failure apply to mapped drives and to paths that do not exist.
void FileTree::FailListing(std::string_view path, uint32_t code) {
    if (code == 0)
        failing_.erase(Key(path));
    else
        failing_[Key(path)] = code;
}

void FileTree::SetIndirectString(std::string indirect, std::string text) {
    indirect_[std::move(indirect)] = std::move(text);
}

// Key drops a trailing separator, so "D:\" and "D:" set the same entry.
void FileTree::MapDrive(std::string_view drive, std::string hostDir) { drives_[Key(drive)] = std::move(hostDir); }

void FileTree::SetRedirection(std::string_view system32, std::string_view syswow64) {
    system32_ = Key(system32);
    syswow64_ = Key(syswow64);
    const std::string windows = parentOf(system32_);
    // "c:\windows\system32" gives "c:\windows\sysnative". With no parent folder it stays empty and
    // resolve skips the Sysnative rule.
    sysnative_ = windows.empty() ? std::string() : windows + "\\sysnative";
}

bool FileTree::Redirected() const { return !system32_.empty(); }

// Turns a path into the key really served: in the redirected view "c:\windows\system32\x.txt"
// becomes "c:\windows\syswow64\x.txt". The rules are applied once; resolving a Sysnative result
// again would send it on to syswow64.
std::string FileTree::resolve(std::string_view path, bool native) const {
    std::string key = Key(path);
    if (native || system32_.empty()) return key;
    // Sysnative exists only for a redirected 32-bit program: it is the real System32.
    if (!sysnative_.empty() && (key == sysnative_ || under(key, sysnative_)))
        return system32_ + key.substr(sysnative_.size());
    // The folder itself is included, so listing System32 shows SysWOW64; its empty rest matches no
    // exempt folder.
    if (key == system32_ || under(key, system32_)) {
        std::string rest = key.substr(system32_.size());
        if (!redirectionExempt(rest)) return syswow64_ + rest;
    }
    return key;
}

// Has three outcomes: nullopt when the drive is not mapped, an empty string when it is mapped but
// the path is missing, and otherwise the host path. Callers must test for empty before using the
// result.
std::optional<std::string> FileTree::hostPath(const std::string& key, std::string_view) const {
    size_t sep = key.find('\\');
    std::string drive = key.substr(0, sep);
    auto d = drives_.find(drive);
    if (d == drives_.end()) return std::nullopt;
    fs::path p = d->second;
    std::error_code ec;
    while (sep != std::string::npos) {
        size_t next = key.find('\\', sep + 1);
        std::string part = key.substr(sep + 1, next == std::string::npos ? std::string::npos : next - sep - 1);
        sep = next;
        if (part.empty()) continue;
        // Host names keep their case; Windows lookups ignore it.
        fs::path match;
        // Each level is searched by listing it, as the host may tell case apart; part is already
        // lower case from Key. An unreadable folder ends the search and counts as missing.
        for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
            if (base::ascii::Lower(it->path().filename().string()) == part) {
                match = it->path();
                break;
            }
        }
        if (match.empty()) return std::string();  // on a mapped drive but missing
        p = match;
    }
    return p.string();
}

const FileTree::Node* FileTree::find(const std::string& key) const {
    auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : &it->second;
}

// Stops early when visit returns false, which still counts as success.
base::Status<> FileTree::List(std::string_view dir, bool native,
                              const std::function<bool(const DirEntry&)>& visit) const {
    std::string key = resolve(dir, native);
    if (auto f = failing_.find(key); f != failing_.end()) return SystemError(f->second);

    if (auto host = hostPath(key, dir)) {
        std::error_code ec;
        if (host->empty() || !fs::is_directory(*host, ec)) return SystemError(ErrorPathNotFound);
        for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
            DirEntry e;
            e.Name = it->path().filename().string();
            e.Attrs = hostAttrs(*it);
            std::error_code sizeErr;
            if (!e.IsDir()) e.Size = static_cast<int64_t>(it->file_size(sizeErr));
            if (!visit(e)) return {};
        }
        // Reached when the iteration broke off, so visit may already have received some entries.
        if (ec) return SystemError(ErrorAccessDenied);
        return {};
    }

    const Node* n = find(key);
    if (n == nullptr) return SystemError(ErrorPathNotFound);
    if ((n->Attrs & FileAttributeDirectory) == 0) return SystemError(kErrorDirectory);
    std::string prefix = key + "\\";
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        // Another separator means a deeper descendant, not a direct child.
        if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
        DirEntry e{it->second.Name, it->second.Attrs, it->second.Size};
        if (!visit(e)) return {};
    }
    return {};
}

// Does not consult failing_: a folder whose listing is set to fail still exists here.
std::optional<uint32_t> FileTree::Attributes(std::string_view path, bool native) const {
    std::string key = resolve(path, native);
    if (auto host = hostPath(key, path)) {
        std::error_code ec;
        if (host->empty() || !fs::exists(*host, ec)) return std::nullopt;
        return fs::is_directory(*host, ec) ? FileAttributeDirectory : FileAttributeArchive;
    }
    if (const Node* n = find(key)) return n->Attrs;
    return std::nullopt;
}

std::optional<int64_t> FileTree::Size(std::string_view path, bool native) const {
    std::string key = resolve(path, native);
    if (auto host = hostPath(key, path)) {
        std::error_code ec;
        if (host->empty() || !fs::is_regular_file(*host, ec)) return std::nullopt;
        auto size = fs::file_size(*host, ec);
        if (ec) return std::nullopt;
        return static_cast<int64_t>(size);
    }
    const Node* n = find(key);
    if (n == nullptr || (n->Attrs & FileAttributeDirectory) != 0) return std::nullopt;
    return n->Size;
}

base::Result<FileTree::Opened> FileTree::Open(std::string_view path, bool native) const {
    std::string key = resolve(path, native);
    if (auto f = failing_.find(key); f != failing_.end()) return PathError("open", path, f->second);
    // Tells a missing file from a missing folder on the way to it. The parent is looked up as
    // native because key is already resolved, and a second redirection could test the wrong
    // folder.
    auto missing = [&] {
        auto parent = Attributes(parentOf(key), true);
        bool parentIsDir = parent && (*parent & FileAttributeDirectory) != 0;
        return PathError("open", path, parentIsDir ? ErrorFileNotFound : ErrorPathNotFound);
    };
    if (auto host = hostPath(key, path)) {
        std::error_code ec;
        if (host->empty() || !fs::exists(*host, ec)) return missing();
        if (fs::is_directory(*host, ec)) return PathError("open", path, ErrorAccessDenied);
        return Opened{nullptr, *host};
    }
    const Node* n = find(key);
    if (n == nullptr) return missing();
    if ((n->Attrs & FileAttributeDirectory) != 0) return PathError("open", path, ErrorAccessDenied);
    // Points into the node without copying. It is non-null even for an empty file, so a null Data
    // marks a host file.
    return Opened{&n->Data, {}};
}

base::Result<std::string> FileTree::Read(std::string_view path, size_t limit, bool native) const {
    auto f = Open(path, native);
    if (!f) return f.error();
    if (f->Data != nullptr) return f->Data->substr(0, limit);
    std::ifstream in(f->HostPath, std::ios::binary);
    if (!in) return PathError("open", path, ErrorAccessDenied);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    // Cuts the buffer to what was read; a file shorter than limit makes the read fail, yet gcount
    // still holds the count.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Works on the plain key, without redirection. The parent must already exist, although AddFile
// would create it.
base::Status<> FileTree::Write(std::string_view path, std::string_view data) {
    std::string key = Key(path);
    auto parent = Attributes(parentOf(key), true);
    if (!parent || (*parent & FileAttributeDirectory) == 0) return PathError("open", path, ErrorPathNotFound);
    auto self = Attributes(key, true);
    if (self && (*self & FileAttributeDirectory) != 0) return PathError("open", path, ErrorAccessDenied);
    // Maps the parent, since the file itself may not exist yet. Its name is then taken from path,
    // not from the lower-case key, to keep the case as written.
    if (auto host = hostPath(parentOf(key), path)) {
        fs::path target = fs::path(*host) / std::string(path.substr(path.find_last_of("\\/") + 1));
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) return PathError("open", path, ErrorAccessDenied);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Closing flushes, so the check after it also catches bytes that could not be written out.
        out.close();
        if (!out) return PathError("write", path, ErrorAccessDenied);
        return {};
    }
    AddFile(path, std::string(data));
    return {};
}

std::string FileTree::Company(std::string_view path, bool native) const {
    // A company set for a file that does not exist is not reported.
    if (!Attributes(path, native)) return {};
    auto it = company_.find(resolve(path, native));
    return it == company_.end() ? std::string() : it->second;
}

std::string FileTree::Short(std::string_view path) const {
    auto it = short_.find(Key(path));
    return it == short_.end() ? std::string() : it->second;
}

std::string FileTree::Long(std::string_view path) const {
    // Only a path with "~" can be a short form; others come back as given, as do unknown short
    // ones.
    if (path.find('~') == std::string_view::npos) return std::string(path);
    auto it = long_.find(Key(path));
    return it == long_.end() ? std::string(path) : it->second;
}

std::optional<std::string> FileTree::Indirect(std::string_view s) const {
    // As the system does, text that is not indirect is given back unchanged.
    if (!s.starts_with('@')) return std::string(s);
    // Matched on the whole string with its case, unlike paths.
    auto it = indirect_.find(std::string(s));
    if (it == indirect_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vadrelo::winapi::fake
