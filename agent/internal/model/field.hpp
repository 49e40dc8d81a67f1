// Field declarations of the document records. Each record lists its fields once:
//
//     template <class F> void fields(F&& f) {
//         f(Mount, "mount", Always, NoScrub, Matches{VolumeMountPattern});
//     }
//
// and every generic consumer (JSON writer, WalkStrings, schema generator) reads that list
// through forEachField, which turns the attribute tags into one Field value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vadrelo::model {

// When a key is left out of the JSON.
enum class Omit {
    Never,   // always written
    Empty,   // "" text, 0 number, false bool, list without elements
    Absent,  // optional value or record that holds nothing
};
inline constexpr Omit Always = Omit::Never;
inline constexpr Omit OmitEmpty = Omit::Empty;
inline constexpr Omit OmitAbsent = Omit::Absent;

using ValueSet = std::span<const std::string_view>;

enum class Format { None, DateTime, Date };

// Attribute tags accepted after the omission rule.
struct NoScrubTag {};
inline constexpr NoScrubTag NoScrub{};
struct NonNegativeTag {};
inline constexpr NonNegativeTag NonNegative{};  // the sanitiser never lets it go below 0
struct NonEmptyTag {};
inline constexpr NonEmptyTag NonEmpty{};  // entries (or list texts) without it are dropped
struct Max {
    int n;
};  // text length in code points
struct Cap {
    int n;
};  // list length
struct OneOf {
    ValueSet set;
};
struct Matches {
    std::string_view pattern;
};
struct Formatted {
    Format format;
};
struct Exactly {
    int value;
};  // a number the sanitiser always sets
struct Fallback {
    std::string_view text;
};  // what the sanitiser puts in place of a text outside its set, pattern or form, or of an empty one that is written
    // anyway

inline constexpr int DefaultMax = 512;

struct Field {
    std::string_view Key;  // empty for a value reached without a field
    Omit omit = Omit::Never;
    int max = 0;  // 0: not given
    bool scrub = true;
    bool nonNegative = false;
    bool nonEmpty = false;
    int cap = 0;  // 0: unbounded
    ValueSet values{};
    std::string_view pattern;
    Format format = Format::None;
    std::optional<int> exactly;
    std::string_view fallback;

    // The text limit that applies: the declared one, else 512.
    int Max() const { return max > 0 ? max : DefaultMax; }
};

namespace detail {
inline void apply(Field& d, NoScrubTag) { d.scrub = false; }
inline void apply(Field& d, NonNegativeTag) { d.nonNegative = true; }
inline void apply(Field& d, NonEmptyTag) { d.nonEmpty = true; }
inline void apply(Field& d, model::Max m) { d.max = m.n; }
inline void apply(Field& d, Cap c) { d.cap = c.n; }
inline void apply(Field& d, OneOf o) { d.values = o.set; }
inline void apply(Field& d, Matches m) { d.pattern = m.pattern; }
inline void apply(Field& d, Formatted f) { d.format = f.format; }
inline void apply(Field& d, Exactly e) { d.exactly = e.value; }
inline void apply(Field& d, Fallback f) { d.fallback = f.text; }
}  // namespace detail

template <class... A>
Field MakeField(std::string_view key, Omit omit, A... attrs) {
    Field d;
    d.Key = key;
    d.omit = omit;
    (detail::apply(d, attrs), ...);
    return d;
}

template <class T>
concept Record = requires(T& t) {
    t.fields([](auto&, std::string_view, Omit, auto...) {});
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// Calls fn(member, field) for every declared field of rec, in declaration order. A const
// record is walked through the same declaration; the members are then handed on as const.
template <class R, class Fn>
void forEachField(R& rec, Fn&& fn) {
    using Plain = std::remove_const_t<R>;
    auto visit = [&fn](auto& member, std::string_view key, Omit omit, auto... attrs) {
        const Field d = MakeField(key, omit, attrs...);
        if constexpr (std::is_const_v<R>) {
            fn(std::as_const(member), d);
        } else {
            fn(member, d);
        }
    };
    // fields() is declared once, non-const; reading through it never writes.
    const_cast<Plain&>(rec).fields(visit);
}

}  // namespace vadrelo::model
