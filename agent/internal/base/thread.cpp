#include "base/thread.hpp"

#include <pthread.h>

#include <memory>

namespace vadrelo::base {
namespace {

void* trampoline(void* arg) {
    std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
    (*fn)();
    return nullptr;
}

struct attributes {
    pthread_attr_t attr;
    bool ok = pthread_attr_init(&attr) == 0;
    ~attributes() {
        if (ok) pthread_attr_destroy(&attr);
    }
};

}  // namespace

// pthread_create reports failure as a code where std::thread throws; both builds use
// POSIX threads underneath std::thread (winpthreads with MinGW), so the tasks are the same.
bool StartDetached(std::function<void()> fn) {
    attributes a;
    if (!a.ok || pthread_attr_setdetachstate(&a.attr, PTHREAD_CREATE_DETACHED) != 0) return false;
    auto owned = std::make_unique<std::function<void()>>(std::move(fn));
    pthread_t id;
    if (pthread_create(&id, &a.attr, trampoline, owned.get()) != 0) return false;
    owned.release();  // the thread owns it now
    return true;
}

}  // namespace vadrelo::base
