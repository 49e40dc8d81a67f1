/*
 * Pins down language matching, the agreement of the two message tables, and the lookup and
 * formatting done by T. The expected texts are copies of catalogue entries, so rewording one of
 * those entries means changing it here too.
 */
#include "i18n/i18n.hpp"

#include <set>

#include <gtest/gtest.h>

#include "i18n/catalogue.hpp"

namespace vadrelo::i18n {
namespace {

// " SK " is trimmed and lowered to "sk", while "skx" lacks the "-" or "_" after the prefix and
// ends as "cs".
TEST(Normalize, Table) {
    struct Case {
        std::string_view in, want;
    } cases[] = {
        {"sk", "sk"}, {"SK", "sk"}, {" SK ", "sk"}, {"sk-SK", "sk"}, {"SK_sk", "sk"}, {"\tsk\n", "sk"}, {"cs", "cs"},
        {"", "cs"},   {"en", "cs"}, {"sk.", "cs"},  {"skx", "cs"},   {"s k", "cs"},   {"cs-CZ", "cs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(Normalize(c.in), c.want);
    }
}

TEST(Catalogue, BothTablesHaveTheSameKeysOnce) {
    std::set<std::string_view> cs, sk;
    // insert reports false in second for a key already in the set, which is how a duplicate shows.
    for (const auto& e : czechTable()) EXPECT_TRUE(cs.insert(e.key).second) << "duplicate cs key " << e.key;
    for (const auto& e : slovakTable()) EXPECT_TRUE(sk.insert(e.key).second) << "duplicate sk key " << e.key;
    // Sets compare without regard to table order, so only a key missing on one side fails.
    EXPECT_EQ(cs, sk);
    for (const auto& e : czechTable()) EXPECT_FALSE(e.text.empty()) << e.key;
}

TEST(T, LanguagesAndFallbacks) {
    struct Case {
        std::string_view lang, key, want;
    } cases[] = {
        {"cs", "report.why", "Proč"},
        {"sk", "report.why", "Prečo"},
        {"en", "report.why", "Proč"},
        {"SK_sk", "report.why", "Prečo"},
        {"sk", "app.title", "Vadrelo – kontrola počítača"},
        {"cs", "note.not_admin",
         "Poznámka: bez spuštění „jako správce“ se nepodaří zjistit stav disku. Kontrola proběhne i tak."},
        {"cs", "no.such.key", "no.such.key"},
        {"sk", "no.such.key", "no.such.key"},
        {"cs", "err.detail", "Podrobnost pro technika: %s"},  // no arguments: no formatting
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::string(c.key));
        EXPECT_EQ(T(c.lang, c.key), c.want);
    }
}

TEST(T, FormatsWithArguments) {
    // The "%" comes from an argument, not from the format, and must survive unchanged.
    EXPECT_EQ(T("cs", "err.detail", "100% jistě"), "Podrobnost pro technika: 100% jistě");
    EXPECT_EQ(T("cs", "session.code", ""), "Kód této kontroly: ");
    EXPECT_EQ(T("sk", "flag.usage", "vadrelo-agent"), "Použitie: vadrelo-agent [voľby]");
    EXPECT_EQ(T("cs", "err.lang", std::string("en")), "Neznámý jazyk „en“. Použijte cs nebo sk.");
    // An unknown key is its own text, so its "%s" is filled in like that of a catalogue entry.
    EXPECT_EQ(T("cs", "missing %s key", "x"), "missing x key");
}

}  // namespace
}  // namespace vadrelo::i18n
