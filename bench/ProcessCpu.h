#pragma once
// CPU time of every thread of the process (a GL driver's rasteriser threads too): on a
// shared machine the wall time also counts waiting for a core, this does not.
#include <ctime>

namespace bench {
inline double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
}  // namespace bench
