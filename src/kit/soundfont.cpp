// FluidSynth as a note renderer: no audio driver, no effects, its messages kept
// for the error that explains a failure.
#include "kit/soundfont.h"

#include <fluidsynth.h>

#include <memory>
#include <vector>

#include "sound/output_ring.h"

namespace chiptape {

namespace {

constexpr int kDrumChannel = 9;
constexpr int kVelocity = 100;

void KeepMessage(int, const char* message, void* data) {
  *static_cast<std::string*>(data) = message;
}

struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

}  // namespace

bool RenderSoundfontNote(const std::string& path, int program, int note, bool drums,
                         Recording& recording, std::string& error) {
  std::string message;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, KeepMessage, &message);
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  if (!settings) {
    error = "FluidSynth cannot start";
    return false;
  }
  fluid_settings_setnum(settings.get(), "synth.sample-rate", kOutputRate);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  if (!synth) {
    error = "FluidSynth cannot start" + (message.empty() ? "" : ": " + message);
    return false;
  }
  message.clear();
  if (fluid_synth_sfload(synth.get(), path.c_str(), 1) == FLUID_FAILED) {
    error = "cannot be loaded as a soundfont" + (message.empty() ? "" : ": " + message);
    return false;
  }
  const int channel = drums ? kDrumChannel : 0;
  fluid_synth_program_change(synth.get(), channel, program);
  int font = 0, bank = 0, got = -1;
  if (fluid_synth_get_program(synth.get(), channel, &font, &bank, &got) != FLUID_OK ||
      fluid_synth_get_channel_preset(synth.get(), channel) == nullptr || got != program) {
    error = std::string("has no ") + (drums ? "drum kit " : "program ") + std::to_string(program);
    return false;
  }
  fluid_synth_noteon(synth.get(), channel, note, kVelocity);
  const int frames = static_cast<int>(kHeldSeconds * kOutputRate);
  std::vector<float> left(frames), right(frames);
  if (fluid_synth_write_float(synth.get(), frames, left.data(), 0, 1, right.data(), 0, 1) !=
      FLUID_OK) {
    error = "the note cannot be rendered" + (message.empty() ? "" : ": " + message);
    return false;
  }
  recording.rate = kOutputRate;
  recording.sound.resize(frames);
  for (int i = 0; i < frames; ++i) recording.sound[i] = 0.5f * (left[i] + right[i]);
  return true;
}

}  // namespace chiptape
