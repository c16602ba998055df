// The recordings an instrument set plays in place of the DPCM samples a tune
// starts, each named by the sample's start address and, where needed, its
// length and the bank it comes from; and the rule that picks the recording
// for a start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chiptape {

// A DMC sample starts at $C000 + 64 A and is 16 L + 1 bytes long ($4012 A,
// $4013 L).
constexpr uint16_t kDpcmFirstAddress = 0xC000;
constexpr uint16_t kDpcmLastAddress = 0xFFC0;
constexpr uint16_t kDpcmAddressStep = 64;
constexpr uint16_t kDpcmLengthStep = 16;
constexpr uint16_t kDpcmMaxLength = 4081;
constexpr uint8_t kDpcmRateIndexes = 16;
// The most frames of a recording that are kept: 47 s at 44100 Hz.
constexpr uint32_t kMaxRecordingFrames = 1u << 21;

constexpr bool IsDpcmStartAddress(uint32_t address) {
  return address >= kDpcmFirstAddress && address <= kDpcmLastAddress && address % kDpcmAddressStep == 0;
}
constexpr bool IsDpcmLength(uint32_t length) {
  return length >= 1 && length <= kDpcmMaxLength && (length - 1) % kDpcmLengthStep == 0;
}

// Why a block's recording cannot be played; such a block is kept for the
// reports and left out of the matching.
enum class RecordingFault : uint8_t {
  kNone,
  kNoFile,   // its file could not be opened or read as a WAV file
  kNoSound,  // its file holds no frames
  kNoRate,   // its file gives a frame rate of 0
};

// What a recording is played for and how, as one dpcm block gave it.
struct DpcmKey {
  uint16_t address = kDpcmFirstAddress;
  std::optional<uint16_t> length;  // none: any length
  std::optional<uint8_t> bank;     // none: any bank
  bool operator==(const DpcmKey&) const = default;
};

struct DpcmRecording {
  DpcmKey key;
  // The rate index at which the recording plays at its own pitch; none: at
  // its own pitch at every rate.
  std::optional<uint8_t> rate;
  float volume = 1.0f;
  std::string file_name;  // as opened; as written when it could not be read
  size_t line = 0;        // the block's "}" in the configuration
  // Mono frames, signed, at sample_rate frames a second.
  std::vector<int16_t> frames;
  uint32_t sample_rate = 44100;
  RecordingFault fault = RecordingFault::kNoFile;
};

// A sample start as the DMC made it, with the bank its first byte came from.
struct DpcmStartKey {
  uint16_t address;
  uint16_t length;
  std::optional<uint8_t> bank;  // none: no bank holds it (past the file's end)
};

// The index in recordings of the playable recording for start: among the
// blocks with its address whose length and bank (when they give them) are the
// start's, the most specific: one that gives both beats one that gives the
// bank, which beats one that gives the length, which beats one that gives
// neither. -1 when none matches.
int32_t FindDpcmRecording(const std::vector<DpcmRecording>& recordings, const DpcmStartKey& start);

// "$C000, length 33, bank 2": a key in words, for reports and diagnostics.
std::string DescribeDpcmKey(const DpcmKey& key);

// A few words for a fault, as in "silent: it holds no sound".
const char* RecordingFaultText(RecordingFault fault);

}  // namespace chiptape
