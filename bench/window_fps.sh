#!/usr/bin/env bash
# The window's frame rate where we promise it: 640 x 960 under Xvfb, Mesa's software
# rasteriser on two cores (taskset -c 0,1, LP_NUM_THREADS=2), the demo pilot flying the
# battle on seed 1. Runs it twice, with the frame limiter and without, and prints each
# one-second sample, the mean and the slowest second over SECONDS seconds after a short
# settling time; then launches the game as a player does (to the main menu) five times and
# prints the time from the launch to the first frame on the display.
#
#   bench/window_fps.sh [BUILD_DIR] [SECONDS]        (defaults: build 60)
#   QARVO_CORES=0,1 QARVO_SETTLE=2 QARVO_MODES="on off launch" bench/window_fps.sh
#
# Goals: limiter on, every second at 59 fps or more; off, a mean of 120 or more and no
# second below 90; the first frame within 120 ms of the launch.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
seconds="${2:-60}"
cores="${QARVO_CORES:-0,1}"
settle="${QARVO_SETTLE:-2}"
modes="${QARVO_MODES:-on off launch}"
qarvo="$build/hosts/qarvo"
[ -x "$qarvo" ] || { echo "no $qarvo: build first" >&2; exit 2; }
for tool in Xvfb cc awk; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }; done

work="$(mktemp -d)"
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

shim="$work/swap_clock.so"
cc -O2 -shared -fPIC -o "$shim" "$here/swap_clock.c" $(pkg-config --cflags sdl2 2>/dev/null) -ldl

# A display of our own, a little larger than the window.
display=""
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 3; }
Xvfb "$display" -screen 0 700x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

run() {  # run MODE: writes $work/MODE.swaps, prints the launch time in ns
  local mode="$1" unlimited=0
  [ "$mode" = off ] && unlimited=1
  rm -rf "$work/data"
  local start
  start=$(date +%s%N)
  DISPLAY="$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 \
    SWAP_CLOCK_OUT="$work/$mode.swaps" SWAP_CLOCK_SIZE=640x960 SWAP_CLOCK_UNLIMITED=$unlimited \
    LD_PRELOAD="$shim" taskset -c "$cores" "$qarvo" --autopilot --start MainScen --seed 1 \
    --data-dir "$work/data" >"$work/$mode.log" 2>&1 &
  local pid=$!
  sleep "$(awk -v s="$seconds" -v w="$settle" 'BEGIN { print s + w + 1 }')"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$start"
}

launch() {  # one launch to the main menu: prints ms from the exec to the first swap
  rm -rf "$work/data" "$work/launch.swaps"
  local start pid
  start=$(date +%s%N)
  DISPLAY="$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 SWAP_CLOCK_OUT="$work/launch.swaps" \
    SWAP_CLOCK_SIZE=640x960 LD_PRELOAD="$shim" taskset -c "$cores" "$qarvo" --data-dir "$work/data" \
    >"$work/launch.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -s "$work/launch.swaps" ] && break; sleep 0.05; done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s "$work/launch.swaps" ] || { echo "no frame"; return; }
  awk -v start="$start" 'NR == 1 { printf "%.0f\n", ($1 - start) / 1e6 }' "$work/launch.swaps"
}

for mode in $modes; do
  if [ "$mode" = launch ]; then
    times=""
    for _ in 1 2 3 4 5; do times="$times $(launch)"; done
    echo "$times" | tr ' ' '\n' | grep -v '^$' | sort -n | awk '
      { t[NR] = $1 } END { printf "launch to the first frame (main menu), 5 launches:"; for (i = 1; i <= NR; i++) printf " %s", t[i];
                          printf " ms; median %s ms\n", t[int((NR + 1) / 2)] }'
    continue
  fi
  start=$(run "$mode")
  awk -v start="$start" -v settle="$settle" -v seconds="$seconds" -v mode="$mode" '
    NR == 1 { first = $1; from = first + settle * 1e9; to = from + seconds * 1e9 }
    { if ($1 >= from && $1 < to) count[int(($1 - from) / 1e9)]++ }
    END {
      if (NR == 0) { print "limiter " mode ": no frame reached the display"; exit 1 }
      line = ""; min = 1e9; sum = 0
      for (s = 0; s < seconds; s++) { c = count[s] + 0; line = line " " c; sum += c; if (c < min) min = c }
      printf "limiter %s: %d s after %d s settling; fps per second:%s\n", mode, seconds, settle, line
      printf "limiter %s: mean %.1f fps, slowest second %d fps, launch to first frame %.0f ms\n",
             mode, sum / seconds, min, (first - start) / 1e6
    }' "$work/$mode.swaps"
done
