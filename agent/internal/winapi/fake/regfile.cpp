/*
 * Turns the bytes of a .reg file into calls on a fake registry. The bytes are first decoded to
 * UTF-8 and split into lines, then the header is checked, continued hex lines are joined, and each
 * logical line goes to a Parser. The parser carries the current key from a key line to the value
 * lines after it, so the order of lines matters. Changes are applied as lines are read, and the
 * first error stops the import without undoing them. The file and folder loaders only add reading,
 * sorting and the path in front of the error.
 */
#include "winapi/fake/regfile.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/ascii.hpp"
#include "parse/utf16.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi::fake {
namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Looks for the little-endian byte order mark only. ImportReg asks again to tell the parser how to
// read hex text data.
bool isUTF16(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE;
}

// The file as UTF-8 text.
std::optional<std::string> decodeFile(std::string_view bytes, std::string& error) {
    if (isUTF16(bytes)) {
        std::u16string units;
        // Starts after the two bytes of the mark and joins low byte first, so 7E 01 becomes
        // U+017E. A single byte left over at the end is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(
                static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        return parse::FromUTF16(units);
    }
    for (char c : bytes) {
        // A UTF-8 byte order mark is refused here too, as its first byte is 0xEF. This happens
        // before lines are split, so the error has no line number.
        if (static_cast<uint8_t>(c) >= 0x80 || c == '\0') {
            error = "8-bit .reg file with non-ASCII bytes: save it as UTF-16LE with a byte order mark";
            return std::nullopt;
        }
    }
    return std::string(bytes);
}

// State that lasts from line to line. The methods return false after setting error, and the caller
// must stop at the first false.
struct Parser {
    explicit Parser(FakeRegistry& r) : reg(r) {}

    FakeRegistry& reg;
    bool utf16File = false;  // hex text data is UTF-16LE there, ANSI in 8-bit files
    bool regedit4 = false;
    bool haveKey = false;
    Root root = 0;
    std::string path;
    std::string error;

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    bool keyLine(std::string_view line) {
        // Searching from the end lets a key name contain "]": "[HKEY_LOCAL_MACHINE\a]b]" names the
        // key "a]b". Only blanks may follow the last bracket.
        const size_t close = line.rfind(']');
        if (close == std::string_view::npos || !base::ascii::TrimRight(line.substr(close + 1)).empty())
            return fail("key line without closing \"]\"");
        std::string_view name = line.substr(1, close - 1);
        const bool remove = !name.empty() && name.front() == '-';
        if (remove) name.remove_prefix(1);
        const size_t cut = name.find('\\');
        const std::string_view rootName = name.substr(0, cut);
        const std::string_view rest = cut == std::string_view::npos ? std::string_view() : name.substr(cut + 1);
        // Only the two long root names are known. Short forms such as HKLM are refused.
        if (base::ascii::EqualFold(rootName, "HKEY_LOCAL_MACHINE")) {
            root = HKeyLocalMachine;
        } else if (base::ascii::EqualFold(rootName, "HKEY_CURRENT_USER")) {
            root = HKeyCurrentUser;
        } else {
            return fail("unsupported root \"" + std::string(rootName) + "\"");
        }
        path = std::string(rest);
        // After a deletion there is no current key, so a value line before the next key line is an
        // error.
        haveKey = !remove;
        if (remove) {
            reg.DeleteKey(root, path);
        } else {
            // A key line creates its key even when no value follows.
            reg.CreateKey(root, path);
        }
        return true;
    }

    // A quoted text with \\ and \" escapes; s starts at the opening quote.
    bool quoted(std::string_view& s, std::string& out) {
        // Unescaped characters are appended to out. On success s is left just past the closing
        // quote, so the caller can look at what follows, such as the "=" after a name.
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i] == '\\') {
                if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                    return fail("bad escape in quoted text");
                out += s[++i];
            } else if (s[i] == '"') {
                s.remove_prefix(i + 1);
                return true;
            } else {
                out += s[i];
            }
        }
        return fail("unterminated quoted text");
    }

    bool hexBytes(std::string_view s, std::vector<uint8_t>& out) {
        while (true) {
            s = base::ascii::TrimLeft(s);
            if (s.empty()) return true;
            int value = 0, digits = 0;
            // Takes at most two digits for a byte. In "012" the byte 01 is read, and the 2 then
            // stands where a comma is needed. A single digit is a whole byte, and a comma at the
            // end of the list is accepted.
            while (!s.empty() && hexDigit(s.front()) >= 0 && digits < 2) {
                value = value * 16 + hexDigit(s.front());
                ++digits;
                s.remove_prefix(1);
            }
            if (digits == 0) return fail("bad hex byte");
            out.push_back(static_cast<uint8_t>(value));
            s = base::ascii::TrimLeft(s);
            if (s.empty()) return true;
            if (s.front() != ',') return fail("bad hex byte list");
            s.remove_prefix(1);
        }
    }

    bool valueLine(std::string_view line) {
        if (!haveKey) return fail("value outside a key");
        std::string name;
        // "@" leaves the name empty, and the empty name stands for the default value of the key.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (!quoted(line, name)) {
            return false;
        }
        line = base::ascii::TrimLeft(line);
        if (line.empty() || line.front() != '=') return fail("value without \"=\"");
        line = base::ascii::TrimRight(base::ascii::TrimLeft(line.substr(1)));
        // Only a bare - deletes. The text "-" in quotes is stored like other text.
        if (line == "-") {
            reg.DeleteValue(root, path, name);
            return true;
        }
        if (!line.empty() && line.front() == '"') {
            std::string text;
            if (!quoted(line, text)) return false;
            if (!base::ascii::TrimRight(line).empty()) return fail("text after the quoted value");
            reg.SetString(root, path, name, text);
            return true;
        }
        if (base::ascii::StartsWithFold(line, "dword:")) {
            const std::string_view digits = line.substr(6);
            // One to eight hex digits always fit into 32 bits, so the loop cannot overflow. "7"
            // gives 7 and "0000FFfe" gives 65534.
            if (digits.empty() || digits.size() > 8) return fail("bad dword");
            uint32_t v = 0;
            for (char c : digits) {
                if (hexDigit(c) < 0) return fail("bad dword");
                v = v * 16 + static_cast<uint32_t>(hexDigit(c));
            }
            reg.SetDWORD(root, path, name, v);
            return true;
        }
        uint32_t type = RegBinary;
        if (base::ascii::StartsWithFold(line, "hex(")) {
            const size_t close = line.find("):");
            // The digits start at index 4, so a bracket at 4 means no digits and one beyond 12
            // means more than eight. For "hex(b):" the bracket is at 5 and the type becomes 11.
            if (close == std::string_view::npos || close == 4 || close > 12) return fail("bad hex type");
            type = 0;
            for (char c : line.substr(4, close - 4)) {
                if (hexDigit(c) < 0) return fail("bad hex type");
                type = type * 16 + static_cast<uint32_t>(hexDigit(c));
            }
            line.remove_prefix(close + 2);
        } else if (base::ascii::StartsWithFold(line, "hex:")) {
            line.remove_prefix(4);
        } else {
            return fail("unknown value data");
        }
        std::vector<uint8_t> data;
        if (!hexBytes(line, data)) return false;
        // Text types only: other data is plain bytes in both kinds of file. In a UTF-16LE file the
        // hex text already holds two-byte units and is stored as it stands.
        if (!utf16File && (type == RegSZ || type == RegExpandSZ || type == RegMultiSZ)) {
            // Wine's reg reads such data of any 8-bit file as ANSI, regedit that of a version 5
            // file as UTF-16: only REGEDIT4 means the same to both.
            if (!regedit4) return fail("hex text data in an 8-bit version 5 file: use a UTF-16LE file");
            data = widen(data);
        }
        reg.SetValue(root, path, name, type, std::move(data));
        return true;
    }

    // REGEDIT4 keeps the text of hex string types in the ANSI code page; the loader accepts
    // ASCII there only, like everywhere in 8-bit files.
    static std::vector<uint8_t> widen(const std::vector<uint8_t>& ansi) {
        // Each byte becomes the low half of a unit with a zero high half: 25,41,25,00 turns into
        // 25 00 41 00 25 00 00 00.
        std::vector<uint8_t> out;
        for (uint8_t b : ansi) {
            out.push_back(b);
            out.push_back(0);
        }
        return out;
    }

    bool line(std::string_view l) {
        // splitLines has already cut blanks at the end, so only those at the start are left to
        // remove.
        l = base::ascii::TrimLeft(l);
        if (l.empty() || l.front() == ';') return true;
        if (l.front() == '[') return keyLine(l);
        if (l.front() == '"' || l.front() == '@') return valueLine(l);
        return fail("unexpected line");
    }
};

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        // The right trim also removes the carriage return of CRLF files, which the exact header
        // comparison and the search for a trailing backslash depend on.
        lines.push_back(base::ascii::TrimRight(text.substr(0, nl)));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// A value line whose hex data goes on to the next line.
bool continues(std::string_view line) {
    // Only hex data can go on to the next line. A quoted text ending in a backslash is left for
    // quoted() to refuse.
    if (line.empty() || line.back() != '\\') return false;
    line = base::ascii::TrimLeft(line);
    size_t i = 0;
    if (!line.empty() && line.front() == '"') {
        // Past the quoted name, whose escapes may hide quotes.
        for (i = 1; i < line.size() && line[i] != '"'; ++i)
            if (line[i] == '\\') ++i;
    }
    // The search starts at the closing quote, so an "=" inside the name is not taken for the
    // separator. For the name "a=\"=b" the loop stops at index 7 and the "=" is found at 8.
    const size_t eq = line.find('=', i);
    return eq != std::string_view::npos &&
           base::ascii::StartsWithFold(base::ascii::TrimLeft(line.substr(eq + 1)), "hex");
}

}  // namespace

base::Status<> ImportReg(FakeRegistry& registry, std::string_view bytes) {
    std::string error;
    const auto text = decodeFile(bytes, error);
    if (!text) return base::TextError(error);
    const auto lines = splitLines(*text);
    // Blank lines before the header are skipped but still counted, so that errors give the line
    // number as an editor shows it.
    size_t i = 0;
    while (i < lines.size() && base::ascii::TrimLeft(lines[i]).empty()) ++i;
    if (i == lines.size()) return base::TextError("empty .reg file");
    Parser p(registry);
    p.utf16File = isUTF16(bytes);
    const std::string_view first = base::ascii::TrimLeft(lines[i]);
    if (first == kHeader4) {
        p.regedit4 = true;
    } else if (first != kHeader5) {
        return base::TextError("line " + std::to_string(i + 1) + ": not a .reg file header");
    }
    for (++i; i < lines.size(); ++i) {
        const size_t start = i;
        std::string logical(lines[i]);
        // Lines are already trimmed on the right, so the last character is the backslash that
        // pop_back removes. On the last line of the file there is nothing to join: the backslash
        // stays and hexBytes refuses it.
        while (continues(logical) && i + 1 < lines.size()) {
            logical.pop_back();
            logical += base::ascii::TrimLeft(lines[++i]);
        }
        if (!p.line(logical)) return base::TextError("line " + std::to_string(start + 1) + ": " + p.error);
    }
    return {};
}

base::Status<> ImportRegFile(FakeRegistry& registry, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::TextError("cannot open " + path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (auto imported = ImportReg(registry, bytes); !imported.ok())
        return base::TextError(path + ": " + imported.error().Text);
    return {};
}

base::Status<> ImportRegDir(FakeRegistry& registry, const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".reg") files.push_back(entry.path().string());
    // When the folder cannot be opened the loop above does not run at all, and ec holds the
    // reason.
    if (ec) return base::TextError("cannot list " + dir + ": " + ec.message());
    // The file system lists entries in no fixed order. Sorting makes the result repeatable, since
    // a later file can overwrite or delete what an earlier one set.
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        if (auto imported = ImportRegFile(registry, f); !imported.ok()) return imported;
    return {};
}

}  // namespace vadrelo::winapi::fake
