// The instrument configuration file: wave blocks that load WAV files into
// slots with their points, and the mapping block that sets ChannelMap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most of a configuration file that is read; anything past it is ignored
// (with a diagnostic).
constexpr size_t kMaxInstrumentConfigBytes = 1u << 20;

// Fetches the bytes of a WAV file named by a configuration. Returns false with
// the system's reason in error when the file cannot be opened.
using WaveFileFetcher = bool (*)(const std::string& path, std::vector<uint8_t>& bytes,
                                 std::string& error);

enum class ConfigFile {
  kRead,        // the file was read; its problems, if any, are in the diagnostics
  kUnreadable,  // no path, or one that cannot be opened or is not a regular file
};

// Loads the configuration at path into WaveBank and ChannelMap. Every problem
// met on the way is appended to diagnostics as one line (no program name);
// for kUnreadable that is the only line, and the bank and map are untouched.
// diagnostics may be null.
ConfigFile LoadInstrumentConfig(const char* path, std::vector<std::string>* diagnostics);

// The loader itself, over the configuration's bytes in memory. Each
// diagnostic line is "config_name: line N: ...". A relative WAV name is looked
// for inside folder first (when folder is not empty), then as written. fetch
// reads the WAV files; null means the file system.
void LoadInstrumentConfigBytes(const uint8_t* data, size_t size, const std::string& config_name,
                               const std::string& folder, std::vector<std::string>* diagnostics,
                               WaveFileFetcher fetch = nullptr);

// The folder part of a path ("sets/a.cfg" gives "sets", "a.cfg" gives "").
std::string FolderOfPath(const std::string& path);
