// Which of the renderer's vector forms run: the baseline ones (SSE2 on
// x86-64, plain loops elsewhere) or, where the processor and the system have
// them, AVX2 with FMA, chosen when the program starts. Every form gives the
// same bits; the tests run each exactness check on every path this machine
// has.
#pragma once

#include <cstdint>

enum class VectorPath : uint8_t { kBaseline, kAvx2 };

// Whether this machine (processor and system) runs path.
bool HasVectorPath(VectorPath path);

// The path the renderer takes: the widest one the machine has, from the start.
VectorPath ActiveVectorPath();

// Makes the renderer take path from the next frame on, if the machine has it;
// returns whether it does. ResetSound leaves the choice as it is.
bool SetVectorPath(VectorPath path);

// Marks a function as an AVX2 form: compiled for AVX2 and FMA alone, called
// only while ActiveVectorPath() is kAvx2. (A fused multiply-add is used only
// where its single rounding is proved to give the same bits.)
#if defined(__x86_64__) || defined(__i386__)
#define CHIPTAPE_HAS_AVX2_FORMS 1
#define CHIPTAPE_AVX2 __attribute__((target("avx2,fma")))
#else
#define CHIPTAPE_HAS_AVX2_FORMS 0
#define CHIPTAPE_AVX2
#endif

namespace vector_path_detail {
extern VectorPath Active;
}

inline bool UsingAvx2() { return vector_path_detail::Active == VectorPath::kAvx2; }
