#!/usr/bin/env bash
# scripts/android.sh where the Android tools are not (this machine): it must stop at once
# with exit code 3 and one message naming each missing piece and how to provide it, and
# with some pieces given, name only what is still missing.
# Usage: android_sh_test.sh REPO
set -uo pipefail
REPO=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "android_sh_test: $*"; exit 1; }

# A copy of the script in a scratch tree: whatever it would build or write lands there.
mkdir -p "$tmp/repo/scripts" "$tmp/repo/android"
cp "$REPO/scripts/android.sh" "$tmp/repo/scripts/"
printf '#!/bin/sh\necho setup ran >"%s/setup-ran"\n' "$tmp" >"$tmp/repo/scripts/setup.sh"
chmod +x "$tmp/repo/scripts/setup.sh"
run() { env -i PATH=/usr/bin:/bin HOME="$tmp" "$@" "$tmp/repo/scripts/android.sh" >"$tmp/out" 2>"$tmp/err"; }

run
rc=$?
[ $rc -eq 3 ] || fail "nothing given: exit code $rc, expected 3"
[ ! -s "$tmp/out" ] || fail "nothing given: wrote to stdout: $(cat "$tmp/out")"
for want in "ANDROID_HOME is not set" "ANDROID_NDK_HOME is not set" "SDL2_SOURCE_DIR is not set" \
  "SDL2_MIXER_SOURCE_DIR is not set" "QARVO_THIRD_PARTY_DIR is not set" "sdkmanager"; do
  grep -qF -- "$want" "$tmp/err" || fail "nothing given: the message lacks '$want':"$'\n'"$(cat "$tmp/err")"
done
[ "$(grep -c '^android.sh: cannot build the APK here' "$tmp/err")" = 1 ] || fail "not one message"
[ ! -e "$tmp/setup-ran" ] && [ ! -e "$tmp/repo/android/local.properties" ] || fail "it went on building"

# Some given: an SDK without an NDK, SDL sources without the Android project (as Debian's
# source package has them), and a third-party folder lacking two libraries.
mkdir -p "$tmp/sdk/ndk" "$tmp/sdl/include" "$tmp/mixer" "$tmp/tp"/{pugixml,glm,nlohmann_json,libpng,libjpeg-turbo}
run ANDROID_HOME="$tmp/sdk" SDL2_SOURCE_DIR="$tmp/sdl" SDL2_MIXER_SOURCE_DIR="$tmp/mixer" QARVO_THIRD_PARTY_DIR="$tmp/tp"
rc=$?
[ $rc -eq 3 ] || fail "some given: exit code $rc, expected 3"
for want in "ANDROID_NDK_HOME is not set" "has no android-project" "QARVO_THIRD_PARTY_DIR/tinyobjloader is missing" \
  "QARVO_THIRD_PARTY_DIR/stb is missing"; do
  grep -qF -- "$want" "$tmp/err" || fail "some given: the message lacks '$want':"$'\n'"$(cat "$tmp/err")"
done
for given in "ANDROID_HOME is not set" "SDL2_MIXER_SOURCE_DIR" "pugixml is missing"; do
  ! grep -qF -- "$given" "$tmp/err" || fail "some given: names '$given', which was given"
done
[ ! -e "$tmp/setup-ran" ] || fail "some given: it went on building"
echo "android_sh_test: exit code 3 with one message, naming only what is missing"
