// The processor's answer to which vector forms it runs, asked once.
#include "sound/vector_path.h"

namespace chiptape {

namespace {

VectorPath Detect() {
#if CHIPTAPE_HAS_AVX2_FORMS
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
