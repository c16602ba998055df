// The processor's answer to which vector forms it runs, asked once.
#include "sound/vector_path.h"

// The C library's header is C (clang's C++ does not take its _Bool); the
// clang builds (the fuzzers') ask the processor as before.
#if CHIPTAPE_HAS_AVX2_FORMS && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define CHIPTAPE_GLIBC_CPU_FEATURES 1
#endif

namespace chiptape {

namespace {

VectorPath Detect() {
#if CHIPTAPE_GLIBC_CPU_FEATURES
  // The C library's own answer, worked out when the program started: asking
  // the processor again (cpuid) costs tens of microseconds a process in a
  // virtual machine. "Active" is the processor's bit with the system saving
  // the AVX registers.
  if (CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(FMA)) return VectorPath::kAvx2;
#elif CHIPTAPE_HAS_AVX2_FORMS
  // Checks the processor's bit and that the system saves the AVX registers.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return VectorPath::kAvx2;
#endif
  return VectorPath::kBaseline;
}

}  // namespace

VectorPath WidestVectorPath() {
  static const VectorPath kWidest = Detect();
  return kWidest;
}

bool HasVectorPath(VectorPath path) { return path == VectorPath::kBaseline || WidestVectorPath() == VectorPath::kAvx2; }

}  // namespace chiptape
