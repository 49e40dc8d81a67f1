// A table of texts with what Text and PathsOnly make of each, shared by the scrubber's tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "privacy/scrub.hpp"

namespace vadrelo::privacy::testutil {

struct Case {
    const char* in;
    const char* text;   // Text result, or the text outside the system section
    const char* paths;  // PathsOnly result, or the text inside it
};

inline void runCases(const Scrubber& s, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(s.Text(c.in), c.text);
        EXPECT_EQ(s.PathsOnly(c.in), c.paths);
    }
}

}  // namespace vadrelo::privacy::testutil
