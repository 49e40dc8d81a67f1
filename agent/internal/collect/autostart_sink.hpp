// Where the entries of one place go (a Run key, a Startup folder, a task folder, the service
// list): the fields they share, the file-system view their programs are judged in, and the
// cap that keeps one flooded source from pushing the sources after it out of the document.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collect/autostart_files.hpp"
#include "model/diagnostics.hpp"

namespace vadrelo::collect {

using Entries = std::vector<model::AutostartEntry>;

// Fair shares of the section's list: together the sources stay under 3000 entries.
inline constexpr size_t MaxRunKeyEntries = 500;   // one Run key
inline constexpr size_t MaxRunEntries = 1000;     // all Run keys together
inline constexpr size_t MaxStartupEntries = 500;  // both Startup folders together
inline constexpr size_t MaxServiceEntries = 1000;
inline constexpr size_t MaxTaskEntries = 300;  // task definitions, or the job files before Vista
inline constexpr size_t NoCap = std::numeric_limits<size_t>::max();

// The error entry of a source that a cap stopped, so that what is missing is not silent.
inline constexpr const char* CapMessage = "Položek je příliš mnoho, seznam není úplný.";

// What every entry of one place shares.
struct entryPlace {
    std::string source;
    std::string scope;
    std::string location;
    bool native = true;  // judged in the native file-system view (the redirected one when false)
};

class entrySink {
public:
    // Appends to out, which may already hold the entries of places before this one; cap is
    // the most entries out may hold.
    entrySink(Entries& out, fileChecker& fc, entryPlace place, size_t cap)
        : out_(out), fc_(fc), place_(std::move(place)), cap_(cap) {}

    // Whether one more entry fits. Asked before each candidate: once it answers false the
    // place counts as capped, and its source must say so.
    bool room();
    bool capped() const { return capped_; }

    // Appends entry with the place's source, scope and location (followed by a backslash and
    // child when given: the entry's own key or file), and the file facts of program, which
    // an empty program leaves unset.
    void add(model::AutostartEntry entry, std::string_view program, std::string_view child = {});

private:
    Entries& out_;
    fileChecker& fc_;
    entryPlace place_;
    size_t cap_;
    bool capped_ = false;
};

}  // namespace vadrelo::collect
