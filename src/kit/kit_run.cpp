// From sources to slots, slots to files, and the report of what was written.
#include "kit/kit_run.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "kit/resample.h"
#include "kit/set_folder.h"
#include "kit/sound_files.h"
#include "kit/soundfont.h"
#include "sets/bundled_sets.h"
#include "sets/set_text.h"
#include "sets/slot_maker.h"
#include "sound/output_ring.h"

namespace chiptape {

namespace {

constexpr const char* kProgram = "chiptape-kit";
constexpr const char* kConfigName = "set.cfg";
// The drum held for Noise=PROGRAM without a NOTE: the acoustic snare.
constexpr int kDefaultDrum = 38;
// Slots by voice: pulse sounds from 0 on (a pulse voice starts on slot 0),
// then the triangle's, the noise's, and one left empty for voices not given.
constexpr int kTriangleSlot = 4;
constexpr int kNoiseSlot = 5;
constexpr int kSilentSlot = 7;

struct Made {
  const KitSource* source;
  MadeSlot slot;
  int slot_number = -1;
  std::string file;  // the WAV's name inside the output folder
  std::vector<ChannelMapEntry> entries;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int DefaultNote(SetVoice voice, uint32_t tune_at) {
  if (voice == SetVoice::kNoise) return kDefaultDrum;
  return NearestMidiNote(ConsoleHz(voice, tune_at));
}

std::string SourceLabel(const KitOptions& options, const KitSource& s) {
  return std::string(EntryName(s)) + "=" + s.text +
         (options.soundfont.empty() ? "" : " (" + options.soundfont + ")");
}

bool Obtain(const KitOptions& options, const KitSource& s, Recording& recording,
            SlotRequest& request, std::string& error) {
  request.voice = VoiceOf(s.entry);
  request.tune_at = options.tune_at;
  request.rules = options.rules;
  if (options.soundfont.empty()) {
    request.given_hz = s.given_hz;
    if (!ReadRecording(s.file, recording, error)) {
      error = s.file + ": " + error;
      return false;
    }
    return true;
  }
  const int note = s.note >= 0 ? s.note : DefaultNote(request.voice, options.tune_at);
  if (request.voice != SetVoice::kNoise) request.expected_hz = 440.0 * std::exp2((note - 69) / 12.0);
  if (!RenderSoundfontNote(options.soundfont, s.program, note, request.voice == SetVoice::kNoise,
                           recording, error)) {
    error = options.soundfont + ": " + error;
    return false;
  }
  return true;
}

// Which slot each made sound goes to and which map entries name it.
void Assign(std::vector<Made>& made, ChannelMap& map) {
  Made* pulse_for[4] = {nullptr, nullptr, nullptr, nullptr};
  Made* first_pulse = nullptr;
  for (Made& m : made) {
    const KitEntry e = m.source->entry;
    m.file = Lower(EntryName(*m.source)) + ".wav";
    if (e == KitEntry::kTriangle) m.slot_number = kTriangleSlot;
    if (e == KitEntry::kNoise) m.slot_number = kNoiseSlot;
    // An expansion entry's slot is tuned as a pulse's but plays no duty.
    if (e == KitEntry::kExpansion) continue;
    if (e == KitEntry::kSquare) {
      for (Made*& p : pulse_for) p = &m;
    } else if (VoiceOf(e) == SetVoice::kPulse) {
      pulse_for[static_cast<int>(e) - static_cast<int>(KitEntry::kSquare0)] = &m;
    }
    if (VoiceOf(e) == SetVoice::kPulse && first_pulse == nullptr) first_pulse = &m;
  }
  // Duties not given play the first pulse sound given; slots in duty order,
  // so that Square0's sound is in slot 0.
  int next = 0;
  for (int d = 0; d < 4; ++d) {
    Made* m = pulse_for[d] != nullptr ? pulse_for[d] : first_pulse;
    if (m == nullptr) {
      map[SquareEntry(d)] = kSilentSlot;
      continue;
    }
    if (m->slot_number < 0) m->slot_number = next++;
    map[SquareEntry(d)] = m->slot_number;
    m->entries.push_back(SquareEntry(d));
  }
  map[ChannelMapEntry::kTriangle] = map[ChannelMapEntry::kNoise] = kSilentSlot;
  for (Made& m : made) {
    if (m.source->entry == KitEntry::kTriangle) {
      map[ChannelMapEntry::kTriangle] = m.slot_number;
      m.entries.push_back(ChannelMapEntry::kTriangle);
    }
    if (m.source->entry == KitEntry::kNoise) {
      map[ChannelMapEntry::kNoise] = m.slot_number;
      m.entries.push_back(ChannelMapEntry::kNoise);
      m.entries.push_back(ChannelMapEntry::kNoiseRandom);
    }
  }
  map[ChannelMapEntry::kNoiseRandom] = map[ChannelMapEntry::kNoise];
  // Each expansion entry a slot of its own, past the classic eight.
  int expansion_slot = kClassicWaveSlots;
  for (Made& m : made) {
    if (m.source->entry != KitEntry::kExpansion) continue;
    m.slot_number = expansion_slot++;
    map[m.source->map_entry] = m.slot_number;
    map.given[EntryIndex(m.source->map_entry)] = true;
    m.entries.push_back(m.source->map_entry);
  }
}

void Report(std::FILE* out, const KitOptions& options, const std::vector<Made>& made) {
  for (const Made& m : made) {
    std::string entries;
    for (ChannelMapEntry e : m.entries) entries += std::string(" ") + EntryName(e);
    std::fprintf(out, "slot %d: %s for%s, from %s\n", m.slot_number, m.file.c_str(),
                 entries.c_str(), SourceLabel(options, *m.source).c_str());
    const MadeSlot& s = m.slot;
    if (s.cycle_frames == 0) {
      std::fprintf(out, "  noise, %u frames, loop %u-%u, freq_modifier %s (period %u reads one frame an output frame)\n",
                   s.loop_end, s.loop_start, s.loop_end, FloatText(s.freq_modifier).c_str(),
                   NoiseTuningIndex(options.rules));
      continue;
    }
    std::fprintf(out, "  pitch %.2f Hz (%s, %s), %u frames a cycle at %u Hz\n", s.recorded_hz,
                 NoteName(s.recorded_hz).c_str(), s.pitch_given ? "given" : "found", s.cycle_frames,
                 kOutputRate);
    std::fprintf(out, "  %u frames, loop %u-%u (%u cycles), freq_modifier %s\n", s.loop_end,
                 s.loop_start, s.loop_end, (s.loop_end - s.loop_start) / s.cycle_frames,
                 FloatText(s.freq_modifier).c_str());
    for (const PeriodTuning& t : s.tuning) {
      std::fprintf(out, "  period %u (%s, %.2f Hz): %+.2f cents", t.period, NoteName(t.console_hz).c_str(),
                   t.console_hz, t.cents);
      // A console set is in tune at every period under its own rules; what
      // is worth knowing beside that is how far the players' default rules
      // put it out.
      if (options.rules == SoundRules::kConsole) {
        std::fprintf(out, " (%+.2f under --sound %s)\n", t.other_rules_cents,
                     SoundRulesName(OtherRules(options.rules)));
      } else {
        std::fprintf(out, "%s\n", t.period == options.tune_at ? " (tuned here)" : "");
      }
    }
  }
}

// The name set.cfg in folder gives the file name in samples (both as the
// command line gives them): a path relative to folder, as the loader looks
// for it first.
std::string NameFrom(const std::filesystem::path& folder, const std::filesystem::path& samples,
                     const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path from = fs::weakly_canonical(fs::absolute(folder), ignored);
  const fs::path to = fs::weakly_canonical(fs::absolute(samples), ignored) / name;
  const fs::path relative = to.lexically_relative(from);
  return (relative.empty() ? to : relative).generic_string();
}

bool HasWhiteSpace(const std::string& text) {
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c))) return true;
  return false;
}

// With --samples-from: the file that already holds m's sound, named from
// folder; false with the reason when the file is not there as this run made it.
bool SharedSample(const KitOptions& options, const Made& m, const std::string& bytes, std::string& name,
                  std::string& error) {
  const std::string path = (std::filesystem::path(options.samples_from) / m.file).string();
  std::vector<uint8_t> there;
  if (!ReadFileBytes(path.c_str(), bytes.size() + 1, there, error)) {
    error = "cannot read " + path + ": " + error;
    return false;
  }
  if (there.size() != bytes.size() || !std::equal(there.begin(), there.end(), bytes.begin(),
                                                  [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); })) {
    error = path + " is not the sound this run makes for " + SourceLabel(options, *m.source) +
            " (--samples-from names a set made from the same sources)";
    return false;
  }
  name = NameFrom(options.output, options.samples_from, m.file);
  if (HasWhiteSpace(name)) {
    error = "set.cfg cannot name " + name + ": a configuration's file names hold no white space";
    return false;
  }
  return true;
}

}  // namespace

int RunKit(const KitOptions& options, std::FILE* out, std::FILE* err) {
  std::vector<Made> made;
  for (const KitSource& s : options.sources) {
    Recording recording;
    SlotRequest request;
    std::string error;
    Made m{&s, {}, -1, {}, {}};
    if (!Obtain(options, s, recording, request, error) ||
        !MakeSlot(recording, request, SoxrResample, m.slot, error)) {
      std::fprintf(err, "%s: %s=%s: %s\n", kProgram, EntryName(s), s.text.c_str(),
                   error.c_str());
      return kKitInputFailed;
    }
    made.push_back(std::move(m));
  }
  ChannelMap map;
  Assign(made, map);

  namespace fs = std::filesystem;
  const fs::path folder(options.output);
  const bool shared = !options.samples_from.empty();
  std::vector<fs::path> outputs{folder / kConfigName};
  if (!shared)
    for (const Made& m : made) outputs.push_back(folder / m.file);
  if (!options.force) {
    for (const fs::path& p : outputs) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(p, ec))) {
        std::fprintf(err, "%s: %s exists (--force overwrites it)\n", kProgram, p.c_str());
        return kKitOutputFailed;
      }
    }
  }
  // Every file whole in a folder of its own first; a failure on the way
  // leaves the target as it was.
  SetFolder set;
  std::string error;
  if (!set.Begin(folder, error)) {
    std::fprintf(err, "%s: cannot make %s: %s\n", kProgram, folder.c_str(), error.c_str());
    return kKitOutputFailed;
  }
  auto cannot_write = [&](const fs::path& path, const std::string& reason) {
    std::fprintf(err, "%s: cannot write %s: %s\n", kProgram, path.c_str(), reason.c_str());
    return kKitOutputFailed;
  };
  std::vector<SetSlotText> texts;
  for (const Made& m : made) {
    std::string bytes;
    std::string name = m.file;
    if (!EncodeWav16(m.slot.samples, kOutputRate, bytes, error)) return cannot_write(folder / m.file, error);
    if (shared) {
      if (!SharedSample(options, m, bytes, name, error)) {
        std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
        return kKitInputFailed;
      }
    } else if (!set.Write(m.file, bytes, error)) {
      return cannot_write(folder / m.file, error);
    }
    // A soundfont's melodic program is the General MIDI program the slot
    // stands for; its drum kits stand for none.
    const bool melodic = !options.soundfont.empty() && VoiceOf(m.source->entry) != SetVoice::kNoise;
    texts.push_back({m.slot_number, name, m.slot.loop_end, 0, m.slot.loop_start, m.slot.loop_end,
                     m.slot.freq_modifier, melodic ? m.source->program : -1});
  }
  const fs::path config = folder / kConfigName;
  if (!set.Write(kConfigName, SetConfigText(texts, map.slots, options.rules), error))
    return cannot_write(config, error);
  std::string failed;
  if (!set.Commit(kConfigName, failed, error)) return cannot_write(failed, error);
  if (options.rules == SoundRules::kSpec) {
    std::fprintf(out, "%s: wrote %s\n", kProgram, config.c_str());
  } else {
    std::fprintf(out, "%s: wrote %s (tuned for --sound %s)\n", kProgram, config.c_str(),
                 SoundRulesName(options.rules));
  }
  Report(out, options, made);
  return 0;
}

int ListBundledSets(std::FILE* out) {
  for (const BundledSet& set : FindBundledSets())
    std::fprintf(out, "%s %s\n", set.name.c_str(), set.config.c_str());
  return 0;
}

}  // namespace chiptape
