// Puts what is playing into words: header text, the song count, the slots
// the voices read, and what the tune asks for beyond the four voices.
#include "playback/now_playing.h"

#include <cstdio>

#include "common/shown_text.h"
#include "nsf/nsf_image.h"
#include "nsf/nsf_text.h"
#include "playback/play_order.h"
#include "sound/output_ring.h"
#include "sound/voices.h"

namespace chiptape {

NowPlaying DescribeNowPlaying(const Machine& m) {
  NowPlaying now;
  const uint8_t* header = m.memory.image.header;
  // Without a play order no tune reader has decoded the header's text.
  now.title = HeaderText(header + kNsfTitle);
  now.artist = HeaderText(header + kNsfArtist);
  now.copyright = HeaderText(header + kNsfCopyright);
  now.song = m.pass.current_song + 1u;
  now.song_count = header[kNsfSongCount];
  const PlayOrder* order = m.pass.order;
  if (order != nullptr && m.pass.tune < order->tune_count()) {
    // What the tune reader made of the file: NSFe and NSF2 names, and
    // strings in the code pages old rips use.
    const TuneInfo& info = order->tune(m.pass.tune).info;
    now.title = ControlBytesMarked(info.title);
    now.artist = ControlBytesMarked(info.artist);
    now.copyright = ControlBytesMarked(info.copyright);
    now.song_name = ControlBytesMarked(order->At(m.pass.position).title);
    if (order->is_playlist()) {
      now.song = m.pass.position + 1;
      now.song_count = order->size();
    }
  }
  return now;
}

std::string SongLine(const NowPlaying& now) {
  std::string line = "song " + std::to_string(now.song) + " of " + std::to_string(now.song_count);
  if (now.song > now.song_count) line += ", past the file's last song";
  return line;
}

std::string PlayTime(uint64_t frames) {
  const uint64_t seconds = frames / kOutputRate;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02u", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned>(seconds % 60));
  return text;
}

namespace {

VoiceShown Shown(const InstrumentSet& set, const char* name, int32_t slot) {
  VoiceShown voice{name, slot, "", slot == kOwnWave || IsSlotPlayable(set, slot)};
  if (slot >= 0 && slot < kWaveSlots) {
    const std::string& path = set.file_names[slot];
    const size_t folder = path.find_last_of('/');
    voice.file = folder == std::string::npos ? path : path.substr(folder + 1);
  }
  return voice;
}

// The features the bus notes under the default rules, with their words.
constexpr struct {
  uint8_t feature;
  const char* words;
} kUnplayedFeatures[] = {
    {kFeatureSweep, "sweeps"},
    {kFeatureEnvelope, "decaying envelopes"},
    {kFeatureLength, "length counters"},
    {kFeatureNoiseMode, "the noise's short mode"},
};

}  // namespace

std::array<VoiceShown, kVoiceCount> DescribeVoices(const Machine& m) {
  std::array<VoiceShown, kVoiceCount> voices;
  for (const VoiceRow& row : kShownVoices) {
    voices[row.index] = Shown(*m.sound.set, row.shown, SlotOfVoice(m.sound, static_cast<Voice>(row.index)));
  }
  return voices;
}

uint32_t UnplayedConsoleSounds(const Machine& m) {
  if (m.sound.rules != SoundRules::kSpec) return 0;
  // Bit 0 DPCM, then the features in kUnplayedFeatures' order.
  uint32_t sounds = m.memory.dpcm_written ? 1u : 0u;
  for (size_t i = 0; i < std::size(kUnplayedFeatures); ++i) {
    if (m.memory.console_features & kUnplayedFeatures[i].feature) sounds |= 2u << i;
  }
  return sounds;
}

std::vector<std::string> UnplayedSoundWords(uint32_t sounds) {
  std::vector<std::string> words;
  if (sounds & 1u) words.push_back("DPCM samples");
  for (size_t i = 0; i < std::size(kUnplayedFeatures); ++i) {
    if (sounds & (2u << i)) words.push_back(kUnplayedFeatures[i].words);
  }
  return words;
}

std::vector<std::string> UnplayedSounds(const Machine& m) {
  std::vector<std::string> sounds = UnplayedSoundWords(UnplayedConsoleSounds(m));
  // Under the console rules the six chips play; only bits 6-7 stay unplayed.
  const uint8_t expansion = m.memory.image.header[kNsfExpansion];
  const std::string chips = m.sound.rules == SoundRules::kConsole ? ExpansionSoundNames(expansion & 0xC0)
                                                                  : ExpansionSoundNames(expansion);
  if (!chips.empty()) sounds.push_back("expansion sound (" + chips + ")");
  return sounds;
}

std::string UnplayedNotice(const std::vector<std::string>& sounds, const std::string& expansion) {
  std::vector<std::string> named;
  for (const std::string& sound : sounds) {
    if (sound != expansion) named.push_back(sound);
  }
  if (named.empty()) return "";
  std::string list;
  for (size_t i = 0; i < named.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
  }
  return "this tune uses " + list + ", which only --sound console plays";
}

std::string ExpansionSoundWords(const Machine& m) {
  const std::string chips = ExpansionSoundNames(m.memory.image.header[kNsfExpansion]);
  return chips.empty() ? "" : "expansion sound (" + chips + ")";
}

}  // namespace chiptape
