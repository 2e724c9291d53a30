#pragma once

// The CPU time the whole process has used, for per-frame CPU figures.

#include <ctime>

// CPU time of every thread of the process, in seconds.
inline double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
