#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, the desktop window once
# under Xvfb, the fuzzers briefly, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${QARVO_JOBS:-$(nproc)}
export QARVO_JOBS=$JOBS
./scripts/setup.sh
# Tests need no display and no sound card.
export EGL_PLATFORM=surfaceless SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ctest --test-dir build --output-on-failure -j"$JOBS"

# The desktop window under a virtual X server: it opens, draws, and quits when told.
echo "test.sh: the desktop window under Xvfb"
shot=build/window-test.png
rm -f "$shot"
env -u SDL_VIDEODRIVER -u EGL_PLATFORM xvfb-run -a -s "-screen 0 800x900x24" \
  build/hosts/qarvo --frames 120 --data-dir build/window-test-data --screenshot "120:$shot"
spread=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
size=$(identify -format '%wx%h' "$shot")
echo "test.sh: window screenshot $size, pixel spread $spread"
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || { echo "test.sh: the window drew a blank frame"; exit 1; }

if [ -x fuzz/run_all.sh ]; then
  echo "test.sh: fuzzers"
  ./fuzz/run_all.sh
fi

QARVO_BUILD_DIR=build-asan QARVO_CMAKE_ARGS="-DQARVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug" ./scripts/setup.sh
ctest --test-dir build-asan --output-on-failure -j"$JOBS"
echo "test.sh: all passed"
