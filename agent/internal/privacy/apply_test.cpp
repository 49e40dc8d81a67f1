/*
 * Fills a whole diagnostics document with text full of personal data, applies the scrubber and
 * walks the document again to see what is left. Fields marked as not scrubbed must be untouched,
 * and the system section may keep user and computer names but not profile paths or account
 * identifiers. Smaller tests pin exact replacements and the handling of null pointers.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "model/diagnostics.hpp"
#include "model/walk.hpp"
#include "parse/unicode.hpp"
#include "privacy/scrub.hpp"

namespace vadrelo::privacy {
namespace {

// Every kind of personal datum, in the forms the collectors meet them.
const std::string kPlanted =
    "Jan Novák (jnovak) on KANCL-7: C:\\Users\\jnovak\\AppData\\x.exe; C:\\Users\\JNOVAK~1\\Temp; "
    "c:/users/jnovak/Downloads; \"D:\\Konta\\jnovak\" -run; 'D:/KONTA/JNOVAK~1'; "
    "C:\\Documents and Settings\\jnovak\\Plocha; HKU\\S-1-5-21-1111-2222-3333-1001\\Run "
    "S-1-5-21-4444-5555-6666_Classes; NOVÁK, KANCL-7.local";

// The profile folder is given in its long and its short 8.3 form, and one user name is listed
// twice. "Documents and Settings" is not configured here, yet kLeaks demands that it goes, so the
// scrubber must find it unaided.
Config plantedConfig() {
    Config c;
    c.ProfileDirs = {"D:\\Konta\\jnovak", "D:\\KONTA\\JNOVAK~1"};
    c.ProfileBases = {"C:\\Users"};
    c.UserNames = {"jnovak", "jnovak", "Jan Novák"};
    c.ComputerName = "KANCL-7";
    return c;
}

// Gives every optional value and list one element and every text the planted value.
template <class T>
void plant(T& v) {
    // The type picks the branch at compile time; numbers and other plain values match none and
    // stay as they are.
    if constexpr (std::is_same_v<T, std::string>) {
        v = kPlanted;
    } else if constexpr (model::IsOptional<T>::value) {
        // The optional must hold a value before it can be dereferenced.
        v.emplace();
        plant(*v);
    } else if constexpr (model::IsList<T>::value) {
        // With two elements, a walk that stopped after the first would leave planted text in the
        // second.
        v.resize(2);
        for (auto& e : v) plant(e);
    } else if constexpr (model::Record<T>) {
        model::forEachField(v, [](auto& member, const model::Field&) { plant(member); });
    }
}

struct Leak {
    const char* what;
    bool inSystem;  // also forbidden under System
};

// Entries must be lower case, since they are searched for in lower-cased text. The first three are
// names, which the system section may keep.
const Leak kLeaks[] = {
    {"jnovak", false},
    {"novák", false},
    {"kancl", false},
    {"\\users\\", true},
    {"/users/", true},
    {"konta", true},
    {"documents and settings", true},
    {"1111", true},
    {"4444", true},
};

void check(model::Field f, const std::string& s, bool inSystem, int& visited) {
    ++visited;
    SCOPED_TRACE(std::string(f.Key) + ": " + s);
    if (!f.scrub) {
        EXPECT_EQ(s, kPlanted);
        return;
    }
    // Lower-casing by code point also folds accented capitals, which an ASCII-only mapping would
    // miss.
    const std::string low = parse::unicode::Lower(s);
    for (const Leak& l : kLeaks) {
        if (!inSystem || l.inSystem) {
            EXPECT_EQ(low.find(l.what), std::string::npos) << l.what;
        }
    }
    // Also checks the other direction: the names must survive here, so a scrubber that removed too
    // much would fail.
    if (inSystem) {
        EXPECT_NE(s.find("Jan Novák (jnovak) on KANCL-7"), std::string::npos);
        EXPECT_NE(s.find("NOVÁK, KANCL-7.local"), std::string::npos);
    }
}

TEST(ApplyTest, PlantedDataLeavesEveryFieldButNames) {
    model::Diagnostics doc;
    plant(doc);
    const Scrubber s = New(plantedConfig());
    s.Apply(&doc);

    int visited = 0, scrubbed = 0, exempt = 0;
    model::forEachField(doc, [&](auto& member, const model::Field& field) {
        // The test knows the section by its key, while Apply knows it by the type model::System;
        // the two must keep meaning the same member.
        const bool inSystem = field.Key == "system";
        auto visit = [&](const model::Field& f, const std::string& text) -> const std::string& {
            check(f, text, inSystem, visited);
            (f.scrub ? scrubbed : exempt)++;
            // The walk stores what the callback returns, so handing back the same text leaves the
            // document unchanged.
            return text;
        };
        using T = std::remove_cvref_t<decltype(member)>;
        if constexpr (std::is_same_v<T, std::string>) {
            visit(field, member);
        } else {
            model::WalkStrings(member, visit);
        }
    });
    // The walk reached texts of both kinds, the top-level exempt ones included.
    EXPECT_GT(scrubbed, 50);
    EXPECT_GT(exempt, 10);
    // Names these fields outright, because check trusts the scrub flag: if one of them were marked
    // for scrubbing, check would accept the scrubbed text and just these lines would fail.
    EXPECT_EQ(doc.CollectedAt, kPlanted);
    EXPECT_EQ(doc.Locale, kPlanted);
    EXPECT_EQ(doc.MachineID, kPlanted);
}

// Puts the same text in both places: the path and the identifier are replaced in each, the two
// names in the error message alone.
TEST(ApplyTest, SystemAndOtherSectionsDiffer) {
    model::Diagnostics doc;
    doc.System.Computer.Model = "KANCL-7 of jnovak, C:\\Users\\jnovak\\x, S-1-5-21-1-2-3";
    doc.Errors.push_back({"system.machine_id", "KANCL-7 of jnovak, C:\\Users\\jnovak\\x, S-1-5-21-1-2-3"});
    New(plantedConfig()).Apply(&doc);
    EXPECT_EQ(doc.System.Computer.Model, "KANCL-7 of jnovak, %USERPROFILE%\\x, S-1-5-21-*");
    EXPECT_EQ(doc.Errors[0].Section, "system.machine_id");
    EXPECT_EQ(doc.Errors[0].Message, "%COMPUTERNAME% of %USERNAME%, %USERPROFILE%\\x, S-1-5-21-*");
}

// A missing scrubber leaves the text as it was and a missing document is ignored. The last call
// scrubs the same document, which shows that the text had something to replace.
TEST(ApplyTest, AbsentScrubberOrDocument) {
    model::Diagnostics doc;
    doc.Errors.push_back({"agent", "C:\\Users\\jnovak\\x"});
    Apply(nullptr, &doc);
    EXPECT_EQ(doc.Errors[0].Message, "C:\\Users\\jnovak\\x");
    const Scrubber s = New(plantedConfig());
    Apply(&s, nullptr);
    s.Apply(nullptr);
    Apply(&s, &doc);
    EXPECT_EQ(doc.Errors[0].Message, "%USERPROFILE%\\x");
}

}  // namespace
}  // namespace vadrelo::privacy
