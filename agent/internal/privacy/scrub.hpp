#pragma once

// Removes personal data from the diagnostics document: paths into user profiles, account
// SIDs, and (outside the system section) user and computer names.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/clean.hpp"
#include "privacy/fold.hpp"
#include "privacy/names.hpp"
#include "privacy/paths.hpp"
#include "privacy/percent.hpp"

namespace vadrelo::model {
struct Diagnostics;
}

namespace vadrelo::privacy {

struct Config {
    std::vector<std::string> ProfileDirs;   // the user's profile folder, also in 8.3 form
    std::vector<std::string> ProfileBases;  // folders holding profiles, also in 8.3 form
    std::vector<std::string> UserNames;     // candidates: profile folder name, USERNAME, display name
    std::string ComputerName;
};

class Scrubber {
public:
    // Paths, SIDs and names. Returns s itself when nothing was replaced.
    std::string Text(std::string s) const;
    // Paths and SIDs only. Returns s itself when nothing was replaced.
    std::string PathsOnly(std::string s) const;
    // Rewrites every scrubbable text of the document; PathsOnly under System, Text elsewhere.
    void Apply(model::Diagnostics* doc) const;

    // In place; true when s changed. Allocates only on a replacement.
    bool scrub(std::string& s, bool names) const;
    // The scrubbed form of in goes to out, when it differs (then true); tmp is a work
    // buffer. Both keep their capacity from call to call.
    bool scrubInto(std::string_view in, bool names, std::string& out, std::string& tmp) const;

    const std::vector<std::string>& dirs() const { return dirs_; }
    const std::vector<std::string>& bases() const { return bases_; }
    const std::vector<std::string>& users() const { return users_; }
    const std::string& computer() const { return computer_; }

private:
    friend Scrubber New(Config config);

    // scrubInto, told already by ScanText of the clean text in whether composing may change it
    // and which bytes it holds.
    bool scrubText(std::string_view in, bool names, const TextScan& scan, std::string& out, std::string& tmp) const;
    // The same for a text that may hold percent-encoded characters.
    bool scrubEncoded(std::string_view in, bool names, const TextScan& scan, std::string& out, std::string& tmp) const;
    // The same as written, without decoding.
    bool scrubLiteral(std::string_view in, bool names, const TextScan& scan, std::string& out, std::string& tmp) const;
    // The passes over a composed text; origins, when given, follows them. Without
    // pathsAndSids, the names only; without dollars, in is known to hold no "$".
    bool scrubComposed(std::string_view in, bool names, std::string& out, std::string& tmp, Origins* origins,
                       bool pathsAndSids = true, bool dollars = true) const;

    std::vector<std::string> dirs_, bases_, users_;
    std::string computer_;

    std::vector<FoldPattern> dirPatterns_;
    BaseSet basePatterns_;
    NameSet names_;
};

// Never fails: unusable entries of the configuration are left out.
Scrubber New(Config config);

// For a caller that may have no scrubber: does nothing when s or doc is null.
void Apply(const Scrubber* s, model::Diagnostics* doc);

}  // namespace vadrelo::privacy
