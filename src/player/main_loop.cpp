// The loop that keeps the ring full, takes the keys and draws the window.
#include "player/main_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/stop_signals.h"
#include "sound/output_ring.h"
#include "sound/set_swap.h"

namespace chiptape {

namespace {

// Redraws at most this often (25 times a second).
constexpr uint64_t kDrawIntervalUs = 40'000;
// With no block due and no event waiting, the loop sleeps this long. A
// block lasts 11.6 ms and the ring holds eight, so the lead never runs low.
constexpr Uint32 kIdleWaitMs = 8;

uint64_t NowUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The key table names keys by SDL 1.2's symbols.
static_assert(SDLK_SPACE == ' ' && SDLK_a == 'a' && SDLK_d == 'd' && SDLK_f == 'f' && SDLK_1 == '1' &&
              SDLK_9 == '9' && SDLK_m == 'm' && SDLK_s == 's' && SDLK_l == 'l' && SDLK_r == 'r' &&
              SDLK_PLUS == '+' && SDLK_EQUALS == '=' && SDLK_MINUS == '-');
static_assert(SDLK_ESCAPE == kSymbolEscape && SDLK_TAB == kSymbolTab && SDLK_LEFT == kSymbolLeft &&
              SDLK_RIGHT == kSymbolRight && SDLK_KP_PLUS == kSymbolKeypadPlus &&
              SDLK_KP_MINUS == kSymbolKeypadMinus);

PlayerKey KeyOf(const SDL_Event& event) {
  // The close box quits as Escape does.
  if (event.type == SDL_QUIT) return PlayerKey::kEscape;
  if (event.type != SDL_KEYDOWN) return PlayerKey::kNone;
  return KeyOfSymbol(event.key.keysym.sym, (event.key.keysym.mod & KMOD_SHIFT) != 0);
}

// The wall clock's time of day, "14:02:33".
std::string ClockTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// The block the device takes next: the one heard now, give or take a block.
uint32_t HeardRingBlock(const OutputRing& ring) { return static_cast<uint32_t>(ring.BlocksPlayed() % kRingBlocks); }

}  // namespace

MainLoop::MainLoop(WindowView& view, Machine& m, OutputRing& ring, SetReload& reload,
                   std::shared_ptr<const InstrumentSet> set, bool quiet, const SongWatch* watch)
    : view_(view),
      machine_(m),
      ring_(ring),
      reload_(reload),
      set_(std::move(set)),
      set_loaded_(ClockTime()),
      quiet_(quiet),
      watch_(watch) {}

void MainLoop::FollowRulesWithSets(std::array<std::string, 2> sets, std::array<std::string, 2> names) {
  rule_sets_ = std::move(sets);
  rule_set_names_ = std::move(names);
}

void MainLoop::TakeReloadedSet() {
  std::optional<LoadedSet> loaded = reload_.Collect();
  if (!loaded) return;
  if (!loaded->clean()) {
    set_problem_ = loaded->diagnostics.front();
    const size_t more = loaded->diagnostics.size() - 1;
    if (more > 0) set_problem_ += " (and " + std::to_string(more) + " more)";
    // Said once: a set looked at again with the same problems says nothing new.
    if (loaded->diagnostics != said_) {
      for (const std::string& line : loaded->diagnostics) {
        std::fprintf(stderr, "chiptape: not reloaded: %s\n", line.c_str());
      }
      said_ = loaded->diagnostics;
    }
    return;
  }
  said_.clear();
  // The machine lets go of the old set here; nothing else holds it.
  SwapSet(machine_.sound, *loaded->set);
  set_ = std::move(loaded->set);
  set_loaded_ = ClockTime();
  set_problem_.clear();
}

void MainLoop::NameUnplayedSounds() {
  const std::vector<std::string> sounds = UnplayedSounds(machine_);
  unplayed_.clear();
  for (const std::string& sound : sounds) unplayed_ += (unplayed_.empty() ? "" : "; ") + sound;
  // One line on stderr, once, naming what the tune has asked for so far (the
  // window names what it asks for later); the chips the header names are
  // among the tune's warnings already.
  if (named_ || quiet_) return;
  const std::string notice = UnplayedNotice(sounds, ExpansionSoundWords(machine_));
  if (notice.empty()) return;
  std::fprintf(stderr, "chiptape: %s\n", notice.c_str());
  named_ = true;
}

void MainLoop::Draw() {
  const uint64_t now = NowUs();
  const double seconds = last_draw_us_ == 0 ? 0.0 : static_cast<double>(now - last_draw_us_) * 1e-6;
  last_draw_us_ = now;
  NameUnplayedSounds();
  const uint32_t heard = HeardRingBlock(ring_);
  const PassState& pass = machine_.pass;
  meters_.Update(pass.paused ? nullptr : &ring_.BlockPeaks(heard), seconds);

  WindowContent content;
  content.now = DescribeNowPlaying(machine_);
  content.voices = DescribeVoices(machine_);
  for (int v = 0; v < kVoiceCount; ++v) content.levels[v] = meters_.level(v);
  content.scope = pass.paused ? nullptr : ring_.FramesFrom(heard * kBlockFrames);
  content.song_frames = pass.song_frames;
  content.paused = pass.paused;
  content.smoothing = machine_.sound.smoothing != 0;
  content.muted = machine_.sound.muted;
  content.solo = pass.choices.solo;
  content.selected = SelectedVoice(pass.choices, AllVoiceBitsUnder(machine_.sound.rules, machine_.sound.chips.named));
  content.volume = ring_.Volume();
  content.repeat = pass.choices.repeat;
  content.set_loaded = set_loaded_;
  content.set_problem = set_problem_;
  content.rules = machine_.sound.rules;
  // The rules' voices, and under the console rules those of the chips the
  // tune names.
  content.voice_count = 0;
  for (const VoiceRow& row : kShownVoices) {
    if (VoiceUnder(row, machine_.sound.rules, machine_.sound.chips.named)) content.rows[content.voice_count++] = row.index;
  }
  content.unplayed = unplayed_;
  // A song that repeats (--repeat, or l) has no end to show.
  if (watch_ != nullptr && !pass.choices.repeat && watch_->end() && watch_->found_by() != nullptr)
    content.length = PlayTime(watch_->end()->frame) + " " + watch_->found_by();
  view_.Draw(content);
  if (running_) figures_.longest_draw_us = std::max(figures_.longest_draw_us, NowUs() - now);
}

LoopEnd MainLoop::Run() {
  LoopEnd end;
  running_ = true;
  bool changed = false;
  for (;;) {
    SDL_Event event;
    const bool got_event = SDL_PollEvent(&event) != 0;
    const uint64_t start = NowUs();
    const PlayerKey key = got_event ? KeyOf(event) : PlayerKey::kNone;
    if (key == PlayerKey::kReloadSet) reload_.Request();
    reload_.Poll(start);
    // A set loaded again is taken between two blocks.
    const std::string problem = set_problem_, loaded = set_loaded_;
    TakeReloadedSet();
    const bool set_changed = problem != set_problem_ || loaded != set_loaded_;
    const SoundRules rules_before = machine_.sound.rules;
    const PassResult pass = PlayerPass(machine_, ring_, key);
    if (machine_.sound.rules != rules_before && !rule_sets_[0].empty()) {
      const auto r = static_cast<size_t>(machine_.sound.rules);
      if (rule_sets_[r] != rule_sets_[1 - r]) {
        reload_.SwitchTo(rule_sets_[r]);
        view_.ShowSet(rule_set_names_[r]);
      }
    }
    if (pass.stuck != StuckRoutine::kNone) {
      end.stuck = pass.stuck;
      return end;
    }
    if (pass.quit) return end;
    if (key == PlayerKey::kPause) SDL_PauseAudio(machine_.pass.paused ? 1 : 0);
    if (StopSignal() != 0) {
      end.stop_signal = StopSignal();
      return end;
    }
    // Something to show: a key, an exposed window, sound playing, or a
    // meter still falling after a pause.
    changed = changed || set_changed || key != PlayerKey::kNone || (got_event && event.type == SDL_VIDEOEXPOSE);
    bool moving = !machine_.pass.paused;
    for (int v = 0; v < kVoiceCount; ++v) moving = moving || meters_.level(v) > 0.0f;
    if ((changed || moving) && start - last_draw_us_ >= kDrawIntervalUs) {
      Draw();
      changed = false;
    }
    ++figures_.passes;
    figures_.longest_pass_us = std::max(figures_.longest_pass_us, NowUs() - start);
    if (!got_event && pass.blocks == 0) SDL_Delay(kIdleWaitMs);
  }
}

}  // namespace chiptape
