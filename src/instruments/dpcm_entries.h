// The dpcm blocks of the instrument configuration, below its pass
// (instrument_config.cpp): "dpcm ADDRESS { file: F length: N bank: B rate: R
// volume: V }", each standing alone (nothing is kept from one block to the
// next), read into the set's recordings at its "}".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "instruments/config_entries.h"
#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"

namespace chiptape {

enum class DpcmEntryKey { kFile, kLength, kBank, kRate, kVolume };

// The key a token is in a dpcm block ("file:", "length:", ...), if any.
std::optional<DpcmEntryKey> DpcmKeyNamed(const char* token);

class DpcmBlocks {
 public:
  // folder and fetch as for the wave blocks.
  DpcmBlocks(const std::string& folder, WaveFileFetcher fetch, InstrumentSet& set, ConfigNotes& notes)
      : folder_(folder), fetch_(fetch), set_(set), notes_(notes) {}

  // The token after "dpcm", at line: the sample's start address ($C000,
  // 0xC000 or 49152). One that is no DMC start address is said, and the
  // block is skipped.
  void Name(const char* token, size_t line);
  // "$C000" as the address token was written, for the pass's lines.
  const std::string& written() const { return written_; }
  // The block's "{": it has no entries yet.
  void Open();
  // The value of key, read at line; a value out of range is said (and skips
  // the block where the block could match no start as written).
  void Store(DpcmEntryKey key, const char* token, size_t line);
  // The block's "}", at line: its recording read and added to the set (in
  // place of an earlier block with the same key), unless it was skipped.
  void Close(size_t line);

 private:
  void Skip(size_t line, const std::string& why);

  const std::string& folder_;
  WaveFileFetcher fetch_;
  InstrumentSet& set_;
  ConfigNotes& notes_;
  std::string written_;
  bool skipped_ = false;
  DpcmRecording block_;
  size_t file_line_ = 0;
  FileBytes bytes_;  // each file's in turn, in room taken once for them all
};

}  // namespace chiptape
