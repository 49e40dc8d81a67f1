/*
 * Runs the sources one after another, before returning, and hands back a function that later
 * stores the joined list in the diagnostics, so collecting and writing stay apart.
 */
#include "collect/autostart.hpp"

namespace vadrelo::collect {

ApplyFn collectAutostart(Context& ctx) { return collectAutostartOn(ctx, env()); }

ApplyFn collectAutostartOn(Context& ctx, const environment& e) {
    fileChecker fc(e);
    Entries all = autostartRegistry(ctx, e, fc);
    const auto append = [&all](Entries more) {
        all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    append(autostartWinlogon(e, fc));
    append(autostartFolders(ctx, e, fc));
    append(autostartServices(ctx, e, fc));
    append(autostartTasks(ctx, e, fc));
    // The call moves the list out, hence mutable; only the first call can deliver it.
    return [all = std::move(all)](model::Diagnostics& d) mutable { d.Autostart = std::move(all); };
}

}  // namespace vadrelo::collect
