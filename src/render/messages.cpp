// The renderer's lines on stderr.
#include "render/messages.h"

#include <cstdio>

#include "render/progress.h"

namespace chiptape {

namespace {

// The thread's sink, if it has one (see MessageSink).
thread_local std::string* held_lines = nullptr;

}  // namespace

void Message(const std::string& text) {
  const std::string line = std::string(kRenderProgram) + ": " + text + "\n";
  if (held_lines != nullptr) {
    *held_lines += line;
    return;
  }
  EndProgress();
  std::fputs(line.c_str(), stderr);
}

MessageSink::MessageSink(std::string& text) : previous_(held_lines) { held_lines = &text; }
MessageSink::~MessageSink() { held_lines = previous_; }

void Warn(const std::string& text) { Message("warning: " + text); }

}  // namespace chiptape
