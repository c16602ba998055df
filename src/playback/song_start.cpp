// A song's start on a fresh machine, and the change of song on a running one.
#include "playback/song_start.h"

#include <algorithm>

#include "nsf/nsf_image.h"
#include "playback/console_pass.h"
#include "sound/sound_start.h"
#include "tune/tune_rules.h"

namespace chiptape {

// Puts a song in place on a machine by two routes. BeginSong wipes the machine and fills it from a
// SongStart, while ChangeSong keeps it and replaces the tune image, when the tune differs, and the
// song's own counters. SwitchRules rebuilds the sound state first and then goes through
// ChangeSong. The rules in m.sound pick how init runs, so they must be set before either branch;
// only the path without console rules can report kInit here.
StuckRoutine BeginSong(Machine& m, const SongStart& start) {
  // Everything in m is lost here, so start must not point into m. RestartOf hands over a separate
  // SongStart, built before this call.
  m = Machine{};
  LoadOrderEntry(m, *start.order, start.position);
  m.sound = StartedSound(start.set != nullptr ? *start.set : EmptyInstrumentSet());
  m.sound.smoothing = start.smoothing ? 1 : 0;
  m.sound.muted = start.muted;
  m.pass.play_period = start.play_period;
  m.memory.listener = start.listener;
  m.pass.observer = start.observer;
  m.sound.rules = start.rules;
  m.sound.no_echo = start.no_echo;
  m.pass.rule_periods[static_cast<int>(start.rules)] = start.play_period;
  // The two rules index as 0 and 1, so 1 minus one gives the other. SwitchRules and RestartOf read
  // the periods back by the same index.
  m.pass.rule_periods[1 - static_cast<int>(start.rules)] = start.other_play_period;
  StuckRoutine stuck = StuckRoutine::kNone;
  if (start.rules == SoundRules::kConsole) {
    InstallDriverAddresses(m.memory);
    const PlayEntry entry = start.order->At(start.position);
    m.pass.current_song = entry.song;
    StartConsoleSong(m, entry.song, Nsf2FlagsOf(*start.order, entry.tune));
  } else {
    stuck = BeginOrder(m);
  }
  if (stuck == StuckRoutine::kNone && m.pass.observer != nullptr) m.pass.observer->SongStarted(m);
  return stuck;
}

uint8_t Nsf2FlagsOf(const PlayOrder& order, uint32_t tune) {
  if (tune >= order.tune_count()) return 0;
  return order.tune(tune).info.nsf2_flags.value_or(0);
}

StuckRoutine SwitchRules(Machine& m) {
  const SoundRules rules = m.sound.rules == SoundRules::kConsole ? SoundRules::kSpec : SoundRules::kConsole;
  // An NSF2 tune that only the console rules can run keeps playing under them.
  const PlayOrder& order = SongOrderOf(m);
  // A refusal returns before anything in m has changed. The index test comes first because an
  // order without tunes has none to ask about.
  if (m.pass.tune < order.tune_count() && !RulesRefusal(order.tune(m.pass.tune).info, rules).empty()) {
    return StuckRoutine::kNone;
  }
  // Built aside because the old state is still read for the set and the choices; whatever is not
  // copied below starts afresh.
  SoundState started = StartedSound(*m.sound.set);
  started.rules = rules;
  started.muted = m.sound.muted;
  started.no_echo = m.sound.no_echo;
  started.smoothing = m.sound.smoothing;
  started.vector_path = m.sound.vector_path;
  m.sound = started;
  m.pass.play_period = m.pass.rule_periods[static_cast<int>(rules)];
  m.pass.play_timer = 0;
  return ChangeSong(m, m.pass.position);
}

const PlayOrder& SongOrderOf(const Machine& m) {
  static const PlayOrder kLoadedFileSongs;
  return m.pass.order != nullptr ? *m.pass.order : kLoadedFileSongs;
}

uint32_t NextSongAfterEnd(const Machine& m) {
  const PlayOrder& order = SongOrderOf(m);
  uint32_t next = order.Step(m.pass.position, PlayerKey::kNextSong);
  const uint32_t count = order.tune_count() != 0 ? order.size() : m.memory.image.header[kNsfSongCount];
  // With three songs, a step to 3 becomes 0. A count of 0 is taken as 1, so the result is then 0.
  if (!order.is_playlist() && next >= std::max(count, 1u)) next = 0;
  return next;
}

StuckRoutine ChangeSong(Machine& m, uint32_t position) {
  const PlayOrder& order = SongOrderOf(m);
  const PlayEntry entry = order.At(position);
  if (entry.tune != m.pass.tune && entry.tune < order.tune_count()) {
    LoadNsfBytes(m.memory, order.tune(entry.tune).image);
    InstallDriverAddresses(m.memory);
    m.pass.tune = entry.tune;
  }
  m.pass.position = position;
  m.pass.current_song = entry.song;
  // RunAhead takes a fall in this count as the sign that another song has started.
  m.pass.song_frames = 0;
  m.pass.song_end = 0;
  if (m.sound.rules == SoundRules::kConsole) {
    StartConsoleSong(m, entry.song, Nsf2FlagsOf(order, m.pass.tune));
  } else if (StartSong(m.cpu, m.Bus(), m.pass.current_song) != TuneRun::kReturned) {
    return StuckRoutine::kInit;
  }
  if (m.pass.observer != nullptr) m.pass.observer->SongStarted(m);
  return StuckRoutine::kNone;
}

}  // namespace chiptape
