// The loader's lines and what a block's entries do to the wave bank and the
// channel map.
#include "instruments/config_entries.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "common/read_file.h"
#include "instruments/config_numbers.h"
#include "instruments/wav_reader.h"

namespace chiptape {

namespace {

// In WaveKey order; the key itself is the word with a colon after it.
constexpr const char* kWaveKeyWords[] = {"file",     "loopsample",    "sample_start", "loop_start",
                                         "loop_end", "freq_modifier", "program"};
// WordOf indexes the table by a key's value and WaveKeyNamed casts an index back to a key, so a
// new key needs its word at the same position. Only the count is checked here, not the order.
static_assert(std::size(kWaveKeyWords) == static_cast<size_t>(WaveKey::kProgram) + 1);
// General MIDI's programs as a program change sends them.
constexpr int kLastProgram = 127;

const char* WordOf(WaveKey key) { return kWaveKeyWords[static_cast<int>(key)]; }

std::string Where(size_t line) { return "line " + std::to_string(line) + ": "; }

// The index among words of the one token is the key of (the word with a
// colon written directly after it, the form of every key in a block), or -1.
template <size_t kCount>
int KeyIndex(const char* token, const char* const (&words)[kCount]) {
  // A match over the whole length proves the token has at least that many characters, so
  // token[length] can be read, and the character after it is read only once the colon is found.
  // "file:" matches; "file" and "file:x" do not.
  for (size_t k = 0; k < kCount; ++k) {
    const size_t length = std::strlen(words[k]);
    if (std::strncmp(token, words[k], length) == 0 && token[length] == ':' && token[length + 1] == '\0') {
      return static_cast<int>(k);
    }
  }
  return -1;
}

}  // namespace

// Pending skipped words are reported first, so the notes come out in the order of the lines they
// speak of.
void ConfigNotes::Say(size_t line, const std::string& text) {
  SaySkippedWords();
  Emit(Where(line) + text);
}

// Nothing is emitted here: a run of stray words collapses into one note, built from the first
// word, its line, the count and the last line.
void ConfigNotes::SkipWord(const std::string& word, size_t line) {
  if (skipped_words_ == 0) {
    first_skipped_ = word;
    first_skipped_line_ = line;
  }
  ++skipped_words_;
  last_skipped_line_ = line;
}

// Say calls this before its own note; words skipped after the last Say are reported only by a
// further call.
void ConfigNotes::SaySkippedWords() {
  if (skipped_words_ == 0) return;
  std::string text = Where(first_skipped_line_) + "skipped \"" + first_skipped_ + "\"";
  // The first word is quoted, so the count leaves it out: three skipped words give "and 2 more
  // words", two give "and 1 more word".
  if (skipped_words_ > 1) {
    text += " and " + std::to_string(skipped_words_ - 1) + " more word" +
            (skipped_words_ > 2 ? "s" : "") + " up to line " + std::to_string(last_skipped_line_);
  }
  text += " outside any block: only \"wave\", \"dpcm\" and \"mapping\" start one";
  // A token such as "wave{" is one word and so opens no block. The size test keeps the hint away
  // from a lone "{".
  if (first_skipped_.size() > 1 && first_skipped_.back() == '{') {
    text += " (a \"{\" needs white space before it)";
  }
  skipped_words_ = 0;
  // Emit and not Say, since text already begins with its line and Say would call back into this
  // function.
  Emit(text);
}

void ConfigNotes::Emit(const std::string& text) {
  // Without a diagnostics list the notes are dropped, and callers need no test of their own.
  if (diagnostics_ != nullptr) diagnostics_->push_back(config_name_ + ": " + text);
}

std::optional<WaveKey> WaveKeyNamed(const char* token) {
  const int k = KeyIndex(token, kWaveKeyWords);
  if (k < 0) return std::nullopt;
  return static_cast<WaveKey>(k);
}

std::optional<ChannelMapEntry> MappingKeyNamed(const char* token) {
  // The same match as KeyIndex, but over names held in table rows; the row number is the entry's
  // value, so the rows must keep the enum's order.
  for (int e = 0; e < kChannelMapEntries; ++e) {
    const char* name = kMapEntryRows[e].name;
    const size_t length = std::strlen(name);
    if (std::strncmp(token, name, length) == 0 && token[length] == ':' && token[length + 1] == '\0') {
      return static_cast<ChannelMapEntry>(e);
    }
  }
  return std::nullopt;
}

// Values only gather in settings_ here; the wave bank is not touched until Close.
void WaveBlocks::Store(WaveKey key, const char* token, size_t line) {
  switch (key) {
    case WaveKey::kFile:
      settings_.file = token;
      file_line_ = line;
      break;
    case WaveKey::kLoopSample: break;  // every slot loops whatever it says
    case WaveKey::kSampleStart: settings_.sample_start = Fraction(key, token, line); break;
    case WaveKey::kLoopStart: settings_.loop_start = Fraction(key, token, line); break;
    case WaveKey::kLoopEnd: settings_.loop_end = Fraction(key, token, line); break;
    case WaveKey::kFreqModifier: {
      const float value = ReadConfigReal(token);
      // Written as a negated test so that NaN is refused along with zero and negatives. The value
      // is stored even after the note.
      if (!(value > 0.0f) || !std::isfinite(value)) {
        notes_.Say(line, std::string(WordOf(key)) + ": " + token +
                             " is not a positive number; a slot given it stays silent");
      }
      settings_.freq_modifier = value;
      break;
    }
    case WaveKey::kProgram: {
      const ConfigInteger value = ReadConfigInteger(token);
      if (value.fits && value.value >= 0 && value.value <= kLastProgram) {
        settings_.program = static_cast<int>(value.value);
      } else {
        notes_.Say(line, std::string(WordOf(key)) + ": " + token +
                             " is not a General MIDI program 0-127; the slot names none");
        // A refused number, such as 128, also replaces whatever program settings_ held before.
        settings_.program = -1;
      }
      break;
    }
  }
}

// Fractions are clamped to 0..1 so that every point lies inside the sound.
float WaveBlocks::Fraction(WaveKey key, const char* token, size_t line) {
  const float value = ReadConfigReal(token);
  if (value >= 0.0f && value <= 1.0f) return value;
  const float clamped = value > 1.0f ? 1.0f : 0.0f;  // NaN cannot occur, but would give 0
  notes_.Say(line, std::string(WordOf(key)) + ": " + token + " is outside 0..1; " +
                       (clamped > 0.0f ? "1" : "0") + " is used");
  return clamped;
}

// A negative slot means there is nothing to store; the caller must keep other values within the
// bank's slots. With no file, or one that fails to load, frame_count stays 0 and the remaining
// settings are still stored.
void WaveBlocks::Close(int slot, size_t line) {
  if (slot < 0) return;
  uint32_t frame_count = 0;
  if (settings_.file.empty()) {
    notes_.Say(line, "the wave block for slot " + std::to_string(slot) + " names no file");
  } else {
    // The line of this block's "file:", or of its "}" when it inherits the name.
    ReadWave(slot, file_line_ != 0 ? file_line_ : line, frame_count);
  }
  // This must follow ReadWave: the fractions become frame positions only once the sound's length
  // is known.
  WaveSlot& target = set_.slots[slot];
  target.sample_start = FramePoint(frame_count, settings_.sample_start);
  target.loop_start = FramePoint(frame_count, settings_.loop_start);
  target.loop_end = FramePoint(frame_count, settings_.loop_end);
  target.freq_modifier = settings_.freq_modifier;
  set_.programs[slot] = settings_.program;
}

namespace {

// The file at path from fetch, or from the file system when fetch is null.
bool Fetch(WaveFileFetcher fetch, const std::string& path, FileBytes& bytes, std::string& error) {
  if (fetch == nullptr) return ReadFileBytes(path.c_str(), kMaxWaveFileBytes, bytes, error);
  std::vector<uint8_t> fetched;
  if (!fetch(path, fetched, error)) return false;
  // Reached only when the fetch succeeded; a failed one leaves bytes as it was.
  bytes.Assign(fetched.data(), fetched.size());
  return true;
}

}  // namespace

// Returns the path that opened. With folder "songs", the name "kick.wav" is tried as
// "songs/kick.wav" and then as "kick.wav"; a name starting with "/" or an empty folder leaves a
// single try, of the name itself.
std::optional<std::string> FetchBlockFile(const std::string& folder, WaveFileFetcher fetch, const std::string& name,
                                          FileBytes& bytes, ConfigNotes& notes, size_t line) {
  std::string error;
  if (name[0] != '/' && !folder.empty()) {
    const std::string inside = folder + (folder.back() == '/' ? "" : "/") + name;
    if (Fetch(fetch, inside, bytes, error)) return inside;
    // The second failure's reason is discarded, so that the note pairs the path inside the folder
    // with its own error.
    std::string ignored;
    if (Fetch(fetch, name, bytes, ignored)) return name;
    notes.Say(line, "cannot open " + inside + ": " + error + " (nor " + name + " from the working directory)");
    return std::nullopt;
  }
  if (Fetch(fetch, name, bytes, error)) return name;
  notes.Say(line, "cannot open " + name + ": " + error);
  return std::nullopt;
}

// Both early returns leave frame_count and the slot's file name untouched, so the caller's 0
// stands for a sound that did not load.
void WaveBlocks::ReadWave(int slot, size_t line, uint32_t& frame_count) {
  const std::optional<std::string> opened = FetchBlockFile(folder_, fetch_, settings_.file, bytes_, notes_, line);
  if (!opened) return;
  const WaveRead read = ReadWaveBytes(bytes_.data(), bytes_.size(), set_, slot);
  if (!read.ok()) {
    notes_.Say(line, "cannot use " + *opened + ": " + read.refusal);
    return;
  }
  // A cut sound is still used: frames counts what was kept, and the sum gives the file's full
  // length.
  if (read.frames_cut != 0) {
    notes_.Say(line, *opened + " holds " + std::to_string(read.frames + read.frames_cut) + " frames; a slot holds " +
                         std::to_string(kMaxWaveFrames) + ", so its last " + std::to_string(read.frames_cut) +
                         " are cut");
  }
  frame_count = read.frames;
  set_.file_names[slot] = *opened;
}

void StoreMappingValue(ChannelMap& map, ChannelMapEntry entry, const char* token, size_t line, int32_t slot_count,
                       ConfigNotes& notes) {
  const ConfigInteger value = ReadConfigInteger(token);
  // With a slot_count of 16, 15 is accepted and 16 refused.
  if (value.fits && value.value >= 0 && value.value < slot_count) {
    map[entry] = value.value;
    // Set even when the value equals the one already in the map, so given tells an explicit entry
    // from an untouched one.
    map.given[EntryIndex(entry)] = true;
  } else {
    notes.Say(line, std::string(EntryName(entry)) + ": " + token +
                        " is not a slot 0-" + std::to_string(slot_count - 1) + "; the entry keeps " +
                        std::to_string(map[entry]));
  }
}

}  // namespace chiptape
