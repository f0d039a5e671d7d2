#!/usr/bin/env bash
# Plays a fixed set of headless runs and keeps their dumps, so that a refactoring can be
# checked to change nothing: run it with the build before and after and compare the folders
# (`diff -r`). Dumps carry the --assets path, so both runs must use one asset folder.
#   scripts/dump_set.sh BUILD_DIR ASSETS_DIR OUT_DIR [--quick]
set -euo pipefail
build=$(realpath "$1"); assets=$(realpath "$2"); out=$3; quick=${4:-}
bin=$build/hosts/qarvo
mkdir -p "$out"; out=$(realpath "$out")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export EGL_PLATFORM=${EGL_PLATFORM:-surfaceless} SDL_AUDIODRIVER=dummy
jobs=()
run() {  # name, then the host's options
  local name=$1; shift
  mkdir -p "$work/$name"
  ( "$bin" --headless --assets "$assets" --data-dir "$work/$name" --dump-file "$out/$name.jsonl" "$@" \
      >"$work/$name.out" 2>"$work/$name.err"; echo "exit $?" >"$out/$name.exit" ) &
  jobs+=($!)
}
cat >"$work/drag.txt" <<'S'
200 touch-begin 320 200
230 touch-move 200 260
400 touch-move 480 300
700 touch-move 320 150
900 touch-end 320 150
1000 touch-begin 300 300
1300 touch-move 100 250
1800 touch-end 100 250
S
cat >"$work/menus.txt" <<'S'
40 press btn_cj
140 press btn_back
240 press btn_boss
340 press up_1
345 press up_2
350 press up_3
355 press up_4
370 press btn_return
470 press btn_lse
570 press Button_Right
650 press Button_Enter
702 touch-begin 320 230
703 touch-move 280 230
704 touch-move 240 230
705 touch-end 240 230
745 touch-begin 320 230
746 touch-move 360 230
747 touch-move 400 230
748 touch-end 400 230
785 press card_0
S
run pilot5 --renderer null --start MainScen --seed 5 --frames 2400 --dump every:120 --autopilot
run drag5 --renderer null --start MainScen --seed 5 --frames 2400 --dump every:120 --script "$work/drag.txt"
run menus0 --renderer null --seed 3 --frames 2400 --dump every:60 --script "$work/menus.txt"
run menus5000 --renderer null --seed 3 --frames 2400 --dump every:60 --script "$work/menus.txt" --set Coiln=5000
run menusgl --renderer gl --seed 3 --frames 1200 --dump every:120 --script "$work/menus.txt" \
  --screenshot 300:"$out/menusgl-300.png" --screenshot 900:"$out/menusgl-900.png" --screenshot 1200:"$out/menusgl-1200.png"
run battlegl --renderer gl --start MainScen --seed 2 --frames 4800 --dump every:600 --autopilot \
  --screenshot 1200:"$out/battlegl-1200.png" --screenshot 4200:"$out/battlegl-4200.png"
if [ "$quick" != --quick ]; then
  run pilot12000 --renderer null --start MainScen --seed 1 --frames 12000 --dump every:600 --autopilot
  for lv in 0 4 9; do for seed in 1 4; do
    run "level$lv-seed$seed" --renderer null --start MainScen --set disLeve=$lv --seed $seed --frames 9000 \
      --dump every:900 --autopilot
  done; done
  run demoloop7 --renderer null --autopilot --demo-loop --seed 7 --frames 30000 --dump every:300
fi
fail=0
for j in "${jobs[@]}"; do wait "$j" || fail=1; done
# The asset folder's path is in the dumps; the log is not compared.
echo "dump_set: $(ls "$out"/*.jsonl | wc -l) runs in $out"
exit $fail
