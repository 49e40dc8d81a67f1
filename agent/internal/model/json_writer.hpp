// A streaming JSON writer: values go straight into the output text as they are written, so
// a document is never held twice (once as a tree, once as text). Its layout is the one the
// service and the offline file have always had: compact, or two spaces per level with
// "key": value and [] / {} for empty containers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::model {

class JSONWriter {
public:
    // indent: two spaces per level; otherwise no white space at all.
    JSONWriter(std::string& out, bool indent) : out_(out), indent_(indent) {}

    void BeginObject() { open('{'); }
    void EndObject() { close('}'); }
    void BeginArray() { open('['); }
    void EndArray() { close(']'); }
    // The key of the next value inside an object.
    void Key(std::string_view key);

    // Texts are written as they are, escaped; bytes that are not UTF-8 become U+FFFD, one
    // for each maximal invalid subsequence.
    void String(std::string_view s);
    void Int(int64_t v);
    void Uint(uint64_t v);
    void Bool(bool v);
    void Null();

private:
    void beforeValue();
    void open(char c);
    void close(char c);
    void newline(std::size_t depth);

    std::string& out_;
    bool indent_;
    std::vector<bool> hasItems_;  // per open container: whether it holds anything yet
    bool afterKey_ = false;
};

// Appends s to out as the inside of a JSON string (without the quotes).
void AppendEscaped(std::string& out, std::string_view s);

}  // namespace vadrelo::model
