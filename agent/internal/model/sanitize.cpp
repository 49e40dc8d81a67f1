#include "model/sanitize.hpp"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "model/walk.hpp"
#include "parse/rfc3339.hpp"

namespace vadrelo::model {
namespace {

// A text the declaration constrains beyond its length: a value set, a pattern or a date form.
bool constrained(const Field& f) { return !f.values.empty() || !f.pattern.empty() || f.format != Format::None; }

bool matchesPattern(std::string_view pattern, std::string_view s) {
    if (pattern == MachineIDPattern) return MatchesMachineID(s);
    if (pattern == OSVersionPattern) return MatchesOSVersion(s);
    if (pattern == ISODatePattern) return MatchesISODate(s);
    if (pattern == VolumeMountPattern) return MatchesVolumeMount(s);
    return true;
}

bool valid(const Field& f, std::string_view s) {
    if (!f.values.empty() && !InEnum(s, f.values)) return false;
    if (!f.pattern.empty() && !matchesPattern(f.pattern, s)) return false;
    if (f.format == Format::Date) return ValidISODate(s);
    if (f.format == Format::DateTime) return ValidDateTime(s);
    return true;
}

// Whether the record holding the text may stay: false when a text it cannot do without is
// empty or fails its declaration and has no fallback.
bool sanitizeValue(std::string& s, const Field& f) {
    // An empty text that is left out of the document is not judged.
    if (s.empty() && f.omit == Omit::Empty) return true;
    if (constrained(f) ? valid(f, s) : !s.empty()) return true;
    s = std::string(f.fallback);
    if (f.nonEmpty && s.empty()) return false;
    // A required text with nothing valid to fall back to takes its record with it.
    return !(constrained(f) && f.omit == Omit::Never && f.fallback.empty());
}

template <class T>
bool sanitizeValue(T& v, const Field& f);

template <class R>
bool sanitizeRecord(R& rec) {
    bool keep = true;
    forEachField(rec, [&keep](auto& member, const Field& f) { keep = sanitizeValue(member, f) && keep; });
    return keep;
}

// Lists keep, in collected order, the first cap elements that may stay.
template <class T>
void sanitizeList(std::vector<T>& list, const Field& f) {
    // Compacted in place: the kept elements move forward over the dropped ones, so a list
    // that keeps everything is neither copied nor reallocated.
    const std::size_t cap = f.cap > 0 ? static_cast<std::size_t>(f.cap) : list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size() && kept < cap; ++i) {
        T& e = list[i];
        bool keep;
        if constexpr (std::is_same_v<T, std::string>) {
            keep = !f.nonEmpty || !e.empty();
        } else {
            keep = sanitizeValue(e, Field{});
        }
        if (!keep) continue;
        if (kept != i) list[kept] = std::move(e);
        ++kept;
    }
    list.erase(list.begin() + std::ptrdiff_t(kept), list.end());
}

template <class T>
bool sanitizeValue(T& v, const Field& f) {
    if constexpr (std::is_arithmetic_v<T>) {
        if (f.exactly) v = static_cast<T>(*f.exactly);
        if constexpr (!std::is_same_v<T, bool>) {
            if (f.nonNegative && v < 0) v = 0;
        }
    } else if constexpr (IsOptional<T>::value) {
        using Inner = typename T::value_type;
        if constexpr (std::is_same_v<Inner, bool>) {
            // Nothing to bound.
        } else if constexpr (std::is_arithmetic_v<Inner>) {
            if (v && f.nonNegative && *v < 0) v.reset();  // a negative count reads as unknown
        } else if (v) {
            sanitizeValue(*v, f);
        }
    } else if constexpr (IsList<T>::value) {
        sanitizeList(v, f);
    } else if constexpr (Record<T>) {
        return sanitizeRecord(v);
    }
    return true;
}

// The one rule the declarations cannot carry: a driver without any fact is no driver.
void dropEmptyDrivers(std::vector<Device>& devices) {
    for (Device& d : devices) {
        if (!d.Driver) continue;
        const Driver& drv = *d.Driver;
        if (drv.Provider.empty() && drv.Version.empty() && drv.Date.empty() && drv.Inf.empty() &&
            drv.Description.empty()) {
            d.Driver.reset();
        }
    }
}

}  // namespace

std::string sanitizeText(const Field& field, const std::string& text) {
    if (cleanAndWithin(text, field.Max())) return text;
    std::string cleaned = cleanText(text);
    std::string out = TruncateRunes(cleaned, field.Max());
    // A cut can expose trailing white space, which a second pass would trim; trimming it
    // here keeps the sanitiser idempotent.
    return out.size() < cleaned.size() ? cleanText(out) : out;
}

void Sanitize(Diagnostics& doc) { Sanitize(doc, std::chrono::system_clock::now()); }

void Sanitize(Diagnostics& doc, std::chrono::system_clock::time_point now) {
    // A text that needs no change is handed back itself, so the walk's store is a
    // self-assignment and the text is not copied.
    std::string changed;
    WalkStrings(doc, [&changed](const Field& f, const std::string& s) -> const std::string& {
        if (cleanAndWithin(s, f.Max())) return s;
        changed = sanitizeText(f, s);
        return changed;
    });
    sanitizeRecord(doc);
    if (!ValidDateTime(doc.CollectedAt)) doc.CollectedAt = parse::FormatRFC3339(now);
    dropEmptyDrivers(doc.Devices);
}

}  // namespace vadrelo::model
