// Memory of the simulated PC that holds zeros until it is written, taken
// with calloc: a block of display memory comes from the system as pages
// that cost nothing until they are touched, so that memory a run never
// uses is never cleared.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace platform::sim {

struct FreeZeroed {
    void operator()(void* memory) const { std::free(memory); }
};

template <class T>
using Zeroed = std::unique_ptr<T, FreeZeroed>;

// A T of zero bytes; T is an array of bytes or of such arrays.
template <class T>
Zeroed<T> make_zeroed() {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    void* memory = std::calloc(1, sizeof(T));
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return Zeroed<T>(static_cast<T*>(memory));
}

}  // namespace platform::sim
