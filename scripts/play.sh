#!/usr/bin/env bash
# Sets up, builds and plays Qarvo: a window when there is a display, otherwise a headless
# demo in which the demo pilot plays a battle and screenshots are saved.
# Extra arguments go to the game, in the window or the demo (for example --autopilot for
# the window's attract mode, or --frames 1200 for a shorter demo).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD=${QARVO_BUILD_DIR:-build}
QARVO="$BUILD/hosts/qarvo"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  set +e
  "$QARVO" "$@"
  rc=$?
  set -e
  # 3: the environment cannot run the window, most often a display variable without a
  # usable display; qarvo has said why above.
  [ "$rc" -ne 3 ] && exit "$rc"
  echo "play.sh: the window could not run (exit code 3); running the headless demo instead"
fi

DEMO="$BUILD/demo"
rm -rf "$DEMO"
mkdir -p "$DEMO"
# Level 1 from a fresh save, 90 s of game time, a screenshot every 10 s.
args=(--headless --autopilot --seed 7 --data-dir "$DEMO/data" --set disLeve=0
      --frames 5400 --log-file "$DEMO/log.txt" --dump every:600 --dump-file "$DEMO/dump.jsonl")
for s in 60 600 1200 1800 2400 3000 3600 4200 4800 5400; do
  args+=(--screenshot "$s:$DEMO/frame-$(printf %04d "$s").png")
done
echo "play.sh: no display; the demo pilot plays a battle headless (90 s of game time unless" \
  "--frames says otherwise)..."
# The caller's own options come last, so they win (a shorter --frames, another --seed).
"$QARVO" "${args[@]}" --start MainScen "$@"
echo "play.sh: screenshots saved in $DEMO/:"
ls -1 "$DEMO"/frame-*.png
echo "play.sh: the log is $DEMO/log.txt, the state every 10 s $DEMO/dump.jsonl"
