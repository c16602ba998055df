// From sources to slots, slots to files, and the report of what was written.
#include "kit/kit_run.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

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
      std::fprintf(out, "  noise, %u frames, loop %u-%u, freq_modifier %s (period 15 reads one frame an output frame)\n",
                   s.loop_end, s.loop_start, s.loop_end, FloatText(s.freq_modifier).c_str());
      continue;
    }
    std::fprintf(out, "  pitch %.2f Hz (%s, %s), %u frames a cycle at %u Hz\n", s.recorded_hz,
                 NoteName(s.recorded_hz).c_str(), s.pitch_given ? "given" : "found", s.cycle_frames,
                 kOutputRate);
    std::fprintf(out, "  %u frames, loop %u-%u (%u cycles), freq_modifier %s\n", s.loop_end,
                 s.loop_start, s.loop_end, (s.loop_end - s.loop_start) / s.cycle_frames,
                 FloatText(s.freq_modifier).c_str());
    for (const PeriodTuning& t : s.tuning)
      std::fprintf(out, "  period %u (%s, %.2f Hz): %+.2f cents%s\n", t.period,
                   NoteName(t.console_hz).c_str(), t.console_hz, t.cents,
                   t.period == options.tune_at ? " (tuned here)" : "");
  }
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
  std::vector<fs::path> outputs{folder / kConfigName};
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
    if (!EncodeWav16(m.slot.samples, kOutputRate, bytes, error) || !set.Write(m.file, bytes, error)) {
      return cannot_write(folder / m.file, error);
    }
    texts.push_back({m.slot_number, m.file, m.slot.loop_end, 0, m.slot.loop_start,
                     m.slot.loop_end, m.slot.freq_modifier});
  }
  const fs::path config = folder / kConfigName;
  if (!set.Write(kConfigName, SetConfigText(texts, map.slots), error)) return cannot_write(config, error);
  std::string failed;
  if (!set.Commit(kConfigName, failed, error)) return cannot_write(failed, error);
  std::fprintf(out, "%s: wrote %s\n", kProgram, config.c_str());
  Report(out, options, made);
  return 0;
}

int ListBundledSets(std::FILE* out) {
  for (const BundledSet& set : FindBundledSets())
    std::fprintf(out, "%s %s\n", set.name.c_str(), set.config.c_str());
  return 0;
}

}  // namespace chiptape
