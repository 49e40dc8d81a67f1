// An in-memory registry for native tests: keys as the 64-bit registry stores them (keys of
// the 32-bit view literally under WOW6432Node, shared keys once), typed values as raw bytes, names compared
// without regard to ASCII case. Subkeys enumerate in name order, values in creation order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/registry.hpp"

namespace vadrelo::winapi::fake {

class FakeRegistry {
public:
    struct Node {
        std::string name;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;  // sorted by folded name
        std::vector<Value> values;                    // creation order
        Node* child(std::string_view n) const;
        const Value* value(std::string_view n) const;
    };

    FakeRegistry();
    FakeRegistry(const FakeRegistry& other);
    FakeRegistry& operator=(const FakeRegistry& other);

    // Paths are backslash-separated below a root; missing keys on the way are created.
    void CreateKey(Root root, std::string_view path);
    void DeleteKey(Root root, std::string_view path);
    void SetValue(Root root, std::string_view path, std::string_view name, uint32_t type, std::vector<uint8_t> data);
    void DeleteValue(Root root, std::string_view path, std::string_view name);

    // Convenience setters storing the data as the system does (UTF-16LE with terminators).
    void SetString(Root root, std::string_view path, std::string_view name, std::string_view text,
                   uint32_t type = RegSZ);
    void SetDWORD(Root root, std::string_view path, std::string_view name, uint32_t v);
    void SetQWORD(Root root, std::string_view path, std::string_view name, uint64_t v);
    void SetMultiString(Root root, std::string_view path, std::string_view name, const std::vector<std::string>& items);

    // The key at a literal path (no view mapping), or null.
    const Node* Find(Root root, std::string_view path) const;

    // Handles opened through the registry operations and not yet closed.
    size_t OpenHandles() const;

    // For the fake platform operations.
    struct Opened {
        std::uintptr_t handle = 0;
        uint32_t error = 0;
    };
    // sharedKeys: the keys that 64-bit Windows 7 and later keep once for both views are
    // reached as one key from the 32-bit view and through WOW6432Node.
    Opened Open(std::uintptr_t parent, std::string_view path, View view, bool is64BitOS, bool sharedKeys = true);
    bool Close(std::uintptr_t handle);
    const Node* Lookup(std::uintptr_t handle) const;

private:
    Node* root(Root r) const;
    Node* walk(Node* from, std::string_view path, bool create) const;

    std::unique_ptr<Node> hklm_, hkcu_;
    mutable std::mutex mu_;
    std::map<std::uintptr_t, const Node*> open_;
    std::uintptr_t next_ = 0x1000;
};

// UTF-16LE bytes of text with a terminator.
std::vector<uint8_t> utf16Data(std::string_view text);

}  // namespace vadrelo::winapi::fake
