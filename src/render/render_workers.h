// The files of --all and --stems rendered side by side: the machine is one
// static instance per process, so each file is rendered in a worker process
// of its own, forked from the renderer, at most N at a time.
#pragma once

#include <cstdint>
#include <functional>

namespace chiptape {

// Runs job(0) ... job(count - 1), each in a forked child, at most workers at
// once, and returns the worst (highest) of their exit statuses. What a job
// prints on stderr is held and printed once every job before it has been, so
// the lines come in job order; its progress (ForwardProgress units, up to
// per_job) adds to one bar for the whole run. A stop signal is passed on to
// every running job, which then ends as it would alone, and no job is
// started after it or after a job fails with stop_status_on.
int RunInWorkers(uint32_t count, uint32_t workers, uint64_t per_job, int stop_status_on,
                 const std::function<int(uint32_t index)>& job);

}  // namespace chiptape
