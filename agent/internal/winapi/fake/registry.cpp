/*
 * Holds a registry as two trees of nodes, one for each supported root, and answers the registry
 * operations of the native build from the installed machine. Tests change the trees by root and
 * path, which opens nothing. Collectors come in through the functions at the end: open() resolves
 * a path, applies the 32-bit view and gives out a number, and the others turn that number back
 * into a node with Lookup. The mutex guards the table of open handles but not the trees, so a tree
 * should be filled before collectors run on it.
 */
#include "winapi/fake/registry.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "parse/utf16.hpp"
#include "winapi/fake/install.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi::fake {
namespace {

bool sameName(std::string_view a, std::string_view b) { return base::ascii::EqualFold(a, b); }

// Orders the children of a key in walk(), and so the order in which subKeys() lists them. It folds
// case as sameName does, so names that count as equal also sort as equal.
bool lessName(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return base::ascii::ToLower(x) < base::ascii::ToLower(y);
    });
}

// Empty parts are dropped, so "\A\\B\" gives A and B, and an empty path gives no parts. The views
// point into the given path and must not outlive its text.
std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        if (!part.empty()) parts.push_back(part);
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

// Copies the whole subtree. Each copied child gets the copied node as its parent, so the new tree
// has no pointers into the old one. A root is copied with a null parent.
std::unique_ptr<FakeRegistry::Node> clone(const FakeRegistry::Node& n, FakeRegistry::Node* parent) {
    auto c = std::make_unique<FakeRegistry::Node>();
    c->name = n.name;
    c->parent = parent;
    c->values = n.values;
    for (const auto& child : n.children) c->children.push_back(clone(*child, c.get()));
    return c;
}

// Keys below HKLM\SOFTWARE that 64-bit Windows 7 and later keep once for both views (the
// documented list of shared keys); the rest of HKLM\SOFTWARE is redirected to WOW6432Node.
// Paths are relative to SOFTWARE.
constexpr std::string_view kSharedKeys[] = {
    "Classes",
    "Clients",
    "Microsoft\\COM3",
    "Microsoft\\Cryptography\\Calais\\Current",
    "Microsoft\\Cryptography\\Calais\\Readers",
    "Microsoft\\Cryptography\\Services",
    "Microsoft\\CTF\\SystemShared",
    "Microsoft\\CTF\\TIP",
    "Microsoft\\DFS",
    "Microsoft\\Driver Signing",
    "Microsoft\\EnterpriseCertificates",
    "Microsoft\\EventSystem",
    "Microsoft\\MSMQ",
    "Microsoft\\Non-Driver Signing",
    "Microsoft\\Notepad\\DefaultFonts",
    "Microsoft\\OLE",
    "Microsoft\\RAS",
    "Microsoft\\RPC",
    "Microsoft\\Shared Tools\\MSInfo",
    "Microsoft\\SystemCertificates",
    "Microsoft\\TermServLicensing",
    "Microsoft\\Transaction Server",
    "Microsoft\\Windows\\CurrentVersion\\App Paths",
    "Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\DriveIcons",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap",
    "Microsoft\\Windows\\CurrentVersion\\Group Policy",
    "Microsoft\\Windows\\CurrentVersion\\Policies",
    "Microsoft\\Windows\\CurrentVersion\\PreviewHandlers",
    "Microsoft\\Windows\\CurrentVersion\\Setup",
    "Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations",
    "Microsoft\\Windows NT\\CurrentVersion\\Console",
    "Microsoft\\Windows NT\\CurrentVersion\\FontDpi",
    "Microsoft\\Windows NT\\CurrentVersion\\FontLink",
    "Microsoft\\Windows NT\\CurrentVersion\\FontMapper",
    "Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
    "Microsoft\\Windows NT\\CurrentVersion\\Gre_Initialize",
    "Microsoft\\Windows NT\\CurrentVersion\\LanguagePack",
    "Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
    "Microsoft\\Windows NT\\CurrentVersion\\Perflib",
    "Microsoft\\Windows NT\\CurrentVersion\\Ports",
    "Microsoft\\Windows NT\\CurrentVersion\\Print",
    "Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
    "Microsoft\\Windows NT\\CurrentVersion\\Time Zones",
    "Policies",
    "RegisteredApplications",
};

// Inside the shared Classes key these stay redirected.
constexpr std::string_view kRedirectedClasses[] = {
    "Classes\\CLSID", "Classes\\DirectShow", "Classes\\Interface", "Classes\\Media Type", "Classes\\MediaFoundation",
};

// parts[first..] begins with the key path prefix, compared name by name.
bool beginsWith(const std::vector<std::string_view>& parts, size_t first, std::string_view prefix) {
    const std::vector<std::string_view> want = split(prefix);
    // The subtraction is unsigned, so first must not exceed the number of parts. Open keeps to
    // this: it passes 1 when there is at least one part and 2 when there are at least two.
    if (parts.size() - first < want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
        if (!sameName(parts[first + i], want[i])) return false;
    return true;
}

// Whether the key below SOFTWARE at parts[first..] is one key for both views.
bool sharedKey(const std::vector<std::string_view>& parts, size_t first) {
    // Has to come before the shared list, where "Classes" would match these keys too.
    // Classes\CLSID\X is therefore redirected, while Classes\.txt is shared.
    for (std::string_view r : kRedirectedClasses)
        if (beginsWith(parts, first, r)) return false;
    for (std::string_view k : kSharedKeys)
        if (beginsWith(parts, first, k)) return true;
    return false;
}

// Lowest byte first, as Windows stores numbers: 0x0102 in two bytes becomes 02 01.
void appendLE(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// The closing zero unit is part of the data, as in a real REG_SZ value, so even an empty text
// takes two bytes.
std::vector<uint8_t> utf16Data(std::string_view text) {
    std::vector<uint8_t> out;
    for (char16_t u : parse::ToUTF16(text)) appendLE(out, u, 2);
    appendLE(out, 0, 2);
    return out;
}

FakeRegistry::Node* FakeRegistry::Node::child(std::string_view n) const {
    for (const auto& c : children)
        if (sameName(c->name, n)) return c.get();
    return nullptr;
}

// Points into the vector of values, so the result is good only until a value of this key is added
// or deleted.
const Value* FakeRegistry::Node::value(std::string_view n) const {
    for (const auto& v : values)
        if (sameName(v.Name, n)) return &v;
    return nullptr;
}

// Roots are the only nodes without a parent. Open stops climbing there and DeleteKey refuses such
// a node.
FakeRegistry::FakeRegistry() : hklm_(std::make_unique<Node>()), hkcu_(std::make_unique<Node>()) {
    hklm_->name = "HKEY_LOCAL_MACHINE";
    hkcu_->name = "HKEY_CURRENT_USER";
}

// Open handles are not copied: they point to nodes of the other registry and stay with it.
FakeRegistry::FakeRegistry(const FakeRegistry& other)
    : hklm_(clone(*other.hklm_, nullptr)), hkcu_(clone(*other.hkcu_, nullptr)) {}

FakeRegistry& FakeRegistry::operator=(const FakeRegistry& other) {
    // Assigning a registry to itself must change nothing. Without the check it would lose its open
    // handles.
    if (this != &other) {
        hklm_ = clone(*other.hklm_, nullptr);
        hkcu_ = clone(*other.hkcu_, nullptr);
        std::lock_guard<std::mutex> guard(mu_);
        // The nodes these handles pointed to were freed with the old trees, so the handles must go
        // too.
        open_.clear();
    }
    return *this;
}

// Null for any other number. Open and Lookup use this to tell a root from a handle given out
// earlier.
FakeRegistry::Node* FakeRegistry::root(Root r) const {
    if (r == HKeyLocalMachine) return hklm_.get();
    if (r == HKeyCurrentUser) return hkcu_.get();
    return nullptr;
}

// Follows the path from a node and, with create, adds what is missing. An empty path returns the
// start node itself. Null comes back for an unknown root, or for a missing key when create is off.
FakeRegistry::Node* FakeRegistry::walk(Node* from, std::string_view path, bool create) const {
    for (std::string_view part : split(path)) {
        if (from == nullptr) return nullptr;
        Node* next = from->child(part);
        if (next == nullptr && create) {
            auto n = std::make_unique<Node>();
            n->name = std::string(part);
            n->parent = from;
            // The plain pointer is taken before the node moves into the vector. It stays valid,
            // because the vector owns nodes through unique_ptr and shifts only those pointers.
            next = n.get();
            // Inserts at the sorted place, so siblings stay in order without regard to case,
            // whatever order a test adds them in.
            auto at = std::upper_bound(from->children.begin(), from->children.end(), part,
                                       [](std::string_view p, const auto& c) { return lessName(p, c->name); });
            from->children.insert(at, std::move(n));
        }
        from = next;
    }
    return from;
}

void FakeRegistry::CreateKey(Root r, std::string_view path) { walk(root(r), path, true); }

void FakeRegistry::DeleteKey(Root r, std::string_view path) {
    Node* n = walk(root(r), path, false);
    // A missing key is ignored, and so is a root, which has no parent to be removed from.
    if (n == nullptr || n->parent == nullptr) return;
    auto& siblings = n->parent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == n; }),
                   siblings.end());
}

void FakeRegistry::SetValue(Root r, std::string_view path, std::string_view name, uint32_t type,
                            std::vector<uint8_t> data) {
    // Creates the keys on the way, so a test need not call CreateKey before setting a value.
    Node* n = walk(root(r), path, true);
    if (n == nullptr) return;
    for (auto& v : n->values) {
        // An existing value keeps its place and the spelling of its name: setting "V" after "v"
        // changes the type and data of "v".
        if (sameName(v.Name, name)) {
            v.Type = type;
            v.Data = std::move(data);
            return;
        }
    }
    n->values.push_back(Value{std::string(name), type, std::move(data)});
}

void FakeRegistry::DeleteValue(Root r, std::string_view path, std::string_view name) {
    // Looks up without creating, so deleting a value never adds its key.
    Node* n = walk(root(r), path, false);
    if (n == nullptr) return;
    auto& vs = n->values;
    vs.erase(std::remove_if(vs.begin(), vs.end(), [&](const Value& v) { return sameName(v.Name, name); }), vs.end());
}

void FakeRegistry::SetString(Root r, std::string_view path, std::string_view name, std::string_view text,
                             uint32_t type) {
    SetValue(r, path, name, type, utf16Data(text));
}

void FakeRegistry::SetDWORD(Root r, std::string_view path, std::string_view name, uint32_t v) {
    std::vector<uint8_t> d;
    appendLE(d, v, 4);
    SetValue(r, path, name, RegDWORD, std::move(d));
}

void FakeRegistry::SetQWORD(Root r, std::string_view path, std::string_view name, uint64_t v) {
    std::vector<uint8_t> d;
    appendLE(d, v, 8);
    SetValue(r, path, name, RegQWORD, std::move(d));
}

void FakeRegistry::SetMultiString(Root r, std::string_view path, std::string_view name,
                                  const std::vector<std::string>& items) {
    std::vector<uint8_t> d;
    for (const auto& item : items) {
        // Each item brings its own zero unit and one more ends the list: "a" and "b" give 61 00 00
        // 00 62 00 00 00 00 00. An empty list is just the last two bytes.
        auto piece = utf16Data(item);
        d.insert(d.end(), piece.begin(), piece.end());
    }
    appendLE(d, 0, 2);
    SetValue(r, path, name, RegMultiSZ, std::move(d));
}

// Takes the path literally: to see a redirected key, the caller must write WOW6432Node into it.
const FakeRegistry::Node* FakeRegistry::Find(Root r, std::string_view path) const { return walk(root(r), path, false); }

size_t FakeRegistry::OpenHandles() const {
    std::lock_guard<std::mutex> guard(mu_);
    return open_.size();
}

// The parent is a root or a handle from an earlier Open. On success the error is 0 and the handle
// must be closed later. On failure the handle is 0 and nothing is added to the table.
FakeRegistry::Opened FakeRegistry::Open(std::uintptr_t parent, std::string_view path, View view, bool is64BitOS,
                                        bool sharedKeys) {
    const Node* base = root(static_cast<Root>(parent));
    if (base == nullptr) {
        // Lookup takes the mutex and releases it again. It must not be called with the mutex held,
        // which is why the lock below comes last.
        base = Lookup(parent);
        if (base == nullptr) return {0, ErrorInvalidHandle};
    }
    // The full path from the root, so that the 32-bit view can be applied to it as a whole.
    std::vector<std::string_view> parts;
    const Node* top = base;
    // Climbs to the root and puts each name in front. A handle on SOFTWARE\Vendor with the path
    // "Sub" gives SOFTWARE, Vendor, Sub. The name of the root is left out.
    for (; top->parent != nullptr; top = top->parent) parts.insert(parts.begin(), top->name);
    for (std::string_view p : split(path)) parts.push_back(p);
    // In the 32-bit view of 64-bit Windows, HKLM\SOFTWARE is redirected to its WOW6432Node,
    // except for the shared keys, which both views (and a WOW6432Node path) reach as one.
    if (is64BitOS && top == hklm_.get() && !parts.empty() && sameName(parts[0], "SOFTWARE")) {
        // A handle opened through the 32-bit view already has WOW6432Node in its path, so the name
        // is not inserted twice.
        const bool explicit32 = parts.size() >= 2 && sameName(parts[1], "WOW6432Node");
        const size_t below = explicit32 ? 2 : 1;
        if (sharedKeys && sharedKey(parts, below)) {
            // The shared key exists once, without WOW6432Node: SOFTWARE\WOW6432Node\Policies leads
            // to SOFTWARE\Policies in either view.
            if (explicit32) parts.erase(parts.begin() + 1);
        } else if (view == View32 && !explicit32) {
            // SOFTWARE\Vendor becomes SOFTWARE\WOW6432Node\Vendor. If the test has not created
            // that key, the open fails with ErrorFileNotFound and does not fall back to the 64-bit
            // one.
            parts.insert(parts.begin() + 1, "WOW6432Node");
        }
    }
    const Node* n = top;
    for (std::string_view p : parts) {
        n = n->child(p);
        if (n == nullptr) return {0, ErrorFileNotFound};
    }
    std::lock_guard<std::mutex> guard(mu_);
    const std::uintptr_t h = next_;
    // Numbers only go up and are not given out again on close, so an old handle does not suddenly
    // mean another key.
    next_ += 4;
    open_[h] = n;
    return {h, 0};
}

bool FakeRegistry::Close(std::uintptr_t handle) {
    std::lock_guard<std::mutex> guard(mu_);
    // False for a number that is not in the table, such as one already closed.
    return open_.erase(handle) != 0;
}

const FakeRegistry::Node* FakeRegistry::Lookup(std::uintptr_t handle) const {
    // Roots can be read without being opened. They are not in the table and do not count in
    // OpenHandles.
    if (const Node* r = root(static_cast<Root>(handle))) return r;
    std::lock_guard<std::mutex> guard(mu_);
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second;
}

}  // namespace vadrelo::winapi::fake

// The registry operations of the native build read the installed machine.
namespace vadrelo::winapi::regimpl {

using fake::Installed;

Opened open(std::uintptr_t parent, std::string_view path, View view) {
    auto& m = Installed();
    // The shared keys are those of Windows 7 and later; older 64-bit Windows reflected keys
    // instead, which the fake does not model. An unknown version counts as a current one.
    const bool shared = !m.system.version || m.system.version->Major > 6 ||
                        (m.system.version->Major == 6 && m.system.version->Minor >= 1);
    // Redirection depends on wow64, so it applies only to a 32-bit program on 64-bit Windows. Of
    // the versions, 6.1 and 10.0 have shared keys and 6.0 does not.
    const auto o = m.registry.Open(parent, path, view, m.system.wow64, shared);
    return {o.handle, o.error};
}

void close(std::uintptr_t handle) { Installed().registry.Close(handle); }

std::optional<RawValue> query(std::uintptr_t handle, std::string_view name) {
    // An unknown handle looks the same to the caller as a missing value: both give nullopt.
    const auto* n = Installed().registry.Lookup(handle);
    const Value* v = n != nullptr ? n->value(name) : nullptr;
    if (v == nullptr) return std::nullopt;
    return RawValue{v->Type, v->Data};
}

std::vector<std::string> subKeys(std::uintptr_t handle) {
    std::vector<std::string> out;
    // Names come in the sorted order walk() keeps. An unknown handle gives an empty list.
    if (const auto* n = Installed().registry.Lookup(handle))
        for (const auto& c : n->children) out.push_back(c->name);
    return out;
}

std::vector<Value> values(std::uintptr_t handle) {
    std::vector<Value> out;
    const auto* n = Installed().registry.Lookup(handle);
    if (n == nullptr) return out;
    // Copies the values in the order they were first set, so the caller's list does not depend on
    // the tree.
    out.assign(n->values.begin(), n->values.end());
    return out;
}

// Replaces %name% with the variable of the installed machine. With SystemRoot set to C:\Windows,
// "%systemroot%\x" gives "C:\Windows\x", as names ignore case. Inserted text goes straight to the
// output and is not expanded again.
std::string expand(std::string_view s) {
    const auto& envs = Installed().environment;
    std::string out;
    while (!s.empty()) {
        const size_t open = s.find('%');
        const size_t close = open == std::string_view::npos ? open : s.find('%', open + 1);
        // A percent sign without a partner ends the search, and the rest is copied as it stands.
        if (close == std::string_view::npos) break;
        out.append(s.substr(0, open));
        const std::string_view name = s.substr(open + 1, close - open - 1);
        // "%%" has no name between its signs. It is not looked up and stays in the text.
        auto it = name.empty() ? envs.end() : envs.find(name);
        // An unknown reference stays whole, as the system keeps it.
        out += it != envs.end() ? std::string_view(it->second) : s.substr(open, close - open + 1);
        // Skips the closing sign even for an unknown name, so it cannot open the next reference:
        // in "%A%B%" only A is looked up.
        s.remove_prefix(close + 1);
    }
    out.append(s);
    return out;
}

}  // namespace vadrelo::winapi::regimpl
