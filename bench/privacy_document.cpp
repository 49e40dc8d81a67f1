/*
 * Fills a whole Diagnostics record by recursion over the types of its members: optionals, lists
 * and records lead deeper, and strings come from text, which follows the field's description. One
 * Filler carries the corpus and the serial counter through the walk, so adding or moving a field
 * changes the values after it.
 */
#include "privacy_document.hpp"

#include <string>
#include <type_traits>

#include "model/field.hpp"
#include "privacy_corpus.hpp"

namespace vadrelo::bench {

namespace {

struct Filler {
    Corpus corpus;
    int scale;
    std::size_t serial = 0;

    std::string text(const model::Field& f) {
        ++serial;
        if (!f.values.empty()) return std::string(f.values[serial % f.values.size()]);
        if (f.format == model::Format::Date) return "2023-05-01";
        if (f.format == model::Format::DateTime) return "2024-05-01T08:30:00Z";
        if (!f.pattern.empty()) {
            if (f.Key == "machine_id") return std::string(64, 'a');
            if (f.Key == "mount") return std::string(1, char('A' + serial % 26)) + ":";
            return "10.0.22631.3447";
        }
        // The field's limit must be at least 50 here, since Text needs an ordered range.
        return corpus.Text(50, std::size_t(f.Max()));
    }

    template <class T>
    void fill(T& v, const model::Field& f, bool insideList) {
        if constexpr (std::is_same_v<T, std::string>) {
            v = text(f);
        } else if constexpr (model::IsOptional<T>::value) {
            v.emplace();
            fill(*v, f, insideList);
        } else if constexpr (model::IsList<T>::value) {
            const int cap = f.cap > 0 ? f.cap : 16;
            // Only outermost lists grow with scale, which keeps the growth linear: with cap 16 and
            // scale 10 an outer list gets 160 elements and a list inside it 16.
            v.resize(std::size_t(insideList ? cap : cap * scale));
            for (auto& e : v) fill(e, f, true);
        } else if constexpr (model::Record<T>) {
            model::forEachField(v, [&](auto& member, const model::Field& mf) { fill(member, mf, insideList); });
        } else if constexpr (std::is_same_v<T, bool>) {
            // Only strings advance serial, so booleans and numbers with no string between them
            // share one count.
            v = serial % 2 == 0;
        } else if constexpr (std::is_arithmetic_v<T>) {
            v = T(serial % 1000);
        }
    }
};

}  // namespace

model::Diagnostics MaximalDocument(int scale, unsigned seed) {
    model::Diagnostics doc;
    Filler f{Corpus(seed), scale};
    f.fill(doc, model::Field{}, false);
    doc.SchemaVersion = model::CurrentSchemaVersion;
    return doc;
}

}  // namespace vadrelo::bench
