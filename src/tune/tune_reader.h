// The tune reader: NSF (versions 1 and 2) and NSFe files, from bytes in
// memory, to the NSF image the machine runs and what the file says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tune/tune_info.h"

namespace chiptape {

struct TuneRead {
  // Non-empty when the bytes are no tune chiptape can play: the reason, fit
  // to follow "cannot load FILE: " ("not an NSF file (no NESM or NSFE
  // signature)"). image and info are then unset.
  std::string refusal;
  // The bytes LoadNsfBytes takes: a 128-byte NSF header and the program data.
  // For an NSFe the header is made from its chunks, so that a file saying
  // what an NSF says gives the NSF's program bytes, addresses and banks; for
  // an NSF2 the program stops at its stated length, before the metadata.
  std::vector<uint8_t> image;
  TuneInfo info;

  bool ok() const { return refusal.empty(); }
};

// Reads a whole tune file. A version-1 NSF header is taken as the machine
// always took it (its song count and starting song unchecked, bytes $7C-$7F
// ignored); NSFe chunks and NSF2 metadata are checked, and what was damaged
// but could be skipped becomes a warning. What only one set of sound rules
// refuses or plays differently is left to RulesRefusal and RulesWarnings.
TuneRead ReadTune(const uint8_t* data, size_t size);
inline TuneRead ReadTune(const std::vector<uint8_t>& bytes) { return ReadTune(bytes.data(), bytes.size()); }

// The warning for a header naming expansion chips (empty for none): "names
// expansion sound (VRC6, FDS), which only --sound console plays"; bits 6-7,
// which no rules play, are named as not played at all.
std::string ExpansionWarning(uint8_t expansion);
// Whether a warning line (a tune's, with or without its file's name before
// it) names only chips the console rules play: the line to leave out under
// them.
bool IsConsolePlayedWarning(const std::string& line);

}  // namespace chiptape
