/*
 * Builds small PE images in memory and checks what VersionResource and MayBeImage make of them.
 * image() lays out headers and one resource section as a Shape asks, writing the numeric fields
 * through put16 and put32. Good shapes must give back the resource bytes, damaged or cut images
 * nullopt. MayBeImage also gets a table of its own, with heads too short to settle the matter.
 */
#include "parse/pe_resource.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace vadrelo::parse {
namespace {

// Low byte first, as PE fields are stored: 0x8664 becomes 64 86. A write past the end first grows
// the string with zero bytes.
void put16(std::string& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// The defaults give a valid 32-bit image, so a case names just the field it varies. Zero in
// dataRVA or dataSize means the true value, so a real zero cannot be asked for.
struct Shape {
    bool pe32plus = false;
    uint32_t type = 16;          // resource type of the one entry at the top
    uint32_t dataRVA = 0;        // 0: where the resource bytes are
    uint32_t dataSize = 0;       // 0: their length
    bool neutralSecond = false;  // a second, language-neutral copy after the 0409 one
};

// A file image with one section holding the resource directory: type, name 1, and one or two
// languages, each with its data entry.
std::string image(const std::string& resource, const Shape& s = {}) {
    // The signature at 0x80 puts the optional header at 0x98. The section header then ends at
    // 0x1A0 (PE32) or 0x1B0 (PE32+), before the raw data at 0x200.
    constexpr uint32_t kPE = 0x80, kRaw = 0x200, kVA = 0x1000;
    std::string b(kRaw, '\0');
    b[0] = 'M', b[1] = 'Z';
    put32(b, 0x3C, kPE);
    // The explicit length keeps the two zero bytes; a plain literal would end at the first and
    // shorten the image.
    b.replace(kPE, 4, std::string("PE\0\0", 4));
    const size_t fh = kPE + 4, opt = fh + 20;
    const uint16_t optSize = s.pe32plus ? 240 : 224;
    put16(b, fh, s.pe32plus ? 0x8664 : 0x14C);
    put16(b, fh + 2, 1);
    put16(b, fh + 16, optSize);
    put16(b, opt, s.pe32plus ? 0x20B : 0x10B);
    const size_t dirs = opt + (s.pe32plus ? 112 : 96);
    put32(b, dirs - 4, 16);

    // Three directory levels at 0, 0x18 and 0x30, each a 16-byte header followed by 8-byte
    // entries, then data entries at 0x50 and 0x60 and the resource bytes at 0x70. The high bit of
    // an offset marks a subdirectory.
    std::string r(0x70, '\0');
    put16(r, 14, 1);
    put32(r, 16, s.type), put32(r, 20, 0x80000000u | 0x18);
    put16(r, 0x18 + 14, 1);
    put32(r, 0x18 + 16, 1), put32(r, 0x18 + 20, 0x80000000u | 0x30);
    put16(r, 0x30 + 14, s.neutralSecond ? 2 : 1);
    put32(r, 0x30 + 16, 0x409), put32(r, 0x30 + 20, 0x50);
    if (s.neutralSecond) put32(r, 0x30 + 24, 0), put32(r, 0x30 + 28, 0x60);
    const auto size = static_cast<uint32_t>(resource.size());
    put32(r, 0x50, s.dataRVA ? s.dataRVA : kVA + 0x70), put32(r, 0x54, s.dataSize ? s.dataSize : size);
    // The neutral copy: the same bytes but the first.
    put32(r, 0x60, kVA + 0x71), put32(r, 0x64, size > 0 ? size - 1 : 0);
    r += resource;

    const auto rsize = static_cast<uint32_t>(r.size());
    // The resource directory is entry 2 of the data directories, at 8 bytes an entry.
    put32(b, dirs + 16, kVA), put32(b, dirs + 20, rsize);
    const size_t sec = opt + optSize;
    b.replace(sec, 5, ".rsrc");
    put32(b, sec + 8, rsize), put32(b, sec + 12, kVA), put32(b, sec + 16, rsize), put32(b, sec + 20, kRaw);
    b.resize(kRaw);
    return b + r;
}

const std::string kResource("\x5c\x00\x34\x00VS_VERSION_INFO-like bytes", 30);

TEST(VersionResource, FoundInImages) {
    struct Case {
        const char* name;
        Shape shape;
        std::string want;
    };
    const Case cases[] = {
        {"PE32", {}, kResource},
        {"PE32+", {.pe32plus = true}, kResource},
        {"neutral language first", {.neutralSecond = true}, kResource.substr(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = image(kResource, c.shape);
        EXPECT_TRUE(MayBeImage(file.substr(0, ImageHeadBytes)));
        EXPECT_EQ(VersionResource(file), c.want);
    }
}

TEST(VersionResource, AbsentOrMalformed) {
    struct Case {
        const char* name;
        std::string file;
    };
    std::string noPE = image(kResource);
    noPE[0x81] = 'X';
    std::string badMagic = image(kResource);
    put16(badMagic, 0x80 + 24, 0x107);
    std::string manySections = image(kResource);
    put16(manySections, 0x80 + 6, 0xFFFF);
    // The section holds 0x70 + 30 = 142 bytes from RVA 0x1000, so RVA 0x5000 and size 0x10000 both
    // leave it, and 0x7FFFFFFF also exceeds MaxVersionResourceBytes. A count of 0xFFFF sections
    // would need headers far beyond the file's end.
    const Case cases[] = {
        {"text", "no resource here"},
        {"MZ only", std::string("MZ") + std::string(100, '\0')},
        {"no PE signature", noPE},
        {"unknown optional header", badMagic},
        {"section count out of range", manySections},
        {"icons only", image(kResource, {.type = 3})},
        {"data outside the section", image(kResource, {.dataRVA = 0x5000})},
        {"data longer than the section", image(kResource, {.dataSize = 0x10000})},
        {"data larger than taken", image(kResource, {.dataSize = 0x7FFFFFFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VersionResource(c.file), std::nullopt);
    }
}

// Every cut of a valid image is read within its bounds; only whole ones give the resource.
TEST(VersionResource, EveryTruncationStaysInBounds) {
    // The resource is the last thing in the file, so losing even one byte cuts into it.
    const std::string file = image(kResource);
    for (size_t n = 0; n < file.size(); ++n) {
        const std::string cut = file.substr(0, n);  // own buffer: the sanitizer sees any overrun
        EXPECT_EQ(VersionResource(cut), std::nullopt) << n;
    }
}

TEST(MayBeImage, Heads) {
    struct Case {
        std::string head;
        bool want;
    };
    // 0x40 bytes in all, just enough to hold the four-byte offset at 0x3C.
    std::string farPE = std::string("MZ") + std::string(0x3E, '\0');
    put32(farPE, 0x3C, 0x10000);  // beyond the head: the whole file decides
    const Case cases[] = {
        {"", false},
        {"MZ", false},
        {"#!/bin/sh\n" + std::string(100, ' '), false},
        {image(kResource).substr(0, 0x100), true},
        {std::string("MZ") + std::string(0x7E, '\0') + "NE\0\0", false},
        {farPE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.head.substr(0, 16)));
        EXPECT_EQ(MayBeImage(c.head), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::parse
