#!/usr/bin/env bash
# GL context losses cost no memory: headless with EGL, the game loses its context every
# 5 frames (as a phone may on each trip to the background), on the main menu and in a
# battle the demo pilot plays. 300 frames after the last loss a low-memory event has the
# host log its heap in use, and the resident memory is read while the process is stopped;
# a run of the same frames without the losses is the measure. The two runs must also be the
# same game (the same dumps).
# Usage: context_loss_memory_check.sh QARVO OUT_DIR [LOSSES]   (default 2000 losses)
set -uo pipefail
QARVO=$1
OUT=$2
LOSSES=${3:-2000}
# The most the heap of a run with the losses may hold over one without them.
HEAP_KB=1024
# The menu's resident memory also holds what the allocator keeps in pieces too small to
# hand back and the driver's pages a second context first touches: about 1 MB, after 1 loss
# as after 2000. The leak this guards against cost 10 MB there over 2000 losses (48 MB in a
# battle), and grew with each. A battle's resident memory is only reported: two runs of it
# without any loss differ by up to 8 MB (133.7 and 141.3 MB), more than it could tell.
RESIDENT_KB=4096
rm -rf "$OUT"
mkdir -p "$OUT"
export EGL_PLATFORM=surfaceless SDL_AUDIODRIVER=dummy
pid=
fail() {
  echo "context_loss_memory_check: FAILED: $*"
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

# Read 300 frames after the last loss; the run goes on past it until it is stopped.
AT=$((LOSSES * 5 + 300))
echo "$AT app low-memory" >"$OUT/none.txt"
{
  for ((i = 1; i <= LOSSES; ++i)); do echo "$((i * 5)) app context-lost"; done
  echo "$AT app low-memory"
} >"$OUT/losses.txt"

last_frame() { tail -c 65536 "$1" 2>/dev/null | tail -n 1 | sed -n 's/^{"frame":\([0-9]*\).*/\1/p'; }
# run NAME ARGS...: plays until frame AT, then prints "rss_kb hwm_kb" read while stopped.
run() {
  local name=$1
  shift
  local dump=$OUT/$name.jsonl
  "$QARVO" --headless --renderer gl --data-dir "$OUT/$name-data" --frames $((AT + 100000)) --dump every:50 \
    --dump-file "$dump" --log-file "$OUT/$name.log" "$@" >"$OUT/$name.out" 2>&1 &
  pid=$!
  local f
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "$name: ended before frame $AT ($(tail -n 3 "$OUT/$name.out"))"
    f=$(last_frame "$dump")
    [ "${f:-0}" -ge "$AT" ] && break
    sleep 0.2
  done
  kill -STOP "$pid"
  awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 } END { print r, h }' "/proc/$pid/status" >"$OUT/$name.mem"
  cp "/proc/$pid/smaps" "$OUT/$name.smaps"
  kill -CONT "$pid"
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ $rc -eq 0 ] || fail "$name: SIGTERM: exit code $rc ($(tail -n 3 "$OUT/$name.out"))"
}

# check SCENE RESIDENT_BOUND_KB|- ARGS...
check() {
  local scene=$1 resident=$2
  shift 2
  run "$scene-none" --script "$OUT/none.txt" "$@"
  run "$scene-losses" --script "$OUT/losses.txt" "$@"
  local made
  made=$(grep -c "I/render: new GL context: made .*; 0 could not be" "$OUT/$scene-losses.log")
  [ "$made" = "$LOSSES" ] || fail "$scene: $made of $LOSSES new contexts made every GL object again"
  # Dumps up to frame AT only: the stop lands after it at a frame of its own.
  cmp -s <(awk -v at="$AT" -F'[:,]' '$2 <= at' "$OUT/$scene-none.jsonl") \
    <(awk -v at="$AT" -F'[:,]' '$2 <= at' "$OUT/$scene-losses.jsonl") ||
    fail "$scene: the game differs with the context losses"
  local heap0 heap1
  heap0=$(sed -n 's/.*low-memory: .*; heap in use \([0-9]*\) kB.*/\1/p' "$OUT/$scene-none.log")
  heap1=$(sed -n 's/.*low-memory: .*; heap in use \([0-9]*\) kB.*/\1/p' "$OUT/$scene-losses.log")
  [ -n "$heap0" ] && [ -n "$heap1" ] || fail "$scene: no heap in use in the logs"
  read -r rss0 hwm0 <"$OUT/$scene-none.mem"
  read -r rss1 hwm1 <"$OUT/$scene-losses.mem"
  echo "context_loss_memory_check: $scene at frame $AT, without losses and after $LOSSES: heap in use $heap0 kB" \
    "and $heap1 kB ($((heap1 - heap0)) kB), resident $rss0 kB and $rss1 kB ($((rss1 - rss0)) kB), peak $hwm0 kB" \
    "and $hwm1 kB ($((hwm1 - hwm0)) kB)"
  [ $((heap1 - heap0)) -le $HEAP_KB ] || fail "$scene: $LOSSES context losses cost $((heap1 - heap0)) kB of heap"
  [ "$resident" = - ] || [ $((rss1 - rss0)) -le "$resident" ] ||
    fail "$scene: $LOSSES context losses cost $((rss1 - rss0)) kB resident"
}

check menu $RESIDENT_KB
check battle - --start MainScen --seed 3 --autopilot --invulnerable
exit 0
