// The instrument configuration loader: one pass over the file's bytes through
// a 14-state machine, filling the wave bank and the channel map, with a line
// for each thing in the file that it cannot use as written.
#include "instruments/instrument_config.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "common/read_file.h"
#include "instruments/config_numbers.h"
#include "instruments/wav_reader.h"
#include "instruments/wave_bank.h"

namespace {

constexpr size_t kTokenLimit = 256;  // a token this long ends the load

// Where the pass is. A state that waits for a token comes just before the
// state that reads it; the two brace states skip single characters up to the
// "{" that opens their block.
enum class State {
  kOutside,            // between top-level items
  kOutsideWord,        // in a top-level word
  kAwaitWaveNumber,    // after "wave"
  kWaveNumber,
  kAwaitWaveBrace,     // after the wave number
  kAwaitWaveKey,       // in a wave block, before a key or "}"
  kWaveKey,
  kAwaitWaveValue,
  kWaveValue,
  kAwaitMappingBrace,  // after "mapping"
  kAwaitMappingKey,    // in the mapping block, before a key or "}"
  kMappingKey,
  kAwaitMappingValue,
  kMappingValue,
};

enum class WaveKey { kFile, kLoopSample, kSampleStart, kLoopStart, kLoopEnd, kFreqModifier };
// In WaveKey order; the key itself is the word with a colon after it.
constexpr const char* kWaveKeyWords[] = {"file",       "loopsample", "sample_start",
                                         "loop_start", "loop_end",   "freq_modifier"};
constexpr int kWaveKeys = static_cast<int>(WaveKey::kFreqModifier) + 1;
static_assert(std::size(kWaveKeyWords) == kWaveKeys);

const char* WordOf(WaveKey key) { return kWaveKeyWords[static_cast<int>(key)]; }

// Whether token is word with a colon written directly after it, the form of
// every key in a block.
bool IsKey(const char* token, const char* word) {
  const size_t length = std::strlen(word);
  return std::strncmp(token, word, length) == 0 && token[length] == ':' &&
         token[length + 1] == '\0';
}

bool IsWhiteSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Bytes from 0x80 on count as graphic so that UTF-8 file names work.
bool StartsToken(uint8_t c) { return (c >= 0x21 && c <= 0x7E) || c >= 0x80; }

// An optional sign and decimal digits, and nothing else.
bool IsWholeNumber(const char* token) {
  const char* digits = token[0] == '+' || token[0] == '-' ? token + 1 : token;
  if (*digits == '\0') return false;
  for (; *digits != '\0'; ++digits) {
    if (*digits < '0' || *digits > '9') return false;
  }
  return true;
}

bool FetchFromDisk(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  return ReadFileBytes(path.c_str(), kMaxWaveFileBytes, bytes, error);
}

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
    SayWhatTheEndLeavesOpen();
  }

 private:
  // Whether the pass is inside a token, whose end acts.
  bool InToken() const {
    switch (state_) {
      case State::kOutsideWord:
      case State::kWaveNumber:
      case State::kWaveKey:
      case State::kWaveValue:
      case State::kMappingKey:
      case State::kMappingValue:
        return true;
      case State::kOutside:
      case State::kAwaitWaveNumber:
      case State::kAwaitWaveBrace:
      case State::kAwaitWaveKey:
      case State::kAwaitWaveValue:
      case State::kAwaitMappingBrace:
      case State::kAwaitMappingKey:
      case State::kAwaitMappingValue:
        return false;
    }
    return false;
  }

  // Returns false when the load ends here.
  bool Feed(uint8_t c) {
    switch (state_) {
      case State::kOutside: StartToken(c, State::kOutsideWord); return true;
      case State::kAwaitWaveNumber: StartToken(c, State::kWaveNumber); return true;
      case State::kAwaitWaveKey: StartToken(c, State::kWaveKey); return true;
      case State::kAwaitWaveValue: StartToken(c, State::kWaveValue); return true;
      case State::kAwaitMappingKey: StartToken(c, State::kMappingKey); return true;
      case State::kAwaitMappingValue: StartToken(c, State::kMappingValue); return true;
      case State::kAwaitWaveBrace:
      case State::kAwaitMappingBrace:
        if (c == '{') {
          OpenBlock();
        } else if (!IsWhiteSpace(c)) {
          brace_skipped_ = true;
        }
        return true;
      case State::kOutsideWord:
      case State::kWaveNumber:
      case State::kWaveKey:
      case State::kWaveValue:
      case State::kMappingKey:
      case State::kMappingValue:
        return ExtendToken(c);
    }
    return true;
  }

  // A byte that cannot start a token is skipped.
  void StartToken(uint8_t c, State token_state) {
    if (!StartsToken(c)) return;
    token_[0] = static_cast<char>(c);
    token_length_ = 1;
    token_line_ = line_;
    state_ = token_state;
  }

  // Returns false when the load ends here.
  bool ExtendToken(uint8_t c) {
    if (IsWhiteSpace(c)) {
      EndToken();
      return true;
    }
    token_[token_length_++] = static_cast<char>(c);
    if (token_length_ == kTokenLimit) {
      Say("line " + std::to_string(token_line_) + ": a word of " + std::to_string(kTokenLimit) +
          " characters or more; the rest of the file is ignored");
      return false;
    }
    return true;
  }

  // Acts on the token just read, in the state that read it.
  void EndToken() {
    token_[token_length_] = '\0';
    const char* token = token_;
    switch (state_) {
      case State::kOutsideWord:
        EndOutsideWord(token);
        return;
      case State::kWaveNumber:
        EndWaveNumber(token);
        return;
      case State::kWaveKey:
        EndWaveKey(token);
        return;
      case State::kWaveValue:
        StoreWaveValue(token);
        state_ = State::kAwaitWaveKey;
        return;
      case State::kMappingKey:
        EndMappingKey(token);
        return;
      case State::kMappingValue:
        StoreMappingValue(token);
        state_ = State::kAwaitMappingKey;
        return;
      case State::kOutside:
      case State::kAwaitWaveNumber:
      case State::kAwaitWaveBrace:
      case State::kAwaitWaveKey:
      case State::kAwaitWaveValue:
      case State::kAwaitMappingBrace:
      case State::kAwaitMappingKey:
      case State::kAwaitMappingValue:
        return;  // no token is read in these
    }
  }

  void EndOutsideWord(const char* token) {
    const bool wave = std::strcmp(token, "wave") == 0;
    if (!wave && std::strcmp(token, "mapping") != 0) {
      if (skipped_words_ == 0) {
        first_skipped_ = token;
        first_skipped_line_ = token_line_;
      }
      ++skipped_words_;
      last_skipped_line_ = token_line_;
      state_ = State::kOutside;
      return;
    }
    SaySkippedWords();
    item_ = token;
    item_line_ = token_line_;
    brace_note_.clear();
    brace_skipped_ = false;
    state_ = wave ? State::kAwaitWaveNumber : State::kAwaitMappingBrace;
  }

  void EndWaveNumber(const char* token) {
    const ConfigInteger number = ReadConfigInteger(token);
    wave_number_ = static_cast<uint8_t>(number.low_bits);
    item_ = std::string("wave ") + token;
    if (token[0] == '{') {
      brace_note_ = "a \"{\" needs a wave number before it, so it is read as 0";
    } else if (std::strchr(token, '{') != nullptr) {
      brace_note_ = "a \"{\" needs white space before it";
    } else if (!IsWholeNumber(token)) {
      Say(Where() + "wave number \"" + token + "\" is not a whole number; the block loads into slot " +
          std::to_string(wave_number_ & 7));
    }
    state_ = State::kAwaitWaveBrace;
  }

  // At the "{" that a wave number or "mapping" waits for.
  void OpenBlock() {
    const bool wave = state_ == State::kAwaitWaveBrace;
    if (brace_skipped_ || !brace_note_.empty()) {
      Say(BraceProblem() + "everything up to the \"{\" on line " + std::to_string(line_) +
          " is skipped, and the entries after it go to " +
          (wave ? "slot " + std::to_string(wave_number_ & 7) : std::string("the mapping")));
    }
    ++blocks_opened_;
    block_line_ = line_;
    file_line_ = 0;
    state_ = wave ? State::kAwaitWaveKey : State::kAwaitMappingKey;
  }

  // The start of a line about a wave number or "mapping" that no "{" follows
  // as it should.
  std::string BraceProblem() const {
    return Where(item_line_) + "\"" + item_ + "\"" +
           (brace_note_.empty() ? " is not followed by \"{\"; " : ": " + brace_note_ + "; ");
  }

  void SayWhatTheEndLeavesOpen() {
    SaySkippedWords();
    switch (state_) {
      case State::kAwaitWaveNumber:
        Say(Where(item_line_) + "\"wave\" is not followed by a number and a \"{\" before the end of the file");
        break;
      case State::kAwaitWaveBrace:
      case State::kAwaitMappingBrace:
        Say(BraceProblem() + (brace_skipped_ || !brace_note_.empty() ? "the rest of the file is skipped"
                                                                    : "the file ends there"));
        break;
      case State::kAwaitWaveKey:
      case State::kAwaitWaveValue:
        Say(Where(block_line_) + "missing \"}\": the wave block for slot " +
            std::to_string(wave_number_ & 7) + " runs to the end of the file and is not loaded");
        break;
      case State::kAwaitMappingKey:
      case State::kAwaitMappingValue:
        Say(Where(block_line_) +
            "missing \"}\": the mapping block runs to the end of the file; its entries are taken");
        break;
      case State::kOutside:
      case State::kOutsideWord:
      case State::kWaveNumber:
      case State::kWaveKey:
      case State::kWaveValue:
      case State::kMappingKey:
      case State::kMappingValue:
        break;  // the last token has been ended: only kOutside is left of these
    }
    if (blocks_opened_ == 0) {
      Say(Where(1) + "no \"wave\" or \"mapping\" block in the file; nothing is loaded");
    }
  }

  // One line for a run of top-level words, which are ignored.
  void SaySkippedWords() {
    if (skipped_words_ == 0) return;
    std::string text = Where(first_skipped_line_) + "skipped \"" + first_skipped_ + "\"";
    if (skipped_words_ > 1) {
      text += " and " + std::to_string(skipped_words_ - 1) + " more word" +
              (skipped_words_ > 2 ? "s" : "") + " up to line " + std::to_string(last_skipped_line_);
    }
    text += " outside any block: only \"wave\" and \"mapping\" start one";
    if (first_skipped_.size() > 1 && first_skipped_.back() == '{') {
      text += " (a \"{\" needs white space before it)";
    }
    skipped_words_ = 0;
    Emit(text);
  }

  // A word that is not a key is skipped alone: the next token is a key again.
  void EndWaveKey(const char* token) {
    if (std::strcmp(token, "}") == 0) {
      CloseWaveBlock();
      state_ = State::kOutside;
      return;
    }
    for (int k = 0; k < kWaveKeys; ++k) {
      if (IsKey(token, kWaveKeyWords[k])) {
        wave_key_ = static_cast<WaveKey>(k);
        state_ = State::kAwaitWaveValue;
        return;
      }
    }
    SaySkipped("wave");
    state_ = State::kAwaitWaveKey;
  }

  void EndMappingKey(const char* token) {
    if (std::strcmp(token, "}") == 0) {
      state_ = State::kOutside;
      return;
    }
    for (int entry = 0; entry < kChannelMapEntries; ++entry) {
      if (IsKey(token, kChannelMapEntryNames[entry])) {
        mapping_entry_ = static_cast<ChannelMapEntry>(entry);
        state_ = State::kAwaitMappingValue;
        return;
      }
    }
    SaySkipped("mapping");
    state_ = State::kAwaitMappingKey;
  }

  void StoreMappingValue(const char* token) {
    const ConfigInteger value = ReadConfigInteger(token);
    if (value.fits && value.value >= 0 && value.value < kWaveSlots) {
      ChannelMap[mapping_entry_] = value.value;
    } else {
      Say(Where() + kChannelMapEntryNames[mapping_entry_] + ": " + token +
          " is not a slot 0-7; the entry keeps " + std::to_string(ChannelMap[mapping_entry_]));
    }
  }

  void StoreWaveValue(const char* token) {
    switch (wave_key_) {
      case WaveKey::kFile:
        settings_.file = token;
        file_line_ = token_line_;
        break;
      case WaveKey::kLoopSample: break;  // every slot loops whatever it says
      case WaveKey::kSampleStart: settings_.sample_start = Fraction(wave_key_, token); break;
      case WaveKey::kLoopStart: settings_.loop_start = Fraction(wave_key_, token); break;
      case WaveKey::kLoopEnd: settings_.loop_end = Fraction(wave_key_, token); break;
      case WaveKey::kFreqModifier: {
        const float value = ReadConfigReal(token);
        if (!(value > 0.0f) || !std::isfinite(value)) {
          Say(Where() + WordOf(wave_key_) + ": " + token +
              " is not a positive number; a slot given it stays silent");
        }
        settings_.freq_modifier = value;
        break;
      }
    }
  }

  // Fractions are clamped to 0..1 so that every point lies inside the sound.
  float Fraction(WaveKey key, const char* token) {
    const float value = ReadConfigReal(token);
    if (value >= 0.0f && value <= 1.0f) return value;
    const float clamped = value > 1.0f ? 1.0f : 0.0f;  // NaN cannot occur, but would give 0
    Say(Where() + WordOf(key) + ": " + token + " is outside 0..1; " + (clamped > 0.0f ? "1" : "0") +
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
    target.sample_start = FramePoint(frame_count, settings_.sample_start);
    target.loop_start = FramePoint(frame_count, settings_.loop_start);
    target.loop_end = FramePoint(frame_count, settings_.loop_end);
    target.freq_modifier = settings_.freq_modifier;
  }

  void ReadWave(int slot, uint32_t& frame_count) {
    const std::string& name = settings_.file;
    // The line of this block's "file:", or of its "}" when it inherits the name.
    const std::string where = Where(file_line_ != 0 ? file_line_ : token_line_);
    std::vector<uint8_t> bytes;
    std::string error;
    std::string opened = name;
    // A relative name is the set's own file first, so that a file of the same
    // name in the working directory (a render's output, say) cannot take its
    // place; the working directory comes second.
    if (name[0] != '/' && !folder_.empty()) {
      opened = folder_ + (folder_.back() == '/' ? "" : "/") + name;
      if (!fetch_(opened, bytes, error)) {
        std::string ignored;
        if (!fetch_(name, bytes, ignored)) {
          Say(where + "cannot open " + opened + ": " + error + " (nor " + name +
              " from the working directory)");
          return;
        }
        opened = name;
      }
    } else if (!fetch_(name, bytes, error)) {
      Say(where + "cannot open " + name + ": " + error);
      return;
    }
    const WaveStatus status = ReadWaveBytes(bytes.data(), bytes.size(), slot, frame_count);
    if (status != WaveStatus::kRead) {
      Say(where + "cannot use " + opened + ": " + WaveStatusText(status));
      return;
    }
    WaveSlotFileName[slot] = opened;
  }

  std::string Where() const { return Where(token_line_); }
  static std::string Where(size_t line) { return "line " + std::to_string(line) + ": "; }

  void SaySkipped(const char* block) {
    Say(Where() + "skipped \"" + token_ + "\" in a " + block + " block: not one of its keys");
  }

  // Words skipped before text are said first, so the lines keep the file's order.
  void Say(const std::string& text) {
    SaySkippedWords();
    Emit(text);
  }

  void Emit(const std::string& text) {
    if (diagnostics_ != nullptr) diagnostics_->push_back(config_name_ + ": " + text);
  }

  const std::string& config_name_;
  const std::string& folder_;
  std::vector<std::string>* diagnostics_;
  WaveFileFetcher fetch_;

  State state_ = State::kOutside;
  char token_[kTokenLimit + 1] = {};
  size_t token_length_ = 0;
  size_t line_ = 1;
  size_t token_line_ = 1;
  uint8_t wave_number_ = 0;
  WaveKey wave_key_ = WaveKey::kFile;
  ChannelMapEntry mapping_entry_ = Square0;
  BlockSettings settings_;

  // For the diagnostics only: nothing here changes what is loaded.
  std::string item_;        // "mapping" or "wave N" as written, waiting for its "{"
  size_t item_line_ = 1;
  std::string brace_note_;  // why no "{" came where one belongs, when the token shows it
  bool brace_skipped_ = false;  // something other than white space came before the "{"
  size_t blocks_opened_ = 0;
  size_t block_line_ = 1;   // the "{" of the open block
  size_t file_line_ = 0;    // this block's "file:" value; 0 before one
  size_t skipped_words_ = 0;  // top-level words since the last item
  std::string first_skipped_;
  size_t first_skipped_line_ = 1;
  size_t last_skipped_line_ = 1;
};

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void LoadInstrumentConfigBytes(const uint8_t* data, size_t size, const std::string& config_name,
                               const std::string& folder, std::vector<std::string>* diagnostics,
                               WaveFileFetcher fetch) {
  ConfigPass pass(config_name, folder, diagnostics, fetch != nullptr ? fetch : FetchFromDisk);
  pass.Run(data, size);
}

ConfigFile LoadInstrumentConfig(const char* path, std::vector<std::string>* diagnostics) {
  auto say = [diagnostics](const std::string& text) {
    if (diagnostics != nullptr) diagnostics->push_back(text);
  };
  if (path == nullptr || *path == '\0') {
    say("no instrument configuration file given");
    return ConfigFile::kUnreadable;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // A FIFO or a device would be read as if it were the file (or block the
  // open), so only a regular file is a configuration. One byte more than is
  // used tells a file that was cut from one that fits.
  if (!CheckRegularFile(path, error) ||
      !ReadFileBytes(path, kMaxInstrumentConfigBytes + 1, bytes, error)) {
    say(std::string("cannot open ") + path + ": " + error);
    return ConfigFile::kUnreadable;
  }
  if (bytes.size() > kMaxInstrumentConfigBytes) {
    bytes.resize(kMaxInstrumentConfigBytes);
    say(std::string(path) + ": longer than " + std::to_string(kMaxInstrumentConfigBytes) +
        " bytes; the rest is ignored");
  }
  LoadInstrumentConfigBytes(bytes.data(), bytes.size(), path, FolderOfPath(path), diagnostics);
  return ConfigFile::kRead;
}
