/*
 * Stamps an entry with the fields of its place, has its program judged and appends it; add does
 * not test the cap, so room has to be asked first.
 */
#include "collect/autostart_sink.hpp"

namespace vadrelo::collect {

bool entrySink::room() {
    if (out_.size() < cap_) return true;
    capped_ = true;
    return false;
}

void entrySink::add(model::AutostartEntry entry, std::string_view program, std::string_view child) {
    entry.Source = place_.source;
    entry.Scope = place_.scope;
    entry.Location = place_.location;
    if (!child.empty()) {
        entry.Location += '\\';
        entry.Location += child;
    }
    fc_.describe(entry, program, place_.native);
    out_.push_back(std::move(entry));
}

}  // namespace vadrelo::collect
