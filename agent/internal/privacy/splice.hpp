#pragma once

// The output of a pass that replaces spans of its input by placeholders.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::privacy {

// Input bytes [from, to) became `size` bytes of a placeholder.
struct Edit {
    std::size_t from, to, size;
};
using Edits = std::vector<Edit>;

// Writes out only from the first replacement on (sized to the input as a start), so a pass
// that replaces nothing allocates nothing. Records the replacements in edits when given.
class Splice {
public:
    Splice(std::string_view in, std::string& out, Edits* edits) : in_(in), out_(out), edits_(edits) {}

    void replace(std::size_t from, std::size_t to, std::string_view token) {
        if (!started_) {
            out_.clear();
            out_.reserve(in_.size());
            started_ = true;
        }
        out_.append(in_.substr(copied_, from - copied_));
        out_.append(token);
        if (edits_ != nullptr) edits_->push_back({from, to, token.size()});
        copied_ = to;
    }

    // Appends the rest of the input; true when something was replaced.
    bool finish() {
        if (started_) out_.append(in_.substr(copied_));
        return started_;
    }

private:
    std::string_view in_;
    std::string& out_;
    Edits* edits_;
    bool started_ = false;
    std::size_t copied_ = 0;
};

}  // namespace vadrelo::privacy
