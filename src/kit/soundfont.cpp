// FluidSynth as a note renderer: no audio driver, no effects, its messages kept
// for the error that explains a failure. FluidSynth is opened by the first
// note a run renders, and stays open for the process's life.
#include "kit/soundfont.h"

#include <fluidsynth.h>

#include <memory>
#include <vector>

#include "common/loaded_library.h"
#include "sound/output_ring.h"

namespace chiptape {

namespace {

// The one list of FluidSynth functions, expanded once into the table's pointers and once into
// their lookup, so the two cannot drift apart. A new call into the library needs its name here
// first.
#define CHIPTAPE_FLUIDSYNTH_FUNCTIONS(X) \
  X(delete_fluid_settings) X(delete_fluid_synth) X(fluid_set_log_function) X(fluid_settings_setint) \
  X(fluid_settings_setnum) X(fluid_synth_get_channel_preset) X(fluid_synth_get_program) X(fluid_synth_noteon) \
  X(fluid_synth_program_change) X(fluid_synth_sfload) X(fluid_synth_write_float) X(new_fluid_settings) \
  X(new_fluid_synth)

struct FluidSynth {
  CHIPTAPE_FLUIDSYNTH_FUNCTIONS(CHIPTAPE_LIBRARY_POINTER)
};

bool FindFunctions(const LoadedLibrary& library, FluidSynth& table, std::string& error) {
  CHIPTAPE_FLUIDSYNTH_FUNCTIONS(CHIPTAPE_LIBRARY_FIND)
  return true;
}

// Null with the reason in error when FluidSynth cannot be had.
const FluidSynth* FluidSynthFunctions(std::string& error) {
  // Built by the first call only and never deleted, so the pointers that the deleters below hold
  // stay valid.
  static const LibraryFunctions<FluidSynth>* const opened =
      new LibraryFunctions<FluidSynth>(CHIPTAPE_FLUIDSYNTH_SONAME);
  if (opened->get() == nullptr) error = opened->error();
  return opened->get();
}

// Channels count from 0 here, so this is MIDI's channel 10.
constexpr int kDrumChannel = 9;
constexpr int kVelocity = 100;

// Each message replaces the one before, so an error shows the latest.
void KeepMessage(int, const char* message, void* data) {
  *static_cast<std::string*>(data) = message;
}

struct SynthDeleter {
  const FluidSynth* f;
  void operator()(fluid_synth_t* s) const { f->delete_fluid_synth(s); }
};
struct SettingsDeleter {
  const FluidSynth* f;
  void operator()(fluid_settings_t* s) const { f->delete_fluid_settings(s); }
};

}  // namespace

bool RenderSoundfontNote(const std::string& path, int program, int note, bool drums,
                         Recording& recording, std::string& error) {
  const FluidSynth* library = FluidSynthFunctions(error);
  if (library == nullptr) return false;
  const FluidSynth& f = *library;
  std::string message;
  // Set again for each render, because the messages go to this call's own string. That string is
  // declared before the settings and the synth, so it outlives them and can still take what their
  // deletion logs.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    f.fluid_set_log_function(level, KeepMessage, &message);
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(f.new_fluid_settings(), SettingsDeleter{&f});
  if (!settings) {
    error = "FluidSynth cannot start";
    return false;
  }
  f.fluid_settings_setnum(settings.get(), "synth.sample-rate", kOutputRate);
  f.fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  f.fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  // Declared after the settings so that it is deleted before them: a synth must not outlive the
  // settings it was made from.
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(f.new_fluid_synth(settings.get()), SynthDeleter{&f});
  if (!synth) {
    error = "FluidSynth cannot start" + (message.empty() ? "" : ": " + message);
    return false;
  }
  // Drops what starting up logged, so that a failed load is not explained by an unrelated warning.
  message.clear();
  if (f.fluid_synth_sfload(synth.get(), path.c_str(), 1) == FLUID_FAILED) {
    error = "cannot be loaded as a soundfont" + (message.empty() ? "" : ": " + message);
    return false;
  }
  const int channel = drums ? kDrumChannel : 0;
  f.fluid_synth_program_change(synth.get(), channel, program);
  int font = 0, bank = 0, got = -1;
  // FluidSynth may put another preset in place of a missing one, so success alone proves little:
  // the channel must have a preset, and its program must be the one asked for.
  if (f.fluid_synth_get_program(synth.get(), channel, &font, &bank, &got) != FLUID_OK ||
      f.fluid_synth_get_channel_preset(synth.get(), channel) == nullptr || got != program) {
    error = std::string("has no ") + (drums ? "drum kit " : "program ") + std::to_string(program);
    return false;
  }
  f.fluid_synth_noteon(synth.get(), channel, note, kVelocity);
  const int frames = static_cast<int>(kHeldSeconds * kOutputRate);
  std::vector<float> left(frames), right(frames);
  // No note-off is sent, so the note is held for the whole buffer. Offset 0 and step 1 fill each
  // side's own array without interleaving.
  if (f.fluid_synth_write_float(synth.get(), frames, left.data(), 0, 1, right.data(), 0, 1) !=
      FLUID_OK) {
    error = "the note cannot be rendered" + (message.empty() ? "" : ": " + message);
    return false;
  }
  recording.rate = kOutputRate;
  recording.sound.resize(frames);
  // Halving the sum keeps a note that is equal on both sides at its own level: 0.6 and 0.6 give
  // 0.6.
  for (int i = 0; i < frames; ++i) recording.sound[i] = 0.5f * (left[i] + right[i]);
  return true;
}

}  // namespace chiptape
