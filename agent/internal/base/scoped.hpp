// One owner for every kind of handle: a device set, a disk, a find handle, a service
// handle, a certificate store, a COM apartment. The traits say what an empty handle is and
// how one is closed:
//
//   struct FindTraits {
//       using Handle = void*;
//       static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
//       static void Close(Handle h) noexcept { FindClose(h); }
//   };
//   using ScopedFind = base::Scoped<FindTraits>;
//
// Move-only, so that no copy can close a handle twice.
#pragma once

#include <utility>

namespace vadrelo::base {

template <class Traits>
class Scoped {
public:
    using Handle = typename Traits::Handle;

    Scoped() noexcept : h_(Traits::Invalid()) {}
    explicit Scoped(Handle h) noexcept : h_(h) {}
    ~Scoped() { Reset(); }

    Scoped(Scoped&& other) noexcept : h_(other.Release()) {}
    Scoped& operator=(Scoped&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

    Handle Get() const noexcept { return h_; }
    bool IsValid() const noexcept { return h_ != Traits::Invalid(); }
    explicit operator bool() const noexcept { return IsValid(); }

    // Gives the handle up without closing it.
    Handle Release() noexcept { return std::exchange(h_, Traits::Invalid()); }
    // Closes the handle held (once) and takes h.
    void Reset(Handle h = Traits::Invalid()) noexcept {
        Handle old = std::exchange(h_, h);
        if (old != Traits::Invalid()) Traits::Close(old);
    }
    // For out-parameters: closes what is held and lends the slot to be filled.
    Handle* Receive() noexcept {
        Reset();
        return &h_;
    }

private:
    Handle h_;
};

}  // namespace vadrelo::base
