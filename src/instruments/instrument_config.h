// The instrument configuration file: wave blocks that load WAV files into
// the slots of a set with their points, and the mapping block that sets its
// channel map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chiptape {

struct InstrumentSet;

// The most of a configuration file that is read; anything past it is ignored
// (with a diagnostic).
constexpr size_t kMaxInstrumentConfigBytes = 1u << 20;

// Fetches the bytes of a WAV file named by a configuration. Returns false with
// the system's reason in error when the file cannot be opened.
using WaveFileFetcher = bool (*)(const std::string& path, std::vector<uint8_t>& bytes,
                                 std::string& error);

// Whether the configuration file itself could be read, as every reader says
// it: the refusal (its one line, also the only diagnostic) when it could not
// (no path, or one that cannot be opened or is not a regular file).
struct ConfigLoad {
  std::string refusal;
  bool ok() const { return refusal.empty(); }
};

// Loads the configuration at path into set. Every problem met on the way is
// appended to diagnostics as one line (no program name); when refused that
// is the only line, and set is untouched. diagnostics may be null.
ConfigLoad LoadInstrumentConfig(const char* path, InstrumentSet& set, std::vector<std::string>* diagnostics);

// The loader itself, over the configuration's bytes in memory, into set.
// Each diagnostic line is "config_name: line N: ...". A relative WAV name is
// looked for inside folder first (when folder is not empty), then as
// written. fetch reads the WAV files; null means the file system. No slot's
// running sums are worked out here: the first read of a slot does it.
void LoadInstrumentConfigBytes(const uint8_t* data, size_t size, const std::string& config_name,
                               const std::string& folder, InstrumentSet& set,
                               std::vector<std::string>* diagnostics, WaveFileFetcher fetch = nullptr);

// The folder part of a path ("sets/a.cfg" gives "sets", "a.cfg" gives "").
std::string FolderOfPath(const std::string& path);

}  // namespace chiptape
