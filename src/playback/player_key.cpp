// The key table's words, for the help texts and messages.
#include "playback/player_key.h"

#include <cstdio>

namespace chiptape {

std::string RenderedKeyNames() {
  std::string names;
  for (const KeyRow& row : kKeyRows) {
    if (!row.rendered) continue;
    if (!names.empty()) names += ", ";
    names += row.name;
  }
  return names;
}

std::string KeyHelpLines() {
  std::string lines;
  for (const KeyRow& row : kKeyRows) {
    char head[16];
    std::snprintf(head, sizeof head, "  %-8s ", row.name);
    lines += head;
    for (const char* c = row.help; *c != '\0'; ++c) {
      lines += *c;
      if (*c == '\n') lines += std::string(11, ' ');
    }
    lines += '\n';
  }
  return lines;
}

std::string WindowKeyLine() {
  std::string line;
  for (const KeyRow& row : kKeyRows) {
    if (*row.window == '\0') continue;
    if (!line.empty()) line += "   ";
    line += row.window;
  }
  return line;
}

}  // namespace chiptape
