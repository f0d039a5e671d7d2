#!/usr/bin/env bash
# Builds every libFuzzer target with clang in a build of its own and runs each one briefly.
# Corpora are kept in the build folder, so each run starts where the last one stopped; the
# generated asset set (when a normal build made it) and fuzz/seeds/<target>/ seed them with
# well-formed files.
#   QARVO_FUZZ_BUILD_DIR  build folder (default build-fuzz)
#   QARVO_FUZZ_SECONDS    time per target (default 20)
#   QARVO_ASSET_DIR       assets to seed from (default build/assets)
#   QARVO_WERROR          ON to stop on a warning (CI sets it; default OFF)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${QARVO_FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_PER_TARGET=${QARVO_FUZZ_SECONDS:-20}
ASSETS=${QARVO_ASSET_DIR:-build/assets}

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQARVO_FUZZ=ON -DBUILD_TESTING=OFF -DQARVO_WERROR="${QARVO_WERROR:-OFF}" >/dev/null
cmake --build "$BUILD" -j"${QARVO_JOBS:-$(nproc)}" --target fuzzers

# target -> file patterns of the assets that seed it
declare -A SEEDS=(
  [fuzz_tmx]="*.tmx *.tsx" [fuzz_bmfont]="*.fnt" [fuzz_layout]="*.csb" [fuzz_obj]="*.obj"
  [fuzz_c3b]="*.c3b" [fuzz_plist]="*.plist" [fuzz_settings]="" [fuzz_script]=""
  [fuzz_image]="*.png *.jpg"
)
failed=()
for name in fuzz_tmx fuzz_bmfont fuzz_layout fuzz_obj fuzz_c3b fuzz_plist fuzz_settings fuzz_script \
    fuzz_image; do
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus" "$BUILD/artifacts"
  if [ -d "fuzz/seeds/$name" ]; then cp -n fuzz/seeds/"$name"/* "$corpus/"; fi
  if [ -d "$ASSETS" ] && [ -n "${SEEDS[$name]}" ]; then
    for pat in ${SEEDS[$name]}; do
      find "$ASSETS" -name "$pat" -size -64k -exec cp -n {} "$corpus/" \; 2>/dev/null || true
    done
  fi
  case $name in fuzz_settings | fuzz_image) QARVO_FUZZ_SEED_OUT="$corpus" "$BUILD/fuzz/$name" ;; esac
  echo "fuzz: $name for ${SECONDS_PER_TARGET}s ($(ls "$corpus" | wc -l) inputs in the corpus)"
  if ! "$BUILD/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$name-" \
      "$corpus" >"$BUILD/artifacts/$name.log" 2>&1; then
    echo "fuzz: $name FAILED; see $BUILD/artifacts/$name.log"
    tail -n 40 "$BUILD/artifacts/$name.log"
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$BUILD/artifacts/$name.log" | tail -n 2 || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all targets ran clean"
