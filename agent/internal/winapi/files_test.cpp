/*
 * Checks, from tables of inputs and expected results, how paths get their long-path prefix, how
 * errors turn into text and how a company name is picked from a version resource. For the last,
 * each case fills a fakeResource, and verimpl::CompanyName asks its query() for sub-blocks by
 * name, so no image file is needed.
 */
#include "winapi/files.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace vadrelo::winapi {
namespace {

TEST(LongPathPrefix, Table) {
    const std::string long200(200, 'a');
    // The length is 3 + 200 + 1 + 95 = 299 bytes, and that of the next path 306; both are well
    // over the 240 where prefixing starts.
    const std::string p300 = "C:\\" + long200 + "\\" + std::string(95, 'b');
    const std::string unc300 = "\\\\server\\share\\" + long200 + "\\" + std::string(90, 'c');
    // Three bytes of drive and 237 more make 240, the shortest length that gets the prefix.
    const std::string at240 = "C:\\" + std::string(237, 'd');
    const std::string at239 = "C:\\" + std::string(236, 'd');
    struct tc {
        std::string in, want;
    };
    // A UNC path swaps its two leading backslashes for the UNC prefix, hence substr(2); a path
    // already prefixed must not be prefixed twice.
    const std::vector<tc> cases = {
        {"C:\\Windows", "C:\\Windows"},
        {at239, at239},
        {at240, "\\\\?\\" + at240},
        {p300, "\\\\?\\" + p300},
        {unc300, "\\\\?\\UNC\\" + unc300.substr(2)},
        {"\\\\?\\" + p300, "\\\\?\\" + p300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.substr(0, 40) + "... (" + std::to_string(c.in.size()) + " bytes)");
        EXPECT_EQ(LongPathPrefix(c.in), c.want);
    }
}

// The texts the program shows for failed calls, built over the fake's system messages.
TEST(FileErrors, Texts) {
    Error plain;
    plain.Text = "file too large";
    struct Case {
        const char* name;
        Error err;
        uint32_t code;
        const char* want;
    } cases[] = {
        {"failed call", callError("OpenSCManager", ErrorAccessDenied), 5, "OpenSCManager: Access is denied."},
        {"call failed without a code", callError("EnumServicesStatusEx", 0), 0, "EnumServicesStatusEx failed"},
        {"path error", PathError("open", "C:\\x.lnk", ErrorFileNotFound), 2,
         "open C:\\x.lnk: The system cannot find the file specified."},
        {"system error", SystemError(ErrorAccessDenied), 5, "Access is denied."},
        {"plain text", plain, 0, "file too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.err.String(), c.want);
        EXPECT_EQ(c.err.Code, c.code);
    }
}

}  // namespace
}  // namespace vadrelo::winapi

namespace vadrelo::winapi {
namespace {

// A version resource as VerQueryValueW would answer it: sub-blocks with their bytes.
class fakeResource {
public:
    // The unit of len depends on the sub-block: bytes for the translation table, UTF-16 units for
    // a text.
    void block(const std::string& sub, std::vector<uint8_t> data, uint32_t len) {
        blocks_[sub] = {std::move(data), len};
    }
    // Stores little-endian UTF-16 without a terminator: ý (U+00FD) becomes FD 00.
    void text(const std::string& sub, const std::u16string& s) {
        std::vector<uint8_t> data;
        for (char16_t c : s) {
            data.push_back(static_cast<uint8_t>(c));
            data.push_back(static_cast<uint8_t>(c >> 8));
        }
        block(sub, data, static_cast<uint32_t>(s.size()));
    }
    // The lambda keeps a pointer to this object, which must therefore outlive the query.
    verimpl::Query query() {
        return [this](const std::string& sub) -> std::optional<verimpl::Block> {
            auto it = blocks_.find(sub);
            if (it == blocks_.end()) return std::nullopt;
            return verimpl::Block{it->second.first, it->second.second};
        };
    }

private:
    std::map<std::string, std::pair<std::vector<uint8_t>, uint32_t>> blocks_;
};

TEST(CompanyNameFromVersion, TranslationThenFallbacks) {
    struct tc {
        std::string name;
        std::function<void(fakeResource&)> setup;
        std::string want;
    };
    const std::string translation = "\\VarFileInfo\\Translation";
    const std::vector<tc> cases = {
        {"translation table names the string",
         [&](fakeResource& r) {
             // Two little-endian words, 0x0405 and 0x04E2, select the table 040504e2; its text
             // wins over the 0409 one and loses its outer spaces.
             r.block(translation, {0x05, 0x04, 0xE2, 0x04}, 4);
             r.text("\\StringFileInfo\\040504e2\\CompanyName", u"  Výrobce s.r.o. ");
             r.text("\\StringFileInfo\\040904b0\\CompanyName", u"Fallback Inc.");
         },
         "Výrobce s.r.o."},
        {"language without the string falls back to 0409/04B0",
         [&](fakeResource& r) {
             r.block(translation, {0x05, 0x04, 0xE2, 0x04}, 4);
             r.text("\\StringFileInfo\\040904b0\\CompanyName", u"Microsoft Corporation");
         },
         "Microsoft Corporation"},
        {"blank strings are passed over",
         [&](fakeResource& r) {
             r.text("\\StringFileInfo\\040904b0\\CompanyName", u"   ");
             r.text("\\StringFileInfo\\040904e4\\CompanyName", u"Second");
         },
         "Second"},
        {"length bounds the text",
         [&](fakeResource& r) {
             // Six bytes hold three characters, but the length of 2 ends the name after B.
             r.block("\\StringFileInfo\\000004b0\\CompanyName", {'A', 0, 'B', 0, 'C', 0}, 2);
         },
         "AB"},
        {"ninth translation pair is ignored",
         [&](fakeResource& r) {
             std::vector<uint8_t> t;
             // Pair i has the language 0x0410 + i, so the ninth (i = 8) is 0x0418 with 0x04B0, the
             // table 041804b0 below.
             for (int i = 0; i < 9; ++i) t.insert(t.end(), {uint8_t(0x10 + i), 0x04, 0xB0, 0x04});
             r.block(translation, t, 36);
             r.text("\\StringFileInfo\\041804b0\\CompanyName", u"Ninth");
             // The literals join to 04090000, a name that is reached only when the ninth pair was
             // not tried.
             r.text(
                 "\\StringFileInfo\\040900"
                 "00\\CompanyName",
                 u"Last resort");
         },
         "Last resort"},
        {"no resource strings", [&](fakeResource&) {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeResource r;
        c.setup(r);
        EXPECT_EQ(verimpl::CompanyName(r.query()), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::winapi
