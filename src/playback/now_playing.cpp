// Puts what is playing into words: header text, the song count, the slots
// the voices read, and what the tune asks for beyond the four voices.
#include "playback/now_playing.h"

#include <cstdio>

#include "common/shown_text.h"
#include "instruments/wave_bank.h"
#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"
#include "nsf/nsf_text.h"
#include "playback/player_loop.h"
#include "sound/output_ring.h"
#include "sound/sound_registers.h"

NowPlaying DescribeNowPlaying() {
  NowPlaying now;
  // Without a play order no tune reader has decoded the header's text.
  now.title = HeaderText(NsfImage.header + kNsfTitle);
  now.artist = HeaderText(NsfImage.header + kNsfArtist);
  now.copyright = HeaderText(NsfImage.header + kNsfCopyright);
  now.song = Player.current_song + 1u;
  now.song_count = NsfImage.header[kNsfSongCount];
  const PlayOrder* order = Player.order;
  if (order != nullptr && Player.tune < order->tune_count()) {
    // What the tune reader made of the file: NSFe and NSF2 names, and
    // strings in the code pages old rips use.
    const TuneInfo& info = order->tune(Player.tune).info;
    now.title = ControlBytesMarked(info.title);
    now.artist = ControlBytesMarked(info.artist);
    now.copyright = ControlBytesMarked(info.copyright);
    now.song_name = ControlBytesMarked(order->At(Player.position).title);
    if (order->is_playlist()) {
      now.song = Player.position + 1;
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

VoiceShown Shown(const char* name, int32_t slot) {
  VoiceShown voice{name, slot, "", IsSlotPlayable(slot)};
  if (slot >= 0 && slot < kWaveSlots) {
    const std::string& path = WaveSlotFileName[slot];
    const size_t folder = path.find_last_of('/');
    voice.file = folder == std::string::npos ? path : path.substr(folder + 1);
  }
  return voice;
}

}  // namespace

std::array<VoiceShown, kVoiceCount> DescribeVoices() {
  return {Shown("pulse 1", SoundRegisters.pulse1.slot), Shown("pulse 2", SoundRegisters.pulse2.slot),
          Shown("triangle", ChannelMap[Triangle]), Shown("noise", ChannelMap[Noise])};
}

std::vector<std::string> UnplayedSounds() {
  std::vector<std::string> sounds;
  if (TuneWroteDpcm()) sounds.push_back("DPCM samples");
  const std::string chips = ExpansionSoundWords();
  if (!chips.empty()) sounds.push_back(chips);
  return sounds;
}

std::string ExpansionSoundWords() {
  const std::string chips = ExpansionSoundNames(NsfImage.header[kNsfExpansion]);
  return chips.empty() ? "" : "expansion sound (" + chips + ")";
}
