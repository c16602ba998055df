// What is playing, in words, for the player's window: the tune and song, the
// time, what each voice plays, and the sounds the tune asks for that are not
// played. Read from a machine; SDL-free so tests can check it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "playback/machine.h"
#include "sound/voice_table.h"

namespace chiptape {

struct NowPlaying {
  std::string title, artist, copyright;  // UTF-8, as the tune reader read them (else the header's)
  std::string song_name;                 // the song's own name; empty when the file gives none
  uint32_t song = 1;                     // counted from 1; with a playlist, its entry
  uint32_t song_count = 0;               // as the file says; with a playlist, its entries
};

// The tune's words and the current song. The one place a song's own name
// joins them.
NowPlaying DescribeNowPlaying(const Machine& m);

// "song 3 of 12", with "past the file's last song" when song > song_count.
std::string SongLine(const NowPlaying& now);
// frames as minutes and seconds, "m:ss" (whole seconds, rounded down).
std::string PlayTime(uint64_t frames);

struct VoiceShown {
  const char* name;   // as the voice table shows it: "pulse 1", ...
  int32_t slot;       // the wave slot it reads now, or kOwnWave (the tune's own wave)
  std::string file;   // the slot's file name without its folders; empty when none
  bool playable;      // whether its slot can be played
};

// The voices in their shown order (the voice table's index).
std::array<VoiceShown, kVoiceCount> DescribeVoices(const Machine& m);

// What the tune has asked for that the rules in force do not play, each in a
// few words, in a fixed order: under the default rules "DPCM samples",
// "sweeps", "decaying envelopes", "length counters" and "the noise's short
// mode" once its writes have asked for them; "expansion sound (VRC6, FDS)"
// when the header names chips.
std::vector<std::string> UnplayedSounds(const Machine& m);
// The default rules' part of that as bits (0 under the console rules), so
// that renders on several machines can be pooled and named in the one fixed
// order.
uint32_t UnplayedConsoleSounds(const Machine& m);
// The words of each bit set, in the rows' order.
std::vector<std::string> UnplayedSoundWords(uint32_t sounds);
// The one line that names them: "this tune uses DPCM samples and sweeps,
// which only --sound console plays"; the
// expansion chips, which no rules play yet, are left out (the tune's
// warnings name them). Empty when there is nothing to name.
std::string UnplayedNotice(const std::vector<std::string>& sounds, const std::string& expansion);
// The expansion-sound entry of UnplayedSounds, or "" when the header names no
// chip. The tune's warnings say it on stderr before playing starts.
std::string ExpansionSoundWords(const Machine& m);

}  // namespace chiptape
