// Fuzzes the sound path: an instrument set loaded from the input (its
// configuration and two WAV files), played by a small tune whose register
// values come from the input too, a few blocks with the averaged read and a
// few with the nearest sample, through the voices, the resampler, the mixer
// and the ring, under either set of sound rules (under the console rules
// with the expansion chips the input names). The mix never leaves
// -32767..32767.
//
// Input: one byte of choices (bit 0 smoothing, bits 1-5 the console voices
// muted, bit 6 the chips' voices muted, bit 7 the console rules), 256 bytes
// of register values (the last one's low six bits the chips named), then the
// configuration's length (2 bytes) and bytes, then the first WAV's length
// (4 bytes) and bytes; the rest is the second WAV. Missing parts are empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "nsf/nsf_image.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"

#include "max_len.h"

using namespace chiptape;

namespace {

constexpr size_t kTable = 256;
constexpr int kBlocks = 6;

// The registers play writes each call, from the table at $8200 + X; X moves
// on by as many each call.
constexpr uint16_t kRegisters[] = {
    0x4000, 0x4002, 0x4003, 0x4004, 0x4006, 0x4007, 0x4008, 0x400A, 0x400B, 0x400C, 0x400E, 0x4015,
    // The chips' (written under either rules; heard under the console's when named):
    // VRC6, VRC7, FDS, MMC5, Namco 163, Sunsoft 5B.
    0x9000, 0x9001, 0x9002, 0xA000, 0xA002, 0xB000, 0xB001, 0xB002, 0x9010, 0x9030, 0x9010, 0x9030,
    0x4080, 0x4082, 0x4083, 0x4089, 0x4040, 0x4041, 0x5000, 0x5002, 0x5003, 0x5015, 0x5011,
    0xF800, 0x4800, 0xF800, 0x4800, 0xC000, 0xE000, 0xC000, 0xE000};

// init at $8000 enables every voice; play at $8006 writes the registers.
std::vector<uint8_t> Tune(const uint8_t* table, uint8_t chips) {
  std::vector<uint8_t> nsf(kNsfHeaderSize, 0);
  nsf[kNsfExpansion] = chips;
  nsf[kNsfVersion] = 1;
  nsf[kNsfSongCount] = 1;
  nsf[kNsfStartingSong] = 1;
  nsf[kNsfLoadAddress + 1] = 0x80;
  nsf[kNsfInitAddress + 1] = 0x80;
  nsf[kNsfPlayAddress] = 0x06;
  nsf[kNsfPlayAddress + 1] = 0x80;
  std::vector<uint8_t> code = {0xA9, 0x0F, 0x8D, 0x15, 0x40, 0x60, 0xA6, 0x00};
  for (size_t i = 0; i < std::size(kRegisters); ++i) {
    const uint16_t r = kRegisters[i];
    code.insert(code.end(), {0xBD, static_cast<uint8_t>(i), 0x82, 0x8D, static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8)});
  }
  code.insert(code.end(), {0xA5, 0x00, 0x18, 0x69, static_cast<uint8_t>(std::size(kRegisters)), 0x85, 0x00, 0x60});
  code.resize(0x200, 0xEA);
  code.insert(code.end(), table, table + kTable);
  // The table read past its end by X up to 255 + 11.
  code.resize(0x200 + kTable + std::size(kRegisters), 0);
  nsf.insert(nsf.end(), code.begin(), code.end());
  return nsf;
}

struct Input {
  const uint8_t* data;
  size_t size;
  std::vector<uint8_t> Take(size_t n) {
    n = std::min(n, size);
    std::vector<uint8_t> part(data, data + n);
    data += n;
    size -= n;
    return part;
  }
  uint32_t Number(size_t bytes) {
    uint32_t v = 0;
    const std::vector<uint8_t> b = Take(bytes);
    for (size_t i = 0; i < b.size(); ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return v;
  }
};

std::vector<uint8_t> first_wav, second_wav;

bool Fetch(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  if (path == "a.wav") {
    bytes = first_wav;
  } else if (path == "b.wav") {
    bytes = second_wav;
  } else {
    error = "No such file or directory";
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Room for the configuration and two WAV files that fill their slots.
  DefaultMaxLen(argc, argv, 1 + kTable + 2 + 4 + 2 * (4 * 2 * 32768 + 4096) + 4096);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint32_t choices = in.Number(1);
  std::vector<uint8_t> table = in.Take(kTable);
  table.resize(kTable, 0);
  const std::vector<uint8_t> config = in.Take(in.Number(2));
  first_wav = in.Take(in.Number(4));
  second_wav = in.Take(in.size);

  static const auto set = std::make_unique<InstrumentSet>();
  set->~InstrumentSet();
  new (set.get()) InstrumentSet();
  std::vector<std::string> diagnostics;
  LoadInstrumentConfigBytes(config.data(), config.size(), "fuzz.cfg", "", *set, &diagnostics, Fetch);

  const bool console = (choices & 0x80) != 0;
  const uint8_t chips = console ? table[kTable - 1] & 0x3F : 0;
  const PlayOrder order = PlayOrder::ForTune(LoadedTune{"fuzz.nsf", Tune(table.data(), chips), TuneInfo{}}, false);
  static const auto m = std::make_unique<Machine>();
  static const auto ring = std::make_unique<OutputRing>();
  ring->StartHandOff();
  SongStart start;
  start.order = &order;
  start.set = set.get();
  start.smoothing = (choices & 1) != 0;
  start.muted = ((choices >> 1) & 0x1F) | ((choices & 0x40) != 0 ? kAllVoiceBits & ~0x1Fu : 0);
  start.rules = console ? SoundRules::kConsole : SoundRules::kSpec;
  if (BeginSong(*m, start) != StuckRoutine::kNone) std::abort();
  uint8_t device[kBlockFrames * kDeviceFrameBytes];
  for (int block = 0; block < kBlocks; ++block) {
    // Half the blocks with the other reading, as the player's f switches it.
    const PlayerKey key = block == kBlocks / 2 ? PlayerKey::kToggleSmoothing : PlayerKey::kNone;
    AudioCallback(ring.get(), device, sizeof device);
    const uint32_t at = ring->write_index;
    if (PlayerPass(*m, *ring, key).stuck != StuckRoutine::kNone) std::abort();
    for (uint32_t i = 0; i < kBlockFrames; ++i) {
      const StereoFrame& f = *ring->FramesFrom(at + i);
      if (f.left == -32768 || f.right == -32768) std::abort();
    }
  }
  return 0;
}
