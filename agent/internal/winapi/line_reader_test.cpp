/*
 * Checks that lines come out whole, that reading ends for the right reason and that the buffer
 * stays within one longest line. LineReader pulls bytes from a source passed to it, so most tests
 * feed it from memory: TextSource controls the size of each read and the point of failure, and
 * GeneratedLog produces a large log without storing it. The ReadLines test goes through File on a
 * fake machine instead. In each case the lines are drained first and the end reason is looked at
 * afterwards, since it is settled only once Next returns nothing.
 */
#include "winapi/line_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace {

// Serves text in pieces of at most chunk bytes; fails once failAt bytes have been served.
struct TextSource {
    std::string text;
    size_t chunk = 1 << 20;
    size_t failAt = std::string::npos;
    size_t pos = 0;

    base::Result<size_t> operator()(std::span<char> b) {
        // The failure comes on the call after failAt was reached: the read before it is cut short
        // at failAt, so those bytes are still delivered.
        if (pos >= failAt) return Error{"read failed", 30, "read", "x"};
        // Once the text is used up this is 0, which LineReader takes as the end of input.
        size_t n = std::min({b.size(), chunk, text.size() - pos, failAt - pos});
        std::copy_n(text.data() + pos, n, b.data());
        pos += n;
        return n;
    }
};

struct Lines {
    std::vector<std::string> lines;
    LinesEnd end;
};

// Copies each line into a string, because the view from Next is valid only until the next call.
Lines readAll(LineReader& r) {
    Lines out;
    while (auto l = r.Next()) out.lines.emplace_back(*l);
    out.end = r.End();
    return out;
}

using V = std::vector<std::string>;

TEST(LineReaderTest, LinesAndLimits) {
    struct Case {
        const char* name;
        std::string text;
        size_t maxTotal;
        V want;
        LinesEnd end;
    };
    const size_t big = 1000;
    // The three-line text has 15 bytes. Caps of 10, 12 and 14 stop before, inside and right after
    // MARK, and MARK is never reported, as its line end was not read. A text that ends exactly at
    // the cap is EndOfInput, because one more byte is asked for and none comes.
    const Case cases[] = {
        {"plain", "a\nbb\n", big, {"a", "bb"}, LinesEnd::EndOfInput},
        {"no final newline", "a\nbb", big, {"a", "bb"}, LinesEnd::EndOfInput},
        {"CRLF", "a\r\nbb\r\n", big, {"a", "bb"}, LinesEnd::EndOfInput},
        {"CR at the very end", "a\r\nbb\r", big, {"a", "bb"}, LinesEnd::EndOfInput},
        {"CR inside a line stays", "a\rb\n", big, {"a\rb"}, LinesEnd::EndOfInput},
        {"empty lines", "\n\n", big, {"", ""}, LinesEnd::EndOfInput},
        {"empty input", "", big, {}, LinesEnd::EndOfInput},
        {"line exactly at the limit", "12345678\nz\n", big, {"12345678", "z"}, LinesEnd::EndOfInput},
        {"at the limit with CRLF", "12345678\r\nz", big, {"12345678", "z"}, LinesEnd::EndOfInput},
        {"at the limit, last line", "z\n12345678", big, {"z", "12345678"}, LinesEnd::EndOfInput},
        {"one byte over", "ok\n123456789\nnext\n", big, {"ok"}, LinesEnd::LineTooLong},
        {"one byte over with CRLF", "123456789\r\nnext\n", big, {}, LinesEnd::LineTooLong},
        {"one byte over, last line", "ok\n123456789", big, {"ok"}, LinesEnd::LineTooLong},
        {"far over", std::string(100, 'x') + "\nnext\n", big, {}, LinesEnd::LineTooLong},
        {"cap between lines", "aaaa\nbbbb\nMARK\n", 10, {"aaaa", "bbbb"}, LinesEnd::Capped},
        {"cap inside the last line", "aaaa\nbbbb\nMARK\n", 12, {"aaaa", "bbbb"}, LinesEnd::Capped},
        {"cap right before the line end", "aaaa\nbbbb\nMARK\n", 14, {"aaaa", "bbbb"}, LinesEnd::Capped},
        {"input ends at the cap", "aaaa\nbbbb\n", 10, {"aaaa", "bbbb"}, LinesEnd::EndOfInput},
        {"last line ends at the cap", "aaaa\nbbbb", 9, {"aaaa", "bbbb"}, LinesEnd::EndOfInput},
    };
    // Buffers smaller than a line and reads of one byte make lines span refills.
    for (size_t chunk : {size_t(1), size_t(3), size_t(1000)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
            // With a longest line of 8 and a first buffer of 2, the buffer grows 2, 4, 8, 10. The
            // last step is capped at 8 + 2, just enough for a full line with its CRLF.
            LineReader r(TextSource{c.text, chunk}, LineLimits{8, c.maxTotal, 2});
            const Lines got = readAll(r);
            EXPECT_EQ(got.lines, c.want);
            EXPECT_EQ(got.end, c.end);
            EXPECT_LE(r.BufferCapacity(), 8u + 2);
            EXPECT_FALSE(r.Err());
        }
    }
}

TEST(LineReaderTest, ReadErrorEndsTheLines) {
    // The reads give "one\n", "two\n" and then the single byte "t", which reaches 9; the next read
    // fails, and the unfinished "t" is not handed out as a line.
    LineReader r(TextSource{"one\ntwo\nthree\n", 4, 9}, LineLimits{8, 1000, 4});
    const Lines got = readAll(r);
    EXPECT_EQ(got.lines, (V{"one", "two"}));
    EXPECT_EQ(got.end, LinesEnd::ReadFailed);
    ASSERT_TRUE(r.Err());
    EXPECT_EQ(r.Err()->Op, "read");
    EXPECT_FALSE(r.Next());  // stays ended
}

// A log of 64 MiB and more, made on the fly: the reader never holds more than one line.
class GeneratedLog {
public:
    // text repeated count times, in order.
    void Add(std::string text, size_t count) { parts_.push_back({std::move(text), count}); }
    size_t Served() const { return served_; }

    // Fills b across part borders, so a short count, or 0, means that the log is used up.
    base::Result<size_t> operator()(std::span<char> b) {
        size_t n = 0;
        while (n < b.size() && part_ < parts_.size()) {
            const Part& p = parts_[part_];
            size_t take = std::min(b.size() - n, p.text.size() - offset_);
            std::copy_n(p.text.data() + offset_, take, b.data() + n);
            n += take;
            offset_ += take;
            if (offset_ == p.text.size()) {
                offset_ = 0;
                // The count is compared after the increment, so a part needs a count of at least
                // 1.
                if (++repeat_ == p.count) repeat_ = 0, ++part_;
            }
        }
        served_ += n;
        return n;
    }

private:
    struct Part {
        std::string text;
        size_t count;
    };
    std::vector<Part> parts_;
    // offset_ is the place within the current copy of a text, repeat_ the copies of it already
    // finished.
    size_t part_ = 0, repeat_ = 0, offset_ = 0, served_ = 0;
};

// A file's lines: how the reading ended, or why it could not begin.
TEST(LineReaderTest, FileLinesEndOrError) {
    fake::FakeMachine m;
    m.files.AddFile("C:\\log.txt", "one\ntwo\n");
    m.files.AddFile("C:\\long.txt", "short\n" + std::string(100, 'x') + "\n");
    m.files.FailListing("C:\\locked.txt", 32);
    m.files.AddFile("C:\\locked.txt", "never read\n");
    fake::FakeMachineScope scope(m);
    LineLimits limits;
    // The 100 x's exceed this and end the reading, while "short" before them is still visited.
    limits.MaxLine = 50;

    struct {
        const char* path;
        size_t stopAfter;  // lines visited before visit says stop
        bool ok;
        // Compared only when ok is true; a failed open has no LinesEnd to check.
        LinesEnd end;
        std::vector<std::string> seen;
    } cases[] = {
        {"C:\\log.txt", 9, true, LinesEnd::EndOfInput, {"one", "two"}},
        {"C:\\log.txt", 1, true, LinesEnd::More, {"one"}},
        {"C:\\long.txt", 9, true, LinesEnd::LineTooLong, {"short"}},
        {"C:\\missing.txt", 9, false, LinesEnd::More, {}},
        {"C:\\locked.txt", 9, false, LinesEnd::More, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        auto r = ReadLines(c.path, limits, [&](std::string_view line) {
            seen.emplace_back(line);
            // With stopAfter 1 the first line already answers false, so the result is More; 9 is
            // beyond the lines of these files and never stops.
            return seen.size() < c.stopAfter;
        });
        EXPECT_EQ(r.ok(), c.ok) << c.path;
        if (r.ok()) {
            EXPECT_EQ(*r, c.end) << c.path;
        } else {
            EXPECT_EQ(r.error().Op, "open") << c.path;
        }
        EXPECT_EQ(seen, c.seen) << c.path;
    }
}

TEST(LineReaderTest, LargeLogInBoundedMemory) {
    constexpr size_t cap = 64u << 20, maxLine = 1u << 20;
    const std::string marker = "Detected boot environment: EFI\r\n";
    const std::string filler = std::string(1000, 'x') + "\r\n";
    const std::string longest = std::string(maxLine, 'L') + "\r\n";
    // Filler up to just below the cap, so that the marker is the last line within it, or
    // straddles it, or lies wholly past it.
    const size_t head = longest.size();
    // The longest line takes 1048578 bytes and the marker 32, which leaves room for 65928 fillers
    // of 1002 bytes and a gap of 398.
    const size_t fillers = (cap - head - marker.size()) / filler.size();
    const size_t gap = cap - head - fillers * filler.size() -
                       marker.size();  // bytes left before the marker fits exactly

    struct Case {
        const char* name;
        size_t pad;  // bytes of a padding line before the marker
        bool seen;
        LinesEnd end;
    };
    // A pad of 398 ends the marker exactly at the cap. With 408 only 22 of its 32 bytes are within
    // the cap. With 431 the marker starts one byte past the cap, and the padding line itself loses
    // its "\n" there.
    const Case cases[] = {
        {"marker is the last line within the cap", gap, true, LinesEnd::EndOfInput},
        {"marker straddles the cap", gap + 10, false, LinesEnd::Capped},
        {"marker lies past the cap", gap + marker.size() + 1, false, LinesEnd::Capped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GeneratedLog log;
        log.Add(longest, 1);
        log.Add(filler, fillers);
        // pad includes the CRLF, hence the 2 taken off; the guard keeps the unsigned subtraction
        // from wrapping.
        if (c.pad >= 2) log.Add(std::string(c.pad - 2, 'p') + "\r\n", 1);
        log.Add(marker, 1);
        // Captured by pointer, so that log.Served() below counts the bytes the reader really took.
        GeneratedLog* source = &log;
        LineReader r([source](std::span<char> b) { return (*source)(b); }, LineLimits{maxLine, cap});
        bool seen = false, sawLongest = false;
        size_t count = 0;
        while (auto l = r.Next()) {
            ++count;
            sawLongest |= l->size() == maxLine;
            seen |= l->find("Detected boot environment:") != std::string_view::npos;
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(r.End(), c.end);
        EXPECT_TRUE(sawLongest);
        // The longest line and the fillers come out in each case; the padding line does not when
        // the cap cuts it.
        EXPECT_GE(count, fillers + 1);
        EXPECT_LE(r.BufferCapacity(), maxLine + 2);
        EXPECT_LE(log.Served(), cap + 1);  // the cap and at most one byte to see whether more follows
    }

    GeneratedLog over;
    // One byte over the limit: the "\n" is the last byte that fits the full buffer, so the line is
    // refused by its length even though its end was found, and the marker after it is never
    // reached.
    over.Add(std::string(maxLine + 1, 'L') + "\n", 1);
    over.Add(marker, 1);
    LineReader r([&over](std::span<char> b) { return over(b); }, LineLimits{maxLine, cap});
    EXPECT_FALSE(r.Next());
    EXPECT_EQ(r.End(), LinesEnd::LineTooLong);
    EXPECT_LE(r.BufferCapacity(), maxLine + 2);
}

}  // namespace
}  // namespace vadrelo::winapi
