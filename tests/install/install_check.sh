#!/usr/bin/env bash
# The game installed as a player or a packager would: `cmake --install` into a scratch
# prefix installs exactly the game (no tests, benchmarks or tools); the menu entry and the
# AppStream file pass their validators; every icon is a PNG of its size; the installed
# binary, moved elsewhere and run from another folder with no options naming its files,
# finds its assets and jar beside itself, draws what the build's binary draws, and says
# where it looked when its assets are gone; the install manifest uninstalls it all.
# Usage: install_check.sh BUILD_DIR VERSION APP_ID   (exit 77: a validator is missing)
set -uo pipefail
BUILD=$(cd "$1" && pwd)
VERSION=$2
ID=$3
SIZES="16 24 32 48 64 128 256 512"

for tool in desktop-file-validate appstreamcli identify compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "install_check: SKIPPED: $tool is not installed (scripts/packages.txt lists its package)"
    exit 77
  fi
done

T=$(mktemp -d /tmp/qarvo-install-XXXXXX)
trap 'rm -rf "$T"' EXIT
fail() {
  echo "install_check: FAILED: $*"
  exit 1
}

# The default component's own manifest, so a developer's install_manifest.txt is untouched.
MANIFEST=$BUILD/install_manifest_Unspecified.txt
rm -f "$MANIFEST"
cmake --install "$BUILD" --prefix "$T/prefix" --component Unspecified >"$T/install.log" 2>&1 ||
  { cat "$T/install.log"; fail "cmake --install"; }
trap 'rm -rf "$T" "$MANIFEST"' EXIT

# 1. Exactly the game's files.
{
  echo bin/qarvo
  echo "share/applications/$ID.desktop"
  echo "share/metainfo/$ID.metainfo.xml"
  echo share/qarvo/qarvo.jar
  for s in $SIZES; do echo "share/icons/hicolor/${s}x${s}/apps/$ID.png"; done
  (cd "$BUILD/assets" && find . -type f | sed 's|^\./|share/qarvo/assets/|')
} | sort >"$T/expected"
(cd "$T/prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$T/installed"
diff "$T/expected" "$T/installed" >"$T/diff" || { cat "$T/diff"; fail "installed files differ from the game's (< missing, > extra)"; }
echo "install_check: $(wc -l <"$T/installed") files installed, the game's and nothing else"

# 2. The menu entry and the AppStream file.
entry=$T/prefix/share/applications/$ID.desktop
desktop-file-validate "$entry" >"$T/dfv" 2>&1 || { cat "$T/dfv"; fail "desktop-file-validate"; }
[ ! -s "$T/dfv" ] || { cat "$T/dfv"; fail "desktop-file-validate has remarks"; }
grep -qx "Exec=$T/prefix/bin/qarvo" "$entry" || fail "the entry does not run the installed binary: $(grep ^Exec= "$entry")"
grep -qx "Icon=$ID" "$entry" || fail "the entry's icon is not $ID"
# No network here or in CI: the screenshot and home page URLs are checked for form only.
appstreamcli validate --no-net "$T/prefix/share/metainfo/$ID.metainfo.xml" >"$T/asv" 2>&1 ||
  { cat "$T/asv"; fail "appstreamcli validate"; }
grep -q "<release version=\"$VERSION\"" "$T/prefix/share/metainfo/$ID.metainfo.xml" ||
  fail "the AppStream release is not $VERSION"
echo "install_check: desktop-file-validate and appstreamcli validate pass"

# 3. Each icon is a PNG of the size its folder names.
for s in $SIZES; do
  got=$(identify -format '%m %wx%h' "$T/prefix/share/icons/hicolor/${s}x${s}/apps/$ID.png" 2>&1)
  [ "$got" = "PNG ${s}x${s}" ] || fail "icon ${s}x${s}: $got"
done
echo "install_check: icons $SIZES are PNGs of their sizes"

# 4. Moved, and run from elsewhere with nothing but a home of its own.
mv "$T/prefix" "$T/moved"
mkdir -p "$T/elsewhere"
cd "$T/elsewhere" || fail "cd"
QARVO=$T/moved/bin/qarvo
run() { env -u XDG_DATA_HOME HOME="$T/home" EGL_PLATFORM=surfaceless SDL_AUDIODRIVER=dummy "$@"; }
[ "$(run "$QARVO" --version)" = "qarvo $VERSION" ] || fail "--version says '$(run "$QARVO" --version)'"
# Read whole, not through a pipe that closes early (a SIGPIPE would fail it under pipefail).
help=$(run "$QARVO" --help)
[[ "${help%%$'\n'*}" == *"qarvo $VERSION"* ]] || fail "--help does not name the version: ${help%%$'\n'*}"
run "$QARVO" --headless --frames 60 --screenshot "60:$T/installed.png" --log-file "$T/run.log" \
  >"$T/run.out" 2>&1 || { cat "$T/run.out"; fail "the installed game did not run"; }
[ "$(identify -format '%m %wx%h' "$T/installed.png")" = "PNG 640x960" ] || fail "screenshot: $(identify "$T/installed.png")"
[ -d "$T/home/.local/share/qarvo" ] || fail "the save directory is not the player's data directory"
# The build's binary with the build's assets draws the same frame.
EGL_PLATFORM=surfaceless SDL_AUDIODRIVER=dummy "$BUILD/hosts/qarvo" --headless --frames 60 \
  --assets "$BUILD/assets" --data-dir "$T/build-data" --screenshot "60:$T/build.png" >/dev/null 2>&1 ||
  fail "the build's binary did not run"
differ=$(compare -metric AE "$T/installed.png" "$T/build.png" null: 2>&1)
[ "$differ" = "0" ] || fail "the installed game's frame 60 differs from the build's in $differ pixels"
echo "install_check: moved and run from another folder, it draws the build's frame 60 (640x960)"
run "$QARVO" --headless --renderer null --start GameOverLayer --frames 5 --data-dir "$T/data" \
  >"$T/java.out" 2>&1 || { cat "$T/java.out"; fail "the result screen did not run"; }
grep -q "JVM started with class path $T/moved/share/qarvo/qarvo.jar" "$T/java.out" ||
  { cat "$T/java.out"; fail "the Java side did not come from the installed jar"; }
echo "install_check: the Java side runs from the installed jar"

# 5. Its assets gone, it says where it looked (and does not fall back on the build tree).
mv "$T/moved/share/qarvo/assets" "$T/assets-aside"
run "$QARVO" --headless --frames 2 --data-dir "$T/data" >"$T/none.out" 2>&1
rc=$?
[ $rc -eq 3 ] || { cat "$T/none.out"; fail "no assets: exit code $rc, not 3"; }
grep -q "looked in $T/moved/share/qarvo/assets)" "$T/none.out" || { cat "$T/none.out"; fail "no assets: the message does not say where it looked"; }
echo "install_check: without its assets: exit code 3, $(head -1 "$T/none.out")"
mv "$T/assets-aside" "$T/moved/share/qarvo/assets"

# 6. Uninstalled through the manifest, as the README says.
mv "$T/moved" "$T/prefix"
xargs -d '\n' rm -f <"$MANIFEST"
left=$(find "$T/prefix" -type f | wc -l)
[ "$left" -eq 0 ] || fail "$left files left after removing the manifest's"
echo "install_check: the install manifest removes every installed file"
