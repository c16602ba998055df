// Parsing chiptape-kit's command line: options, then ENTRY=SOURCE words.
#include "kit/kit_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "instruments/instrument_set.h"

namespace chiptape {

namespace {

// A whole number in lo..hi, written in decimal with nothing after it.
bool ReadWhole(const std::string& text, long lo, long hi, long& value) {
  // strtol itself would skip leading blanks and take a sign, so the first character must be a
  // digit: "+5", " 5" and "-1" are refused here, as is an empty text.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  // strtol sets errno when the number overflows but never clears it, so a value left from an
  // earlier call would refuse a good number.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && value >= lo && value <= hi;
}

// A finite pitch above 0 that takes up the whole text: "440" passes, "2.wav" stops at the w and
// fails, and the "inf" and "nan" that strtod accepts are refused. hz may be overwritten even when
// the answer is false.
bool ReadHz(const std::string& text, double& hz) {
  if (text.empty()) return false;
  char* end = nullptr;
  hz = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(hz) && hz > 0;
}

// The pulse duties an entry covers, as bits 0-3.
int DutiesOf(KitEntry e) {
  // Square is the four single duties together (1 + 2 + 4 + 8 = 15), so it overlaps each of them;
  // entries that are not pulses give 0 and overlap nothing.
  switch (e) {
    case KitEntry::kSquare0: return 1;
    case KitEntry::kSquare1: return 2;
    case KitEntry::kSquare2: return 4;
    case KitEntry::kSquare3: return 8;
    case KitEntry::kSquare: return 15;
    default: return 0;
  }
}

// Splits one word and fills source in the form that soundfont picks. On failure source may be half
// filled, so the caller passes a fresh one for each word.
bool ParseSource(const std::string& word, bool soundfont, KitSource& source, std::string& error) {
  // The first = splits the word, so a file name may hold more of them: Square=a=b.wav names the
  // file a=b.wav.
  const size_t equals = word.find('=');
  if (equals == std::string::npos) {
    error = "'" + word + "' is not ENTRY=" + (soundfont ? "PROGRAM[:NOTE]" : "FILE[@HZ]");
    return false;
  }
  const std::string name = word.substr(0, equals);
  const std::string value = word.substr(equals + 1);
  bool known = false;
  for (const EntryWord& w : kEntryWords)
    if (name == w.name) source.entry = w.entry, source.map_entry = w.map_entry, known = true;
  if (!known) {
    error = "unknown entry '" + name +
            "' (Square, Square0-Square3, Triangle, Noise or an expansion voice's: VRC6Pulse0-7, VRC6Saw, "
            "MMC5Pulse0-3, N163, FDS, 5BTone, VRC7Patch0-15)";
    return false;
  }
  source.text = value;
  if (soundfont) {
    const size_t colon = value.find(':');
    // A note of -1 stays when the word has no colon, and tells that none was given.
    long program = 0, note = -1;
    // Without a colon substr takes the whole value as the program. The colon test must come before
    // the second read, as npos + 1 wraps to 0 and would read the program again as the note. "0:38"
    // gives program 0 and note 38; "0:" is refused for its empty note.
    if (!ReadWhole(value.substr(0, colon), 0, 127, program) ||
        (colon != std::string::npos && !ReadWhole(value.substr(colon + 1), 0, 127, note))) {
      error = name + "=" + value + ": PROGRAM and NOTE are whole numbers 0-127";
      return false;
    }
    source.program = static_cast<int>(program);
    source.note = static_cast<int>(note);
    return true;
  }
  // The last @ starts a pitch only when a number follows it, so a file name
  // may hold one.
  source.file = value;
  const size_t at = value.rfind('@');
  double hz = 0;
  if (at != std::string::npos && ReadHz(value.substr(at + 1), hz)) {
    source.file = value.substr(0, at);
    source.given_hz = hz;
  }
  // Reached by "Square=" and also by "Square=@440", where the pitch was all there was.
  if (source.file.empty()) {
    error = name + "= names no file";
    return false;
  }
  return true;
}

}  // namespace

// Every entry but the triangle and the noise counts as a pulse here, the expansion entries
// included.
SetVoice VoiceOf(KitEntry entry) {
  if (entry == KitEntry::kTriangle) return SetVoice::kTriangle;
  if (entry == KitEntry::kNoise) return SetVoice::kNoise;
  return SetVoice::kPulse;
}

const char* EntryName(const KitSource& source) {
  // Expansion entries share one KitEntry value, so only map_entry tells them apart.
  if (source.entry == KitEntry::kExpansion) return EntryName(source.map_entry);
  for (const EntryWord& w : kEntryWords)
    if (w.entry == source.entry) return w.name;
  return "";
}

// Applies the options in the order given, a later value replacing an earlier one, and then checks
// the operands against them. On failure options keeps whatever was set before the error.
bool ParseKitOptions(int argc, const char* const* argv, KitOptions& options, std::string& error) {
  const ParsedOptions parsed = ParseOptions(kKitOptions, std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    error = parsed.error;
    return false;
  }
  for (const GivenOption& given : parsed.options) {
    switch (given.id) {
      case kKitHelp: options.help = true; break;
      case kKitVersion: options.version = true; break;
      case kKitListSets: options.list_sets = true; break;
      case kKitForce: options.force = true; break;
      case kKitOutput: options.output = given.value; break;
      case kKitSoundfont: options.soundfont = given.value; break;
      case kKitSamplesFrom: options.samples_from = given.value; break;
      case kKitSound: {
        const std::optional<SoundRules> rules = SoundRulesNamed(given.value);
        if (!rules) {
          error = "--sound takes spec or console, not '" + given.value + "'";
          return false;
        }
        options.rules = *rules;
        break;
      }
      case kKitTuneAt: {
        long period = 0;
        if (!ReadWhole(given.value, 1, kLongestPeriod, period)) {
          error = "--tune-at takes a period 1-" + std::to_string(kLongestPeriod) + ", not '" + given.value + "'";
          return false;
        }
        options.tune_at = static_cast<uint32_t>(period);
        break;
      }
    }
  }
  const std::vector<std::string>& words = parsed.operands;
  // These three need neither a folder nor entries, so they return before those checks, though a
  // wrong option value has already failed above.
  if (options.help || options.version || options.list_sets) return true;
  if (options.output.empty()) {
    error = "no output folder (-o DIR)";
    return false;
  }
  if (words.empty()) {
    error = "no ENTRY=SOURCE given";
    return false;
  }
  // What the words so far have taken: duty bits, one flag each for triangle and noise, and one
  // flag per channel map entry for the expansion voices.
  int duties = 0;
  bool triangle = false, noise = false;
  bool expansion[kChannelMapEntries] = {};
  int chips = 0;
  for (const std::string& w : words) {
    KitSource source;
    // All options have been applied by now, so --soundfont settles the form of every word.
    if (!ParseSource(w, !options.soundfont.empty(), source, error)) return false;
    const int d = DutiesOf(source.entry);
    const bool chip = source.entry == KitEntry::kExpansion;
    // After Square0 (1), Square (15) is refused as 1 & 15 is not 0, while Square1 (2) passes.
    // map_entry is used as an index only for expansion entries.
    const bool twice = (duties & d) != 0 || (source.entry == KitEntry::kTriangle && triangle) ||
                       (source.entry == KitEntry::kNoise && noise) ||
                       (chip && expansion[EntryIndex(source.map_entry)]);
    if (twice) {
      error = std::string("a voice is given twice (") + EntryName(source) + ")";
      return false;
    }
    if (chip) {
      expansion[EntryIndex(source.map_entry)] = true;
      // Counted after the check for repeats, so these are distinct entries: with 32 slots, 8 of
      // them classic, the 25th is refused.
      if (++chips > kWaveSlots - kClassicWaveSlots) {
        error = "at most " + std::to_string(kWaveSlots - kClassicWaveSlots) +
                " expansion entries: a set has slots 8-" + std::to_string(kWaveSlots - 1) + " for them";
        return false;
      }
    }
    duties |= d;
    triangle |= source.entry == KitEntry::kTriangle;
    noise |= source.entry == KitEntry::kNoise;
    options.sources.push_back(source);
  }
  return true;
}

std::string KitUsage() {
  // The option lines come from kKitOptions, the table the parser is given, so a new option shows
  // up in both.
  return "Usage: chiptape-kit [OPTION]... -o DIR ENTRY=FILE[@HZ]...\n"
         "  or:  chiptape-kit [OPTION]... -o DIR --soundfont SF2 ENTRY=PROGRAM[:NOTE]...\n"
         "  or:  chiptape-kit --list-sets\n"
         "Makes an instrument set: DIR/set.cfg and one 16-bit WAV per slot.\n"
         "\n"
         "ENTRY is Square (all four pulse duties), Square0-Square3, Triangle or Noise,\n"
         "or an expansion voice's entry (played under --sound console): VRC6Pulse0-7\n"
         "(by duty), VRC6Saw, MMC5Pulse0-3, N163, FDS, 5BTone, VRC7Patch0-15 (by\n"
         "instrument; 0 is the custom one). Expansion entries get slots from 8 on.\n"
         "FILE is a recording in any common sound format; @HZ gives its pitch instead\n"
         "of finding it. With --soundfont, PROGRAM is a General MIDI program 0-127\n"
         "(0 is the piano) and NOTE the MIDI note held (default: the voice's pitch at\n"
         "the tuning period); for Noise, PROGRAM is a drum kit (0: standard) and NOTE\n"
         "its drum (default 38, the snare).\n"
         "\n"
         "Options:\n" +
         OptionsHelp(kKitOptions) +
         "\n"
         "Exit status:\n"
         "  0  done\n"
         "  1  an input cannot be read or used\n"
         "  2  wrong command line\n"
         "  5  an output file exists (without --force) or cannot be written\n";
}

}  // namespace chiptape
