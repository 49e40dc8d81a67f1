// The guided run shared by both modes (intro, collection with progress, problems) and the
// offline end: the document saved to -out or printed on standard output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app.hpp"
#include "collect/collect.hpp"
#include "i18n/i18n.hpp"
#include "model/diagnostics.hpp"

namespace vadrelo::main {

// T in the run's language.
template <class... A>
std::string t(const app& a, std::string_view key, const A&... args) {
    return i18n::T(a.lang, key, args...);
}

// The first screen: title, version, the read-only promise, the administrator note.
void intro(app& a);

// The collection with one progress line per finished section.
model::Diagnostics collect(app& a);

// The progress line of one section (and its entries with -debug).
collect::PartFn progress(app& a);

// Display name of a section ("part." key), or the raw name.
std::string partName(const app& a, const std::string& section);

// The document as the offline file holds it: indented by two spaces, with a line end.
// Invalid text is replaced while writing, so only a lack of memory can stop it.
std::string offlineJSON(const model::Diagnostics& doc);

// Writes the document to the -out file; true on success. Failures are reported to the user.
bool save(app& a, const model::Diagnostics& doc);

// A failure message with an optional technical detail.
void problem(app& a, std::string_view key, const std::optional<std::string>& error = std::nullopt);

}  // namespace vadrelo::main
