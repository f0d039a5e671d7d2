#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export EGL_PLATFORM=surfaceless SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ctest --test-dir build --output-on-failure -j"$(nproc)"
QARVO_BUILD_DIR=build-asan QARVO_CMAKE_ARGS="-DQARVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug" ./scripts/setup.sh
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
