// The run-time choice between the baseline and the AVX2 forms.
#include "sound/vector_path.h"

namespace {

VectorPath Widest() {
#if CHIPTAPE_HAS_AVX2_FORMS
  // Checks the processor's bit and that the system saves the AVX registers.
  // Run from a static initializer, so the feature table is filled first.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return VectorPath::kAvx2;
#endif
  return VectorPath::kBaseline;
}

}  // namespace

namespace vector_path_detail {
VectorPath Active = Widest();
}

bool HasVectorPath(VectorPath path) {
  return path == VectorPath::kBaseline || Widest() == VectorPath::kAvx2;
}

VectorPath ActiveVectorPath() { return vector_path_detail::Active; }

bool SetVectorPath(VectorPath path) {
  if (!HasVectorPath(path)) return false;
  vector_path_detail::Active = path;
  return true;
}
