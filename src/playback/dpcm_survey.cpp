// The run that lists a song's DPCM samples.
#include "playback/dpcm_survey.h"

#include <memory>

#include "playback/console_pass.h"

namespace chiptape {

DpcmSurvey SurveyDpcmSamples(const SongStart& start, uint64_t frames) {
  SongStart alone = start;
  alone.rules = SoundRules::kConsole;
  // The copied start still points at the caller's listener and observer, which must not hear this
  // run.
  alone.listener = nullptr;
  alone.observer = nullptr;
  auto m = std::make_unique<Machine>();
  BeginSong(*m, alone);
  DpcmSurvey survey;
  survey.banked = m->memory.image.banked;
  // The sound state holds a plain pointer into survey, so survey must stay in place until the run
  // ends.
  m->sound.dpcm_log = &survey.samples;
  RunConsoleUntil(*m, FrameStartCycle(m->sound.console.Region(), frames));
  return survey;
}

}  // namespace chiptape
