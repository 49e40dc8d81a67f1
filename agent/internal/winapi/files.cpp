// Platform-independent parts of the file-system layer: error texts, path forms and the
// UTF-16 conversions used at the Windows boundary.
#include "winapi/files.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/ascii.hpp"
#include "parse/utf16.hpp"

namespace vadrelo::winapi {

// Leaves Op and Path empty; PathError builds on this and fills them in.
Error SystemError(uint32_t code) {
    Error e;
    e.Code = code;
    e.Text = SystemMessage(code);
    return e;
}

Error PathError(std::string_view op, std::string_view path, uint32_t code) {
    Error e = SystemError(code);
    e.Op = std::string(op);
    e.Path = std::string(path);
    return e;
}

// Unlike PathError, this puts the operation into Text and leaves Op empty.
Error callError(std::string_view op, uint32_t code) {
    Error e;
    e.Code = code;
    e.Text = code != 0 ? std::string(op) + ": " + SystemMessage(code) : std::string(op) + " failed";
    return e;
}

// False for a missing path as well, so a false answer does not mean that the path is a folder.
bool IsFile(std::string_view path) {
    auto a = FileAttributes(path);
    return a && (*a & FileAttributeDirectory) == 0;
}

bool IsDir(std::string_view path) {
    auto a = FileAttributes(path);
    return a && (*a & FileAttributeDirectory) != 0;
}

std::string LongPathPrefix(std::string_view path) {
    // The prefix test must come before the network test, since "\\?\" also begins with two
    // backslashes and would be prefixed twice.
    if (path.size() < 240 || path.substr(0, 4) == "\\\\?\\") return std::string(path);
    // The two leading backslashes are replaced: "\\srv\share\x" becomes "\\?\UNC\srv\share\x".
    if (path.substr(0, 2) == "\\\\") return "\\\\?\\UNC\\" + std::string(path.substr(2));
    return "\\\\?\\" + std::string(path);
}

base::Status<> File::Open(std::string_view path) {
    // The old file is closed first, so a failed reopening leaves nothing open. The path is stored
    // before the attempt, so that a later Read on the closed file can name it in its error.
    impl_.reset();
    path_ = std::string(path);
    auto opened = openImpl(path);
    if (!opened) return opened.error();
    impl_.reset(*opened);
    return {};
}

base::Result<size_t> File::Read(std::span<char> buffer) {
    if (!impl_) return PathError("read", path_, ErrorInvalidHandle);
    return readImpl(*impl_, buffer, path_);
}

base::Result<std::string> ReadFileBytes(std::string_view path, size_t limit) {
    File f;
    if (auto opened = f.Open(path); !opened.ok()) return opened.error();
    // Reads straight into the result, growing it step by step so that a small file given a
    // large limit does not allocate the whole limit.
    std::string bytes;
    size_t have = 0;
    while (have < limit) {
        // Steps are 64, 64, 128 and 256 KiB while reads come back full, the last one cut to what
        // the limit leaves. A short read does not end the loop; only a count of 0 or the limit
        // does.
        size_t step = std::min<size_t>(limit - have, std::max<size_t>(have, 64 * 1024));
        bytes.resize(have + step);
        auto n = f.Read(std::span<char>(bytes.data() + have, step));
        if (!n) return n.error();
        if (*n == 0) break;
        // Keeps have within the resized buffer whatever count is reported.
        have += std::min(*n, step);
    }
    bytes.resize(have);
    return bytes;
}

namespace verimpl {

std::string CompanyName(const Query& query) {
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    if (auto t = query("\\VarFileInfo\\Translation")) {
        // The reported length may exceed the bytes present, so the smaller one bounds the loop.
        size_t avail = std::min<size_t>(t->len, t->rest.size());
        for (size_t off = 0; off + 4 <= avail && pairs.size() < 8; off += 4) {
            const uint8_t* p = t->rest.data() + off;
            // The words are little-endian: the bytes 09 04 B0 04 give 0x0409 and 0x04B0.
            pairs.emplace_back(uint16_t(p[0] | (p[1] << 8)), uint16_t(p[2] | (p[3] << 8)));
        }
    }
    pairs.insert(pairs.end(), {{0x0409, 0x04B0}, {0x0409, 0x04E4}, {0x0000, 0x04B0}, {0x0409, 0x0000}});

    for (auto [lang, cp] : pairs) {
        char sub[64];
        std::snprintf(sub, sizeof(sub), "\\StringFileInfo\\%04x%04x\\CompanyName", lang, cp);
        auto b = query(sub);
        if (!b) continue;
        // Text length counts UTF-16 units, so 22 units take 44 bytes, limited to what the buffer
        // holds.
        auto text = b->rest.first(std::min<size_t>(size_t(b->len) * 2, b->rest.size()));
        const std::string name = parse::UTF16LEToString(text);
        const std::string_view trimmed = base::ascii::Trim(name);
        // A blank name does not end the search; the next pair is tried.
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return {};
}

}  // namespace verimpl

}  // namespace vadrelo::winapi
