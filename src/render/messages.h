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

}  // namespace chiptape
