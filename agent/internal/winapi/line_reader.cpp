#include "winapi/line_reader.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vadrelo::winapi {

LineReader::LineReader(Source read, LineLimits limits) : read_(std::move(read)), limits_(limits) {}

std::optional<std::string_view> LineReader::Next() {
    while (end_ == LinesEnd::More) {
        const char* base = buf_.data();
        const void* nl = scanned_ < end_at_ ? std::memchr(base + scanned_, '\n', end_at_ - scanned_) : nullptr;
        if (nl != nullptr) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(nl) - base);
            auto l = line(begin_, at);
            begin_ = scanned_ = at + 1;
            return l;
        }
        scanned_ = end_at_;
        // Without its line end the line is at least this long ("\r" may still be part of it).
        size_t pending = end_at_ - begin_;
        if (pending > 0 && buf_[end_at_ - 1] == '\r') --pending;
        if (pending > limits_.MaxLine) {
            end_ = LinesEnd::LineTooLong;
            break;
        }
        if (eof_) {
            if (begin_ == end_at_) {
                end_ = LinesEnd::EndOfInput;
                break;
            }
            auto l = line(begin_, end_at_);
            begin_ = end_at_;
            return l;
        }
        fill();
    }
    return std::nullopt;
}

std::optional<std::string_view> LineReader::line(size_t from, size_t to) {
    size_t n = to - from;
    if (n > 0 && buf_[to - 1] == '\r') --n;
    if (n > limits_.MaxLine) {
        end_ = LinesEnd::LineTooLong;
        return std::nullopt;
    }
    return std::string_view(buf_.data() + from, n);
}

// Reads more after the pending part of a line, growing the buffer up to a longest line
// with "\r\n"; sets eof_ at the source's end, or end_ on a failure or the cap.
void LineReader::fill() {
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_at_ - begin_);
        end_at_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
    if (end_at_ == buf_.size()) {
        const size_t most = limits_.MaxLine + 2;
        size_t grown = buf_.empty() ? std::max<size_t>(limits_.InitialBuffer, 1) : buf_.size() * 2;
        buf_.resize(std::min(grown, most));
    }
    if (total_ >= limits_.MaxTotal) {
        // A line running into the cap is complete only if the source ends right there.
        if (sourceHasMore()) {
            if (end_ == LinesEnd::More) end_ = LinesEnd::Capped;
        } else if (end_ == LinesEnd::More) {
            eof_ = true;
        }
        return;
    }
    const size_t want = std::min(buf_.size() - end_at_, limits_.MaxTotal - total_);
    auto r = read_(std::span<char>(buf_.data() + end_at_, want));
    if (!r) {
        end_ = LinesEnd::ReadFailed;
        err_ = r.error();
        return;
    }
    const size_t got = std::min(*r, want);
    if (got == 0) eof_ = true;
    end_at_ += got;
    total_ += got;
}

bool LineReader::sourceHasMore() {
    char probe;
    auto r = read_(std::span<char>(&probe, 1));
    if (!r) {
        end_ = LinesEnd::ReadFailed;
        err_ = r.error();
        return false;
    }
    return *r > 0;
}

base::Result<LinesEnd> ReadLines(std::string_view path, const LineLimits& limits,
                                 const std::function<bool(std::string_view)>& visit) {
    File f;
    if (auto opened = f.Open(path); !opened.ok()) return opened.error();
    LineReader lines([&f](std::span<char> b) { return f.Read(b); }, limits);
    while (auto l = lines.Next()) {
        if (!visit(*l)) return LinesEnd::More;
    }
    if (auto err = lines.Err()) return *err;
    return lines.End();
}

}  // namespace vadrelo::winapi
