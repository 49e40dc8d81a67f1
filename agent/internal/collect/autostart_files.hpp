// Facts about the programs autostart entries start: does the file exist, who published it.
// Only local disks are probed, and every answer is kept for the rest of the section run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/environment.hpp"
#include "model/diagnostics.hpp"

namespace vadrelo::collect {

struct fileFacts {
    bool exists = false;
    std::string publisher;
};

struct inspected {
    std::string publisher;
    std::optional<bool> exists;  // absent when nothing could be probed
};

class fileChecker {
public:
    explicit fileChecker(const environment& e) : e_(e) {}

    // The command's program: (publisher, true) when a candidate exists, ("", false) when a
    // definite local path was probed and nothing found, ("", absent) when nothing could be.
    inspected inspect(std::string_view command, bool native);
    // The entry's publisher and file_exists from inspect(program); an empty program leaves
    // them unset.
    void describe(model::AutostartEntry& entry, std::string_view program, bool native);

    struct candidatePaths {
        std::vector<std::string> paths;
        bool definite = false;
    };
    // In the native view of 64-bit Windows, %ProgramFiles% and %CommonProgramFiles% name the
    // native folders, as they do for the 64-bit programs that wrote the entry.
    candidatePaths paths(std::string_view candidate, bool native);
    fileFacts lookup(const std::string& path, bool native);
    bool localDrive(char letter);

private:
    const environment& e_;
    std::map<std::string, fileFacts> cache_;
    std::map<char, bool> drives_;
};

}  // namespace vadrelo::collect
