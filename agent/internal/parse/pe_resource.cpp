#include "parse/pe_resource.hpp"

#include <algorithm>
#include <cstdint>

#include "parse/bytes.hpp"

namespace vadrelo::parse {
namespace {

constexpr uint32_t kVersionType = 16;  // RT_VERSION
constexpr uint32_t kVersionName = 1;   // VS_VERSION_INFO
constexpr uint32_t kSubdirectory = 0x80000000;
constexpr uint32_t kMaxSections = 96;  // the loader's own limit
constexpr uint32_t kMaxEntries = 4096;

struct image {
    std::string_view file;
    size_t optional = 0;  // file offset of the optional header
    size_t sections = 0;  // file offset of the section table
    uint16_t sectionCount = 0;

    // The file's bytes for an address of the loaded image, from there to the end of what
    // its section stores.
    std::optional<std::string_view> from(uint32_t rva) const {
        for (uint16_t i = 0; i < sectionCount; ++i) {
            const size_t h = sections + size_t{i} * 40;
            const auto vsize = le32(file, h + 8), va = le32(file, h + 12), raw = le32(file, h + 16),
                       ptr = le32(file, h + 20);
            if (!vsize || !va || !raw || !ptr) return std::nullopt;
            const uint32_t span = *vsize > *raw ? *vsize : *raw;
            if (rva < *va || rva - *va >= span) continue;
            const uint64_t off = uint64_t{*ptr} + (rva - *va);
            const uint64_t end = std::min<uint64_t>(uint64_t{*ptr} + *raw, file.size());
            if (off >= end) return std::nullopt;
            return file.substr(static_cast<size_t>(off), static_cast<size_t>(end - off));
        }
        return std::nullopt;
    }

    std::optional<std::string_view> at(uint32_t rva, uint32_t size) const {
        const auto bytes = from(rva);
        if (!bytes || bytes->size() < size) return std::nullopt;
        return bytes->substr(0, size);
    }
};

std::optional<image> headers(std::string_view file) {
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
    const auto peAt = le32(file, 0x3C);
    if (!peAt || *peAt > file.size() || file.substr(*peAt, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const size_t fileHeader = size_t{*peAt} + 4;
    const auto count = le16(file, fileHeader + 2), optionalSize = le16(file, fileHeader + 16);
    if (!count || !optionalSize || *count > kMaxSections) return std::nullopt;
    return image{file, fileHeader + 20, fileHeader + 20 + *optionalSize, *count};
}

// The resource directory's start (its bytes up to the end of the file's data for it).
std::optional<std::string_view> resourceSection(const image& img) {
    const size_t opt = img.optional;
    const auto magic = le16(img.file, opt);
    if (!magic) return std::nullopt;
    size_t dirs = 0;
    if (*magic == 0x10B)
        dirs = opt + 96;  // PE32
    else if (*magic == 0x20B)
        dirs = opt + 112;  // PE32+
    else
        return std::nullopt;
    const auto dirCount = le32(img.file, dirs - 4);
    if (!dirCount || *dirCount < 3 || dirs + 3 * 8 > img.sections) return std::nullopt;
    const auto rva = le32(img.file, dirs + 16), size = le32(img.file, dirs + 20);
    if (!rva || !size || *rva == 0 || *size == 0) return std::nullopt;
    // Offsets inside the directory are relative to its start; its stated size is often loose.
    return img.from(*rva);
}

struct entry {
    uint32_t name, target;
};

// The entry for id in the directory at off, or the first one when id is absent; and for the
// language level, the neutral one before any other.
std::optional<entry> find(std::string_view res, uint32_t off, std::optional<uint32_t> id) {
    const auto named = le16(res, off + 12), ids = le16(res, off + 14);
    if (!named || !ids || uint32_t{*named} + *ids > kMaxEntries) return std::nullopt;
    const uint32_t total = uint32_t{*named} + *ids;
    std::optional<entry> first;
    for (uint32_t i = 0; i < total; ++i) {
        const size_t e = size_t{off} + 16 + size_t{i} * 8;
        const auto name = le32(res, e), target = le32(res, e + 4);
        if (!name || !target) return std::nullopt;
        if (id ? *name == *id : *name == 0) return entry{*name, *target};
        if (!first) first = entry{*name, *target};
    }
    return id ? std::nullopt : first;
}

}  // namespace

bool MayBeImage(std::string_view head) {
    if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z') return false;
    const uint32_t peAt = *le32(head, 0x3C);
    if (peAt > head.size() || head.size() - peAt < 4) return true;  // beyond the head: cannot tell yet
    return head.substr(peAt, 4) == std::string_view("PE\0\0", 4);
}

std::optional<std::string_view> VersionResource(std::string_view file) {
    const auto img = headers(file);
    if (!img) return std::nullopt;
    const auto res = resourceSection(*img);
    if (!res) return std::nullopt;
    const auto type = find(*res, 0, kVersionType);
    if (!type || (type->target & kSubdirectory) == 0) return std::nullopt;
    const auto name = find(*res, type->target & ~kSubdirectory, kVersionName);
    if (!name || (name->target & kSubdirectory) == 0) return std::nullopt;
    const auto lang = find(*res, name->target & ~kSubdirectory, std::nullopt);
    if (!lang || (lang->target & kSubdirectory) != 0) return std::nullopt;
    // The data entry: the resource's address in the loaded image and its size.
    const auto rva = le32(*res, lang->target), size = le32(*res, lang->target + 4);
    if (!rva || !size || *size == 0 || *size > MaxVersionResourceBytes) return std::nullopt;
    return img->at(*rva, *size);
}

}  // namespace vadrelo::parse
