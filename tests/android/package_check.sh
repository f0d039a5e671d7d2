#!/usr/bin/env bash
# The package's contents through Android's own packaging tool: packs android/'s manifest
# and resources, the generated launcher icons and the generated asset set with Debian's
# aapt against Android 10's framework resources (android-framework-res), then reads the
# package back: its name, the launchable activity, the label, the icon at every density
# (and the adaptive icon's layers), OpenGL ES 2.0 required, portrait. Prints the package's
# size with the assets (no native code or dex in it: Gradle adds those).
#
#   package_check.sh SOURCE_DIR BUILD_DIR
#
# Debian's aapt is Android 10's: attributes of later APIs are unknown to it. Those listed in
# `newer` are taken out of a temporary copy of the manifest for the check only (the real
# one keeps them, and the check fails if it no longer has one, so the list stays true).
# Gradle gives the package its name (namespace) and its versions and SDK levels; the copy
# gets the name, aapt the rest from app/build.gradle.
set -euo pipefail
src=$1 build=$2
framework=/usr/share/android-framework-res/framework-res.apk
for t in aapt unzip; do
  command -v $t >/dev/null || { echo "package_check: $t is missing (scripts/packages.txt)"; exit 1; }
done
[ -f "$framework" ] || { echo "package_check: $framework is missing (android-framework-res)"; exit 1; }
manifest=$src/android/app/src/main/AndroidManifest.xml
gradle=$src/android/app/build.gradle
res=$src/android/app/src/main/res
icons=$build/android-res
assets=$build/assets
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail=0
check() {  # WHAT, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "package_check: ok: $what"; else echo "package_check: FAILED: $what"; fail=1; fi
}

newer="preferMinimalPostProcessing"  # API 30
cp "$manifest" "$work/AndroidManifest.xml"
for a in $newer; do
  check "the manifest has android:$a (kept there; out of the check's copy only)" grep -q "android:$a=" "$manifest"
  sed -i "s/[[:space:]]*android:$a=\"[^\"]*\"//" "$work/AndroidManifest.xml"
done
gradle_value() { sed -n "s/^[[:space:]]*$1[[:space:]]\+'\{0,1\}\([^' ]*\)'\{0,1\}[[:space:]]*$/\1/p" "$gradle" | head -n 1; }
app_id=$(gradle_value applicationId)
sed -i "s/<manifest /<manifest package=\"$app_id\" /" "$work/AndroidManifest.xml"

pack() {  # OUT, then extra options
  local out=$1; shift
  aapt package -f -M "$work/AndroidManifest.xml" -I "$framework" -F "$out" --auto-add-overlay \
    --min-sdk-version "$(gradle_value minSdk)" --target-sdk-version "$(gradle_value targetSdk)" \
    --version-code "$(gradle_value versionCode)" --version-name "$(gradle_value versionName)" "$@"
}
pack "$work/app.apk" -S "$res" -S "$icons" -A "$assets"
aapt dump badging "$work/app.apk" >"$work/badging.txt"
sed 's/^/package_check: badging: /' "$work/badging.txt"
has() { grep -qxF -- "$1" "$work/badging.txt"; }
check "package name $app_id" grep -q "^package: name='$app_id' versionCode='$(gradle_value versionCode)'" "$work/badging.txt"
check "launchable activity $app_id.qarvo" grep -q "^launchable-activity: name='$app_id.qarvo'" "$work/badging.txt"
check "label Qarvo" has "application-label:'Qarvo'"
check "OpenGL ES 2.0 required" has "  uses-gl-es: '0x20000'"
check "portrait" has "  uses-feature: name='android.hardware.screen.portrait'"
check "the icon: the adaptive one from Android 8 on" has "application: label='Qarvo' icon='res/mipmap-anydpi-v26/ic_launcher.xml'"

# Icons: at each density a 48 dp square picture, a round one, and the adaptive icon's 108 dp
# layers; the adaptive icons name those layers.
list=$(aapt list "$work/app.apk")
densities=""
for d in mdpi:160:48 hdpi:240:72 xhdpi:320:96 xxhdpi:480:144 xxxhdpi:640:192; do
  IFS=: read -r name dpi px <<<"$d"
  big=$((px * 108 / 48))
  for f in ic_launcher:$px ic_launcher_round:$px ic_launcher_background:$big ic_launcher_foreground:$big; do
    IFS=: read -r file size <<<"$f"
    path=res/mipmap-$name-v4/$file.png
    if grep -qxF "$path" <<<"$list"; then
      got=$(unzip -p "$work/app.apk" "$path" | file -b - | sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\).*/\1x\2/p')
      check "$path is $size x $size" [ "$got" = "${size}x${size}" ]
    else
      check "$path is in the package" false
    fi
  done
  has "application-icon-$dpi:'res/mipmap-anydpi-v26/ic_launcher.xml'" || { echo "package_check: no icon at $dpi dpi"; fail=1; }
  densities="$densities $name ($dpi dpi, ${px} px)"
done
# The layers' resource ids, as the adaptive icons' XML names them (the first line naming each).
aapt dump resources "$work/app.apk" >"$work/resources.txt"
resource_id() { sed -n "s/.* resource \(0x[0-9a-f]*\) $app_id:mipmap\/$1:.*/\1/p" "$work/resources.txt" | head -n 1; }
bg=$(resource_id ic_launcher_background)
fg=$(resource_id ic_launcher_foreground)
for f in ic_launcher ic_launcher_round; do
  aapt dump xmltree "$work/app.apk" "res/mipmap-anydpi-v26/$f.xml" >"$work/$f.tree"
  check "$f.xml is an adaptive icon of the background and foreground layers" \
    bash -c "[ -n '$bg' ] && [ -n '$fg' ] && grep -q 'E: adaptive-icon' '$work/$f.tree' && grep -A1 'E: background' '$work/$f.tree' | grep -q '=@$bg' &&
      grep -A1 'E: foreground' '$work/$f.tree' | grep -q '=@$fg'"
done
check "the round icon is android:roundIcon" grep -q 'android:roundIcon="@mipmap/ic_launcher_round"' "$manifest"
# What a launcher before Android 8 shows: the same package without the adaptive icons.
mkdir -p "$work/res-legacy"
cp -r "$res"/. "$work/res-legacy/"
rm -rf "$work/res-legacy/mipmap-anydpi-v26"
pack "$work/legacy.apk" -S "$work/res-legacy" -S "$icons"
aapt dump badging "$work/legacy.apk" | grep '^application-icon-' | sed 's/^/package_check: before Android 8: /'
for d in mdpi:160 hdpi:240 xhdpi:320 xxhdpi:480 xxxhdpi:640; do
  IFS=: read -r name dpi <<<"$d"
  check "before Android 8, at $dpi dpi the $name picture" \
    grep -qxF "application-icon-$dpi:'res/mipmap-$name-v4/ic_launcher.png'" <(aapt dump badging "$work/legacy.apk")
done
# Every file of the asset set, and nothing else, as the package's assets.
(cd "$assets" && find . -type f | sed 's|^\./|assets/|' | LC_ALL=C sort) >"$work/assets.want"
grep '^assets/' <<<"$list" | LC_ALL=C sort >"$work/assets.got" || true
check "the asset set, file for file, is the package's assets ($(wc -l <"$work/assets.want") files)" \
  cmp -s "$work/assets.want" "$work/assets.got"
size=$(stat -c %s "$work/app.apk")
echo "package_check: icon densities:$densities"
echo "package_check: package with the assets: $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.1f MB, %.1f MiB", s / 1e6, s / 1048576 }'))"
[ $fail -eq 0 ] && echo "package_check: all passed"
exit $fail
