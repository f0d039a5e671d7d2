#!/usr/bin/env bash
# Full screen and the remembered window on an X display with a window manager (run it under
# xvfb-run; it starts openbox itself, as a desktop would have one): F11 fills the display at
# its size with the design space still mapping the mouse exactly, F11 and Alt+Enter switch
# back, the size and the full-screen state come back at the next start, a size remembered
# from a larger display is shrunk to fit this one, and the window is never below its least
# size (320 x 480), remembered or resized, with or without the window manager.
# Usage: window_mode_check.sh QARVO OUT_DIR
set -uo pipefail
QARVO=$1
OUT=$2
rm -rf "$OUT"
mkdir -p "$OUT"
DATA=$OUT/data
DUMP=$OUT/dump.jsonl
pid=
wm=
run=0

say() { echo "window_mode_check: $*"; }
fail() {
  say "FAILED: $*"
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  exit 1
}

read -r DW DH < <(xdotool getdisplaygeometry)
openbox >"$OUT/openbox.log" 2>&1 &
wm=$!
for ((i = 0; i < 100; ++i)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
[ $i -lt 100 ] || fail "openbox did not start: $(cat "$OUT/openbox.log")"

# The game on the host's diagnostic screen (a square that follows drags), state dumped
# every 5 frames.
start() {
  run=$((run + 1))
  rm -f "$DUMP"
  "$QARVO" --start _diag --data-dir "$DATA" --dump every:5 --dump-file "$DUMP" \
    --log-file "$OUT/log$run.txt" >"$OUT/out$run.txt" 2>&1 &
  pid=$!
  win=$(timeout 60 xdotool search --sync --name '^Qarvo$' | head -1)
  [ -n "$win" ] || fail "run $run: no window named Qarvo ($(cat "$OUT/out$run.txt"))"
  xdotool windowfocus --sync "$win" 2>/dev/null
}
stop() {
  kill -TERM "$pid"
  timeout 30 tail --pid="$pid" -f /dev/null || kill -KILL "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ $rc -eq 0 ] || fail "run $run: SIGTERM: exit code $rc ($(cat "$OUT/out$run.txt"))"
}
geometry() { xdotool getwindowgeometry "$win" | awk '/Geometry:/ { print $2 }'; }
position() { xdotool getwindowgeometry "$win" | awk '/Position:/ { print $2 }'; }
# Waits up to 20 s for the window to measure $1 (WxH).
expect_size() {
  for ((i = 0; i < 200; ++i)); do
    [ "$(geometry)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "run $run, $2: the window is $(geometry), not $1"
}
frame() { tail -n 1 "$DUMP" 2>/dev/null | sed -n 's/^{"frame":\([0-9]*\).*/\1/p'; }
# Lets ten more frames run, so that what was sent has been handled.
settle() {
  local from
  from=$(frame)
  for ((i = 0; i < 300; ++i)); do
    [ "$(frame)" -ge $((${from:-0} + 10)) ] 2>/dev/null && return 0
    sleep 0.1
  done
  fail "run $run: the window stopped drawing"
}
drag() { tail -n 1 "$DUMP" | grep -o '"drag":\[[^]]*\]' | sed 's/"drag":\[\(.*\)\]/\1/'; }
state() { grep -v '^#' "$DATA/window.txt" | tr '\n' ' '; }

# 1. A first start: the game's own 506 x 760. F11: the display's size, at its corner, and a
# (100, 60) pixel drag moves the square by that much of the 640 x 960 design space.
start
expect_size 506x760 "first start"
xdotool key F11
expect_size "${DW}x${DH}" "F11"
[ "$(position)" = "0,0" ] || fail "full screen at $(position), not 0,0"
settle
sleep 0.3
import -window root "$OUT/fullscreen.png" || fail "cannot read the display"
from=$(drag)
xdotool mousemove --window "$win" 300 300 mousedown 1
settle
xdotool mousemove --window "$win" 350 330
settle
xdotool mousemove --window "$win" 400 360
settle
xdotool mouseup 1
settle
awk -v a="$from" -v b="$(drag)" -v dw="$DW" -v dh="$DH" 'BEGIN { split(a, p, ","); split(b, q, ",");
  dx = q[1] - p[1] - 100 * 640 / dw; dy = q[2] - p[2] + 60 * 960 / dh;
  exit !(dx * dx < 1e-4 && dy * dy < 1e-4) }' ||
  fail "full screen: a (100, 60) pixel drag moved the square from $from to $(drag)"
say "F11: full screen at ${DW}x${DH}; a (100, 60) pixel drag moved the square from $from to $(drag)"
xdotool key F11
expect_size 506x760 "F11 again"
say "F11 again: back to 506x760 at $(position)"
xdotool key alt+Return
expect_size "${DW}x${DH}" "Alt+Enter"
stop
[ "$(state)" = "width 506 height 760 fullscreen 1 " ] || fail "left in full screen, the host kept: $(state)"
say "Alt+Enter: full screen again; on SIGTERM the host kept: $(state)"

# 2. The next start comes back in full screen, and leaving it gives the remembered window.
start
expect_size "${DW}x${DH}" "a start after full screen"
xdotool key F11
expect_size 506x760 "F11 after a start in full screen"
xdotool windowsize "$win" 420 630
expect_size 420x630 "a resize by the player"
stop
[ "$(state)" = "width 420 height 630 fullscreen 0 " ] || fail "after a resize to 420x630 the host kept: $(state)"
start
expect_size 420x630 "a start after a resize"
stop
say "restarted in full screen, F11 gave 506x760; a resize to 420x630 came back at the next start"

# 3. A size remembered from a larger display: shrunk, its shape kept, so that it fits this
# one with the window's frame.
printf 'width 1400\nheight 2100\nfullscreen 0\n' >"$DATA/window.txt"
start
sleep 1
settle
read -r w h < <(geometry | tr x ' ')
read -r x y < <(position | tr , ' ')
# The frame's left, right, top and bottom widths, as the window manager gives them.
read -r fl fr ft fb < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ $((w + fl + fr)) -le "$DW" ] && [ $((h + ft + fb)) -le "$DH" ] && [ "$h" -ge $((DH * 8 / 10)) ] ||
  fail "1400x2100 opened as ${w}x${h} at $x,$y (frame $fl $fr $ft $fb) on ${DW}x${DH}"
awk -v w="$w" -v h="$h" 'BEGIN { r = w / h - 2 / 3; exit !(r * r < 1e-4) }' || fail "1400x2100 lost its shape: ${w}x${h}"
grep -q "window: 1400 x 2100 does not fit the display" "$OUT/log$run.txt" || fail "no log line about the shrink"
stop
say "1400x2100 remembered from a larger display opened as ${w}x${h} at $x,$y (frame $fl $fr $ft $fb) on ${DW}x${DH}; kept: $(state)"
# 4. The least size, 320 x 480: a size below it remembered (1 x 1, 2000 x 1) is ignored and
# the game's own window opens; the player cannot drag the window below it, and what is kept
# is never below it.
for bad in "1 1" "2000 1"; do
  printf 'width %s\nheight %s\nfullscreen 0\n' $bad >"$DATA/window.txt"
  start
  expect_size 506x760 "a remembered ${bad/ / x }"
  grep -q "window: the remembered ${bad/ / x } is below the least size (320 x 480)" "$OUT/log$run.txt" ||
    fail "no log line about the remembered ${bad/ / x }"
  stop
done
start
xdotool windowsize "$win" 1 1
expect_size 320x480 "a resize to 1 x 1"
xdotool windowsize "$win" 700 1
expect_size 700x480 "a resize to 700 x 1"
settle
stop
[ "$(state)" = "width 700 height 480 fullscreen 0 " ] || fail "after a resize to 700 x 1 the host kept: $(state)"
start
expect_size 700x480 "a start after a resize to 700 x 1"
stop
say "remembered 1x1 and 2000x1 opened at 506x760; resizes to 1x1 and 700x1 gave 320x480 and 700x480; kept: $(state)"
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
wm=

# 5. Without a window manager nothing keeps the window from a resize below it: the game
# grows it back.
start
xdotool windowsize "$win" 1 1
expect_size 320x480 "a resize to 1 x 1 without a window manager"
settle
grep -q "window: 1 x 1 is below the least size (320 x 480); now 320 x 480" "$OUT/log$run.txt" ||
  fail "no log line about the window grown back"
stop
[ "$(state)" = "width 320 height 480 fullscreen 0 " ] || fail "without a window manager the host kept: $(state)"
say "without a window manager a resize to 1x1 grew back to 320x480; kept: $(state)"
exit 0
