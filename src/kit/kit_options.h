// chiptape-kit's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sets/tuning.h"

namespace chiptape {

// What an ENTRY word names: one pulse duty, all four, the triangle or the noise.
enum class KitEntry { kSquare0, kSquare1, kSquare2, kSquare3, kSquare, kTriangle, kNoise };

struct KitSource {
  KitEntry entry;
  std::string text;     // as written after ENTRY=, for messages
  std::string file;     // a recording (without --soundfont)
  double given_hz = 0;  // FILE@HZ
  int program = -1;     // with --soundfont
  int note = -1;        // PROGRAM:NOTE, or -1 for the voice's own
};

struct KitOptions {
  std::string output;
  std::string soundfont;
  bool force = false;
  bool help = false;
  bool version = false;
  bool list_sets = false;
  uint32_t tune_at = kDefaultTuningPeriod;
  std::vector<KitSource> sources;
};

// The voice an entry is played by.
SetVoice VoiceOf(KitEntry entry);
// The entry's name as written on the command line ("Square", "Triangle", ...).
const char* EntryName(KitEntry entry);

// Parses argv[1..]; returns false with a one-line reason in error.
bool ParseKitOptions(int argc, const char* const* argv, KitOptions& options, std::string& error);

// The --help text.
std::string KitUsage();

}  // namespace chiptape
