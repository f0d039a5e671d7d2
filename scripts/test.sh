#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, the desktop window once
# under Xvfb, the fuzzers briefly, then the sanitizer build. A failing stage does not stop
# the later ones (one run shows every failure); the exit code is non-zero if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${QARVO_JOBS:-$(nproc)}
export QARVO_JOBS=$JOBS
failed=()
stage() {
  local name=$1
  shift
  local t0=$SECONDS
  echo "test.sh: == $name"
  if "$@"; then
    echo "test.sh: == $name passed ($((SECONDS - t0)) s)"
  else
    echo "test.sh: == $name FAILED ($((SECONDS - t0)) s)"
    failed+=("$name")
  fi
}

# Every warning is a bug: CI's builds (this one, the sanitizer build, the fuzzers) stop on one.
export QARVO_WERROR=ON
# Without a build there is nothing to test: this one stops the run.
QARVO_CMAKE_ARGS="-DQARVO_WERROR=ON" ./scripts/setup.sh
# Tests need no display and no sound card.
export EGL_PLATFORM=surfaceless SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
stage "ctest (build)" ctest --test-dir build --output-on-failure -j"$JOBS"

# The desktop window under a virtual X server: it opens, draws, takes the mouse and the
# keys, and quits when told.
window_test() {
  local dir=$1
  env -u SDL_VIDEODRIVER -u EGL_PLATFORM LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    xvfb-run -a -s "-screen 0 800x900x24" ./scripts/window_check.sh "$dir/hosts/qarvo" "$dir/window-test"
}
stage "desktop window under Xvfb" window_test build
# The phone's life-cycle events pushed into that window.
lifecycle_test() {
  env -u SDL_VIDEODRIVER -u EGL_PLATFORM xvfb-run -a -s "-screen 0 800x900x24" \
    ./scripts/lifecycle_check.sh build/hosts/qarvo build/lifecycle-test
}
stage "life cycle in the window under Xvfb" lifecycle_test
# A window session driven by the mouse into a battle, recorded, replayed headless: the same
# last dump.
replay_test() {
  env -u SDL_VIDEODRIVER -u EGL_PLATFORM xvfb-run -a -s "-screen 0 800x900x24" \
    ./scripts/replay_check.sh build/hosts/qarvo build/replay-test
}
stage "window session replayed headless" replay_test
# Full screen and the remembered window size, with a window manager as a desktop has one.
window_mode_test() {
  env -u SDL_VIDEODRIVER -u EGL_PLATFORM xvfb-run -a -s "-screen 0 800x900x24" \
    ./scripts/window_mode_check.sh build/hosts/qarvo build/window-mode-test
}
stage "full screen and window memory under Xvfb" window_mode_test
# GL context losses, on the menu and in a battle, headless: no more memory held than without
# them (the optimised build, whose figures are a player's). 1000 losses in CI, half the
# script's 2000, for CI's time on two cores (about 7 minutes there at 2000); the leak this
# guards against showed 5 MB by then, over the 4 MB bound.
stage "GL context losses cost no memory" ./scripts/context_loss_memory_check.sh build/hosts/qarvo build/context-loss-memory 1000

# The phone's layout (the game as the library SDL's activity loads), built and started the
# way the activity starts it, so the Android branch of the build cannot rot unseen here.
android_layout() {
  local b=build-android-layout
  cmake -S . -B $b -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQARVO_ANDROID_LAYOUT=ON >/dev/null &&
    cmake --build $b -j"$JOBS" &&
    $b/hosts/qarvo_launch $b/hosts/libmain.so --headless --assets build/assets --data-dir $b/data \
      --start MainScen --frames 120 --screenshot 120:$b/frame.png >$b/run.log 2>&1 &&
    [ -s $b/frame.png ]
}
stage "Android layout: libmain.so built and launched" android_layout

# The phone's processors: the engine, the game, the host and the tests cross-built for
# arm64 and 32-bit ARM (warnings as errors), the tests run under qemu-user-static (without
# the end-to-end ones, for CI's time), and the same battles as this build's,
# dump for dump (scripts/arm.sh, scripts/same_battle.sh; README, Android).
stage "ARM: arm64 built, tested under qemu, same battles" ./scripts/arm.sh arm64 --tests short
stage "ARM: armhf built, tested under qemu, same battles" ./scripts/arm.sh armhf --tests short

if [ -x fuzz/run_all.sh ]; then
  stage "fuzzers" ./fuzz/run_all.sh
fi

stage "sanitizer build" env QARVO_BUILD_DIR=build-asan \
  QARVO_CMAKE_ARGS="-DQARVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQARVO_WERROR=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON" ./scripts/setup.sh
if [ -f build-asan/CTestTestfile.cmake ]; then
  stage "ctest (build-asan)" ctest --test-dir build-asan --output-on-failure -j"$JOBS"
  # The window again under the sanitizers: a leak or a memory error fails its exit codes.
  stage "desktop window under Xvfb (build-asan)" window_test build-asan
  # Battles back to back through the menus under the sanitizers, briefly.
  stage "soak (build-asan, 90 s)" ./scripts/soak.sh --build build-asan --seconds 90 --out build-asan/soak
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "test.sh: FAILED stages:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "test.sh: all passed"
