// The file-system operations over the installed fake machine's file tree.
#include "winapi/fake/files.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace {

// Redirection is per thread on Windows, so it is here too.
thread_local bool nativeFS = false;

constexpr uint32_t kErrorReadFault = 30;

// Asks for the installed machine at each call instead of keeping a reference, so tests can install
// one after another.
const fake::FileTree& tree() { return fake::Installed().files; }

}  // namespace

// Fixed English texts keep results the same on any host. A code without an entry, such as 50,
// gives "Windows error 50".
std::string SystemMessage(uint32_t code) {
    static const std::map<uint32_t, std::string> messages = {
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {18, "There are no more files."},
        {21, "The device is not ready."},
        {30, "The system cannot read from the specified device."},
        {32, "The process cannot access the file because it is being used by another process."},
        {87, "The parameter is incorrect."},
        {112, "There is not enough space on the disk."},
        {234, "More data is available."},
        {267, "The directory name is invalid."},
        {1060, "The specified service does not exist as an installed service."},
    };
    auto it = messages.find(code);
    return it != messages.end() ? it->second : "Windows error " + std::to_string(code);
}

base::Status<> ReadDir(std::string_view dir, const std::function<bool(const DirEntry&)>& visit) {
    return tree().List(dir, nativeFS, visit);
}

std::optional<uint32_t> FileAttributes(std::string_view path) { return tree().Attributes(path, nativeFS); }

std::string CompanyName(std::string_view path) { return tree().Company(path, nativeFS); }

std::string ShortPath(std::string_view path) { return tree().Short(path); }

std::string LongPath(std::string_view path) { return tree().Long(path); }

// Runs fn with redirection off for this thread. A nested call runs fn directly: a guard of its own
// would switch redirection back on while the outer call is still working.
void WithNativeFS(const std::function<void()>& fn) {
    if (!fake::Installed().system.wow64 || nativeFS) {
        fn();
        return;
    }
    // The destructor also runs when fn throws. Resetting to false is enough, because the branch
    // above has returned if the flag was already set.
    struct restore {
        ~restore() { nativeFS = false; }
    } guard;
    nativeFS = true;
    fn();
}

std::optional<std::string> LoadIndirectString(std::string_view indirect) { return tree().Indirect(indirect); }

// data decides the source: when set, offset is the read position; when null, host is open and
// keeps its own position.
struct File::Impl {
    const std::string* data = nullptr;  // a file of the installed machine's tree
    size_t offset = 0;
    std::ifstream host;  // a file on a mapped drive
};

// Defined here because deleting needs the complete Impl.
void File::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

// Redirection is decided once, at opening; later reads do not depend on nativeFS. The caller owns
// the released Impl, while the error return frees it.
base::Result<File::Impl*> File::openImpl(std::string_view path) {
    auto f = tree().Open(path, nativeFS);
    if (!f) return f.error();
    auto impl = std::make_unique<Impl>();
    impl->data = f->Data;
    if (f->Data == nullptr) {
        impl->host.open(f->HostPath, std::ios::binary);
        if (!impl->host) return PathError("open", path, ErrorAccessDenied);
    }
    return impl.release();
}

base::Result<size_t> File::readImpl(Impl& impl, std::span<char> buffer, std::string_view path) {
    if (impl.data != nullptr) {
        const std::string& d = *impl.data;
        // Clamping offset to the size keeps the subtraction from wrapping. Ten bytes read through
        // a 3-byte buffer give 3, 3, 3, 1, then 0, which marks the end.
        size_t n = std::min(buffer.size(), d.size() - std::min(impl.offset, d.size()));
        std::copy_n(d.data() + std::min(impl.offset, d.size()), n, buffer.data());
        impl.offset += n;
        return n;
    }
    impl.host.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (impl.host.bad()) return PathError("read", path, kErrorReadFault);
    size_t n = static_cast<size_t>(impl.host.gcount());
    impl.host.clear();  // a short read at the end sets failbit; later reads give 0
    return n;
}

// Passes no redirection state: Write takes the path as native.
base::Status<> SaveFile(std::string_view path, std::string_view data) {
    return fake::Installed().files.Write(path, data);
}

}  // namespace vadrelo::winapi
