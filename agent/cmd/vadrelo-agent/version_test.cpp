#include "version.hpp"

#include <gtest/gtest.h>

#include "build_settings.hpp"

namespace vadrelo::app {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

TEST(VersionLine, NamesVersionFlavourToolchainAndPlatform) {
  std::string want = "vadrelo-agent " + std::string(build::kVersion) + " (" + std::string(build::kBuildFlavour) + ", " +
                     std::string(build::kToolchain) + ", windows/386";
  if (!build::kBuildTime.empty()) want += ", " + std::string(build::kBuildTime);
  EXPECT_EQ(versionLine(), want + ")");
}

TEST(ParseRFC3339, AcceptsAndRejects) {
  struct Case {
    const char* text;
    std::optional<int64_t> unixSeconds;
  } cases[] = {
      {"2026-12-20T14:21:04Z", 1797776464},
      {"1970-01-01T00:00:00Z", 0},
      {"2026-12-20T15:21:04+01:00", 1797776464},
      {"2026-12-20T13:21:04.999-01:00", 1797776464},
      {"2026-12-20t14:21:04z", 1797776464},
      {"", std::nullopt},
      {"2026-12-20", std::nullopt},
      {"2026-12-20 14:21:04Z", std::nullopt},
      {"2026-02-30T14:21:04Z", std::nullopt},
      {"2026-12-20T24:00:00Z", std::nullopt},
      {"2026-12-20T14:21:04", std::nullopt},
      {"2026-12-20T14:21:04Zjunk", std::nullopt},
      {"2026-12-20T14:21:04.Z", std::nullopt},
      {"2026-12-20T14:21:04+0100", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = parseRFC3339(c.text);
    ASSERT_EQ(got.has_value(), c.unixSeconds.has_value());
    if (got) {
      EXPECT_EQ(std::chrono::floor<seconds>(got->time_since_epoch()).count(), *c.unixSeconds);
    }
  }
}

TEST(BuiltAt, MatchesTheSettingOrZero) {
  auto parsed = parseRFC3339(build::kBuildTime);
  EXPECT_EQ(builtAt(), parsed.value_or(system_clock::time_point{}));
}

}  // namespace
}  // namespace vadrelo::app
