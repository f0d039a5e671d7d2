// qarvo: the desktop window, or with --headless the driver for tests, benchmarks and demos.
// On the phone SDL_main.h renames main to SDL_main, which SDL's activity calls.
#include <SDL_main.h>

#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Host.h"
#include "Run.h"
#include "engine/base/Log.h"

int main(int argc, char** argv) {
  using namespace qarvo_host;
#if defined(__GLIBC__)
  // Pictures are decoded into buffers of megabytes and freed once uploaded. glibc raises
  // its mmap threshold after the first such free, so later ones come from the heap and
  // stay resident; held at 128 KiB they go back to the system. One arena besides the
  // main one (the picture worker's) is enough.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 2);
#endif
  // Dumps go to stdout and must reach it even when a sanitizer ends the process.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options opts;
  std::string error;
  if (!parseOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "qarvo: %s\n%s", qe::printable(error).c_str(), usageText());
    return kExitUsage;
  }
  if (opts.help) {
    std::fputs(usageText(), stdout);
    return kExitOk;
  }
  if (opts.version) {
    std::fputs(versionText(), stdout);
    return kExitOk;
  }
  try {
    Host host(opts);
    return opts.headless ? runHeadless(host) : runWindow(host);
  } catch (const HostError& e) {
    // Messages quote file names, script lines and option values as they were given.
    std::fprintf(stderr, "qarvo: %s\n", qe::printable(e.message).c_str());
    return e.code;
  }
}
