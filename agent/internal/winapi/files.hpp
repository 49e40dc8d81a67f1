// Read-only file-system operations. Paths are UTF-8 Windows paths; UTF-16 exists only in
// the Windows implementation. A missing file or folder reads as absent, never as a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/result.hpp"

namespace vadrelo::winapi {

inline constexpr uint32_t FileAttributeDirectory = 0x10;
inline constexpr uint32_t FileAttributeReparsePoint = 0x400;

inline constexpr uint32_t ErrorFileNotFound = 2;
inline constexpr uint32_t ErrorPathNotFound = 3;
inline constexpr uint32_t ErrorAccessDenied = 5;
inline constexpr uint32_t ErrorInvalidHandle = 6;
inline constexpr uint32_t ErrorInvalidData = 13;
inline constexpr uint32_t ErrorNoMoreFiles = 18;
inline constexpr uint32_t ErrorMoreData = 234;

// A failed platform call (see base/error.hpp).
using Error = base::Error;

// The system's message for a Windows error code, without the trailing line end.
std::string SystemMessage(uint32_t code);

// The error of a failed system call: its code and the system's message; with an operation
// and a path it reads "op path: message".
Error SystemError(uint32_t code);
Error PathError(std::string_view op, std::string_view path, uint32_t code);

// An error from a failed call: "op: system message" for a non-zero code, else "op failed".
Error callError(std::string_view op, uint32_t code);

struct DirEntry {
    std::string Name;
    uint32_t Attrs = 0;
    int64_t Size = 0;

    bool IsDir() const { return (Attrs & FileAttributeDirectory) != 0; }
};

// Calls visit for every entry of the folder but "." and "..", in the file system's order,
// until visit answers false. No error for an empty folder or a stopped listing.
base::Status<> ReadDir(std::string_view dir, const std::function<bool(const DirEntry&)>& visit);

// Attributes of a file or folder; absent when it cannot be read.
std::optional<uint32_t> FileAttributes(std::string_view path);
bool IsFile(std::string_view path);
bool IsDir(std::string_view path);

// Publisher from an executable's version resource, or empty.
std::string CompanyName(std::string_view path);

// 8.3 short form, or empty.
std::string ShortPath(std::string_view path);
// Long form of a path containing "~"; any other path is returned unchanged.
std::string LongPath(std::string_view path);

// Runs fn with WOW64 file-system redirection off on the calling thread, where that applies,
// so that a 32-bit process sees the real System32. Redirection is restored on every way out.
void WithNativeFS(const std::function<void()>& fn);

// Resolves an indirect resource string ("@file.dll,-123"); absent when that fails.
std::optional<std::string> LoadIndirectString(std::string_view indirect);

// A file open for reading, closed when destroyed. Others may go on reading, writing and
// deleting it meanwhile, so that a log still held open by its writer can be read.
class File {
public:
    File() = default;
    File(File&&) noexcept = default;
    File& operator=(File&&) noexcept = default;

    // Opens an existing file; a failure is a path error with the operation "open" and
    // leaves the file closed.
    base::Status<> Open(std::string_view path);
    bool IsOpen() const { return impl_ != nullptr; }
    // Reads up to buffer.size() bytes from the current position: the count placed at the
    // start of the buffer, 0 at the end of the file; a failure is a path error with the
    // operation "read".
    base::Result<size_t> Read(std::span<char> buffer);

private:
    // The platform's open file, defined by each implementation.
    struct Impl;
    struct ImplDeleter {
        void operator()(Impl* impl) const noexcept;
    };
    static base::Result<Impl*> openImpl(std::string_view path);
    static base::Result<size_t> readImpl(Impl& impl, std::span<char> buffer, std::string_view path);

    std::unique_ptr<Impl, ImplDeleter> impl_;
    std::string path_;
};

// At most limit bytes of a file. Open and read failures are path errors with the
// operation "open" or "read".
base::Result<std::string> ReadFileBytes(std::string_view path, size_t limit);

// The one write of the program: the results file the user asked for with -out. Creates or
// truncates it; the data is written whole or an error ("open"/"write" path error) returned.
base::Status<> SaveFile(std::string_view path, std::string_view data);

// The path with the long-path prefix when it is 240 bytes or longer: "\\?\UNC\server\..."
// for a network path, "\\?\" + path otherwise; paths already so prefixed are kept.
std::string LongPathPrefix(std::string_view path);

// Reading a version resource, shared by the Windows implementation and its tests.
namespace verimpl {
// A sub-block as VerQueryValueW reports it: the bytes from its start to the end of the
// resource buffer, and the reported length (bytes for binary blocks, UTF-16 units for text).
struct Block {
    std::span<const uint8_t> rest;
    uint32_t len = 0;
};
using Query = std::function<std::optional<Block>(const std::string& subBlock)>;

// The company name: the translation table's first 8 (language, code page) pairs, then
// 0409/04B0, 0409/04E4, 0000/04B0 and 0409/0000; the first non-empty trimmed string wins.
std::string CompanyName(const Query& query);
}  // namespace verimpl

}  // namespace vadrelo::winapi
