// The published JSON Schema (draft 2020-12) of the document, generated from the field
// declarations so that the two cannot drift apart. Committed as schema/diagnostics.schema.json.
#pragma once

#include <string>

namespace vadrelo::model {

// Indented by two spaces, ending in a line end.
std::string JSONSchema();

}  // namespace vadrelo::model
