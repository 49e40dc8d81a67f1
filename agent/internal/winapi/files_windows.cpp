#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "base/scoped.hpp"
#include "parse/pe_resource.hpp"
#include "winapi/files.hpp"
#include "winapi/handle_windows.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/system.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {
namespace {

DirEntry entryOf(const WIN32_FIND_DATAW& fd) {
    DirEntry e;
    e.Name = Narrow(fd.cFileName, wcsnlen(fd.cFileName, MAX_PATH - 1));
    e.Attrs = fd.dwFileAttributes;
    e.Size = static_cast<int64_t>((uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    return e;
}

// A sub-block counts only when the query succeeds with a length and points into the buffer.
std::optional<verimpl::Block> queryVersion(const std::vector<uint8_t>& buf, const std::string& sub) {
    auto query = proc::VerQueryValueW.Get();
    LPVOID p = nullptr;
    UINT len = 0;
    if (!query(buf.data(), Wide(sub).c_str(), &p, &len) || len == 0 || p == nullptr) return std::nullopt;
    auto at = static_cast<const uint8_t*>(p);
    if (at < buf.data() || at >= buf.data() + buf.size()) return std::nullopt;
    return verimpl::Block{std::span<const uint8_t>(at, buf.data() + buf.size() - at), len};
}

// Larger images are not mapped for their version resource (a 32-bit address space).
constexpr LONGLONG kMaxMappedImage = 512LL * 1024 * 1024;

struct ViewTraits {
    using Handle = void*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { UnmapViewOfFile(h); }
};
using ScopedView = base::Scoped<ViewTraits>;

// The version resource of the mapped image copied into buf, with as much room again behind
// it: the version library converts texts in place behind the resource, as it does in the
// buffers it fills itself.
bool copyVersionResource(const void* view, size_t size, std::vector<uint8_t>& buf) {
    const auto res = parse::VersionResource(std::string_view(static_cast<const char*>(view), size));
    if (!res) return false;
    buf.assign(res->size() * 2 + 4, 0);
    std::memcpy(buf.data(), res->data(), res->size());
    return true;
}

// The version resource of an open image from one mapping of it; false when the image cannot
// be mapped (too large for this address space, or no room), true with buf empty when it has
// no resource.
bool mappedVersionResource(HANDLE file, LONGLONG size, std::vector<uint8_t>& buf) {
    if (size > kMaxMappedImage) return false;
    ScopedHandle mapping(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return false;
    const ScopedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    if (!view) return false;
    copyVersionResource(view.Get(), static_cast<size_t>(size), buf);
    return true;
}

// The version library's own read, for an image that cannot be mapped whole.
std::vector<uint8_t> libraryVersionInfo(std::string_view path) {
    if (!proc::GetFileVersionInfoSizeW.Found() || !proc::GetFileVersionInfoW.Found()) return {};
    const std::wstring file = Wide(path);
    DWORD ignored = 0;
    const DWORD size = proc::GetFileVersionInfoSizeW.Get()(file.c_str(), &ignored);
    if (size == 0 || size > parse::MaxVersionResourceBytes) return {};
    std::vector<uint8_t> buf(size);
    if (!proc::GetFileVersionInfoW.Get()(file.c_str(), 0, size, buf.data())) return {};
    return buf;
}

// The absolute form of a long path, so that the long-path prefix (which turns off the
// system's own resolution of relative parts) can be put before it; short paths and paths
// the system cannot resolve stay as given.
std::string fullPath(std::string_view path) {
    if (path.size() < 240) return std::string(path);
    const std::wstring w = Wide(path);
    std::vector<wchar_t> buf(w.size() + MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
        if (n == 0) return std::string(path);
        if (n < buf.size()) return Narrow(buf.data(), n);
        buf.resize(n + 1);
    }
    return std::string(path);
}

}  // namespace

std::string SystemMessage(uint32_t code) {
    wchar_t buf[512];
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // English first, as the technical detail is read by support staff; else the system's language.
    DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buf,
                             sizeof(buf) / sizeof(buf[0]), nullptr);
    if (n == 0) n = FormatMessageW(flags, nullptr, code, 0, buf, sizeof(buf) / sizeof(buf[0]), nullptr);
    if (n == 0) return "Windows error " + std::to_string(code);
    while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' ')) --n;
    return Narrow(buf, n);
}

base::Status<> ReadDir(std::string_view dir, const std::function<bool(const DirEntry&)>& visit) {
    std::string path(dir);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    path = LongPathPrefix(path) + "\\*";

    WIN32_FIND_DATAW fd;
    ScopedFind h(FindFirstFileW(Wide(path).c_str(), &fd));
    if (!h) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return {};
        return SystemError(err);
    }
    for (;;) {
        bool dots = wcscmp(fd.cFileName, L".") == 0 || wcscmp(fd.cFileName, L"..") == 0;
        if (!dots && !visit(entryOf(fd))) return {};
        if (!FindNextFileW(h.Get(), &fd)) {
            DWORD err = GetLastError();
            if (err == ERROR_NO_MORE_FILES) return {};
            return SystemError(err);
        }
    }
}

std::optional<uint32_t> FileAttributes(std::string_view path) {
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return a;
}

std::string CompanyName(std::string_view path) {
    if (!proc::VerQueryValueW.Found()) return {};
    // One open and one read of the first bytes decide whether the file is an image at all;
    // only an image is mapped, and its version resource is taken from the mapping rather than
    // sized and read by the version library, which opens and maps the file twice.
    ScopedHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    char head[parse::ImageHeadBytes];
    DWORD got = 0;
    if (!ReadFile(file.Get(), head, sizeof head, &got, nullptr) || !parse::MayBeImage(std::string_view(head, got)))
        return {};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0) return {};
    std::vector<uint8_t> buf;
    if (!mappedVersionResource(file.Get(), size.QuadPart, buf)) buf = libraryVersionInfo(path);
    if (buf.empty()) return {};
    return verimpl::CompanyName([&](const std::string& sub) { return queryVersion(buf, sub); });
}

std::string ShortPath(std::string_view path) {
    wchar_t buf[520];
    DWORD n = GetShortPathNameW(Wide(path).c_str(), buf, 520);
    if (n == 0 || n >= 520) return {};
    return Narrow(buf, n);
}

std::string LongPath(std::string_view path) {
    if (path.find('~') == std::string_view::npos) return std::string(path);
    wchar_t buf[1024];
    DWORD n = GetLongPathNameW(Wide(path).c_str(), buf, 1024);
    if (n == 0 || n >= 1024) return std::string(path);
    return Narrow(buf, n);
}

void WithNativeFS(const std::function<void()>& fn) {
    // Redirection is a per-thread setting; C++ threads are OS threads, so the work stays on
    // the thread that switched it off.
    if (!IsWow64() || !proc::Wow64DisableWow64FsRedirection.Found() || !proc::Wow64RevertWow64FsRedirection.Found()) {
        fn();
        return;
    }
    PVOID old = nullptr;
    if (!proc::Wow64DisableWow64FsRedirection.Get()(&old)) {
        fn();
        return;
    }
    struct restore {
        PVOID old;
        ~restore() { proc::Wow64RevertWow64FsRedirection.Get()(old); }
    } guard{old};
    fn();
}

std::optional<std::string> LoadIndirectString(std::string_view indirect) {
    if (!proc::SHLoadIndirectString.Found()) return std::nullopt;
    wchar_t buf[1024];
    buf[0] = 0;
    HRESULT hr = proc::SHLoadIndirectString.Get()(Wide(indirect).c_str(), buf, 1024, nullptr);
    if (hr != S_OK) return std::nullopt;
    return Narrow(buf, wcsnlen(buf, 1024));
}

struct File::Impl {
    ScopedHandle h;
};

void File::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

base::Result<File::Impl*> File::openImpl(std::string_view path) {
    ScopedHandle h(CreateFileW(Wide(LongPathPrefix(path)).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return PathError("open", path, GetLastError());
    return new Impl{std::move(h)};
}

base::Result<size_t> File::readImpl(Impl& impl, std::span<char> buffer, std::string_view path) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1 << 30));
    if (!::ReadFile(impl.h.Get(), buffer.data(), want, &got, nullptr)) return PathError("read", path, GetLastError());
    return size_t(got);
}

base::Status<> SaveFile(std::string_view path, std::string_view data) {
    ScopedHandle h(CreateFileW(Wide(LongPathPrefix(fullPath(path))).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return PathError("open", path, GetLastError());
    while (!data.empty()) {
        DWORD want = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 20));
        DWORD wrote = 0;
        if (!::WriteFile(h.Get(), data.data(), want, &wrote, nullptr) || wrote == 0)
            return PathError("write", path, GetLastError());
        data.remove_prefix(wrote);
    }
    // Closing can still fail to write buffered data (network shares), so it is checked too.
    if (!CloseHandle(h.Release())) return PathError("close", path, GetLastError());
    return {};
}

}  // namespace vadrelo::winapi
