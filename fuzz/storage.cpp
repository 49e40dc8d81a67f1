// Answers of the storage device controls come from drivers: the descriptor and the NVMe
// protocol answer are read only inside the bytes returned, whatever their offsets say.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "check.hpp"
#include "input.hpp"
#include "winapi/storage.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vadrelo::winapi::storagefmt;
    vadrelo::fuzz::Input in(data, size);
    // A returned count that may claim more than the buffer holds.
    const size_t claimed = in.number(2);
    const auto rest = in.rest();
    // Copied so that a read past the end is a heap overflow the sanitizer sees.
    const std::vector<uint8_t> buf(rest.begin(), rest.end());
    if (auto info = storageInfo(buf, claimed)) {
        for (char c : info->Model())
            if (c < 0x20 || c > 0x7E) vadrelo::fuzz::fail("storage: model outside printable ASCII");
    }
    if (auto log = nvmeLog(buf, claimed)) {
        if (log->size() < 144 || log->size() + 48 > std::min(claimed, buf.size()))
            vadrelo::fuzz::fail("storage: log outside the bytes returned");
    }
    return 0;
}
