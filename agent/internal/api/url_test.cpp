/*
 * Runs the address functions over tables of inputs, with curl doing the real parsing. The
 * ParseServer tests compare each field of an accepted address and the messages of refused ones.
 * For SafeReportURL an empty expected text means refusal, so one table holds both outcomes.
 * PathEscape is checked on characters it keeps and characters it must encode.
 */
#include "api/url.hpp"

#include <gtest/gtest.h>

namespace vadrelo::api {
namespace {

TEST(ParseServer, Accepted) {
    // The second case covers most of the clean-up at once: outer spaces, doubled trailing slashes,
    // query and fragment all disappear from path and text. The last one shows host without
    // brackets while text keeps them.
    struct Case {
        const char* in;
        const char* scheme;
        const char* host;
        const char* port;
        const char* path;
        const char* text;
    } cases[] = {
        {"http://127.0.0.1:8000", "http", "127.0.0.1", "8000", "", "http://127.0.0.1:8000"},
        {"  https://svc.example/a/b//?x=1#frag ", "https", "svc.example", "", "/a/b", "https://svc.example/a/b"},
        {"HTTPS://Svc.Example/", "https", "Svc.Example", "", "", "https://Svc.Example"},
        {"http://[::1]:81/x", "http", "::1", "81", "/x", "http://[::1]:81/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto u = ParseServer(c.in);
        // Must be an ASSERT: the lines below read the value, which exists only on success.
        ASSERT_TRUE(u.ok()) << u.error().Text();
        EXPECT_EQ(u->scheme, c.scheme);
        EXPECT_EQ(u->host, c.host);
        EXPECT_EQ(u->port, c.port);
        EXPECT_EQ(u->path, c.path);
        EXPECT_EQ(u->text, c.text);
    }
}

TEST(ParseServer, Refused) {
    struct Case {
        const char* in;
        const char* text;  // empty: any parse error
    } cases[] = {
        {"ftp://x", "the server address must start with http:// or https://"},
        {"https://user:pw@svc.example", "the server address must not contain a user name"},
        {"https://user@svc.example", "the server address must not contain a user name"},
        {"https://@svc.example", "the server address must not contain a user name"},
        {"", ""},
        {"svc.example", ""},
        {"http://", ""},
        {"http://a b", ""},
        {"http:///x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto u = ParseServer(c.in);
        ASSERT_FALSE(u.ok()) << u->text;
        // Only messages written in ParseServer itself are compared word for word. The other rows
        // may fail inside curl, whose wording belongs to the library.
        if (*c.text) {
            EXPECT_EQ(u.error().Text(), c.text);
        }
        EXPECT_FALSE(u.error().Text().empty());
    }
}

TEST(SafeReportURL, Table) {
    // The long row has 18 + 1990 = 2008 bytes and so exceeds the limit of 2000. One literal is
    // split after \x88 because a hex escape takes every hex digit that follows, including the "a"
    // of "ample". The last row shows bytes past ASCII encoded in path and query, while the two
    // rows before it are refused for having them in the host.
    struct Case {
        // A std::string, unlike the other columns, because one row is put together at run time.
        std::string url;
        const char* server;
        const char* want;
    } cases[] = {
        {"https://r.example/report/AB-12", "https", "https://r.example/report/AB-12"},
        {" http://127.0.0.1:8000/r/X?lang=cs ", "http", "http://127.0.0.1:8000/r/X?lang=cs"},
        {"https://r.example/a b", "https", ""},
        {"https://r.example/a\tb", "https", ""},
        {"https://r.example/\x7f", "https", ""},
        {"https://r.example/\"", "https", ""},
        {"https://r.example/<x>", "https", ""},
        {"https://r.example/a\\b", "https", ""},
        {"https://r.example/^", "https", ""},
        {"https://r.example/`", "https", ""},
        {"https://r.example/|", "https", ""},
        {"http://r.example/a", "https", ""},
        {"https://u:p@r.example/a", "https", ""},
        {"https://u@r.example/a", "http", ""},
        {"javascript:alert(1)", "https", ""},
        {"file:///C:/x", "http", ""},
        {"ftp://r.example/a", "http", ""},
        {"https:///path", "https", ""},
        {"https:/r.example/a", "https", ""},
        {"/relative/path", "https", ""},
        {"", "https", ""},
        {"https://r.example/" + std::string(1990, 'a'), "https", ""},
        {"https://e\x88"
         "ample.org/",
         "https", ""},
        {"https://\xC3\xA9xample.org/", "https", ""},
        {"https://r.example/zpr\xC3\xA1va?k=\xFF", "https", "https://r.example/zpr%C3%A1va?k=%FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SafeReportURL(c.url, c.server), c.want);
    }
}

TEST(PathEscape, KeepsUnreservedOnly) {
    EXPECT_EQ(PathEscape("AB-12_x.~"), "AB-12_x.~");
    // The "%" turns into "%25", so escaping a text twice changes it again.
    EXPECT_EQ(PathEscape("a/b c?%"), "a%2Fb%20c%3F%25");
}

}  // namespace
}  // namespace vadrelo::api
