// Executable files checked for their publisher come from anywhere on the disk: any bytes give
// no resource or a slice of the input, never a read outside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "parse/pe_resource.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vadrelo::parse;
    // An own copy, so that the sanitizer sees a read past the end.
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string_view in(file);
    (void)MayBeImage(in.substr(0, ImageHeadBytes));
    if (const auto res = VersionResource(in)) {
        if (res->empty() || res->size() > MaxVersionResourceBytes) vadrelo::fuzz::fail("pe: resource size");
        if (res->data() < in.data() || res->data() + res->size() > in.data() + in.size())
            vadrelo::fuzz::fail("pe: resource outside the input");
        if (!MayBeImage(in.substr(0, ImageHeadBytes))) vadrelo::fuzz::fail("pe: resource of a file that is no image");
    }
    return 0;
}
