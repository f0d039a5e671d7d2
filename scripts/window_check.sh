#!/usr/bin/env bash
# The desktop window on a real X display (run it under xvfb-run, with xdotool): it opens,
# shows the game on the display, quits through the game's exit button; the mouse drags in
# design space before and after a resize, keys reach the game, losing the focus stops the
# frame loop and regaining it restarts it, and SIGTERM quits cleanly.
# Usage: window_check.sh QARVO OUT_DIR
set -uo pipefail
QARVO=$1
OUT=$2
rm -rf "$OUT"
mkdir -p "$OUT"

fail() {
  echo "window_check: $*"
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

# Waits up to $2 seconds for file $1 to be non-empty.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; ++i)); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds for process $1 to end; its exit code, or 124 after killing it.
wait_exit() {
  local i
  for ((i = 0; i < $2 * 10; ++i)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      return $?
    fi
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 124
}

spread() { convert "$1" -format '%[fx:standard_deviation]' info:; }
not_blank() { awk -v s="$(spread "$1")" 'BEGIN { exit !(s > 0.01) }'; }

# 1. The main menu opens, draws, shows on the display; its exit button ends the program.
printf '240 press btn_ext\n' >"$OUT/exit.txt"
"$QARVO" --data-dir "$OUT/data" --script "$OUT/exit.txt" --screenshot "60:$OUT/frame.png" \
  --log-file "$OUT/exit.log" >"$OUT/exit.out" 2>&1 &
pid=$!
wait_for "$OUT/frame.png" 60 || { cat "$OUT/exit.out"; fail "no frame was drawn"; }
sleep 0.5  # the screenshot is read before the swap; let the frame reach the display
import -window root "$OUT/display.png" || fail "cannot read the X display"
wait_exit $pid 60
rc=$?
pid=
[ $rc -eq 0 ] || { cat "$OUT/exit.out"; fail "exit button: exit code $rc (124: still running)"; }
grep -q "press btn_ext" "$OUT/exit.log" || fail "the exit button was never pressed"
size=$(identify -format '%wx%h' "$OUT/frame.png")
[ "$size" = "506x760" ] || fail "the window's frame is $size, not 506x760"
not_blank "$OUT/frame.png" || fail "the window drew a blank frame"
not_blank "$OUT/display.png" || fail "the display shows nothing"
echo "window_check: frame $size (spread $(spread "$OUT/frame.png")), display spread" \
  "$(spread "$OUT/display.png"), the exit button ended it with exit code 0"

# 2. The host's diagnostic screen under the mouse and the keyboard. Its state is dumped
# every 5 frames; "diag":{...,"drag":[x,y],...,"lastKey":N,...}.
# It picks its own audio driver: on a machine without a sound card it must fall back.
DUMP=$OUT/diag.jsonl
env -u SDL_AUDIODRIVER "$QARVO" --start _diag --data-dir "$OUT/data" --dump every:5 \
  --dump-file "$DUMP" --log-file "$OUT/diag.log" >"$OUT/diag.out" 2>&1 &
pid=$!
win=$(timeout 60 xdotool search --sync --name '^Qarvo$' | head -1)
[ -n "$win" ] || fail "no window named Qarvo"
wait_for "$DUMP" 60 || fail "no dump from the window"
last_frame() { tail -n 1 "$DUMP" | sed -n 's/^{"frame":\([0-9]*\).*/\1/p'; }
# Lets ten more frames run, so whatever was sent has been handled.
settle() {
  local from i
  from=$(last_frame)
  for ((i = 0; i < 300; ++i)); do
    [ "$(last_frame)" -ge $((from + 10)) ] 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the window stopped drawing"
}
diag() { tail -n 1 "$DUMP" | grep -o '"diag":{[^}]*}'; }
drag() { diag | sed -n 's/.*"drag":\[\([^]]*\)\].*/\1/p'; }
last_key() { diag | sed -n 's/.*"lastKey":\([0-9-]*\).*/\1/p'; }
# "x,y" equals the expected pair within a hundredth of a point.
near() {
  awk -v got="$1" -v x="$2" -v y="$3" 'BEGIN { split(got, g, ",");
    d1 = g[1] - x; d2 = g[2] - y; exit !(d1 * d1 < 1e-4 && d2 * d2 < 1e-4) }'
}
# Drags with the left button by (100, 60) window pixels from (wx, wy), in two moves.
mouse_drag() {
  xdotool mousemove --window "$win" "$1" "$2" mousedown 1
  settle
  xdotool mousemove --window "$win" $(($1 + 50)) $(($2 + 30))
  settle
  xdotool mousemove --window "$win" $(($1 + 100)) $(($2 + 60))
  settle
  xdotool mouseup 1
  settle
}
settle
start=$(drag)
near "$start" 280 440 || fail "the diagnostic square starts at $start"
# 506 x 760 window points stretch to 640 x 960 design points; design y points up.
mouse_drag 250 200
want_x=$(awk 'BEGIN { print 280 + 100 * 640 / 506 }')
want_y=$(awk 'BEGIN { print 440 - 60 * 960 / 760 }')
near "$(drag)" "$want_x" "$want_y" || fail "mouse drag: square at $(drag), expected $want_x,$want_y"
echo "window_check: a (100, 60) pixel drag moved the square to $(drag)"
# Resized, the design space still fills the window.
xdotool windowsize "$win" 400 600
settle
mouse_drag 100 100
want_x=$(awk -v x="$want_x" 'BEGIN { print x + 100 * 640 / 400 }')
want_y=$(awk -v y="$want_y" 'BEGIN { print y - 60 * 960 / 600 }')
near "$(drag)" "$want_x" "$want_y" || fail "drag after a resize to 400x600: square at $(drag), expected $want_x,$want_y"
echo "window_check: after a resize to 400x600 the same drag moved it to $(drag)"
xdotool windowfocus --sync "$win" 2>/dev/null
for k in Right:1013 Up:1010 Escape:1005; do
  xdotool key "${k%%:*}"  # XTEST: typed into the focused window, as a keyboard would
  settle
  [ "$(last_key)" = "${k##*:}" ] || fail "key ${k%%:*}: the game got $(last_key), expected ${k##*:}"
done
echo "window_check: keys Right, Up, Escape reached the game as 1013, 1010, 1005"
# Focus on the root window: the game goes to the background (its frame loop stops), and
# comes back when the window has the focus again.
engine() { tail -n 1 "$DUMP" | grep -o '"engine":{[^}]*}'; }
updates() { diag | sed -n 's/.*"updates":\([0-9]*\).*/\1/p'; }
root=$(xdotool search --maxdepth 0 --name "" | head -1)
xdotool windowfocus "$root"
settle
before=$(updates)
settle
case "$(engine)" in *'"animating":false'*) ;; *) fail "focus lost: still animating: $(engine)" ;; esac
[ "$(updates)" = "$before" ] || fail "focus lost: the game still updates ($before, then $(updates))"
xdotool windowfocus --sync "$win"
settle
case "$(engine)" in *'"animating":true'*) ;; *) fail "focus regained: not animating: $(engine)" ;; esac
[ "$(updates)" -gt "$before" ] || fail "focus regained: the game does not update"
echo "window_check: focus lost stopped the frame loop at $before updates; focus regained restarted it"
# Grown past what the renderer can take (32767 x 32767 crashed the software rasteriser,
# 16000 x 16000 took 2.1 GB): the window is shrunk to fit and goes on drawing.
for size in "32767 32767" "16000 16000"; do
  xdotool windowsize "$win" $size
  settle
  settle
  geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  rss=$(awk '/^VmRSS:/{print int($2 / 1024)}' "/proc/$pid/status")
  [ "${geometry%x*}" -le 4096 ] && [ "${geometry#*x}" -le 4096 ] ||
    fail "resized to ${size/ / x }: the window is $geometry"
  [ "$rss" -lt 700 ] || fail "resized to ${size/ / x }: $rss MB resident"
  echo "window_check: resized to ${size/ / x }, the window is $geometry and draws, $rss MB resident"
done
grep -q "is more than the renderer can take" "$OUT/diag.log" || fail "the oversized window was not reported"
xdotool windowsize "$win" 400 600
settle
kill -TERM $pid
wait_exit $pid 20
rc=$?
pid=
[ $rc -eq 0 ] || { cat "$OUT/diag.out"; fail "SIGTERM: exit code $rc"; }
echo "window_check: SIGTERM: exit code 0"
audio=$(grep -m1 "^W/audio" "$OUT/diag.log")
echo "window_check: sound: ${audio:-a sound device was opened}"
