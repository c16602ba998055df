// The key table's words, for the help texts and messages.
#include "playback/player_key.h"

#include <cstdio>

namespace chiptape {

// Builds the key texts by walking kKeyRows in order, each function skipping the rows that its own
// column leaves out.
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
    if (*row.help == '\0') continue;
    char head[16];
    std::snprintf(head, sizeof head, "  %-10s ", row.help_name != nullptr ? row.help_name : row.name);
    lines += head;
    for (const char* c = row.help; *c != '\0'; ++c) {
      lines += *c;
      // Thirteen spaces match the head's width, two plus ten padded plus one, so continued text
      // lines up; a name over ten characters would break that.
      if (*c == '\n') lines += std::string(13, ' ');
    }
    lines += '\n';
  }
  return lines;
}

std::vector<std::string> WindowKeyParts() {
  std::vector<std::string> parts;
  for (const KeyRow& row : kKeyRows) {
    if (*row.window != '\0') parts.emplace_back(row.window);
  }
  return parts;
}

}  // namespace chiptape
