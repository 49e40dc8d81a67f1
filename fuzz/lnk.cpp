// Shortcut files of any content: a shortcut or one of the documented errors, valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "parse/lnk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    auto r = vadrelo::parse::Lnk(all);
    if (!r) {
        // The texts are compared exactly, so an error added or reworded in the parser has to be
        // entered here as well.
        const std::string& e = r.error().Text;
        if (e != "lnk: bad header" && e != "lnk: bad class id" && e != "lnk: truncated id list" &&
            e != "lnk: truncated link info" && e != "lnk: bad link info size")
            vadrelo::fuzz::fail("Lnk: undocumented error", e);
        return 0;
    }
    vadrelo::fuzz::expectUTF8("Lnk target", r->Target);
    vadrelo::fuzz::expectUTF8("Lnk arguments", r->Arguments);
    // lnkLocalPath reads the whole file again by itself, but just for input that Lnk accepted;
    // refused files have returned above.
    vadrelo::fuzz::expectUTF8("lnkLocalPath", vadrelo::parse::detail::lnkLocalPath(all));
    return 0;
}
