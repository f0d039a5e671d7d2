#!/usr/bin/env bash
# The phone's life cycle pushed into the real window on an X display (run it under
# xvfb-run): SDL's application events, in the order a phone sends them, go through the
# window's event queue. The game must hear of the trip to the background and back once
# each, the frame loop stop and start with it, the settings store be flushed where a phone
# may kill the app, a new GL context leave the picture as it was, and "terminating" end
# the run cleanly.
# Usage: lifecycle_check.sh QARVO OUT_DIR
set -uo pipefail
QARVO=$1
OUT=$2
rm -rf "$OUT"
mkdir -p "$OUT"
fail() {
  echo "lifecycle_check: $*"
  exit 1
}

cat >"$OUT/script.txt" <<'SCRIPT'
30 press pause
60 app will-enter-background
61 app did-enter-background
62 app did-enter-background
90 app will-enter-foreground
91 app did-enter-foreground
92 app did-enter-foreground
120 app low-memory
150 app context-lost
220 app terminating
SCRIPT
# The game is paused by the pause dialog, so the picture stands still across the context.
timeout 120 "$QARVO" --start MainScen --seed 3 --dt 0.0166667 --data-dir "$OUT/data" --script "$OUT/script.txt" \
  --dump 75,110 --dump-file "$OUT/dump.jsonl" --log-file "$OUT/log.txt" \
  --screenshot "140:$OUT/before.png" --screenshot "160:$OUT/after.png" >"$OUT/out.txt" 2>&1
rc=$?
[ $rc -eq 0 ] || { cat "$OUT/out.txt"; fail "exit code $rc (the terminating event should end it with 0)"; }
log=$OUT/log.txt
count() { grep -c -- "$1" "$log"; }
# Before the end: "terminating" from the foreground is a trip of its own.
trips=$(grep -v 'terminating:' "$log" | grep -c 'the game goes to the background')
[ "$trips" = 1 ] || fail "background notifications: $trips, expected 1"
[ "$(count 'will-enter-background: the game goes to the background')" = 1 ] || fail "the background notice did not come on will-enter-background"
[ "$(count 'the game comes back to the foreground')" = 1 ] || fail "foreground notifications: $(count 'the game comes back to the foreground'), expected 1"
[ "$(count 'did-enter-foreground: the game comes back')" = 1 ] || fail "the foreground notice did not come on did-enter-foreground"
for e in will-enter-background low-memory terminating; do
  grep -q "I/host: $e: settings store flushed" "$log" || fail "no store flush on $e"
done
grep -q "I/host: low-memory: [0-9]* unused textures let go" "$log" || fail "low memory let nothing go"
grep -q "I/render: new GL context: made .*; 0 could not be" "$log" || fail "the GL objects were not all made again: $(grep 'new GL context' "$log")"
grep -q '"frame":75,.*"animating":false' "$OUT/dump.jsonl" || fail "frame 75: the frame loop still runs in the background"
grep -q '"frame":110,.*"animating":true' "$OUT/dump.jsonl" || fail "frame 110: the frame loop did not restart"
[ -s "$OUT/before.png" ] && [ -s "$OUT/after.png" ] || fail "no screenshots"
diff=$(compare -metric AE "$OUT/before.png" "$OUT/after.png" "$OUT/diff.png" 2>&1)
[ "$diff" = 0 ] || fail "the frame on the new GL context differs from the one before it in $diff pixels"
spread=$(convert "$OUT/after.png" -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || fail "the frames compared are blank"
echo "lifecycle_check: one background and one foreground notice, the store flushed on will-enter-background," \
  "low-memory and terminating, a new GL context ($(grep -o 'made [0-9]* textures' "$log")), $diff pixels differ" \
  "from the frame before it; terminating ended the run with exit code 0"
