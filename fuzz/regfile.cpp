// .reg files seed the fake registry; a damaged file must give an error naming a line. An
// ASCII file that loads must load alike in its UTF-16LE form with a byte order mark (the
// other way round does not hold: 8-bit files refuse some text data on purpose). REGEDIT4
// files are left out: the hex data of their text values is ANSI in 8-bit files only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "winapi/fake/regfile.hpp"

namespace {

namespace fake = vadrelo::winapi::fake;

bool sameTree(const fake::FakeRegistry::Node* a, const fake::FakeRegistry::Node* b) {
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a == nullptr) return true;
    if (a->name != b->name || a->children.size() != b->children.size() || a->values.size() != b->values.size())
        return false;
    for (size_t i = 0; i < a->values.size(); ++i) {
        const auto &x = a->values[i], &y = b->values[i];
        if (x.Name != y.Name || x.Type != y.Type || x.Data != y.Data) return false;
    }
    for (size_t i = 0; i < a->children.size(); ++i)
        if (!sameTree(a->children[i].get(), b->children[i].get())) return false;
    return true;
}

bool sameRegistry(const fake::FakeRegistry& a, const fake::FakeRegistry& b) {
    for (auto root : {vadrelo::winapi::HKeyLocalMachine, vadrelo::winapi::HKeyCurrentUser})
        if (!sameTree(a.Find(root, ""), b.Find(root, ""))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fake::FakeRegistry plain;
    const auto imported = fake::ImportReg(plain, bytes);

    bool ascii = true;
    for (unsigned char c : bytes) ascii = ascii && c != 0 && c < 0x80;
    if (!ascii || !imported.ok() || bytes.find("REGEDIT4") != std::string_view::npos) return 0;
    std::string wide = "\xFF\xFE";
    for (char c : bytes) {
        wide += c;
        wide += '\0';
    }
    fake::FakeRegistry unicode;
    const auto wideImported = fake::ImportReg(unicode, wide);
    if (!wideImported.ok())
        vadrelo::fuzz::fail("the UTF-16 form of a loading ASCII file fails", wideImported.error().Text);
    if (!sameRegistry(plain, unicode)) vadrelo::fuzz::fail("ASCII and UTF-16 forms give different keys");
    return 0;
}
