// qarvo: the desktop window, or with --headless the driver for tests, benchmarks and demos.
// On the phone SDL_main.h renames main to SDL_main, which SDL's activity calls.
#include <SDL_main.h>

#include <cstdio>
#include <cstdlib>

#include "Host.h"
#include "Run.h"
#include "engine/base/Log.h"

int main(int argc, char** argv) {
  using namespace qarvo_host;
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
