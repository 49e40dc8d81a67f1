/*
 * Checks the generated schema against the committed file, and the sanitiser against the schema.
 * Generator fills a Diagnostics from a seed, guided by the same field declarations; the document
 * is sanitised, written as JSON into a temporary docs folder and judged by validate, which runs
 * Python's jsonschema over that folder. A second test feeds in a document that was never
 * sanitised, to show that the validator does report errors. Both tests that need Python are
 * skipped where /usr/bin/python3 does not exist.
 */
#include "model/schema.hpp"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "model/json.hpp"
#include "model/sanitize.hpp"
#include "model/walk.hpp"

namespace vadrelo::model {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fixed clock, 08:00 UTC on 1 May 2024, so that results do not depend on the day of the run.
const std::chrono::system_clock::time_point kNow = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 8h;

fs::path committedSchema() { return fs::path(VADRELO_TESTDATA) / ".." / ".." / "schema" / "diagnostics.schema.json"; }

// Binary mode keeps line ends as they are, which the byte-for-byte comparison needs. A file that
// cannot be opened reads as an empty string, so a missing schema shows up as a mismatch.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

// Set VADRELO_UPDATE_SCHEMA=1 to rewrite the committed file after changing a declaration.
TEST(JSONSchema, CommittedFileMatchesTheDeclarations) {
    const std::string generated = JSONSchema();
    // Only the presence of the variable counts: a value of 0 rewrites the file too. The comparison
    // below then reads back what was written.
    if (std::getenv("VADRELO_UPDATE_SCHEMA")) {
        fs::create_directories(committedSchema().parent_path());
        writeFile(committedSchema(), generated);
    }
    EXPECT_EQ(readFile(committedSchema()), generated)
        << "schema/diagnostics.schema.json is stale; rerun with VADRELO_UPDATE_SCHEMA=1";
}

// Random documents shaped by the declarations themselves: hostile texts, out-of-set values,
// negative and extreme numbers, lists beyond their caps.
class Generator {
public:
    // The same seed gives the same document. The numbers are taken straight from the engine, whose
    // sequence the C++ standard fixes, unlike that of the standard distributions.
    explicit Generator(unsigned seed) : rng_(seed) {}

    Diagnostics document(bool huge) {
        Diagnostics d;
        fill(d, Field{});
        if (huge) {
            // One 10 MB text in a random field.
            int target = static_cast<int>(rng_() % 40), i = 0;
            // Counts the strings in walk order and swaps the one at target, 0 to 39. A document
            // with fewer strings than that passes through without a huge text.
            WalkStrings(d, [&](const Field&, const std::string& s) {
                return i++ == target ? piece() + std::string(10 << 20, 'x') + "\xc5\xa1" : s;
            });
        }
        return d;
    }

private:
    bool chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }

    std::string piece() {
        // The NUL entry needs the count constructor, because a "\0" literal would convert to an
        // empty string.
        static const std::array<std::string, 24> pieces = {"a",
                                                           "Z",
                                                           " ",
                                                           "\t",
                                                           "\r\n",
                                                           std::string(1, '\0'),
                                                           "\x01",
                                                           "\x7f",
                                                           "\xff",
                                                           "\xc3",
                                                           "\xed\xa0\x80",
                                                           "\xc0\x80",
                                                           "é",
                                                           "ř",
                                                           "\xe2\x82\xac",
                                                           "\xf0\x9f\x98\x80",
                                                           "\xc2\xa0",
                                                           "\xe3\x80\x80",
                                                           "\xef\xbf\xbd",
                                                           "\xc2\x85",
                                                           "\"",
                                                           "\\",
                                                           "<script>",
                                                           "C:\\Users\\Jan"};
        return pieces[rng_() % pieces.size()];
    }

    // Joins 0 to maxPieces pieces, both ends included. The length is counted in pieces, not in
    // bytes or code points.
    std::string text(int maxPieces) {
        std::string s;
        for (int i = 0, n = static_cast<int>(rng_() % (maxPieces + 1)); i < n; ++i) s += piece();
        return s;
    }

    // Gives a value that is right or nearly right for the field, so that the sanitiser's finer
    // checks are reached. Of the texts from a value set, about half stay exact, a quarter gain a
    // trailing space and a quarter get an upper-case first letter.
    std::string plausible(const Field& f) {
        if (!f.values.empty()) {
            std::string v(f.values[rng_() % f.values.size()]);
            switch (rng_() % 4) {
            case 0: return v + " ";
            case 1: v[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0]))); return v;
            default: return v;
            }
        }
        // 2024 is a leap year and 2023 is not, so the second text has the right shape but names a
        // day that does not exist. A check of the digits alone would let it through.
        if (f.format == Format::DateTime) return chance(70) ? "2024-02-29T23:59:59.5+01:00" : "2023-02-29T10:00:00Z";
        if (f.format == Format::Date) return chance(70) ? "2024-02-29" : "2023-02-29";
        if (f.pattern == MachineIDPattern) return std::string(64, chance(70) ? 'a' : 'A');
        if (f.pattern == OSVersionPattern) return chance(70) ? "10.0.22631" : "10.0";
        if (f.pattern == VolumeMountPattern) return chance(70) ? "C:" : "c:";
        return text(4);
    }

    // The chances apply one after another: 60% plausible, then 5% of the remaining 40% (2%
    // overall) too long in ASCII, then 5% of what is left (1.9%) too long in two-byte characters,
    // and the rest free text.
    std::string textFor(const Field& f) {
        if (chance(60)) return plausible(f);
        if (chance(5)) return text(3) + std::string(f.Max() + 50, 'y') + "ž";
        if (chance(5)) {
            std::string s;
            // Exceeds the limit by three code points, at two bytes each: a Max() of 10 gives 13
            // characters in 26 bytes, so counting bytes instead of characters would cut in the
            // wrong place.
            for (int i = 0; i < f.Max() + 3; ++i) s += "ž";
            return s;
        }
        return text(12);
    }

    template <class T>
    T number() {
        switch (rng_() % 5) {
        // Yields -1 to -1000; the extra -1 keeps zero out of this case.
        case 0: return -static_cast<T>(rng_() % 1000) - 1;
        case 1: return std::numeric_limits<T>::min();
        case 2: return std::numeric_limits<T>::max();
        case 3: return 0;
        default: return static_cast<T>(rng_() % 100000);
        }
    }

    // Mirrors the type branches of the schema generator. The bool test must stay ahead of
    // is_integral_v, which holds for bool as well and would send it to number().
    template <class T>
    void fill(T& v, const Field& f) {
        if constexpr (std::is_same_v<T, std::string>) {
            v = textFor(f);
        } else if constexpr (std::is_same_v<T, bool>) {
            v = chance(50);
        } else if constexpr (std::is_integral_v<T>) {
            v = number<T>();
        } else if constexpr (IsOptional<T>::value) {
            if (chance(60)) fill(v.emplace(), f);
        } else if constexpr (IsList<T>::value) {
            std::size_t n = rng_() % 4;
            // Three elements more than the cap, in about 3% of the capped lists; otherwise a list
            // has 0 to 3 elements, and so may be empty.
            if (f.cap > 0 && chance(3)) n = static_cast<std::size_t>(f.cap) + 3;
            v.resize(n);
            for (auto& e : v) fill(e, f);
        } else {
            forEachField(v, [this](auto& member, const Field& field) { fill(member, field); });
        }
    }

    std::mt19937 rng_;
};

// Validates every dir/docs/*.json against the generated schema with Python's jsonschema;
// returns the script's report, ending in "invalid: <count>".
std::string validate(const fs::path& dir) {
    // The format_checker argument is needed because jsonschema otherwise treats "format" as a mere
    // annotation. Errors are counted, not documents, and only the first 20 are printed. A schema
    // that fails check_schema raises an exception before the final count line, so a test looking
    // for that line fails.
    static constexpr const char* kScript = R"(
import glob, json, sys
from jsonschema import Draft202012Validator
schema = json.load(open(sys.argv[1], encoding="utf-8"))
Draft202012Validator.check_schema(schema)
v = Draft202012Validator(schema, format_checker=Draft202012Validator.FORMAT_CHECKER)
bad = 0
for p in sorted(glob.glob(sys.argv[2] + "/*.json")):
    with open(p, encoding="utf-8") as f:
        doc = json.load(f)
    for e in v.iter_errors(doc):
        bad += 1
        if bad <= 20:
            print(p, list(e.absolute_path), e.message[:300])
print("invalid:", bad)
)";
    writeFile(dir / "schema.json", JSONSchema());
    writeFile(dir / "check.py", kScript);
    // Error output is merged into the report, so a Python traceback or a missing module appears in
    // the test's failure message.
    const std::string cmd = "/usr/bin/python3 '" + (dir / "check.py").string() + "' '" +
                            (dir / "schema.json").string() + "' '" + (dir / "docs").string() + "' 2>&1";
    std::string out;
    // If the shell cannot be started the report stays empty, which the callers see as a missing
    // count.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::path(testing::TempDir()) / "model_schema_XXXXXX").string();
        // mkdtemp creates the directory and writes the chosen name over the X characters, hence
        // the mutable buffer.
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        fs::remove_all(path, ec);
    }
};

// Counts an invalid byte as one code point and clears valid on it. The flag is never set to true
// here, so the caller must start it that way.
size_t codePoints(const std::string& s, bool& valid) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); ++n) {
        const Rune r = DecodeRune(s, pos);
        valid = valid && r.valid;
        pos += r.len;
    }
    return n;
}

TEST(SanitizeInvariants, GeneratedDocuments) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    TempDir tmp;
    const fs::path docs = tmp.path / "docs";
    fs::create_directories(docs);

    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator gen(seed);
        // Seeds 25 and 50 ask for the huge text.
        Diagnostics d = gen.document(seed % 25 == 0);
        Sanitize(d, kNow);
        // Taken before the second pass, as the reference for it; odd and even seeds cover both
        // values of the flag.
        const std::string once = ToJSON(d, seed % 2 == 0);

        WalkStrings(d, [](const Field& f, const std::string& s) {
            bool valid = true;
            const size_t n = codePoints(s, valid);
            EXPECT_TRUE(valid) << f.Key << ": " << testing::PrintToString(s.substr(0, 200));
            EXPECT_LE(n, static_cast<size_t>(f.Max())) << f.Key;
            return s;
        });

        // Sanitising again with the clock a day later must change nothing, so a value that passed
        // once may not depend on the later time.
        Sanitize(d, kNow + 24h);
        EXPECT_EQ(ToJSON(d, seed % 2 == 0), once) << "not idempotent";
        writeFile(docs / ("doc" + std::to_string(seed) + ".json"), once);
    }

    // Runs once after the loop, so that one Python process checks all 60 documents.
    const std::string out = validate(tmp.path);
    EXPECT_NE(out.find("invalid: 0"), std::string::npos) << out;
}

// The validator must actually reject what the sanitiser would have fixed.
TEST(SanitizeInvariants, SchemaRejectsUnsanitisedValues) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    TempDir tmp;
    const fs::path docs = tmp.path / "docs";
    fs::create_directories(docs);
    // Sanitize is deliberately not called. The fields set first hold acceptable values, so that
    // only the four marked ones below add errors, one each.
    Diagnostics d;
    d.CollectedAt = "2024-05-01T08:30:00Z";
    d.Agent = {.Version = "1", .Build = "dev"};
    d.System.OS = {.Family = "unknown", .Version = "0.0.0", .Arch = "x86"};
    d.System.Computer.Chassis = "unknown";
    d.System.CPU.Name = "c";
    d.Locale = "en";                                                        // out of set
    d.Disks.Volumes.push_back({.Mount = "c:", .Kind = "fixed"});            // pattern
    d.Errors.push_back({"s", std::string(501, 'm')});                       // too long
    d.Devices.push_back({.Name = "x", .Status = "ok", .ProblemCode = -1});  // negative
    writeFile(docs / "bad.json", ToJSON(d, true));
    const std::string out = validate(tmp.path);
    EXPECT_NE(out.find("invalid: 4"), std::string::npos) << out;
}

}  // namespace
}  // namespace vadrelo::model
