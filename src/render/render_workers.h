// The files of --all and --stems rendered side by side: each file's render
// is a machine of its own, so they run on threads of one process, at most N
// at a time, sharing the instrument set and the play order read once.
#pragma once

#include <cstdint>
#include <functional>

namespace chiptape {

// Runs job(0) ... job(count - 1), each on a thread of its own, at most
// workers at once, and returns the worst (highest) of their exit statuses.
// What a job says through Message is held and printed once every job before
// it has been, so the lines come in job order; its progress (UpdateProgress
// units, up to per_job) adds to one bar for the whole run. No job is started
// after a stop signal or after a job fails with stop_status_on; the jobs
// running then end as they would alone (each looks at the stop signal
// itself).
int RunInWorkers(uint32_t count, uint32_t workers, uint64_t per_job, int stop_status_on,
                 const std::function<int(uint32_t index)>& job);

}  // namespace chiptape
