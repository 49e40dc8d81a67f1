// .reg files seed the fake registry; a damaged file must give an error naming a line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "winapi/fake/regfile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vadrelo::winapi::fake::FakeRegistry registry;
    (void)vadrelo::winapi::fake::ImportReg(registry, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
