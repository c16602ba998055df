// Fuzzes the configuration loader over a few WAV files served from memory
// (one of them the input itself, so its bytes also reach the WAV reader). After
// any input the map names slots 0-7, every point lies inside its sound, every
// dpcm block kept names a sample start once, and every diagnostic is one line
// that names the file and a line of it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "max_len.h"

using namespace chiptape;

namespace {

std::vector<uint8_t> input;

std::vector<uint8_t> Wav(uint16_t channels, uint16_t bits, uint32_t data_bytes) {
  std::vector<uint8_t> b;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto id = [&](const char* s) { b.insert(b.end(), s, s + 4); };
  id("RIFF");
  put(36 + data_bytes, 4);
  id("WAVE");
  id("fmt ");
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(44100, 4);
  put(44100u * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  id("data");
  put(data_bytes, 4);
  for (uint32_t i = 0; i < data_bytes; ++i) b.push_back(static_cast<uint8_t>(i * 37));
  return b;
}

bool Fetch(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  static const std::vector<uint8_t> mono = Wav(1, 16, 2000);
  static const std::vector<uint8_t> stereo = Wav(2, 8, 30);
  static const std::vector<uint8_t> longer = Wav(1, 8, 40000);
  if (path == "a.wav") {
    bytes = mono;
  } else if (path == "b.wav") {
    bytes = stereo;
  } else if (path == "l.wav") {
    bytes = longer;
  } else if (path == "self.wav") {
    bytes = input;
  } else {
    error = "No such file or directory";
    return false;
  }
  return true;
}

bool IsLineOfTheFile(const std::string& line) {
  const std::string start = "fuzz.cfg: line ";
  if (line.compare(0, start.size(), start) != 0) return false;
  size_t i = start.size();
  if (i == line.size() || line[i] < '1' || line[i] > '9') return false;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  return line.compare(i, 2, ": ") == 0 && line.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The longest configuration the file layer reads.
  DefaultMaxLen(argc, argv, kMaxInstrumentConfigBytes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input loads into a set of its own.
  const auto set = std::make_unique<InstrumentSet>();
  input.assign(data, data + size);
  std::vector<std::string> diagnostics;
  LoadInstrumentConfigBytes(data, size, "fuzz.cfg", "set", *set, &diagnostics, Fetch);
  for (const std::string& line : diagnostics) {
    if (!IsLineOfTheFile(line)) std::abort();
  }
  // A console entry names a slot; an expansion entry a slot or none.
  for (int entry = 0; entry < kChannelMapEntries; ++entry) {
    const int32_t slot = set->map.slots[entry];
    if (!IsConsoleEntry(static_cast<ChannelMapEntry>(entry)) && slot == kUnmapped) continue;
    if (slot < 0 || slot >= kWaveSlots) std::abort();
  }
  for (const WaveSlot& slot : set->slots) {
    if (slot.frames > kMaxWaveFrames || slot.sample_start > slot.frames ||
        slot.loop_start > slot.frames || slot.loop_end > slot.frames) {
      std::abort();
    }
  }
  // Every dpcm block kept names a sample the DMC can start, once, and is
  // playable exactly when it holds a sound.
  for (size_t i = 0; i < set->dpcm.size(); ++i) {
    const DpcmRecording& r = set->dpcm[i];
    if (!IsDpcmStartAddress(r.key.address) || (r.key.length && !IsDpcmLength(*r.key.length)) ||
        r.frames.size() > kMaxRecordingFrames || (r.rate && *r.rate >= kDpcmRateIndexes) || !(r.volume >= 0.0f) ||
        (r.fault == RecordingFault::kNone) != (!r.frames.empty() && r.sample_rate > 0)) {
      std::abort();
    }
    for (size_t j = 0; j < i; ++j) {
      if (set->dpcm[j].key == r.key) std::abort();
    }
  }
  return 0;
}
