// Owners for COM at the Win32 boundary: the apartment of the calling thread, interface
// pointers, BSTRs and VARIANTs. Used by *_windows.cpp only. The COM libraries are resolved
// at run time, so each owner degrades to empty where they are missing.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "base/scoped.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {

// COM set up on this thread; undone on leaving only when this call set it up, so that an
// apartment someone else opened (or one of the other model) is left alone.
struct ComApartmentTraits {
    using Handle = bool;  // whether CoUninitialize is owed
    static Handle Invalid() noexcept { return false; }
    static void Close(Handle) noexcept {
        if (auto fn = proc::CoUninitialize.Get()) fn();
    }
};
using ComApartment = base::Scoped<ComApartmentTraits>;

// COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED, with any other flags; result, when
// given, receives CoInitializeEx's answer (E_NOTIMPL when COM is missing).
inline ComApartment EnterComApartment(DWORD model, HRESULT* result = nullptr) {
    auto init = proc::CoInitializeEx.Get();
    if (result) *result = E_NOTIMPL;
    if (!init || !proc::CoUninitialize.Found()) return {};
    const HRESULT hr = init(nullptr, model);
    if (result) *result = hr;
    // S_OK and S_FALSE both take a reference that CoUninitialize gives back.
    return ComApartment(SUCCEEDED(hr));
}

// One reference to a COM interface.
template <class Interface>
struct ComTraits {
    using Handle = Interface*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { h->Release(); }
};
template <class Interface>
class ComPtr : public base::Scoped<ComTraits<Interface>> {
public:
    using base::Scoped<ComTraits<Interface>>::Scoped;
    Interface* operator->() const noexcept { return this->Get(); }
    // For the void** out-parameter of CoCreateInstance and QueryInterface.
    void** ReceiveVoid() noexcept { return reinterpret_cast<void**>(this->Receive()); }
};

// A string the COM allocator owns.
struct BstrTraits {
    using Handle = BSTR;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept {
        if (auto fn = proc::SysFreeString.Get()) fn(h);
    }
};
using Bstr = base::Scoped<BstrTraits>;

// A BSTR of the UTF-8 text; empty when oleaut32 is missing or memory runs out.
inline Bstr MakeBstr(std::string_view utf8) {
    auto alloc = proc::SysAllocString.Get();
    if (!alloc) return {};
    const std::wstring w = Wide(utf8);
    return Bstr(alloc(w.c_str()));
}

// A VARIANT, cleared (releasing any string or interface it holds) when it goes.
class Variant {
public:
    Variant() noexcept { empty(v_); }
    ~Variant() { Clear(); }
    Variant(Variant&& other) noexcept : v_(other.v_) { empty(other.v_); }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            Clear();
            v_ = other.v_;
            empty(other.v_);
        }
        return *this;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    const VARIANT& Get() const noexcept { return v_; }
    // Clears what is held and lends the VARIANT to be filled (Invoke's result, Get of a property).
    VARIANT* Receive() noexcept {
        Clear();
        return &v_;
    }
    void Clear() noexcept {
        if (v_.vt != VT_EMPTY)
            if (auto fn = proc::VariantClear.Get()) fn(&v_);
        empty(v_);
    }

private:
    // VariantInit's effect without a static import of oleaut32.dll.
    static void empty(VARIANT& v) noexcept {
        std::memset(&v, 0, sizeof v);
        v.vt = VT_EMPTY;
    }

    VARIANT v_;
};

}  // namespace vadrelo::winapi
