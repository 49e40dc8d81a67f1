// The last steps of a collection: cross-section corrections, removal of personal data,
// the duration and the schema limits. The document is not changed afterwards.
#pragma once

#include <functional>

#include "collect/collect.hpp"
#include "model/diagnostics.hpp"
#include "privacy/scrub.hpp"

namespace vadrelo::collect {

using PostProcessFn = std::function<void(model::Diagnostics&)>;

// Post-processing (a failure there becomes an "agent" entry), scrubbing, DurationMs since
// start, sanitising.
void finish(model::Diagnostics& doc, const privacy::Scrubber& scrubber, Clock::time_point start,
            const PostProcessFn& postProcess = nullptr);

// The scrubber for this machine: computer name, profile folder and its short form, the
// profiles folder, and the user's names. Inputs that ask the system get at most limit
// together; one that is late is left out, and debug (when given) says which.
privacy::Scrubber platformScrubber(Duration limit, const DebugFn& debug = nullptr);

// Corrections that need more than one section; uses the environment.
void platformPostProcess(model::Diagnostics& doc);

// TPM facts from the device list when the firmware could not tell (Vista and later only).
void tpmFromDevices(model::Diagnostics& doc, bool vistaOrLater);

}  // namespace vadrelo::collect
