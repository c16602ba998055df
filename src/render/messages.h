// What the renderer tells its user, and the exit statuses it ends with.
#pragma once

#include <string>

#include "common/exit_status.h"

namespace chiptape {

inline constexpr const char* kRenderProgram = "chiptape-render";

// One line on stderr, "chiptape-render: text", on a line of its own even
// while the progress bar is drawn.
void Message(const std::string& text);
// Message("warning: " + text).
void Warn(const std::string& text);

// While one lives, Message on its thread appends its line to text instead of
// printing it: a worker's lines wait for their turn.
class MessageSink {
 public:
  explicit MessageSink(std::string& text);
  ~MessageSink();
  MessageSink(const MessageSink&) = delete;
  MessageSink& operator=(const MessageSink&) = delete;

 private:
  std::string* previous_;
};

}  // namespace chiptape
