// What a dpcm block's entries do: each value checked as it is read, the
// recording read at the "}".
#include "instruments/dpcm_entries.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "instruments/config_numbers.h"
#include "instruments/wav_reader.h"

namespace chiptape {

namespace {

// In DpcmEntryKey order; the key itself is the word with a colon after it.
constexpr const char* kDpcmKeyWords[] = {"file", "length", "bank", "rate", "volume"};
// The words are looked up by the enum's value, so a key added without its word stops the build
// here, as long as kVolume stays the last key.
static_assert(std::size(kDpcmKeyWords) == static_cast<size_t>(DpcmEntryKey::kVolume) + 1);

const char* WordOf(DpcmEntryKey key) { return kDpcmKeyWords[static_cast<int>(key)]; }

// A whole token that is a number: decimal digits, or hexadecimal digits after
// "$" or "0x". Nothing for anything else, or for a number past 2^20.
std::optional<uint32_t> WholeNumber(const char* token) {
  uint32_t base = 10;
  if (token[0] == '$') {
    base = 16;
    ++token;
  } else if (token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    base = 16;
    token += 2;
  }
  // A bare "$" or "0x" has no digits left at this point and is refused instead of reading as 0.
  if (*token == '\0') return std::nullopt;
  uint32_t value = 0;
  for (; *token != '\0'; ++token) {
    const char c = *token;
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      // Setting bit 0x20 turns an upper-case letter into its lower-case one: 'C' becomes 'c',
      // which gives 12.
      digit = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Testing after each digit means value is at most 2^20 before the next multiplication, so 32
    // bits cannot overflow however long the token is. "$C000" goes through 12, 192 and 3072 to
    // 49152.
    if (value > (1u << 20)) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<DpcmEntryKey> DpcmKeyNamed(const char* token) {
  for (size_t k = 0; k < std::size(kDpcmKeyWords); ++k) {
    const size_t length = std::strlen(kDpcmKeyWords[k]);
    // The word must match first, which proves that token[length] lies inside the string; then a
    // colon must end the token. "file:" is a key, while "file", "files:" and "file:x" are not.
    if (std::strncmp(token, kDpcmKeyWords[k], length) == 0 && token[length] == ':' && token[length + 1] == '\0') {
      return static_cast<DpcmEntryKey>(k);
    }
  }
  return std::nullopt;
}

void DpcmBlocks::Name(const char* token, size_t line) {
  written_ = token;
  skipped_ = false;
  // A fresh recording drops every setting of the block before and starts with the fault kNoFile,
  // which stays until Close has read a file. It also replaces what Close may have moved out of
  // block_.
  block_ = DpcmRecording{};
  const std::optional<uint32_t> address = WholeNumber(token);
  if (!address || !IsDpcmStartAddress(*address)) {
    // The pass says what a "{" inside the token means; this only the number.
    if (std::strchr(token, '{') != nullptr) {
      // The block is skipped without a line here, because the pass says its own when it reaches
      // the "{" or the end of the file.
      skipped_ = true;
      return;
    }
    Skip(line, std::string("dpcm address \"") + token +
                   "\" is not a sample's start ($C000 to $FFC0 in steps of $40)");
    return;
  }
  block_.key.address = static_cast<uint16_t>(*address);
}

// skipped_ is left alone: Name has already run, and an address it refused must still count at
// Close.
void DpcmBlocks::Open() { file_line_ = 0; }

// Only marks the block. Its later entries are still read and checked, so each bad one gets its own
// line, and Close then drops the block.
void DpcmBlocks::Skip(size_t line, const std::string& why) {
  notes_.Say(line, why + "; the block is skipped");
  skipped_ = true;
}

// A bad length or bank skips the whole block, since its key would match the wrong starts; a bad
// rate or volume only falls back to a default. When a key is repeated the last value holds, but a
// good length after a bad one does not bring the block back.
void DpcmBlocks::Store(DpcmEntryKey key, const char* token, size_t line) {
  const std::string start = std::string(WordOf(key)) + ": " + token;
  const std::optional<uint32_t> number = WholeNumber(token);
  switch (key) {
    case DpcmEntryKey::kFile:
      block_.file_name = token;
      file_line_ = line;
      return;
    case DpcmEntryKey::kLength:
      if (!number || !IsDpcmLength(*number)) {
        Skip(line, start + " is not a sample's length (16 L + 1 bytes: 1, 17, 33, ... 4081)");
        return;
      }
      block_.key.length = static_cast<uint16_t>(*number);
      return;
    case DpcmEntryKey::kBank:
      if (!number || *number > 255) {
        Skip(line, start + " is not a bank 0-255");
        return;
      }
      block_.key.bank = static_cast<uint8_t>(*number);
      return;
    case DpcmEntryKey::kRate:
      if (std::strcmp(token, "any") == 0) {
        // An earlier "rate:" in the same block may have set an index, so it has to be cleared.
        block_.rate.reset();
      } else if (!number || *number >= kDpcmRateIndexes) {
        notes_.Say(line, start + " is not a rate index 0-15 or \"any\"; the recording plays at its own pitch");
        block_.rate.reset();
      } else {
        block_.rate = static_cast<uint8_t>(*number);
      }
      return;
    case DpcmEntryKey::kVolume: {
      const float value = ReadConfigReal(token);
      // Text such as "1e99" reads as infinity, which passes the first test and is stopped by the
      // second.
      if (!(value >= 0.0f) || !std::isfinite(value)) {
        notes_.Say(line, start + " is not a number 0 or more; 1 is used");
        block_.volume = 1.0f;
      } else {
        block_.volume = value;
      }
      return;
    }
  }
}

void DpcmBlocks::Close(size_t line) {
  if (skipped_) return;
  const std::string what = "the dpcm block for " + DescribeDpcmKey(block_.key);
  if (block_.file_name.empty()) {
    // Nothing is added to the set, so an earlier block with the same key keeps its place.
    notes_.Say(line, what + " names no file; the block is skipped");
    return;
  }
  block_.line = line;
  const size_t file_line = file_line_ != 0 ? file_line_ : line;
  if (const std::optional<std::string> opened =
          FetchBlockFile(folder_, fetch_, block_.file_name, bytes_, notes_, file_line)) {
    const WaveRead read =
        ReadWaveRecording(bytes_.data(), bytes_.size(), kMaxRecordingFrames, block_.frames, block_.sample_rate);
    if (!read.ok()) {
      // The block still goes into the set below, with its fault left at kNoFile and its file name
      // as written, so that reports can show it while FindDpcmRecording passes over it.
      notes_.Say(file_line, "cannot use " + *opened + ": " + read.refusal);
    } else {
      block_.file_name = *opened;
      // Missing frames are tested first, so a file with neither frames nor a rate counts as
      // kNoSound.
      block_.fault = block_.frames.empty()       ? RecordingFault::kNoSound
                     : block_.sample_rate == 0 ? RecordingFault::kNoRate
                                               : RecordingFault::kNone;
    }
  }
  // Keys are equal only when address, length and bank all agree, with a setting left out differing
  // from one given: "$C000" and "$C000" with bank 2 stay side by side. The later block wins even
  // if its file could not be read, and it takes the earlier one's index in the list.
  for (DpcmRecording& earlier : set_.dpcm) {
    if (earlier.key != block_.key) continue;
    notes_.Say(line, what + " takes the place of the one closed on line " + std::to_string(earlier.line));
    earlier = std::move(block_);
    return;
  }
  set_.dpcm.push_back(std::move(block_));
}

}  // namespace chiptape
