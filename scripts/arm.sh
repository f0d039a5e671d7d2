#!/usr/bin/env bash
# The game on the phone's processors, here: cross-builds the engine, the game, the headless
# host and the tests for 64-bit ARM (arm64, the package's arm64-v8a) or 32-bit ARM (armhf,
# the stand-in for armeabi-v7a) with Debian's cross compilers, runs every test binary under
# qemu-user-static, then plays the same headless battles as the x86_64 build and compares
# their dumps (scripts/same_battle.sh).
#
#   scripts/arm.sh arm64|armhf [--battles full|short|none] [--tests all|short] [--build-dir DIR]
#
# --tests short leaves out the end-to-end tests (ctest label e2e: the real game started
# for each, whole battles played and drawn, up to minutes each under the emulator), whose
# binary the comparison's battles play anyway: CI's time on two cores (README).
#
# Installs what it needs first (the architecture for dpkg, the cross compilers, qemu and the
# :arm64 or :armhf libraries). The generators are host tools: the asset set is the one the
# x86_64 build in build/ made (built first when missing), never generated under emulation.
# Output in build-<arch>/. QARVO_JOBS limits parallel jobs. Exit code non-zero when the build,
# a test or the comparison fails.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
battles=full tests=all build=""
shift || true
while [ $# -gt 0 ]; do
  case $1 in
    --battles) battles=$2; shift 2 ;;
    --tests) tests=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    *) echo "arm.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
case $arch in
  arm64) qemu=qemu-aarch64-static ;;
  armhf) qemu=qemu-arm-static ;;
  *) echo "usage: scripts/arm.sh arm64|armhf [--battles full|short|none]" >&2; exit 2 ;;
esac
JOBS=${QARVO_JOBS:-$(nproc)}
build=${build:-build-$arch}
case $tests in
  all) select=() ;;
  short) select=(-LE e2e) ;;
  *) echo "arm.sh: --tests all|short" >&2; exit 2 ;;
esac
t0=$SECONDS

# What the cross build links, as the target's packages (the game's libraries, GL through
# Mesa, whose llvmpipe then runs the GL tests under the emulator, and the test frameworks).
# libsdl2-mixer-dev pulls libfluidsynth-dev, which resolves only with jackd2's headers.
target_pkgs="libc6-dev libstdc++-12-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libsdl2-mixer-dev libjack-jackd2-dev libpugixml-dev libtinyobjloader-dev libpng-dev
  libjpeg62-turbo-dev zlib1g-dev libfreetype-dev libstb-dev libgtest-dev libgmock-dev"
host_pkgs="crossbuild-essential-$arch qemu-user-static"
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  $SUDO dpkg --add-architecture "$arch"
  $SUDO apt-get update -o DPkg::Lock::Timeout=600
fi
want="$host_pkgs"
for p in $target_pkgs; do want="$want $p:$arch"; done
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "arm.sh: installing$missing"
  $SUDO apt-get update -o DPkg::Lock::Timeout=600 >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -o DPkg::Lock::Timeout=600 $missing
fi

# The host's asset set (and its x86_64 game, the reference of the comparison).
if [ ! -f build/tools/assets.stamp ] || [ ! -x build/hosts/qarvo ]; then
  ./scripts/setup.sh
fi
assets=$PWD/build/assets

t_build=$SECONDS
mkdir -p "$build"
# The desktop build's optimisation (-O2, NDEBUG) without its debug information, which
# would slow every build and link.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-$arch.cmake" -DQARVO_HOST_ASSET_DIR="$assets" \
  -DQARVO_WERROR="${QARVO_WERROR:-ON}" >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$JOBS"
echo "arm.sh: $arch build took $((SECONDS - t_build)) s"
file "$build/hosts/qarvo" | sed 's/^/arm.sh: /'

# Every test binary under the emulator (ctest adds it); GL tests run on the target's Mesa.
t_test=$SECONDS
status=0
export EGL_PLATFORM=surfaceless SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
total=0 failed=0 skipped=0
run_tests() {  # NAME, then ctest's options; adds to the counts
  local log=$build/ctest-$1.log; shift
  ctest --test-dir "$build" --output-on-failure -j"$JOBS" --timeout 900 "$@" >"$log" 2>&1 ||
    { status=1; echo "arm.sh: $arch tests FAILED (log: $log)"; tail -n 80 "$log"; }
  local n f s
  n=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\).*/\1/p' "$log")
  f=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log")
  s=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -c '(Skipped)' || true)
  total=$((total + ${n:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + s))
  # Each skipped test with the reason it gave.
  sed -n '/^The following tests did not run:/,/^$/p' "$log" | sed -n 's/.* - \(.*\) (Skipped)/\1/p' |
    while read -r t; do
      reason=$(grep -A40 "^[0-9]*/[0-9]* Test: $t\$" "$build/Testing/Temporary/LastTest.log" | grep -m1 -A1 'Skipped$' | tail -n 1)
      echo "arm.sh: $arch skipped $t: $reason"
    done
}
if [ "$arch" = armhf ]; then
  # llvmpipe's generated 32-bit ARM code samples textures at the wrong place under qemu-arm
  # (labels and sprites show the wrong atlas cell, with the same binary that draws them
  # right on Mesa's softpipe, which generates no code): the unit tests' GL runs on softpipe
  # there. The end-to-end tests draw whole battles, for minutes on softpipe, and compare
  # frames with frames or look at shapes and order, not at exact cells: llvmpipe.
  GALLIUM_DRIVER=softpipe run_tests softpipe -LE e2e
  [ "$tests" = short ] || GALLIUM_DRIVER=llvmpipe run_tests llvmpipe -L e2e
else
  run_tests all "${select[@]}"
fi
echo "arm.sh: $arch ctest: $total tests, $((total - failed - skipped)) passed, $skipped skipped, $failed failed, $((SECONDS - t_test)) s"

# The same battles as on x86_64, dump for dump.
if [ "$battles" != none ]; then
  t_same=$SECONDS
  ./scripts/same_battle.sh --set "$battles" "$build/same-battle" build "$build" || status=1
  echo "arm.sh: $arch same-battle comparison took $((SECONDS - t_same)) s"
fi
echo "arm.sh: $arch done in $((SECONDS - t0)) s"
exit $status
