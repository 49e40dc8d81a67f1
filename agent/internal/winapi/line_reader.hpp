// Reading a text file line by line in bounded memory: the buffer starts small and grows
// only as far as the longest accepted line, however large the file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi {

struct LineLimits {
    size_t MaxLine = 1u << 20;    // bytes of one line, without its line end
    size_t MaxTotal = 64u << 20;  // bytes read from the source in all
    size_t InitialBuffer = 64u << 10;
};

enum class LinesEnd {
    More,         // not at an end yet
    EndOfInput,   // the source is exhausted
    Capped,       // MaxTotal bytes were read and the source has more
    LineTooLong,  // a line exceeds MaxLine
    ReadFailed,   // the source reported an error (Err)
};

class LineReader {
public:
    using Source = std::function<base::Result<size_t>(std::span<char>)>;

    explicit LineReader(Source read, LineLimits limits = {});

    // The next line without its "\n" or "\r\n", valid until the next call; absent once the
    // reading has ended (End tells why). A last line without a line end is a line; a line
    // cut off by MaxTotal is not, as its end is unknown.
    std::optional<std::string_view> Next();

    LinesEnd End() const { return end_; }
    const std::optional<Error>& Err() const { return err_; }
    size_t BufferCapacity() const { return buf_.size(); }

private:
    std::optional<std::string_view> line(size_t from, size_t to);
    void fill();
    bool sourceHasMore();

    Source read_;
    LineLimits limits_;
    std::vector<char> buf_;
    size_t begin_ = 0, end_at_ = 0, scanned_ = 0;  // pending line, data end, searched up to
    size_t total_ = 0;
    bool eof_ = false;
    LinesEnd end_ = LinesEnd::More;
    std::optional<Error> err_;
};

// The lines of a file through a LineReader; visit answers whether to go on. The answer is
// how the reading ended (More when visit stopped it), or the open or read error.
base::Result<LinesEnd> ReadLines(std::string_view path, const LineLimits& limits,
                                 const std::function<bool(std::string_view)>& visit);

}  // namespace vadrelo::winapi
