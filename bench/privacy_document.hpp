#pragma once

#include "model/diagnostics.hpp"

namespace vadrelo::bench {

// A maximal document: every list at its cap (lists that are not inside another list times
// scale), every optional value present, every free text between 50 characters and its limit
// drawn from the corpus, enumerated and formatted fields valid.
model::Diagnostics MaximalDocument(int scale, unsigned seed);

}  // namespace vadrelo::bench
