#!/usr/bin/env bash
# Soak: the demo pilot plays battle after battle, back through the menus each time and on
# every level in turn (all twelve unlocked), in one headless run with the null renderer and
# the fixed 1/60 s step, until the time is up; then a report of sanitizer findings, error
# lines, battles that did not end, and memory at the start and the end.
#
#   scripts/soak.sh [--build DIR] [--seconds S] [--frames N] [--seed N] [--out DIR]
#
#   --build DIR    the build whose qarvo runs (default build-asan, the sanitizer build; the
#                  Release build/ for long memory runs)
#   --seconds S    wall-clock time to play (default 3600); 0 for no limit
#   --frames N     stop after N frames (default: no limit); 2160000 is ten hours of game time
#   --seed N       the engine's seed (default 1)
#   --out DIR      where the log and the memory samples go (default: a new temporary folder)
#
# Exit code 0 when the run was clean: it ended by itself or on time, with no sanitizer
# finding, no error line, every battle ended, and at least one battle played.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build-asan seconds=3600 frames=0 seed=1 out=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
bin=$build/hosts/qarvo
[ -x "$bin" ] || { echo "soak.sh: no $bin: build it first" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/qarvo-soak-XXXXXX")
mkdir -p "$out"
rm -rf "$out/data"
log=$out/stderr.txt mem=$out/memory.tsv
[ "$frames" -gt 0 ] || frames=1000000000000

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

echo "soak.sh: $bin for $([ "$seconds" -gt 0 ] && echo "$seconds s" || echo "no time limit")," \
  "seed $seed, into $out"
# The build's own assets and jar, so a copy of a build (hosts/qarvo, assets/, java/qarvo.jar)
# plays as well as the build itself while that is rebuilt.
extra=()
[ -d "$build/assets" ] && extra+=(--assets "$build/assets")
[ -f "$build/java/qarvo.jar" ] && extra+=(--java-classpath "$build/java/qarvo.jar")
"$bin" --headless --renderer null --autopilot --demo-loop --seed "$seed" --frames "$frames" \
  --data-dir "$out/data" --set levelNum=11 "${extra[@]}" >"$out/stdout.txt" 2>"$log" &
pid=$!

# Memory samples: wall seconds, battles ended so far, resident and peak resident KiB.
printf 'seconds\tbattles\trss_kb\thwm_kb\n' >"$mem"
t0=$SECONDS stopped=0
while kill -0 "$pid" 2>/dev/null; do
  if [ -r "/proc/$pid/status" ]; then
    read -r rss hwm < <(awk '/^VmRSS:/{r=$2} /^VmHWM:/{h=$2} END{print r+0, h+0}' "/proc/$pid/status" 2>/dev/null)
    ended=$(grep -cE 'pilot: battle [0-9]+ on level [0-9]+ (won|lost|did not end)' "$log")
    [ "${rss:-0}" -gt 0 ] && printf '%d\t%d\t%d\t%d\n' $((SECONDS - t0)) "$ended" "$rss" "$hwm" >>"$mem"
  fi
  if [ "$seconds" -gt 0 ] && [ $((SECONDS - t0)) -ge "$seconds" ] && [ $stopped -eq 0 ]; then
    kill -TERM "$pid" 2>/dev/null  # ends after the frame in progress, through the normal exit
    stopped=1
  fi
  sleep 1
done
wait "$pid"
status=$?

findings=$(grep -cE '^(==[0-9]+==ERROR: |SUMMARY: (Address|Leak|Undefined)Sanitizer)|runtime error:' "$log")
errors=$(grep -c '^E/' "$log")
won=$(grep -cE 'pilot: battle [0-9]+ on level [0-9]+ won' "$log")
lost=$(grep -cE 'pilot: battle [0-9]+ on level [0-9]+ lost' "$log")
stuck=$(grep -cE 'pilot: battle [0-9]+ on level [0-9]+ did not end' "$log")
levels=$(grep -oE 'pilot: battle [0-9]+ on level [0-9]+ (won|lost|did not end)' "$log" |
  awk '{print $6}' | sort -n | uniq -c | awk '{printf "%s%s:%s", sep, $2, $1; sep=" "}')
gametime=$(grep -oE 'stopped by signal [0-9]+ before frame [0-9]+' "$log" | awk '{printf "%.0f", ($7 - 1) / 60}')
[ -n "$gametime" ] || gametime=$(awk -v f="$frames" 'BEGIN{printf "%.0f", f / 60}')

echo "soak.sh: == report ($((SECONDS - t0)) s of wall time, about $gametime s of game time)"
echo "  exit status:        $status$([ $stopped -eq 1 ] && echo ' (stopped on time)')"
echo "  sanitizer findings: $findings"
grep -E '^(==[0-9]+==ERROR: |SUMMARY: )|runtime error:' "$log" | head -5 | sed 's/^/    /'
echo "  error lines:        $errors"
grep '^E/' "$log" | sort | uniq -c | sort -rn | head -10 | sed 's/^/    /'
echo "  battles ended:      $((won + lost)) ($won won, $lost lost); by level: ${levels:-none}"
echo "  battles not ended:  $stuck"
grep -E 'did not end' "$log" | head -5 | sed 's/^/    /'
awk -F'\t' 'NR > 1 && $2 >= 1 && !base {base = $3; basehwm = $4; at = $1}
  NR > 1 && base && $3 > top {top = $3}
  NR > 1 {last = $3; hwm = $4; end = $1; n = NR - 1}
  END {
    if (!n) { print "  memory:             no samples"; exit }
    if (base) printf "  memory (resident):  %.1f MB when the first battle ended (%d s), %.1f MB at the end (%d s), %+.1f MB; highest after the first battle %.1f MB (%+.1f MB)\n", base / 1024, at, last / 1024, end, (last - base) / 1024, top / 1024, (top - base) / 1024
    else printf "  memory (resident):  %.1f MB at the end (%d s); no battle ended\n", last / 1024, end
    if (base) printf "  peak resident:      %.1f MB when the first battle ended, %.1f MB at the end (%+.1f MB)\n", basehwm / 1024, hwm / 1024, (hwm - basehwm) / 1024
    else printf "  peak resident:      %.1f MB\n", hwm / 1024
  }' "$mem"
echo "  files:              $log, $mem"

ok=1
[ "$status" -eq 0 ] || ok=0
[ "$findings" -eq 0 ] || ok=0
[ "$errors" -eq 0 ] || ok=0
[ "$stuck" -eq 0 ] || ok=0
[ $((won + lost)) -gt 0 ] || ok=0
[ $ok -eq 1 ] && { echo "soak.sh: clean"; exit 0; }
echo "soak.sh: FAILED"
exit 1
