// Fuzzes the configuration loader over a few WAV files served from memory
// (one of them the input itself, so its bytes also reach the WAV reader). After
// any input the map names slots 0-7 and every point lies inside its sound.
// For now it also runs the loader as it was before its states were named and
// aborts unless both leave the same bank, map, file names, diagnostics and
// fetches.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "instruments/config_numbers.h"
#include "instruments/instrument_config.h"
#include "instruments/wav_reader.h"
#include "instruments/wave_bank.h"

// The loader with numbered states, copied unchanged.
namespace numbered_states {

constexpr size_t kTokenLimit = 256;  // a token this long ends the load

enum class WaveKey { kFile, kLoopSample, kSampleStart, kLoopStart, kLoopEnd, kFreqModifier };

struct WaveKeyName {
  const char* word;
  WaveKey key;
};
constexpr WaveKeyName kWaveKeys[] = {
    {"file:", WaveKey::kFile},           {"loopsample:", WaveKey::kLoopSample},
    {"sample_start:", WaveKey::kSampleStart}, {"loop_start:", WaveKey::kLoopStart},
    {"loop_end:", WaveKey::kLoopEnd},    {"freq_modifier:", WaveKey::kFreqModifier},
};
// In ChannelMap order.
constexpr const char* kMappingKeys[kChannelMapEntries] = {
    "Square0:", "Square1:", "Square2:", "Square3:", "Triangle:", "Noise:", "NoiseRandom:"};

bool IsWhiteSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Bytes from 0x80 on count as graphic so that UTF-8 file names work.
bool StartsToken(uint8_t c) { return (c >= 0x21 && c <= 0x7E) || c >= 0x80; }

// Settings that carry over from one wave block to the next.
struct BlockSettings {
  std::string file;
  float sample_start = 0.0f;
  float loop_start = 0.5f;
  float loop_end = 1.0f;
  float freq_modifier = 1.0f;
};

class ConfigPass {
 public:
  ConfigPass(const std::string& config_name, const std::string& folder,
             std::vector<std::string>* diagnostics, WaveFileFetcher fetch)
      : config_name_(config_name), folder_(folder), diagnostics_(diagnostics), fetch_(fetch) {}

  void Run(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (!Feed(data[i])) return;
      if (data[i] == '\n') ++line_;
    }
    // The end of the file ends a token as white space would.
    if (InToken()) EndToken();
  }

 private:
  bool InToken() const {
    return state_ == 1 || state_ == 3 || state_ == 6 || state_ == 8 || state_ == 11 ||
           state_ == 13;
  }

  // Returns false when the load ends here.
  bool Feed(uint8_t c) {
    switch (state_) {
      case 0: case 2: case 5: case 7: case 10: case 12:
        if (StartsToken(c)) {
          token_[0] = static_cast<char>(c);
          token_length_ = 1;
          token_line_ = line_;
          ++state_;
        }
        return true;
      case 4: case 9:
        if (c == '{') ++state_;
        return true;
      default:
        if (IsWhiteSpace(c)) {
          EndToken();
          return true;
        }
        token_[token_length_++] = static_cast<char>(c);
        if (token_length_ == kTokenLimit) {
          Say("line " + std::to_string(token_line_) + ": a word of " +
              std::to_string(kTokenLimit) + " characters or more; the rest of the file is ignored");
          return false;
        }
        return true;
    }
  }

  void EndToken() {
    token_[token_length_] = '\0';
    const char* token = token_;
    switch (state_) {
      case 1:
        state_ = std::strcmp(token, "wave") == 0 ? 2 : std::strcmp(token, "mapping") == 0 ? 9 : 0;
        break;
      case 3:
        wave_number_ = static_cast<uint8_t>(ReadConfigInteger(token).low_bits);
        state_ = 4;
        break;
      case 6:
        if (std::strcmp(token, "}") == 0) {
          CloseWaveBlock();
          state_ = 0;
          break;
        }
        state_ = 5;
        for (const WaveKeyName& k : kWaveKeys) {
          if (std::strcmp(token, k.word) == 0) {
            wave_key_ = k.key;
            state_ = 7;
          }
        }
        if (state_ == 5) SaySkipped("wave");
        break;
      case 8:
        StoreWaveValue(token);
        state_ = 5;
        break;
      case 11:
        if (std::strcmp(token, "}") == 0) {
          state_ = 0;
          break;
        }
        state_ = 10;
        for (int entry = 0; entry < kChannelMapEntries; ++entry) {
          if (std::strcmp(token, kMappingKeys[entry]) == 0) {
            mapping_key_ = entry;
            state_ = 12;
          }
        }
        if (state_ == 10) SaySkipped("mapping");
        break;
      case 13: {
        const ConfigInteger value = ReadConfigInteger(token);
        if (value.fits && value.value >= 0 && value.value < kWaveSlots) {
          ChannelMap[mapping_key_] = value.value;
        } else {
          Say(Where() + std::string(kMappingKeys[mapping_key_]) + " " + token +
              " is not a slot 0-7; the entry keeps " + std::to_string(ChannelMap[mapping_key_]));
        }
        state_ = 10;
        break;
      }
      default:
        break;
    }
  }

  void StoreWaveValue(const char* token) {
    switch (wave_key_) {
      case WaveKey::kFile: settings_.file = token; break;
      case WaveKey::kLoopSample: break;  // every slot loops whatever it says
      case WaveKey::kSampleStart: settings_.sample_start = Fraction("sample_start:", token); break;
      case WaveKey::kLoopStart: settings_.loop_start = Fraction("loop_start:", token); break;
      case WaveKey::kLoopEnd: settings_.loop_end = Fraction("loop_end:", token); break;
      case WaveKey::kFreqModifier: {
        const float value = ReadConfigReal(token);
        if (!(value > 0.0f) || !std::isfinite(value)) {
          Say(Where() + "freq_modifier: " + token +
              " is not a positive number; a slot given it stays silent");
        }
        settings_.freq_modifier = value;
        break;
      }
    }
  }

  // Fractions are clamped to 0..1 so that every point lies inside the sound.
  float Fraction(const char* key, const char* token) {
    const float value = ReadConfigReal(token);
    if (value >= 0.0f && value <= 1.0f) return value;
    const float clamped = value > 1.0f ? 1.0f : 0.0f;  // NaN cannot occur, but would give 0
    Say(Where() + key + " " + token + " is outside 0..1; " + (clamped > 0.0f ? "1" : "0") +
        " is used");
    return clamped;
  }

  void CloseWaveBlock() {
    // The low three bits: the same as reducing the 8-bit number by 8 until it
    // is at most 7.
    const int slot = wave_number_ & 7;
    uint32_t frame_count = 0;
    if (settings_.file.empty()) {
      Say(Where() + "the wave block for slot " + std::to_string(slot) + " names no file");
    } else {
      ReadWave(slot, frame_count);
    }
    WaveSlot& target = WaveBank[slot];
    // frame_count < 2^16 and a 24-bit mantissa: the double product is exact.
    const double frames = frame_count;
    target.sample_start = static_cast<uint32_t>(frames * settings_.sample_start);
    target.loop_start = static_cast<uint32_t>(frames * settings_.loop_start);
    target.loop_end = static_cast<uint32_t>(frames * settings_.loop_end);
    target.freq_modifier = settings_.freq_modifier;
  }

  void ReadWave(int slot, uint32_t& frame_count) {
    const std::string& name = settings_.file;
    std::vector<uint8_t> bytes;
    std::string error;
    std::string opened = name;
    if (!fetch_(name, bytes, error)) {
      // Lets an instrument set be used from any working directory.
      bool found = false;
      if (name[0] != '/' && !folder_.empty()) {
        const std::string beside = folder_ + (folder_.back() == '/' ? "" : "/") + name;
        std::string ignored;
        found = fetch_(beside, bytes, ignored);
        if (found) {
          opened = beside;
        } else {
          error += " (nor as " + beside + ")";
        }
      }
      if (!found) {
        Say("cannot open " + name + ": " + error);
        return;
      }
    }
    const WaveStatus status = ReadWaveBytes(bytes.data(), bytes.size(), slot, frame_count);
    if (status != WaveStatus::kRead) {
      Say("cannot use " + opened + ": " + WaveStatusText(status));
      return;
    }
    WaveSlotFileName[slot] = opened;
  }

  std::string Where() const { return "line " + std::to_string(token_line_) + ": "; }

  void SaySkipped(const char* block) {
    Say(Where() + "skipped \"" + token_ + "\" in a " + block + " block: not one of its keys");
  }

  void Say(const std::string& text) {
    if (diagnostics_ != nullptr) diagnostics_->push_back(config_name_ + ": " + text);
  }

  const std::string& config_name_;
  const std::string& folder_;
  std::vector<std::string>* diagnostics_;
  WaveFileFetcher fetch_;

  int state_ = 0;
  char token_[kTokenLimit + 1] = {};
  size_t token_length_ = 0;
  size_t line_ = 1;
  size_t token_line_ = 1;
  uint8_t wave_number_ = 0;
  WaveKey wave_key_ = WaveKey::kFile;
  int mapping_key_ = 0;
  BlockSettings settings_;
};

}  // namespace numbered_states

namespace {

std::vector<uint8_t> input;
std::vector<std::string> fetches;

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
  fetches.push_back(path);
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

// What one load left behind.
struct Outcome {
  WaveSlot bank[kWaveSlots];
  std::string names[kWaveSlots];
  int32_t map[kChannelMapEntries];
  std::vector<std::string> diagnostics;
  std::vector<std::string> fetches;
};

// Moves the load's record into outcome and clears it for the next load.
void Keep(Outcome& outcome, std::vector<std::string>& diagnostics) {
  std::memcpy(outcome.bank, WaveBank, sizeof WaveBank);
  for (int slot = 0; slot < kWaveSlots; ++slot) outcome.names[slot] = WaveSlotFileName[slot];
  std::memcpy(outcome.map, ChannelMap, sizeof ChannelMap);
  outcome.diagnostics = std::move(diagnostics);
  outcome.fetches = std::move(fetches);
  diagnostics.clear();
  fetches.clear();
}

bool Same(const Outcome& a, const Outcome& b) {
  for (int slot = 0; slot < kWaveSlots; ++slot) {
    if (a.names[slot] != b.names[slot]) return false;
  }
  return std::memcmp(a.bank, b.bank, sizeof a.bank) == 0 &&
         std::memcmp(a.map, b.map, sizeof a.map) == 0 && a.diagnostics == b.diagnostics &&
         a.fetches == b.fetches;
}

Outcome before, after;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input.assign(data, data + size);
  std::vector<std::string> diagnostics;
  fetches.clear();
  ResetWaveBank();
  numbered_states::ConfigPass("fuzz.cfg", "set", &diagnostics, Fetch).Run(data, size);
  Keep(before, diagnostics);

  ResetWaveBank();
  LoadInstrumentConfigBytes(data, size, "fuzz.cfg", "set", &diagnostics, Fetch);
  Keep(after, diagnostics);
  if (!Same(before, after)) std::abort();
  for (int entry = 0; entry < kChannelMapEntries; ++entry) {
    if (ChannelMap[entry] < 0 || ChannelMap[entry] >= kWaveSlots) std::abort();
  }
  for (const WaveSlot& slot : WaveBank) {
    if (slot.frames > kMaxWaveFrames || slot.sample_start > slot.frames ||
        slot.loop_start > slot.frames || slot.loop_end > slot.frames) {
      std::abort();
    }
  }
  return 0;
}
