#!/usr/bin/env bash
# A window session replayed headless (run it under xvfb-run, with xdotool): the mouse takes
# the window through the menus and the loading screen into a battle and drags the craft
# about, with --record; the recording, replayed headless with the seed it names, gives the
# same dumps (frame, scene tree, settings, state) as the window did, every one of them. The
# window completes the loading screen's background loads one a frame as the decoder finishes
# them, on frames of its own; the recording keeps those frames and the replay keeps to them.
# Usage: replay_check.sh QARVO OUT_DIR
set -uo pipefail
QARVO=$1
OUT=$2
FRAMES=1000
rm -rf "$OUT"
mkdir -p "$OUT"

fail() {
  echo "replay_check: $*"
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

"$QARVO" --data-dir "$OUT/window-data" --record "$OUT/session.txt" --frames $FRAMES --dump every:10 \
  --dump-file "$OUT/window.jsonl" --log-file "$OUT/window.log" >"$OUT/window.out" 2>&1 &
pid=$!
win=$(timeout 60 xdotool search --sync --name '^Qarvo$' | head -1)
[ -n "$win" ] || fail "no window named Qarvo"

last_frame() { tail -n 1 "$OUT/window.jsonl" 2>/dev/null | sed -n 's/^{"frame":\([0-9]*\).*/\1/p'; }
# Waits until the last dump shows a node of class $1, then lets $2 more frames run, so a
# transition into it has ended and its buttons listen.
wait_screen() {
  local i from
  for ((i = 0; i < 600; ++i)); do
    tail -n 1 "$OUT/window.jsonl" 2>/dev/null | grep -q "\"type\":\"$1\"" && break
    sleep 0.1
  done
  ((i < 600)) || fail "the window never showed $1 (last dump: frame $(last_frame))"
  from=$(last_frame)
  for ((i = 0; i < 600; ++i)); do
    [ "$(last_frame)" -ge $((from + $2)) ] && return 0
    sleep 0.1
  done
  fail "the window stopped at frame $(last_frame)"
}
# A click on design point ($1, $2): the 640 x 960 design space fills the 506 x 760 window,
# its y pointing up.
click() {
  xdotool mousemove --window "$win" "$(awk -v x="$1" 'BEGIN { printf "%d", x * 506 / 640 }')" \
    "$(awk -v y="$2" 'BEGIN { printf "%d", (960 - y) * 760 / 960 }')" click 1
}

# Main menu -> craft selection -> level selection -> the first card -> loading -> battle.
wait_screen HelloWorld 20
click 175 275     # btn_lse
wait_screen Lselct 70
click 320 130     # Button_Enter
wait_screen LevelScene 70
click 132 586     # card_0
wait_screen MainScen 120
# The craft follows a drag of the mouse.
xdotool mousemove --window "$win" 253 600 mousedown 1
for i in $(seq 1 20); do xdotool mousemove --window "$win" $((253 - i * 5)) $((600 - i * 3)); sleep 0.03; done
for i in $(seq 1 20); do xdotool mousemove --window "$win" $((153 + i * 8)) $((540 + i * 2)); sleep 0.03; done
xdotool mouseup 1

for ((i = 0; i < 900; ++i)); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the window did not end after $FRAMES frames (at $(last_frame))"
wait $pid
rc=$?
pid=
[ $rc -eq 0 ] || { cat "$OUT/window.out"; fail "the window's exit code was $rc"; }

seed=$(sed -n 's/^# seed \([0-9]*\)$/\1/p' "$OUT/session.txt")
[ -n "$seed" ] || fail "the recording names no seed: $(head -3 "$OUT/session.txt")"
touches=$(grep -c ' touch-' "$OUT/session.txt")
[ "$touches" -ge 8 ] || fail "the recording holds $touches touches"
grep -q '^1 loads recorded$' "$OUT/session.txt" || fail "the recording does not say its loads are recorded"
loads=$(grep -c '^[0-9]* loaded ' "$OUT/session.txt")
load_frames=$(awk '$2 == "loaded" { print $1 }' "$OUT/session.txt" | sort -u | wc -l)
[ "$loads" -ge 16 ] || fail "the recording holds $loads completed loads (the loading screen asks for 16)"
[ "$load_frames" -eq "$loads" ] || fail "$loads loads completed on only $load_frames frames: the window completes one a frame"
"$QARVO" --headless --renderer null --data-dir "$OUT/replay-data" --seed "$seed" --script "$OUT/session.txt" \
  --frames $FRAMES --dump every:10 --dump-file "$OUT/replay.jsonl" >"$OUT/replay.out" 2>&1 ||
  { cat "$OUT/replay.out"; fail "the replay failed"; }
tail -n 1 "$OUT/window.jsonl" >"$OUT/window-last.json"
tail -n 1 "$OUT/replay.jsonl" >"$OUT/replay-last.json"
grep -q "^{\"frame\":$FRAMES," "$OUT/window-last.json" || fail "the window's last dump is not of frame $FRAMES"
grep -q '"type":"MainScen"' "$OUT/window-last.json" || fail "the session did not reach a battle"
cmp -s "$OUT/window-last.json" "$OUT/replay-last.json" ||
  fail "the replay's last dump differs from the window's (see $OUT/window-last.json, $OUT/replay-last.json)"
same=0
while IFS= read -r a && IFS= read -r b <&3; do [ "$a" = "$b" ] && same=$((same + 1)); done \
  <"$OUT/window.jsonl" 3<"$OUT/replay.jsonl"
dumps=$(wc -l <"$OUT/window.jsonl")
[ "$same" -eq "$dumps" ] && [ "$(wc -l <"$OUT/replay.jsonl")" -eq "$dumps" ] ||
  fail "only $same of $dumps dumps of the replay equal the window's (see $OUT/window.jsonl, $OUT/replay.jsonl)"
labels=$(grep -o '"name":"percent"[^{}]*"text":"[0-9]*%"' "$OUT/window.jsonl" | sed 's/.*"text":"//; s/"$//' | uniq | tr '\n' ' ')
echo "replay_check: seed $seed, $touches touches and $loads loads on $load_frames frames recorded; every one of" \
  "the headless replay's $dumps dumps equals the window's; the loading screen's label in them: $labels"
