// Which of the renderer's vector forms run: the baseline ones (SSE2 on
// x86-64, plain loops elsewhere) or, where the processor and the system have
// them, AVX2 with FMA. Every form gives the same bits; a sound state starts
// on the widest path the machine has, and the tests run each exactness check
// on every path this machine has.
#pragma once

#include <cstdint>

namespace chiptape {

enum class VectorPath : uint8_t { kBaseline, kAvx2 };

// Whether this machine (processor and system) runs path.
bool HasVectorPath(VectorPath path);

// The widest path this machine runs, the same on every call.
VectorPath WidestVectorPath();

// Marks a function as an AVX2 form: compiled for AVX2 and FMA alone, called
// only on the kAvx2 path. (A fused multiply-add is used only where its single
// rounding is proved to give the same bits.)
#if defined(__x86_64__) || defined(__i386__)
#define CHIPTAPE_HAS_AVX2_FORMS 1
#define CHIPTAPE_AVX2 __attribute__((target("avx2,fma")))
#else
#define CHIPTAPE_HAS_AVX2_FORMS 0
#define CHIPTAPE_AVX2
#endif

}  // namespace chiptape
