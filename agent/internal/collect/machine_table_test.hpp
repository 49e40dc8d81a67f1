// Loads a fixture machine's machine.tsv: the files, drives and services of a fake machine,
// one per line, so that a machine gains a place to read without new test code.
//
// Fields are separated by tabs; "#" at the start of a line makes a comment. Kinds:
//   drive    LETTER  fixed|removable|remote|cdrom|ramdisk
//   dir      PATH
//   file     PATH  [TEXT]          the text as written (no escapes)
//   copy     PATH  FILE            the bytes of FILE in the machine's folder
//   utf16    PATH  FILE            FILE's UTF-8 text as UTF-16LE, without a byte-order mark
//   utf16bom PATH  FILE            the same behind a byte-order mark
//   sized    PATH  BYTES           a file of that size with no content
//   company  PATH  NAME            the company name in the file's version resource
//   lnk      PATH  TARGET  [ARGS]  a shortcut whose link info holds TARGET as local base path
//   job      PATH  APP  [PARAMS  [FLAGS]]  a job file; FLAGS in hex (4 = disabled)
//   deny     PATH                  listing the folder fails with access denied
//   service  NAME  DISPLAY  running|stopped   the service manager's list, in line order
//   indirect TEXT  RESOLVED             what an indirect resource string resolves to
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parse/bytes_writer_test.hpp"
#include "parse/lnk_writer_test.hpp"
#include "parse/tasks_writer_test.hpp"
#include "parse/utf16.hpp"
#include "winapi/fake/machine.hpp"
#include "winapi/files.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::collect::testutil {

// The whole file, or empty when it cannot be read.
inline std::string readFixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string utf16LE(std::string_view utf8, bool bom) {
    return (bom ? std::string("\xFF\xFE") : std::string()) + parse::testutil::utf16(parse::ToUTF16(utf8));
}

inline uint32_t driveType(const std::string& name) {
    if (name == "fixed") return winapi::DriveFixed;
    if (name == "removable") return winapi::DriveRemovable;
    if (name == "remote") return winapi::DriveRemote;
    if (name == "cdrom") return winapi::DriveCDROM;
    if (name == "ramdisk") return winapi::DriveRAMDisk;
    ADD_FAILURE() << "unknown drive type " << name;
    return winapi::DriveUnknown;
}

inline std::string shortcutTo(const std::string& target, const std::string& args) {
    namespace lnk = parse::testutil;
    const size_t cut = target.find_last_of('\\');
    lnk::LinkInfoSpec info;
    info.basePath = target.substr(0, cut + 1);
    info.suffix = target.substr(cut + 1);
    lnk::LinkSpec link;
    link.info = lnk::linkInfo(info);
    if (!args.empty()) link.strings[3] = parse::ToUTF16(args);
    return lnk::shortcut(link);
}

// Adds one line's thing to the machine; a malformed line is a test failure naming it.
inline void applyTableLine(const std::string& dir, const std::vector<std::string>& f, winapi::fake::FakeMachine& m) {
    const std::string& kind = f[0];
    const auto need = [&](size_t n) {
        if (f.size() >= n) return true;
        ADD_FAILURE() << "machine.tsv: " << kind << " needs " << n - 1 << " fields";
        return false;
    };
    const auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
    if (kind == "drive" && need(3)) {
        m.drives[f[1].at(0)] = {driveType(f[2])};
    } else if (kind == "dir" && need(2)) {
        m.files.AddDir(f[1]);
    } else if (kind == "file" && need(2)) {
        m.files.AddFile(f[1], field(2));
    } else if ((kind == "copy" || kind == "utf16" || kind == "utf16bom") && need(3)) {
        const std::string bytes = readFixture(dir + "/" + f[2]);
        if (bytes.empty()) ADD_FAILURE() << "machine.tsv: " << f[2] << " is missing or empty";
        m.files.AddFile(f[1], kind == "copy" ? bytes : utf16LE(bytes, kind == "utf16bom"));
    } else if (kind == "sized" && need(3)) {
        m.files.AddSizedFile(f[1], std::stoll(f[2]));
    } else if (kind == "company" && need(3)) {
        m.files.SetCompany(f[1], f[2]);
    } else if (kind == "lnk" && need(3)) {
        m.files.AddFile(f[1], shortcutTo(f[2], field(3)));
    } else if (kind == "job" && need(3)) {
        const uint32_t flags = f.size() > 4 ? static_cast<uint32_t>(std::stoul(f[4], nullptr, 16)) : 0;
        m.files.AddFile(f[1], parse::testutil::jobFile(parse::ToUTF16(f[2]), parse::ToUTF16(field(3)), flags));
    } else if (kind == "deny" && need(2)) {
        m.files.FailListing(f[1], winapi::ErrorAccessDenied);
    } else if (kind == "indirect" && need(3)) {
        m.files.SetIndirectString(f[1], f[2]);
    } else if (kind == "service" && need(4)) {
        m.services.services.push_back({f[1], f[2], f[3] == "running"});
    } else if (f.size() >= 1 && kind != "drive" && kind != "dir" && kind != "file" && kind != "copy" &&
               kind != "utf16" && kind != "utf16bom" && kind != "sized" && kind != "company" && kind != "lnk" &&
               kind != "job" && kind != "deny" && kind != "service" && kind != "indirect") {
        ADD_FAILURE() << "machine.tsv: unknown kind " << kind;
    }
}

// Reads DIR/machine.tsv when the machine has one.
inline void LoadMachineTable(const std::string& dir, winapi::fake::FakeMachine& m) {
    std::ifstream in(dir + "/machine.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream s(line);
        for (std::string part; std::getline(s, part, '\t');) fields.push_back(part);
        applyTableLine(dir, fields, m);
    }
}

}  // namespace vadrelo::collect::testutil
