#include <string>
#include <type_traits>
#include <vector>

#include "model/diagnostics.hpp"
#include "model/text.hpp"
#include "model/walk.hpp"
#include "privacy/clean.hpp"
#include "privacy/scrub.hpp"

namespace vadrelo::privacy {

void Scrubber::Apply(model::Diagnostics* doc) const {
    if (doc == nullptr) return;
    std::string out, tmp, cleaned;
    model::forEachField(*doc, [&](auto& member, const model::Field& field) {
        using T = std::remove_cvref_t<decltype(member)>;
        const bool names = !std::is_same_v<T, model::System>;
        // Returning the visited text itself makes the walk's store a self-assignment, so an
        // unchanged text is neither copied nor reallocated.
        auto scrub = [&](const model::Field& f, const std::string& s) -> const std::string& {
            if (!f.scrub) return s;
            // The sanitiser's cleaning comes first: a control byte or a stray byte inside a
            // name would hide it here and be dropped afterwards, joining the name again.
            const TextScan scan = ScanText(s);
            if (!scan.clean) {
                cleaned = model::cleanText(s);
                return scrubInto(cleaned, names, out, tmp) ? out : cleaned;
            }
            return scrubText(s, names, scan, out, tmp) ? out : s;
        };
        if constexpr (std::is_same_v<T, std::string>) {
            member = scrub(field, member);
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            for (std::string& s : member) s = scrub(field, s);
        } else {
            model::WalkStrings(member, scrub);
        }
    });
}

void Apply(const Scrubber* s, model::Diagnostics* doc) {
    if (s != nullptr) s->Apply(doc);
}

}  // namespace vadrelo::privacy
