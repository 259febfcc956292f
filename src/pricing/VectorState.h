#pragma once

namespace vexa {

// Clears the upper halves of the processor's 256-bit vector registers where it has them.
// Code built for the 128-bit instructions (all of this library) pays a penalty on every
// instruction while another part of the program (the painting library) has left those
// halves in use; the hot loops call this once on entry and run at full speed whatever ran
// before. The values computed are the same either way.
inline void clearUpperVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool kHasAvx = __builtin_cpu_supports("avx");
    if (kHasAvx) __asm__ __volatile__("vzeroupper");
#endif
}

} // namespace vexa
