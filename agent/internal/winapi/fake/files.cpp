// The file-system operations over the installed fake machine's file tree.
#include "winapi/fake/files.hpp"

#include <map>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace {

// Redirection is per thread on Windows, so it is here too.
thread_local bool nativeFS = false;

const fake::FileTree& tree() { return fake::Installed().files; }

}  // namespace

std::string SystemMessage(uint32_t code) {
    static const std::map<uint32_t, std::string> messages = {
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {5, "Access is denied."},
        {18, "There are no more files."},
        {21, "The device is not ready."},
        {32, "The process cannot access the file because it is being used by another process."},
        {87, "The parameter is incorrect."},
        {234, "More data is available."},
        {267, "The directory name is invalid."},
        {1060, "The specified service does not exist as an installed service."},
    };
    auto it = messages.find(code);
    return it != messages.end() ? it->second : "Windows error " + std::to_string(code);
}

std::optional<Error> ReadDir(std::string_view dir, const std::function<bool(const DirEntry&)>& visit) {
    return tree().List(dir, nativeFS, visit);
}

std::optional<uint32_t> FileAttributes(std::string_view path) { return tree().Attributes(path, nativeFS); }

std::string CompanyName(std::string_view path) { return tree().Company(path, nativeFS); }

std::string ShortPath(std::string_view path) { return tree().Short(path); }

std::string LongPath(std::string_view path) { return tree().Long(path); }

void WithNativeFS(const std::function<void()>& fn) {
    if (!fake::Installed().system.wow64 || nativeFS) {
        fn();
        return;
    }
    struct restore {
        ~restore() { nativeFS = false; }
    } guard;
    nativeFS = true;
    fn();
}

std::optional<std::string> LoadIndirectString(std::string_view indirect) { return tree().Indirect(indirect); }

std::optional<Error> SaveFile(std::string_view path, std::string_view data) {
    return fake::Installed().files.Write(path, data);
}

FileData ReadFileBytes(std::string_view path, size_t limit) { return tree().Read(path, limit, nativeFS); }

}  // namespace vadrelo::winapi
