#pragma once
#include "Host.h"

namespace qarvo_host {

// Each returns the exit code; set-up failures are thrown as HostError.
int runHeadless(Host& host);
int runWindow(Host& host);
// Scene, renderer and audio down, before the GL context they used goes away.
void shutdownEngine(Host& host);

}  // namespace qarvo_host
