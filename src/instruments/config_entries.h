// The configuration loader below its pass (instrument_config.cpp): the lines
// it says, in the file's order, and what the entries of a block do. A wave
// block's values are kept from one block to the next and load a WAV file
// into the block's slot at its "}"; a mapping value sets one ChannelMap
// entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"

namespace chiptape {

// The loader's diagnostic lines, "NAME: line N: ...". The top-level words the
// pass skips gather into one line, said before the next line of any other
// kind, so the lines keep the file's order.
class ConfigNotes {
 public:
  ConfigNotes(const std::string& config_name, std::vector<std::string>* diagnostics)
      : config_name_(config_name), diagnostics_(diagnostics) {}

  // One line about the file's line `line`.
  void Say(size_t line, const std::string& text);
  // A top-level word, at line, that starts no block.
  void SkipWord(const std::string& word, size_t line);
  // The line for the words skipped since the last such line, if any.
  void SaySkippedWords();

 private:
  void Emit(const std::string& text);

  const std::string& config_name_;
  std::vector<std::string>* diagnostics_;
  size_t skipped_words_ = 0;
  std::string first_skipped_;
  size_t first_skipped_line_ = 1;
  size_t last_skipped_line_ = 1;
};

enum class WaveKey { kFile, kLoopSample, kSampleStart, kLoopStart, kLoopEnd, kFreqModifier, kProgram };

// The key a token is in a wave block ("file:", "loop_end:", ...), if any.
std::optional<WaveKey> WaveKeyNamed(const char* token);
// The map entry a token is the key of in the mapping block ("Square0:", ...),
// if any.
std::optional<ChannelMapEntry> MappingKeyNamed(const char* token);

// The wave blocks of one file: the settings a block leaves out come from the
// block before it.
class WaveBlocks {
 public:
  // folder: where a relative WAV name is looked for first (none when empty);
  // fetch reads the WAV files (the file system when null).
  WaveBlocks(const std::string& folder, WaveFileFetcher fetch, InstrumentSet& set, ConfigNotes& notes)
      : folder_(folder), fetch_(fetch), set_(set), notes_(notes) {}

  // A block has opened: it has named no file yet, and no program (the one
  // setting a block does not take from the block before it: it names what
  // this block's recording is).
  void Open() {
    file_line_ = 0;
    settings_.program = -1;
  }
  // The value of key, read at line; a value out of range is said, and
  // clamped where the key allows it.
  void Store(WaveKey key, const char* token, size_t line);
  // The block's "}", at line: the WAV file read into slot (the slot left as
  // it was when it cannot be), and the points and freq_modifier set from the
  // settings; a slot of -1 (a number the file's slot count refuses) takes
  // nothing, though the settings still carry on to the next block.
  void Close(int slot, size_t line);

 private:
  struct Settings {
    std::string file;
    float sample_start = 0.0f;
    float loop_start = 0.5f;
    float loop_end = 1.0f;
    float freq_modifier = 1.0f;
    int program = -1;
  };

  float Fraction(WaveKey key, const char* token, size_t line);
  void ReadWave(int slot, size_t line, uint32_t& frame_count);

  const std::string& folder_;
  WaveFileFetcher fetch_;
  InstrumentSet& set_;
  ConfigNotes& notes_;
  Settings settings_;
  size_t file_line_ = 0;  // this block's "file:" value; 0 before one
  FileBytes bytes_;       // each file's in turn, in room taken once for them all
};

// Reads the file a block names, at line, into bytes, through fetch (the file
// system when null): a relative name inside folder first (when folder is not
// empty, so that a file of the same name in the working directory cannot
// take the set's own file's place), then as written. Returns the path it was
// read from, or nothing once it has said why it could not be.
std::optional<std::string> FetchBlockFile(const std::string& folder, WaveFileFetcher fetch, const std::string& name,
                                          FileBytes& bytes, ConfigNotes& notes, size_t line);

// A mapping value, read at line: the slot map[entry] names from now on. A
// value that is no slot 0 to slot_count - 1 is said, and the entry keeps its slot.
void StoreMappingValue(ChannelMap& map, ChannelMapEntry entry, const char* token, size_t line, int32_t slot_count,
                       ConfigNotes& notes);

}  // namespace chiptape
