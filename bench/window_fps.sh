#!/usr/bin/env bash
# The window where we promise it: 640 x 960 under Xvfb, Mesa's software rasteriser on two
# cores (taskset -c 0,1, LP_NUM_THREADS=2). A preloaded shim (swap_clock.c) stamps every
# buffer swap, so what is measured is what reached the display. Modes:
#   on       as shipped, the demo pilot flying the battle on seed 1: fps each second, mean
#            and slowest second, and the swap intervals' p50 / p95 / p99 / max and the share
#            over 20 ms
#   off      the same without the frame limiter (the shim lifts it)
#   launch   seven launches to the main menu: ms from the exec to the window being shown,
#            to the first swap and to the first lit swap (more than half its pixels not
#            black), and the black swaps before that; medians
#   loading  a session through the menus into the loading screen (a script presses the
#            buttons): each loading-screen frame, the longest, and the label's values as shown
#
#   bench/window_fps.sh [BUILD_DIR] [SECONDS]        (defaults: build 60)
#   QARVO_CORES=0,1 QARVO_SETTLE=2 QARVO_MODES="on off launch loading" bench/window_fps.sh
#   QARVO_GAME=chromium-bsu bench/window_fps.sh       (the other shooter, modes on and launch:
#                                                      a new game started with Return)
#   QARVO_ASSETS=DIR                                  (an asset folder for every run)
#
# Goals: as shipped every second at 59 fps or more, p95 interval at most 17.5 ms and at most
# 1 % of intervals over 20 ms; unlimited a mean of 150 or more and no second below 100; the
# first lit frame within 150 ms of the launch with no black swap or window before it; no
# loading-screen frame over 75 ms and at least three label values between its first and 100%.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
seconds="${2:-60}"
cores="${QARVO_CORES:-0,1}"
settle="${QARVO_SETTLE:-2}"
game="${QARVO_GAME:-qarvo}"
if [ "$game" = qarvo ]; then modes="${QARVO_MODES:-on off launch loading}"; else modes="${QARVO_MODES:-on launch}"; fi
qarvo="$build/hosts/qarvo"
assets=()
[ -n "${QARVO_ASSETS:-}" ] && assets=(--assets "$QARVO_ASSETS")
if [ "$game" = qarvo ]; then
  [ -x "$qarvo" ] || { echo "no $qarvo: build first" >&2; exit 2; }
else
  command -v "$game" >/dev/null || [ -x "/usr/games/$game" ] || { echo "no $game (apt-get install $game)" >&2; exit 2; }
  command -v "$game" >/dev/null || game="/usr/games/$game"
fi
for tool in Xvfb cc awk sort; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }; done

work="$(mktemp -d)"
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; [ -n "${QARVO_KEEP:-}" ] && cp -r "$work" "$QARVO_KEEP"; rm -rf "$work"; }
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

# start NAME ARGS...: the game in the background under the shim ($pid); the launch time in
# $start. The shim's settings come from the caller's environment (SWAP_CLOCK_*).
start_game() {
  local name="$1"; shift
  rm -rf "$work/data" "$work/home"
  mkdir -p "$work/home"
  start=$(date +%s%N)
  if [ "$game" = qarvo ]; then
    DISPLAY="$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 SWAP_CLOCK_SIZE=640x960 LD_PRELOAD="$shim" \
      taskset -c "$cores" "$qarvo" "${assets[@]}" --data-dir "$work/data" "$@" >"$work/$name.log" 2>&1 &
  else
    HOME="$work/home" DISPLAY="$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 SWAP_CLOCK_SIZE=640x960 \
      LD_PRELOAD="$shim" taskset -c "$cores" "$game" -w -na >"$work/$name.log" 2>&1 &
  fi
  pid=$!
}
stop_game() { kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

# The other shooter waits in its menu: Return starts a game.
start_playing() {
  [ "$game" = qarvo ] && return
  command -v xdotool >/dev/null || { echo "needs xdotool to start a game of $game" >&2; exit 2; }
  sleep 1
  local win
  win=$(DISPLAY="$display" timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && DISPLAY="$display" xdotool mousemove --window "$win" 100 100 key --window "$win" Return
}

paced() {  # paced MODE: the swaps of SECONDS after SETTLE, per second and as intervals
  local mode="$1" unlimited=0
  [ "$mode" = off ] && unlimited=1
  SWAP_CLOCK_OUT="$work/$mode.swaps" SWAP_CLOCK_UNLIMITED=$unlimited \
    start_game "$mode" --autopilot --start MainScen --seed 1
  start_playing
  sleep "$(awk -v s="$seconds" -v w="$settle" 'BEGIN { print s + w + 1 }')"
  stop_game
  awk -v settle="$settle" -v seconds="$seconds" -v mode="$mode" -v out="$work/$mode.intervals" '
    NR == 1 { from = $1 + settle * 1e9; to = from + seconds * 1e9 }
    $1 >= from && $1 < to {
      count[int(($1 - from) / 1e9)]++
      if (prev) printf "%.3f\n", ($1 - prev) / 1e6 > out
      prev = $1
    }
    END {
      if (NR == 0) { print "limiter " mode ": no frame reached the display"; exit 1 }
      line = ""; min = 1e9; sum = 0
      for (s = 0; s < seconds; s++) { c = count[s] + 0; line = line " " c; sum += c; if (c < min) min = c }
      printf "limiter %s: %d s after %d s settling; fps per second:%s\n", mode, seconds, settle, line
      printf "limiter %s: mean %.1f fps, slowest second %d fps\n", mode, sum / seconds, min
    }' "$work/$mode.swaps"
  sort -n "$work/$mode.intervals" | awk -v mode="$mode" '
    { v[NR] = $1; if ($1 > 20) over++ }
    END {
      printf "limiter %s: %d intervals, p50 %.1f / p95 %.1f / p99 %.1f / max %.1f ms, %.2f %% over 20 ms\n", mode, NR,
             v[int(NR * 0.50) + 1], v[int(NR * 0.95) + 1], v[int(NR * 0.99) + 1], v[NR], 100 * over / NR
    }'
}

launch() {  # seven launches to the main menu
  local i
  : >"$work/launches"
  for i in 1 2 3 4 5 6 7; do
    rm -f "$work/launch.swaps"
    SWAP_CLOCK_OUT="$work/launch.swaps" SWAP_CLOCK_LIT=20 SWAP_CLOCK_MAPPED=1 start_game launch
    for _ in $(seq 100); do
      [ "$( (grep -vc '^map' "$work/launch.swaps" 2>/dev/null || true) | head -1)" -ge 20 ] 2>/dev/null && break
      sleep 0.05
    done
    stop_game
    # One line a launch: shown, first swap, first lit swap (ms), black swaps before it.
    awk -v start="$start" '
      $1 == "map" { if (!shown) shown = ($2 - start) / 1e6; next }
      { if (!first) first = ($1 - start) / 1e6
        if (!lit && $2 > 500) lit = ($1 - start) / 1e6
        if (!lit) black++ }
      END { printf "%.0f %.0f %.0f %d\n", shown ? shown : first, first, lit ? lit : -1, black }' \
      "$work/launch.swaps" >>"$work/launches"
  done
  awk '{ printf "  launch %d: window shown %s ms, first swap %s ms, first lit swap %s ms, %s black swaps before it\n",
                NR, $1, $2, $3, $4 }' "$work/launches"
  for col in 1 2 3; do sort -n -k"$col,$col" "$work/launches" | awk -v c="$col" '{ v[NR] = $c } END { printf "%s ", v[int((NR + 1) / 2)] }'; done |
    awk '{ printf "launch, median of 7: window shown %s ms, first swap %s ms, first lit swap %s ms\n", $1, $2, $3 }'
}

# Main menu -> craft selection -> level selection -> the first card -> the loading screen.
loading() {
  [ "$game" = qarvo ] || return 0
  printf '60 press btn_lse\n160 press Button_Enter\n260 press card_0\n' >"$work/menus.txt"
  SWAP_CLOCK_OUT="$work/loading.swaps" SWAP_CLOCK_WATCH="$work/loading.jsonl" \
    start_game loading --seed 1 --script "$work/menus.txt" --frames 560 --dump "$(seq -s, 250 560)" \
    --dump-file "$work/loading.jsonl" --record "$work/loading.rec"
  wait "$pid" || true
  # Each swap shows the last dump written before it; a loading-screen frame shows the label.
  awk -v rec="$work/loading.rec" '
    FNR == NR {
      end += length($0) + 1; frame = $0; sub(/^\{"frame":/, "", frame); sub(/,.*/, "", frame)
      label = ""
      if (match($0, /"name":"percent"[^{}]*"text":"[^"]*"/)) { label = substr($0, RSTART, RLENGTH); sub(/.*"text":"/, "", label); sub(/"$/, "", label) }
      ends[++n] = end; frames[n] = frame; labels[n] = label
      next
    }
    {
      t = $1; size = $3; while (k < n && ends[k + 1] <= size) k++
      if (k > 0 && labels[k] != "") {
        ms = prev ? (t - prev) / 1e6 : 0
        if (ms > longest) longest = ms
        shown++
        if (labels[k] != last) { values = values " " labels[k] "@" frames[k]; if (labels[k] != "100%" && last != "") between++; last = labels[k] }
        if (!firstLabel) firstLabel = labels[k]
        frameList = frameList " " sprintf("%.0f", ms)
      }
      prev = t
    }
    END {
      if (!shown) { print "loading: the loading screen never reached the display"; exit 1 }
      printf "loading: %d frames on the display; ms each:%s\n", shown, frameList
      printf "loading: longest frame %.1f ms; label as shown (value@frame):%s; %d values between %s and 100%%\n",
             longest, values, between, firstLabel
    }' "$work/loading.jsonl" "$work/loading.swaps"
  printf 'loading: the recording completes the loads on frames:'; awk '$2 == "loaded" { printf " %s", $1 } END { print "" }' "$work/loading.rec"
}

for mode in $modes; do
  case "$mode" in
    on | off) paced "$mode" ;;
    launch) launch ;;
    loading) loading ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
  esac
done
