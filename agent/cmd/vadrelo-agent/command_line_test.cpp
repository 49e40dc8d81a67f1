/*
 * Checks both answers of the splitter: a list for plain lines, and nullopt for lines it leaves to
 * the system.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

namespace vadrelo::main {
namespace {

using Args = std::vector<std::string>;

TEST(SplitPlainCommandLine, PlainArguments) {
    struct Case {
        std::string line;
        Args want;
    };
    // In the last line the opening quote is never closed, so all of it counts as the program name
    // and no arguments remain.
    const Case cases[] = {
        {"vadrelo-agent.exe", {}},
        {"\"C:\\Program Files\\v\\vadrelo-agent.exe\"", {}},
        {"\"C:\\Program Files\\v\\vadrelo-agent.exe\"  ", {}},
        {"\"C:\\a b\\agent.exe\" -offline -out C:\\Temp\\r.json", {"-offline", "-out", "C:\\Temp\\r.json"}},
        {"agent.exe\t-debug  \t -lang=sk ", {"-debug", "-lang=sk"}},
        {"agent.exe -out \\\\server\\share\\x\\", {"-out", "\\\\server\\share\\x\\"}},  // backslashes alone are plain
        {"agent.exe -out Výsledek.json", {"-out", "Výsledek.json"}},
        {"\"agent.exe", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto got = SplitPlainCommandLine(c.line);
        // An empty list and nullopt mean different things, so presence is checked before the
        // content.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.want);
    }
}

TEST(SplitPlainCommandLine, QuotesAreLeftToTheSystem) {
    // The third line has no quote among its arguments; the text glued to the closing quote is what
    // makes it nullopt.
    for (const char* line :
         {"agent.exe -out \"a b.json\"", "agent.exe -out a\\\"b", "\"agent.exe\"-offline", "agent.exe \"\""}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(SplitPlainCommandLine(line), std::nullopt);
    }
}

}  // namespace
}  // namespace vadrelo::main
