// A function looked up by name in a shared library, as a pointer of its own type: the one
// place a loader's untyped address becomes a function the program calls.
#pragma once

#include <type_traits>

template <typename Function>
Function* FunctionAt(void* address) noexcept {
    static_assert(std::is_function_v<Function>,
                  "name the function's type, as decltype(TheFunction) gives it");
    return reinterpret_cast<Function*>(address);
}
