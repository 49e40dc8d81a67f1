// Sanitize: the last step before the document leaves the machine. Cleans and bounds every
// text, forces enumerated fields into their value sets, validates identifiers and dates,
// clamps negative numbers, bounds lists and drops entries without their key field, each
// step as the field declarations of diagnostics.hpp state it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "model/diagnostics.hpp"
#include "model/patterns.hpp"
#include "model/text.hpp"
#include "model/value_sets.hpp"

namespace vadrelo::model {

// Rewrites doc in place; never fails. An invalid CollectedAt becomes the current UTC time.
void Sanitize(Diagnostics& doc);

// As above with the time that replaces an invalid CollectedAt.
void Sanitize(Diagnostics& doc, std::chrono::system_clock::time_point now);

// The per-text step: cleaned, then cut to the field's limit.
std::string sanitizeText(const Field& field, const std::string& text);

}  // namespace vadrelo::model
