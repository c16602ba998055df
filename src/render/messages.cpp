// The renderer's lines on stderr.
#include "render/messages.h"

#include <cstdio>

#include "render/progress.h"

namespace chiptape {

void Message(const std::string& text) {
  EndProgress();
  std::fprintf(stderr, "%s: %s\n", kRenderProgram, text.c_str());
}

void Warn(const std::string& text) { Message("warning: " + text); }

}  // namespace chiptape
