#!/usr/bin/env bash
# The same battle on every processor: plays one set of headless battles (the demo pilot,
# several seeds and levels, through the boss to the result) with each build given and
# compares their dumps with the first build's, dump for dump. Where two part, the battle is
# played again with a dump at every frame of that stretch, to name the first frame whose
# state differs. A cross build's game runs through its emulator (build/hosts/qarvo-emulated).
#
#   scripts/same_battle.sh [--set full|short] OUT_DIR REFERENCE_BUILD BUILD...
#
# full: seeds 1, 2, 3 on levels 1, 6 and 12, 12000 frames (200 s of game time: the boss
# comes at 65 s, a won battle ends by about 205 s); short: seed 1 on level 1, 4800 frames
# (past the boss's arrival). Every build reads the reference build's asset set. Prints one
# line a battle and build; exit code 1 when any battle parts.
set -euo pipefail
cd "$(dirname "$0")/.."
set_name=full
if [ "${1:-}" = --set ]; then set_name=$2; shift 2; fi
[ $# -ge 3 ] || { echo "usage: scripts/same_battle.sh [--set full|short] OUT_DIR REFERENCE_BUILD BUILD..." >&2; exit 2; }
out=$1; shift
mkdir -p "$out"; out=$(realpath "$out")
ref=$(realpath "$1")
assets=$ref/assets
JOBS=${QARVO_JOBS:-$(nproc)}
case $set_name in
  full) seeds="1 2 3"; levels="0 5 11"; frames=12000 ;;
  short) seeds="1"; levels="0"; frames=4800 ;;
  *) echo "same_battle.sh: unknown set $set_name" >&2; exit 2 ;;
esac
every=60
export EGL_PLATFORM=surfaceless SDL_AUDIODRIVER=dummy

host_of() {  # the command that starts a build's game
  if [ -x "$1/hosts/qarvo-emulated" ]; then echo "$1/hosts/qarvo-emulated"; else echo "$1/hosts/qarvo"; fi
}
name_of() {  # x86_64, arm64, armhf: what the build's game was compiled for
  local f; f=$(file -b "$1/hosts/qarvo")
  case $f in
    *x86-64*) echo x86_64 ;; *aarch64*) echo arm64 ;; *ARM*) echo armhf ;; *) basename "$1" ;;
  esac
}
# One battle: BUILD NAME LEVEL SEED FRAMES DUMPS
play() {
  local b=$1 name=$2 lv=$3 seed=$4 n=$5 dumps=$6
  local dir=$out/$(name_of "$b")
  local data; data=$(mktemp -d)
  "$(host_of "$b")" --headless --renderer null --assets "$assets" --data-dir "$data" --start MainScen \
    --set disLeve="$lv" --seed "$seed" --frames "$n" --autopilot --dump "$dumps" \
    --dump-file "$dir/$name.jsonl" >"$dir/$name.out" 2>"$dir/$name.err"
  echo "exit $?" >"$dir/$name.exit"
  rm -rf "$data"
}
export -f play host_of name_of
export out assets

builds=()
for b in "$@"; do builds+=("$(realpath "$b")"); mkdir -p "$out/$(name_of "$b")"; done
# Every battle of every build, in parallel.
for b in "${builds[@]}"; do
  for lv in $levels; do for seed in $seeds; do
    echo "$b level$lv-seed$seed $lv $seed $frames every:$every"
  done; done
done | xargs -P "$JOBS" -L 1 bash -c 'play "$@"' _

frame_of() { sed -n "${2}p" "$1" | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p'; }
# The index (1-based) of the first line where two dump files differ, 0 when they are equal.
first_diff() {
  cmp -s "$1" "$2" && { echo 0; return; }
  diff <(cat -n "$1") <(cat -n "$2") | sed -n 's/^[<>] *\([0-9]*\).*/\1/p' | head -n 1 || true
}

# How far a battle went: the first dump with the boss, the first on a result screen.
story() {
  local boss end
  boss=$(grep -m1 '"type":"Boss"' "$1" | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p')
  end=$(grep -m1 -o '^{"frame":[0-9]*,.*"type":"\(GameWin\|GameOverLayer\)"' "$1" | sed -n 's/^{"frame":\([0-9]*\),.*"type":"\(GameWin\|GameOverLayer\)"$/\2 at \1/p')
  [ -n "$boss" ] && boss="boss by frame $boss" || boss="no boss"
  echo "$boss, ${end:-no result yet}" | sed 's/GameWin/won/; s/GameOverLayer/lost/'
}

status=0
refname=$(name_of "$ref")
printf 'same_battle: %-8s %-5s %-8s %s\n' level seed build result
for lv in $levels; do for seed in $seeds; do
  name=level$lv-seed$seed
  a=$out/$refname/$name.jsonl
  printf 'same_battle: %-8s %-5s %-8s %s\n' $((lv + 1)) "$seed" "$refname" \
    "reference: $(wc -l <"$a") dumps to frame $(frame_of "$a" '$'), $(story "$a"), $(cat "$out/$refname/$name.exit")"
  for b in "${builds[@]:1}"; do
    bn=$(name_of "$b")
    c=$out/$bn/$name.jsonl
    i=$(first_diff "$a" "$c")
    if [ "$i" = 0 ] && cmp -s "$out/$refname/$name.exit" "$out/$bn/$name.exit"; then
      result="identical ($(wc -l <"$c") dumps)"
    else
      status=1
      # Between the last equal dump and the first unequal one, a dump at every frame.
      hi=$(frame_of "$a" "$i"); [ -n "$hi" ] || hi=$(frame_of "$c" "$i")
      [ -n "$hi" ] || hi=$frames
      lo=$(( i > 1 ? $(frame_of "$a" $((i - 1))) + 1 : 1 ))
      list=$(seq -s, "$lo" "$hi")
      play "$ref" "$name-fine" "$lv" "$seed" "$hi" "$list"
      play "$b" "$name-fine" "$lv" "$seed" "$hi" "$list"
      j=$(first_diff "$out/$refname/$name-fine.jsonl" "$out/$bn/$name-fine.jsonl")
      at=$(frame_of "$out/$refname/$name-fine.jsonl" "$j")
      result="PARTS at frame ${at:-$hi} (of $frames)"
    fi
    printf 'same_battle: %-8s %-5s %-8s %s\n' $((lv + 1)) "$seed" "$bn" "$result"
  done
done; done
exit $status
