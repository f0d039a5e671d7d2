#!/usr/bin/env bash
# Memory of the window's battle beside the other desktop shooter's (Debian's package
# chromium-bsu: apt-get install chromium-bsu), measured the same way in one sitting: each
# game in a window under Xvfb, Mesa's software rasteriser on two cores (taskset -c 0,1,
# LP_NUM_THREADS=2); Qarvo's demo pilot flies the battle on seed 1, the other game is
# started into its first level with the Return key. Every second the script reads the
# process's /proc status; it prints the resident anonymous and file-backed memory in the
# battle (the mean of the samples after a settling time, and the largest) and the peak
# (VmHWM), then the largest anonymous mappings of the last sample (smaps), side by side.
#
#   bench/battle_memory.sh [BUILD_DIR] [SECONDS] [RUNS]     (defaults: build 30 2)
#   QARVO_CORES=0,1 QARVO_SETTLE=5 QARVO_GAMES="qarvo other" bench/battle_memory.sh
#
# Goal: Qarvo's battle at most 40 MB resident anonymous, and its peak no higher than the
# other game's.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
seconds="${2:-30}"
runs="${3:-2}"
cores="${QARVO_CORES:-0,1}"
settle="${QARVO_SETTLE:-5}"
games="${QARVO_GAMES:-qarvo other}"
qarvo="$build/hosts/qarvo"
other="$(command -v chromium-bsu || echo /usr/games/chromium-bsu)"
[ -x "$qarvo" ] || { echo "no $qarvo: build first" >&2; exit 2; }
for tool in Xvfb xdotool awk; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }; done
case " $games " in *" other "*) [ -x "$other" ] || { echo "needs chromium-bsu (apt-get install chromium-bsu)" >&2; exit 2; } ;; esac

work="$(mktemp -d)"
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

display=""
for n in $(seq 141 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 3; }
Xvfb "$display" -screen 0 1100x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

sample() {  # sample PID TAG: one line "anon file hwm" a second for SECONDS after SETTLE
  local pid="$1" tag="$2" s
  sleep "$settle"
  for s in $(seq "$seconds"); do
    kill -0 "$pid" 2>/dev/null || break
    echo "$(kb "$pid" RssAnon) $(kb "$pid" RssFile) $(kb "$pid" VmHWM)" >>"$work/$tag.samples"
    sleep 1
  done
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 } /^Anonymous:/ { if ($2 >= 1024) printf "%8.1f MB %s\n", $2 / 1024, (name == "" ? "(anonymous)" : name) }' \
    "/proc/$pid/smaps" 2>/dev/null | sort -rn | head -8 >"$work/$tag.smaps" || true
}

play_qarvo() {
  rm -rf "$work/data"
  DISPLAY="$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 taskset -c "$cores" "$qarvo" --autopilot \
    --start MainScen --seed 1 --data-dir "$work/data" >"$work/qarvo.log" 2>&1 &
  local pid=$!
  sample "$pid" "$1"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

play_other() {
  rm -rf "$work/home"; mkdir -p "$work/home"
  HOME="$work/home" DISPLAY="$display" LP_NUM_THREADS=2 taskset -c "$cores" "$other" -w -na \
    >"$work/other.log" 2>&1 &
  local pid=$!
  sleep 3
  # The menu's first entry starts a game.
  DISPLAY="$display" xdotool search --sync --pid "$pid" windowactivate --sync 2>/dev/null || true
  DISPLAY="$display" xdotool key Return 2>/dev/null || true
  sample "$pid" "$1"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

report() {  # report TAG NAME
  [ -s "$work/$1.samples" ] || { echo "$2: no samples (the game ended or did not start)"; return; }
  awk -v name="$2" '{ a += $1; f += $2; if ($1 > ma) ma = $1; if ($3 > h) h = $3; n++ }
    END { printf "%-7s battle: anonymous %.1f MB (largest %.1f), file-backed %.1f MB; peak %.1f MB; %d samples\n",
                 name, a / n / 1024, ma / 1024, f / n / 1024, h / 1024, n }' "$work/$1.samples"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$runs"); do
  for g in $games; do
    "play_$g" "$g-$r"
    report "$g-$r" "$g"
  done
done
for g in $games; do
  echo "largest anonymous mappings, $g (last run):"
  cat "$work/$g-$runs.smaps" 2>/dev/null || true
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
