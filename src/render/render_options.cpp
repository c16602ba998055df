// Parses the renderer's GNU-style command line: long options with "=VALUE" or
// a following word, clustered short flags, "-oFILE", and "--" ending options.
#include "render/render_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "render/render_option_table.h"
#include "render/reports/set_plot.h"
#include "sets/bundled_sets.h"
#include "sound/output_ring.h"
#include "sound/voice_table.h"

namespace chiptape {

namespace {



// Turns the command-line words into a RenderOptions, or into an error text or a request for help
// or the version. ParseOptions splits the words by the option table, Parser::Apply checks and
// stores one option at a time in the order given, and Parser::Finish then makes the checks that
// need several options together. The small parsers return nullopt for text they refuse, and Apply
// words the message. The outcome starts as kError, so an early return needs only the message.
// ChooseConfig, MixMuted and PlaysAtOwnRate work on the options once they are filled.
std::optional<uint64_t> ParseCount(std::string_view text, uint64_t max) {
  // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
  // 18446744073709551615, so the sum below cannot overflow before it is compared with max. Leading
  // zeros count towards the nineteen.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// Seconds as a number, or as the lines print lengths: M:SS or M:SS.ss.
std::optional<double> ParseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // For "1:30.25" the minutes are 1 and the rest "30.25" goes through this function again as a
  // plain number, giving 60 + 30.25 = 90.25. "1:5" and "1:60" are refused, and so is ":30", since
  // ParseCount takes no empty text.
  if (const size_t colon = text.find(':'); colon != std::string::npos) {
    const std::optional<uint64_t> minutes = ParseCount(text.substr(0, colon), UINT32_MAX);
    const std::string rest = text.substr(colon + 1);
    // Two digits of seconds below 60, then at most a fraction.
    if (!minutes || rest.size() < 2 || rest[0] < '0' || rest[0] > '5' || rest[1] < '0' || rest[1] > '9' ||
        (rest.size() > 2 && rest[2] != '.') || rest.find(':') != std::string::npos)
      return std::nullopt;
    // The rest holds no colon at this point, so the call goes one level deep at most.
    const std::optional<double> seconds = ParseSeconds(rest);
    if (!seconds) return std::nullopt;
    return static_cast<double>(*minutes) * 60 + *seconds;
  }
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // make a good number look refused.
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The end must be the end of the text, or "5s" would pass as 5. strtod also reads "inf" and
  // "nan", which the finite test turns away.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value) || value < 0) {
    return std::nullopt;
  }
  return value;
}

// The items are views into text, which must outlive them. Empty items are kept: an empty text
// gives one, and "8:d," gives "8:d" and "", which ParseKeys then refuses.
std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> items;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// Writes straight into the caller's result, which must outlive the parser. Apply runs once for
// each given option, then Finish once; false from either means that the error is set and parsing
// ends.
class Parser {
 public:
  explicit Parser(ParseResult& result) : result_(result), options_(result.options) {}

  // False (with result_.error set) when the value is refused.
  bool Apply(Opt id, const std::string& value) {
    switch (id) {
      case Opt::kOutput:
        if (value.empty()) return Fail("--output needs a file name");
        options_.output = value;
        return true;
      case Opt::kTrack: {
        const std::optional<uint32_t> n = ParseTrack(value);
        if (!n) return Fail(TrackError(value));
        options_.track = *n;
        return true;
      }
      case Opt::kLength: {
        // Only sets a flag. Finish refuses it beside a given length, whichever of the two came
        // first.
        if (value == "auto") {
          options_.length_auto = true;
          return true;
        }
        auto s = ParseSeconds(value);
        if (!s) return Fail("--length takes seconds (as 90, 1:30 or 1:30.25) or auto, not '" + value + "'");
        // Compared as a double before the conversion, because a value such as 1e300 would not fit
        // the integer that SecondsToFrames rounds to.
        if (*s * kOutputRate > static_cast<double>(kMaxRenderFrames)) return TooLong();
        options_.frames = SecondsToFrames(*s);
        length_given_ = true;
        return true;
      }
      case Opt::kLoops: {
        auto n = ParseCount(value, 1000);
        if (!n || *n == 0) return Fail("--loops takes how often to play a found loop, from 1, not '" + value + "'");
        options_.loops = static_cast<uint32_t>(*n);
        return true;
      }
      case Opt::kSilence:
      case Opt::kMaxLength: {
        const char* name = id == Opt::kSilence ? "--silence" : "--max-length";
        auto s = ParseSeconds(value);
        // Zero is refused here, unlike for --length, --fade and --start.
        if (!s || *s <= 0) return Fail(std::string(name) + " takes seconds (as 600 or 10:00), not '" + value + "'");
        if (*s * kOutputRate > static_cast<double>(kMaxRenderFrames)) return TooLong();
        (id == Opt::kSilence ? options_.silence_frames : options_.max_frames) = SecondsToFrames(*s);
        return true;
      }
      case Opt::kFrames: {
        // The bound lies far above kMaxRenderFrames so that a count such as 2000000000 gets past
        // it and is reported as too long for a file, not as a malformed number.
        auto n = ParseCount(value, UINT64_MAX / 10);
        if (!n) return Fail("--frames takes a whole number of frames, not '" + value + "'");
        if (*n > kMaxRenderFrames) return TooLong();
        options_.frames = *n;
        frames_given_ = true;
        return true;
      }
      case Opt::kFade: {
        auto s = ParseSeconds(value);
        if (!s) return Fail("--fade takes seconds (as 5, 0:05 or 0:05.5), not '" + value + "'");
        // A fade that is too long is cut to the limit, not refused; the comparison again comes
        // before the conversion.
        options_.fade_frames = *s * kOutputRate > static_cast<double>(kMaxRenderFrames)
                                   ? kMaxRenderFrames
                                   : SecondsToFrames(*s);
        // Tells an explicit --fade 0 from no --fade, since fade_frames is 0 in both cases.
        options_.fade_given = true;
        return true;
      }
      case Opt::kFormat:
        options_.format = AudioFormatNamed(value);
        if (!options_.format) return Fail("--format takes " + AudioFormatNames() + ", not '" + value + "'");
        return true;
      case Opt::kJobs: {
        auto n = ParseCount(value, 4096);
        if (!n || *n == 0) return Fail("--jobs takes a number of threads, not '" + value + "'");
        options_.jobs = static_cast<uint32_t>(*n);
        return true;
      }
      case Opt::kSet:
        if (!IsBundledSetName(value)) {
          return Fail("--set takes a bundled set's name (" + BundledSetNames() + "), not '" + value + "'");
        }
        options_.set_name = value;
        return true;
      case Opt::kTempo:
        if (!IsTempoWord(value)) return Fail("--tempo takes header or 720, not '" + value + "'");
        options_.header_tempo = value == kHeaderTempo;
        options_.tempo_given = true;
        return true;
      case Opt::kSound: {
        const std::optional<SoundRules> rules = SoundRulesNamed(value);
        if (!rules) return Fail("--sound takes spec or console, not '" + value + "'");
        options_.rules = *rules;
        return true;
      }
      case Opt::kNoEcho: options_.no_echo = true; return true;
      case Opt::kMute:
        return ParseVoices("--mute", value, options_.mute_mask);
      case Opt::kSolo:
        return ParseVoices("--solo", value, options_.solo_mask);
      case Opt::kStart: {
        auto s = ParseSeconds(value);
        if (!s) return Fail("--start takes a number of seconds, not '" + value + "'");
        if (*s * kOutputRate > static_cast<double>(kMaxRenderFrames)) return TooLong();
        options_.start_frames = SecondsToFrames(*s);
        return true;
      }
      case Opt::kKeys:
        return ParseKeys(value);
      case Opt::kTrace:
        if (value.empty()) return Fail("--trace needs a file name");
        options_.trace_path = value;
        return true;
      case Opt::kPlot:
        if (!PlotFormatOf(value)) return Fail("--plot writes a .png or an .svg file, not '" + value + "'");
        options_.plot_path = value;
        return true;
      case Opt::kMidi:
        if (value.empty() || value == "-") return Fail("--midi needs a file name");
        options_.midi_path = value;
        return true;
      case Opt::kPlotNotes:
        if (!PlotFormatOf(value)) return Fail("--plot-notes writes a .png or an .svg file, not '" + value + "'");
        options_.notes_plot_path = value;
        return true;
      case Opt::kAll: options_.all = true; return true;
      case Opt::kStems: options_.stems = true; return true;
      case Opt::kNoSmooth: options_.smoothing = false; return true;
      case Opt::kInfo: options_.info = true; return true;
      case Opt::kCheck: options_.check = true; return true;
      case Opt::kQuiet: options_.quiet = true; return true;
      case Opt::kJson: options_.json = true; return true;
      case Opt::kNoPlaylist: options_.no_playlist = true; return true;
      case Opt::kSfx: options_.sound_effects = true; return true;
      // Only noted here. ParseRenderOptions answers it after its loop and before Finish, so --help
      // alone does not complain of a missing tune.
      case Opt::kHelp: help_ = true; return true;
      case Opt::kVersion: version_ = true; return true;
    }
    return Fail("unhandled option");
  }

  // Returns false so that a caller can set the message and stop in one statement.
  bool Fail(const std::string& message) {
    result_.error = message;
    return false;
  }

  // The checks that need the whole command line.
  bool Finish(const std::vector<std::string>& positionals) {
    // This comes first because a refused length was not stored. With --keys and an overlong -l,
    // the later checks would say that a length is needed.
    if (too_long_) return FailTooLong();
    if (!options_.plot_path.empty() && !options_.check) return Fail("--plot goes with --check");
    if (options_.json && !options_.info) return Fail("--json goes with --info");
    if ((options_.info || options_.check) && (!options_.midi_path.empty() || !options_.notes_plot_path.empty())) {
      return Fail("--midi and --plot-notes go with a render, not with --info or --check");
    }
    // With --check alone, a single word is the CONFIG, not the tune. This returns before the
    // checks on voices, lengths and outputs, as nothing is rendered. With two words, or with
    // --info, the first word is the tune and the usual path below is taken.
    if (options_.check && !options_.info && positionals.size() <= 1) {
      // A set is checked without a tune: the one given, else a bundled one.
      if (positionals.size() == 1) options_.config_path = positionals[0];
      return true;
    }
    // The voices the default rules do not have cannot be muted under them.
    if (options_.rules != SoundRules::kConsole && (options_.mute_mask & ~AllVoiceBitsUnder(options_.rules)) != 0) {
      return Fail("--mute takes voices " + VoiceNames(options_.rules) +
                  " (dpcm and the expansion chips' voices with --sound console)");
    }
    // Checked here and not in ParseVoices, because --sound may follow --solo on the command line.
    if (options_.rules != SoundRules::kConsole && (options_.solo_mask & ~AllVoiceBitsUnder(options_.rules)) != 0) {
      return Fail("--solo takes voices " + VoiceNames(options_.rules) + " (dpcm with --sound console)");
    }
    if (positionals.empty()) return Fail("a tune is needed (an NSF, NSFe or M3U file)");
    if (positionals.size() > 2) return Fail("unexpected argument '" + positionals[2] + "'");
    options_.nsf_path = positionals[0];
    if (positionals.size() == 2) options_.config_path = positionals[1];
    // Two flags are kept so that -l and --frames can be told apart here; repeating one of them is
    // allowed and the last value holds. From here on length_given stands for both.
    if (length_given_ && frames_given_) return Fail("give --length or --frames, not both");
    options_.length_given = length_given_ || frames_given_;
    if (options_.length_auto && options_.length_given) return Fail("give --length auto or a length, not both");
    // Keys change what plays, so no length could be found for them.
    if (!options_.keys.empty() && !options_.length_given) return Fail("--keys needs a length: -l or --frames");
    if (options_.all && options_.track != 0) return Fail("--all renders every song; leave out --track");
    if (options_.output == "-" && (options_.all || options_.stems)) {
      return Fail(std::string(options_.all ? "--all" : "--stems") +
                  " writes several files; standard output can take only one");
    }
    if (options_.trace_path == "-" && (options_.output == "-" || options_.all)) {
      return Fail(options_.all ? "--all writes a trace per song; standard output can take only one"
                               : "the render and the trace cannot both go to standard output");
    }
    const bool notes = !options_.midi_path.empty() || !options_.notes_plot_path.empty();
    // "--midi a.mid" alone writes no audio; adding -o or --format brings it back. Without a notes
    // file there is always audio.
    options_.audio = !notes || !options_.output.empty() || options_.format.has_value();
    // The notes follow the song from its start as it plays without keys.
    if (notes && !options_.keys.empty()) return Fail("--keys does not go with --midi or --plot-notes");
    if (!options_.audio && (options_.stems || !options_.trace_path.empty())) {
      return Fail(std::string(options_.stems ? "--stems" : "--trace") +
                  " goes with the audio: give -o or --format beside --midi or --plot-notes");
    }
    // RenderBlocks walks the keys once from the front, so a key out of order would be pressed
    // late: "20:f,8:d" becomes 8:d, 20:f. The stable sort keeps keys of one block in the order
    // given.
    std::stable_sort(options_.keys.begin(), options_.keys.end(),
                     [](const KeyPress& a, const KeyPress& b) { return a.block < b.block; });
    return true;
  }

  bool help_ = false;
  bool version_ = false;

 private:
  // Said once the whole command line is read, so that it names the format
  // being written, whichever option names it.
  bool TooLong() {
    // Returning true lets the remaining options be read, so a later --format can still change the
    // name in the message.
    too_long_ = true;
    return true;
  }
  bool FailTooLong() {
    const AudioFormat format =
        options_.format.value_or(AudioFormatOfPath(options_.output).value_or(AudioFormat::kWav));
    std::string name;
    for (const AudioFormatEntry& entry : kAudioFormats) {
      if (entry.format == format) name = entry.name;
    }
    // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char first.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Fail("one " + name + " file takes at most " + std::to_string(kMaxRenderFrames) +
                " frames (about 6 hours)");
  }

  bool ParseVoices(const char* option, const std::string& value, uint32_t& bits) {
    for (std::string_view item : SplitList(value)) {
      const std::optional<Voice> voice = VoiceNamed(item);
      if (!voice) {
        return Fail(std::string(option) + " takes voices " + VoiceNames(SoundRules::kConsole) + " and the chips' " +
                    ExpansionVoiceNames() + ", not '" + std::string(item) + "'");
      }
      // Bits are added to those already set, so repeated options add up and a voice named twice
      // does no harm.
      bits |= VoiceBit(*voice);
    }
    return true;
  }

  bool ParseKeys(const std::string& value) {
    for (std::string_view item : SplitList(value)) {
      size_t colon = item.find(':');
      // The UINT32_MAX bound keeps the narrowing to KeyPress's 32-bit block below from losing
      // digits. An item without a colon has no block and is refused.
      auto block = colon == std::string_view::npos ? std::nullopt : ParseCount(item.substr(0, colon), UINT32_MAX);
      std::string_view key = colon == std::string_view::npos ? "" : item.substr(colon + 1);
      const PlayerKey player_key = RenderedKeyNamed(key);
      if (!block || player_key == PlayerKey::kNone) {
        return Fail("--keys takes BLOCK:KEY items with keys " + RenderedKeyNames() + " (as in 8:d,20:f), not '" +
                    std::string(item) + "'");
      }
      options_.keys.push_back(KeyPress{static_cast<uint32_t>(*block), player_key});
    }
    return true;
  }

  ParseResult& result_;
  RenderOptions& options_;
  bool length_given_ = false;
  bool frames_given_ = false;
  bool too_long_ = false;
};

}  // namespace

uint64_t SecondsToFrames(double seconds) {
  // Rounds to the nearest frame, halves upwards for the non-negative values ParseSeconds gives.
  // The caller must make sure that the product fits, as Apply does by comparing it with
  // kMaxRenderFrames first.
  return static_cast<uint64_t>(std::llround(seconds * kOutputRate));
}

// A given --tempo outweighs the rules: --tempo 720 with --sound console yields false.
bool PlaysAtOwnRate(const RenderOptions& o) { return o.tempo_given ? o.header_tempo : o.rules == SoundRules::kConsole; }

ParseResult ParseRenderOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Parser parser(result);
  const ParsedOptions parsed = ParseOptions(kRenderOptions, args);
  if (!parsed.error.empty()) {
    parser.Fail(parsed.error);
    return result;
  }
  for (const GivenOption& given : parsed.options) {
    // The first refused value ends parsing with the outcome still kError.
    if (!parser.Apply(static_cast<Opt>(given.id), given.value)) return result;
  }
  const std::vector<std::string>& positionals = parsed.operands;
  // --help and --version answer whatever else the command line holds.
  if (parser.help_) {
    result.outcome = ParseOutcome::kHelp;
    return result;
  }
  if (parser.version_) {
    result.outcome = ParseOutcome::kVersion;
    return result;
  }
  if (parser.Finish(positionals)) result.outcome = ParseOutcome::kRun;
  return result;
}

std::string ChooseConfig(RenderOptions& o) {
  // --info alone reads no configuration; --length auto renders the songs.
  if (o.info && !o.check && !o.length_auto) return "";
  const SetChoice set = ChooseSet(ProgramFolder(), o.config_path, o.set_name, SoundRulesName(o.rules));
  // An empty config is the sign of failure; o is then left unchanged and the error goes back to
  // the caller.
  if (set.config.empty()) return set.error;
  o.config_path = set.config;
  o.set_name = set.name;
  return "";
}

uint32_t MixMuted(const RenderOptions& o) {
  // A solo mask of 0 means no --solo; without that test its complement would mute every voice.
  // With --solo naming bits 0110 and --mute naming 0010, all bits but 0110 are muted and 0010 as
  // well, so only 0100 is heard.
  return o.mute_mask | (o.solo_mask != 0 ? kAllVoiceBits & ~o.solo_mask : 0);
}

OutputNaming NamingOf(const RenderOptions& o) { return OutputNaming{o.output, o.format, o.all, o.trace_path}; }

}  // namespace chiptape
