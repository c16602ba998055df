// What the renderer tells its user, and the exit statuses it ends with.
#pragma once

#include <string>

inline constexpr const char* kRenderProgram = "chiptape-render";

enum RenderExitStatus {
  kExitOk = 0,
  kExitNsf = 1,
  kExitConfig = 1,  // the configuration cannot be read, or --check found a problem
  kExitUsage = 2,
  kExitStuck = 3,
  kExitOutput = 5,
};

// One line on stderr, "chiptape-render: text", on a line of its own even
// while the progress bar is drawn.
void Message(const std::string& text);
// Message("warning: " + text).
void Warn(const std::string& text);
