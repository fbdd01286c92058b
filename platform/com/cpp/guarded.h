#pragma once
// The wall between C++ and a C caller. An exception that unwinds into a C frame is undefined behaviour
// (in practice the process ends), and the caller of an entry point or an interface slot may well be C,
// so every slot and every exported function of the runtime and its modules runs its body through one of
// these. What C++ can throw there becomes the code the interface promises for it:
//
//     std::bad_alloc  -> E_OUTOFMEMORY
//     anything else   -> E_UNEXPECTED
//
// A function that returns no HRESULT (a pointer, a count, nothing) gives its stated failure value
// instead: guardedOr(nullptr, ...) for a text the runtime hands out, guardedVoid for a void function.

#include "platform/com/hresult.h"

#include <new>
#include <utility>

namespace com {

// The code of the exception being handled; called only from inside a catch block.
inline HRESULT hresultOfCurrentException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Always inlined: the body then runs in the slot's own frame, and the wall costs a late-bound call
// nothing on its way when nothing is thrown.
template <class Body> [[gnu::always_inline]] inline HRESULT guarded(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return hresultOfCurrentException();
    }
}

template <class R, class Body> [[gnu::always_inline]] inline R guardedOr(R failed, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failed;
    }
}

template <class Body> [[gnu::always_inline]] inline void guardedVoid(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

} // namespace com
