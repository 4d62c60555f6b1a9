// Record layouts (daemon messages and their frames, operation log records, stored records,
// request registry entries) are pinned by static_assert where they are declared. The recorder
// is 32-bit ARM: pointers and long are 4 bytes there, 8 on the 64-bit machines the project is
// developed on. A layout of fixed-width fields has one size on both and states it as a plain
// number; a layout that holds a pointer states both with on_word_size(). The armhf build
// (scripts/test-armhf.sh) compiles every one of these assertions on 32 bits.
#pragma once

#include <cstddef>
#include <ctime>

namespace nvr {

static_assert((sizeof(void*) == 4 && sizeof(long) == 4) ||
                  (sizeof(void*) == 8 && sizeof(long) == 8),
              "the recorder's ILP32 or a 64-bit LP64 target");

// Dates after January 2038 on both word sizes: the armhf build asks the C library for 64-bit
// time (cmake/armhf-toolchain.cmake). Times on the daemon's wire stay 32-bit fields of their own
// (wire_seconds), never time_t, so no layout changes with it.
static_assert(sizeof(std::time_t) == 8, "64-bit time_t (_TIME_BITS=64 on 32-bit targets)");

// The figure of the word size being built: the recorder's 32 bits, or 64 bits.
constexpr std::size_t on_word_size(std::size_t on_32_bits, std::size_t on_64_bits) {
    return sizeof(void*) == 4 ? on_32_bits : on_64_bits;
}

}  // namespace nvr
