// The instrument configuration loader's pass: one pass over the file's bytes
// through a 16-state machine that finds the blocks and their entries (whose
// effects are in config_entries.cpp and dpcm_entries.cpp), with a line for
// each thing in the file that it cannot use as written. A wave block and a
// dpcm block have the same shape, a word naming it before its "{", and share
// their states. A "#" where a top-level word or a block's key would start
// comments out the rest of its line.
#include "instruments/instrument_config.h"

#include <algorithm>
#include <cstring>

#include "common/read_file.h"
#include "instruments/config_entries.h"
#include "instruments/dpcm_entries.h"
#include "instruments/config_numbers.h"
#include "instruments/instrument_set.h"
#include "instruments/wav_reader.h"

namespace chiptape {

namespace {

constexpr size_t kTokenLimit = 256;  // a token this long ends the load

// Where the pass is. A state that waits for a token comes just before the
// state that reads it; the two brace states skip single characters up to the
// "{" that opens their block.
enum class State {
  kOutside,            // between top-level items
  kOutsideWord,        // in a top-level word
  kAwaitWaveNumber,    // after "wave" (or "dpcm": its address)
  kWaveNumber,
  kAwaitWaveBrace,     // after the wave number (or the address)
  kAwaitWaveKey,       // in a wave (or dpcm) block, before a key or "}"
  kWaveKey,
  kAwaitWaveValue,
  kWaveValue,
  kAwaitMappingBrace,  // after "mapping"
  kAwaitMappingKey,    // in the mapping block, before a key or "}"
  kMappingKey,
  kAwaitMappingValue,
  kMappingValue,
  kAwaitSlotCount,     // after "slots:"
  kSlotCount,
};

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

class ConfigPass {
 public:
  ConfigPass(const std::string& config_name, const std::string& folder, InstrumentSet& set,
             std::vector<std::string>* diagnostics, WaveFileFetcher fetch)
      : set_(set), notes_(config_name, diagnostics), waves_(folder, fetch, set, notes_),
        dpcm_blocks_(folder, fetch, set, notes_) {}

  void Run(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') {
        in_comment_ = false;
      } else if (in_comment_) {
        continue;
      }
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
      case State::kSlotCount:
        return true;
      case State::kOutside:
      case State::kAwaitSlotCount:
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
      case State::kOutside: StartWord(c, State::kOutsideWord); return true;
      case State::kAwaitWaveNumber: StartToken(c, State::kWaveNumber); return true;
      case State::kAwaitWaveKey: StartWord(c, State::kWaveKey); return true;
      case State::kAwaitWaveValue: StartToken(c, State::kWaveValue); return true;
      case State::kAwaitMappingKey: StartWord(c, State::kMappingKey); return true;
      case State::kAwaitMappingValue: StartToken(c, State::kMappingValue); return true;
      case State::kAwaitSlotCount: StartToken(c, State::kSlotCount); return true;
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
      case State::kSlotCount:
        return ExtendToken(c);
    }
    return true;
  }

  // Where a top-level word or a key may start, "#" starts a comment instead.
  // Values are left alone, so a file name may begin with "#".
  void StartWord(uint8_t c, State token_state) {
    if (c == '#') {
      in_comment_ = true;
      return;
    }
    StartToken(c, token_state);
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
      notes_.Say(token_line_, "a word of " + std::to_string(kTokenLimit) +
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
        if (dpcm_) {
          dpcm_blocks_.Store(dpcm_key_, token, token_line_);
        } else {
          waves_.Store(wave_key_, token, token_line_);
        }
        state_ = State::kAwaitWaveKey;
        return;
      case State::kMappingKey:
        EndMappingKey(token);
        return;
      case State::kMappingValue:
        StoreMappingValue(set_.map, mapping_entry_, token, token_line_, set_.slot_count, notes_);
        state_ = State::kAwaitMappingKey;
        return;
      case State::kSlotCount:
        EndSlotCount(token);
        return;
      case State::kOutside:
      case State::kAwaitSlotCount:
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
    if (std::strcmp(token, "slots:") == 0) {
      notes_.SaySkippedWords();
      item_line_ = token_line_;
      state_ = State::kAwaitSlotCount;
      return;
    }
    dpcm_ = std::strcmp(token, "dpcm") == 0;
    const bool wave = dpcm_ || std::strcmp(token, "wave") == 0;
    if (!wave && std::strcmp(token, "mapping") != 0) {
      notes_.SkipWord(token, token_line_);
      state_ = State::kOutside;
      return;
    }
    notes_.SaySkippedWords();
    item_ = token;
    item_line_ = token_line_;
    brace_note_.clear();
    brace_skipped_ = false;
    state_ = wave ? State::kAwaitWaveNumber : State::kAwaitMappingBrace;
  }

  // "slots: N" before any block: the file addresses slots 0 to N - 1, and
  // its wave numbers and mapping values mean the slots they name.
  void EndSlotCount(const char* token) {
    state_ = State::kOutside;
    const ConfigInteger count = ReadConfigInteger(token);
    if (blocks_opened_ > 0) {
      notes_.Say(item_line_, "\"slots:\" after a block is ignored: it belongs before the first one");
    } else if (!IsWholeNumber(token) || !count.fits || count.value < 1 || count.value > kWaveSlots) {
      notes_.Say(item_line_, std::string("slots: ") + token + " is not a count 1-" + std::to_string(kWaveSlots) +
                                 "; the file addresses the first " + std::to_string(set_.slot_count));
    } else {
      set_.slot_count = count.value;
      slots_counted_ = true;
    }
  }

  void EndWaveNumber(const char* token) {
    if (dpcm_) {
      EndDpcmAddress(token);
      return;
    }
    const ConfigInteger number = ReadConfigInteger(token);
    // A file with no "slots:" line takes the low three bits, as every set's
    // loader always has: the same as reducing the 8-bit number by 8 until it
    // is at most 7.
    if (!slots_counted_) {
      wave_slot_ = static_cast<int>(number.low_bits & 7);
    } else {
      wave_slot_ = number.fits && number.value >= 0 && number.value < set_.slot_count ? number.value : -1;
    }
    item_ = std::string("wave ") + token;
    if (slots_counted_ && wave_slot_ < 0 && token[0] != '{') {
      notes_.Say(token_line_, std::string("wave ") + token + " is not a slot 0-" +
                                  std::to_string(set_.slot_count - 1) + "; the block is not loaded");
    }
    if (token[0] == '{') {
      brace_note_ = "a \"{\" needs a wave number before it, so it is read as 0";
    } else if (std::strchr(token, '{') != nullptr) {
      brace_note_ = "a \"{\" needs white space before it";
    } else if (!IsWholeNumber(token)) {
      notes_.Say(token_line_, std::string("wave number \"") + token +
                                  "\" is not a whole number; the block loads into slot " +
                                  std::to_string(wave_slot_));
    } else if (!slots_counted_ && (!number.fits || number.value < 0 || number.value >= kClassicWaveSlots)) {
      notes_.Say(token_line_, std::string("wave number ") + token + " is not a slot 0-7; the block loads into slot " +
                                  std::to_string(wave_slot_));
    }
    state_ = State::kAwaitWaveBrace;
  }

  void EndDpcmAddress(const char* token) {
    item_ = std::string("dpcm ") + token;
    if (token[0] == '{') {
      brace_note_ = "a \"{\" needs a sample's address before it";
    } else if (std::strchr(token, '{') != nullptr) {
      brace_note_ = "a \"{\" needs white space before it";
    }
    dpcm_blocks_.Name(token, token_line_);
    state_ = State::kAwaitWaveBrace;
  }

  // What the entries of the block opening now go to, in words.
  std::string Target(bool wave) const {
    if (!wave) return "the mapping";
    return dpcm_ ? "the dpcm block, which is skipped" : "slot " + std::to_string(wave_slot_);
  }

  // At the "{" that a wave number, a dpcm address or "mapping" waits for.
  void OpenBlock() {
    const bool wave = state_ == State::kAwaitWaveBrace;
    if (brace_skipped_ || !brace_note_.empty()) {
      const std::string target = Target(wave);
      notes_.Say(item_line_, BraceProblem() + "everything up to the \"{\" on line " + std::to_string(line_) +
                                 " is skipped, and the entries after it go to " + target);
    }
    ++blocks_opened_;
    block_line_ = line_;
    if (wave && dpcm_) {
      // Entries after a "{" that came late belong to no address that was written.
      if (brace_skipped_ || !brace_note_.empty()) dpcm_blocks_.Name("{", item_line_);
      dpcm_blocks_.Open();
    } else if (wave) {
      waves_.Open();
    }
    state_ = wave ? State::kAwaitWaveKey : State::kAwaitMappingKey;
  }

  // The start of a line (about item_line_) on a wave number, a dpcm address or "mapping" that
  // no "{" follows as it should.
  std::string BraceProblem() const {
    return "\"" + item_ + "\"" +
           (brace_note_.empty() ? " is not followed by \"{\"; " : ": " + brace_note_ + "; ");
  }

  void SayWhatTheEndLeavesOpen() {
    notes_.SaySkippedWords();
    switch (state_) {
      case State::kAwaitWaveNumber:
        notes_.Say(item_line_, dpcm_ ? "\"dpcm\" is not followed by an address and a \"{\" before the end of the file"
                                     : "\"wave\" is not followed by a number and a \"{\" before the end of the file");
        break;
      case State::kAwaitWaveBrace:
      case State::kAwaitMappingBrace:
        notes_.Say(item_line_, BraceProblem() + (brace_skipped_ || !brace_note_.empty()
                                                     ? "the rest of the file is skipped"
                                                     : "the file ends there"));
        break;
      case State::kAwaitWaveKey:
      case State::kAwaitWaveValue:
        notes_.Say(block_line_, "missing \"}\": the " +
                                    (dpcm_ ? "dpcm block for " + dpcm_blocks_.written()
                                           : "wave block for slot " + std::to_string(wave_slot_)) +
                                    " runs to the end of the file and is not loaded");
        break;
      case State::kAwaitMappingKey:
      case State::kAwaitMappingValue:
        notes_.Say(block_line_,
                   "missing \"}\": the mapping block runs to the end of the file; its entries are taken");
        break;
      case State::kAwaitSlotCount:
        notes_.Say(item_line_, "\"slots:\" is not followed by a count before the end of the file");
        break;
      case State::kOutside:
      case State::kOutsideWord:
      case State::kWaveNumber:
      case State::kWaveKey:
      case State::kWaveValue:
      case State::kMappingKey:
      case State::kMappingValue:
      case State::kSlotCount:
        break;  // the last token has been ended: only kOutside is left of these
    }
    if (blocks_opened_ == 0) {
      notes_.Say(1, "no \"wave\", \"dpcm\" or \"mapping\" block in the file; nothing is loaded");
    }
  }

  // In a block, "}" closes it, and a word that is not one of its keys is
  // skipped alone: the next token is a key again.
  void EndWaveKey(const char* token) {
    if (std::strcmp(token, "}") == 0) {
      if (dpcm_) {
        dpcm_blocks_.Close(token_line_);
      } else {
        waves_.Close(wave_slot_, token_line_);
      }
      state_ = State::kOutside;
    } else if (dpcm_) {
      if (const std::optional<DpcmEntryKey> key = DpcmKeyNamed(token)) {
        dpcm_key_ = *key;
        state_ = State::kAwaitWaveValue;
      } else {
        SaySkipped("dpcm");
        state_ = State::kAwaitWaveKey;
      }
    } else if (const std::optional<WaveKey> key = WaveKeyNamed(token)) {
      wave_key_ = *key;
      state_ = State::kAwaitWaveValue;
    } else {
      SaySkipped("wave");
      state_ = State::kAwaitWaveKey;
    }
  }

  void EndMappingKey(const char* token) {
    if (std::strcmp(token, "}") == 0) {
      state_ = State::kOutside;
    } else if (const std::optional<ChannelMapEntry> entry = MappingKeyNamed(token)) {
      mapping_entry_ = *entry;
      state_ = State::kAwaitMappingValue;
    } else {
      SaySkipped("mapping");
      state_ = State::kAwaitMappingKey;
    }
  }

  void SaySkipped(const char* block) {
    notes_.Say(token_line_,
               std::string("skipped \"") + token_ + "\" in a " + block + " block: not one of its keys");
  }

  InstrumentSet& set_;
  ConfigNotes notes_;
  WaveBlocks waves_;
  DpcmBlocks dpcm_blocks_;
  bool dpcm_ = false;  // the block under way (or awaited) is a dpcm block, not a wave block
  DpcmEntryKey dpcm_key_ = DpcmEntryKey::kFile;

  State state_ = State::kOutside;
  bool in_comment_ = false;  // skipping to the end of the line
  char token_[kTokenLimit + 1] = {};
  size_t token_length_ = 0;
  size_t line_ = 1;
  size_t token_line_ = 1;
  int wave_slot_ = 0;            // the open wave block's slot, -1 for none
  bool slots_counted_ = false;  // a "slots:" line has set the set's slot count
  WaveKey wave_key_ = WaveKey::kFile;
  ChannelMapEntry mapping_entry_ = ChannelMapEntry::kSquare0;

  // For the diagnostics only: nothing here changes what is loaded.
  std::string item_;        // "mapping" or "wave N" as written, waiting for its "{"
  size_t item_line_ = 1;
  std::string brace_note_;  // why no "{" came where one belongs, when the token shows it
  bool brace_skipped_ = false;  // something other than white space came before the "{"
  size_t blocks_opened_ = 0;
  size_t block_line_ = 1;   // the "{" of the open block
};

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void LoadInstrumentConfigBytes(const uint8_t* data, size_t size, const std::string& config_name,
                               const std::string& folder, InstrumentSet& set,
                               std::vector<std::string>* diagnostics, WaveFileFetcher fetch) {
  ConfigPass pass(config_name, folder, set, diagnostics, fetch);
  pass.Run(data, size);
}

ConfigLoad LoadInstrumentConfig(const char* path, InstrumentSet& set, std::vector<std::string>* diagnostics) {
  auto say = [diagnostics](const std::string& text) {
    if (diagnostics != nullptr) diagnostics->push_back(text);
  };
  auto refuse = [&](const std::string& text) {
    say(text);
    return ConfigLoad{text};
  };
  if (path == nullptr || *path == '\0') return refuse("no instrument configuration file given");
  FileBytes bytes;
  std::string error;
  // A FIFO or a device would be read as if it were the file (or block the
  // open), so only a regular file is a configuration. One byte more than is
  // used tells a file that was cut from one that fits.
  if (!ReadFileBytes(path, kMaxInstrumentConfigBytes + 1, bytes, error, true)) {
    return refuse(std::string("cannot open ") + path + ": " + error);
  }
  const size_t used = std::min(bytes.size(), kMaxInstrumentConfigBytes);
  if (bytes.size() > used) {
    say(std::string(path) + ": longer than " + std::to_string(kMaxInstrumentConfigBytes) +
        " bytes; the rest is ignored");
  }
  LoadInstrumentConfigBytes(bytes.data(), used, path, FolderOfPath(path), set, diagnostics);
  return ConfigLoad{};
}

}  // namespace chiptape
