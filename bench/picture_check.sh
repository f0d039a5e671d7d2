#!/usr/bin/env bash
# Does a change leave the game's look alone? Takes the same headless GL screenshots with two
# builds (before and after) and compares them frame by frame: the number of differing pixels
# and the mean absolute difference per channel (0..255), beside the run-to-run noise of the
# second build (the same runs played twice). The frames: two grounds (level 1 and level 3)
# early, mid-scroll and with two cloud decks, the boss (with --invulnerable, so the pilot
# lives to see it), the main menu, the level cards, the shop and the loading screen.
#
#   bench/picture_check.sh BUILD_BEFORE BUILD_AFTER [OUT_DIR]      (assets from BUILD_AFTER)
#
# The PNGs stay in OUT_DIR (default a temporary folder that is removed) for a look side by
# side; a line per frame, then the totals. Exit 1 when a frame differs beyond the noise.
set -euo pipefail
before="$(cd "$1" && pwd)"; after="$(cd "$2" && pwd)"
out="${3:-}"
for tool in compare identify; do command -v "$tool" >/dev/null || { echo "needs $tool (imagemagick)" >&2; exit 2; }; done
keep=1
[ -n "$out" ] || { out="$(mktemp -d)"; keep=0; }
mkdir -p "$out"
trap '[ "$keep" = 1 ] || rm -rf "$out"' EXIT
assets="$after/assets"
export EGL_PLATFORM=${EGL_PLATFORM:-surfaceless} SDL_AUDIODRIVER=dummy

# name | options | frames
runs=(
  "level1|--autopilot --start MainScen --set disLeve=0 --seed 1|120 600 1500 2400 3300"
  "level3|--autopilot --start MainScen --set disLeve=2 --seed 4|120 900 1800 2700"
  "boss|--autopilot --invulnerable --start MainScen --set disLeve=1 --seed 2|4300 4800"
  "menu|--start HelloWorld|30 120"
  "levels|--start LevelScene|60"
  "shop|--start SUpgrade|60"
  "loading|--start LoadingScene|2 20 60"
)

shoot() {  # shoot BUILD TAG: every run's screenshots into $out/TAG
  local build="$1" tag="$2" line name opts frames args f
  mkdir -p "$out/$tag"
  for line in "${runs[@]}"; do
    IFS='|' read -r name opts frames <<<"$line"
    args=()
    for f in $frames; do args+=(--screenshot "$f:$out/$tag/$name-$f.png"); done
    rm -rf "$out/data-$tag"
    # shellcheck disable=SC2086
    "$build/hosts/qarvo" --headless --renderer gl --assets "$assets" --data-dir "$out/data-$tag" $opts "${args[@]}" \
      >"$out/$tag-$name.log" 2>&1 || { echo "$tag $name: the run failed (see $out/$tag-$name.log)" >&2; exit 3; }
  done
}

shoot "$before" before
shoot "$after" after
shoot "$after" again

differ() {  # differ A B: "pixels mean" (mean absolute difference per channel, 0..255)
  local ae mae
  ae=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  mae=$(compare -metric MAE "$1" "$2" null: 2>&1 || true)
  mae=$(echo "$mae" | sed -n 's/^[0-9.e+-]* (\([0-9.e+-]*\)).*/\1/p')
  awk -v a="$ae" -v m="$mae" 'BEGIN { printf "%d %.4f", a, m * 255 }'
}

bad=0; n=0
printf "%-18s %28s %28s\n" frame "before/after: pixels, mean" "noise: pixels, mean"
for png in "$out"/after/*.png; do
  f="$(basename "$png")"
  read -r ap am <<<"$(differ "$out/before/$f" "$png")"
  read -r np nm <<<"$(differ "$out/again/$f" "$png")"
  printf "%-18s %20d %7.4f %20d %7.4f\n" "${f%.png}" "$ap" "$am" "$np" "$nm"
  n=$((n + 1))
  awk -v a="$am" -v b="$nm" 'BEGIN { exit !(a > b) }' && bad=$((bad + 1))
done
echo "$n frames; $bad differ beyond the noise; PNGs in $out/{before,after,again}"
[ "$bad" = 0 ]
