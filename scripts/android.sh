#!/usr/bin/env bash
# Builds the Android package (APK) of the game: the asset set with the desktop build, then
# the Gradle project in android/, whose native part is this repository's CMake build in its
# phone layout for arm64-v8a, armeabi-v7a and x86_64.
#
# Needs, given in the environment:
#   ANDROID_HOME            the Android SDK, with a platform (android-34) and build tools
#   ANDROID_NDK_HOME        the NDK (r25 or newer); default: the newest in $ANDROID_HOME/ndk
#   SDL2_SOURCE_DIR         SDL 2 sources (2.26 or newer, as released: with android-project/)
#   SDL2_MIXER_SOURCE_DIR   SDL_mixer 2 sources (2.6 or newer)
#   QARVO_THIRD_PARTY_DIR   a folder holding the sources of pugixml, tinyobjloader, glm,
#                           nlohmann_json, libpng, libjpeg-turbo and stb, a folder each
# and gradle (8.0 or newer) and cmake (3.25 or newer) on PATH, and a JDK 17.
# Where any of that is missing it stops at once with exit code 3 and says what to provide.
# Output: android/app/build/outputs/apk/debug/app-debug.apk (QARVO_ANDROID_TASK picks
# another Gradle task, e.g. assembleRelease).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

missing=()
need_dir() {  # NAME WHAT HOW
  local v=${!1:-}
  if [ -z "$v" ]; then
    missing+=("$1 is not set: $2 ($3)")
  elif [ ! -d "$v" ]; then
    missing+=("$1=$v is not a directory: $2 ($3)")
  fi
}
need_dir ANDROID_HOME "the Android SDK" "install the command-line tools, then sdkmanager 'platforms;android-34' 'build-tools;34.0.0'"
if [ -z "${ANDROID_NDK_HOME:-}" ] && [ -n "${ANDROID_HOME:-}" ] && [ -d "$ANDROID_HOME/ndk" ]; then
  ANDROID_NDK_HOME=$(ls -d "$ANDROID_HOME"/ndk/*/ 2>/dev/null | sort -V | tail -n 1)
  ANDROID_NDK_HOME=${ANDROID_NDK_HOME%/}
fi
need_dir ANDROID_NDK_HOME "the Android NDK" "sdkmanager 'ndk;26.1.10909125', or set it to an unpacked NDK"
if [ -n "${ANDROID_NDK_HOME:-}" ] && [ -d "$ANDROID_NDK_HOME" ] &&
  [ ! -f "$ANDROID_NDK_HOME/build/cmake/android.toolchain.cmake" ]; then
  missing+=("ANDROID_NDK_HOME=$ANDROID_NDK_HOME has no build/cmake/android.toolchain.cmake: not an NDK")
fi
need_dir SDL2_SOURCE_DIR "SDL 2 sources" "unpack an SDL 2.26+ release; it must hold android-project/"
if [ -n "${SDL2_SOURCE_DIR:-}" ] && [ -d "$SDL2_SOURCE_DIR" ] &&
  [ ! -f "$SDL2_SOURCE_DIR/android-project/app/src/main/java/org/libsdl/app/SDLActivity.java" ]; then
  missing+=("SDL2_SOURCE_DIR=$SDL2_SOURCE_DIR has no android-project/.../SDLActivity.java (Debian's source package leaves it out: use a release)")
fi
need_dir SDL2_MIXER_SOURCE_DIR "SDL_mixer 2 sources" "unpack an SDL_mixer 2.6+ release"
need_dir QARVO_THIRD_PARTY_DIR "the other libraries' sources" "a folder with pugixml/ tinyobjloader/ glm/ nlohmann_json/ libpng/ libjpeg-turbo/ stb/"
if [ -n "${QARVO_THIRD_PARTY_DIR:-}" ] && [ -d "$QARVO_THIRD_PARTY_DIR" ]; then
  for d in pugixml tinyobjloader glm nlohmann_json libpng libjpeg-turbo stb; do
    [ -d "$QARVO_THIRD_PARTY_DIR/$d" ] || missing+=("QARVO_THIRD_PARTY_DIR/$d is missing: the $d sources")
  done
fi
command -v gradle >/dev/null 2>&1 || missing+=("gradle is not on PATH: install Gradle 8.0 or newer")
command -v cmake >/dev/null 2>&1 || missing+=("cmake is not on PATH: install CMake 3.25 or newer")
command -v javac >/dev/null 2>&1 || missing+=("javac is not on PATH: install a JDK 17")

if [ ${#missing[@]} -ne 0 ]; then
  {
    echo "android.sh: cannot build the APK here; missing:"
    printf '  - %s\n' "${missing[@]}"
    echo "Set them in the environment and run ./scripts/android.sh again (README.md, Android)."
  } >&2
  exit 3
fi

set -e
# The asset set is made by the desktop build, then packed as the package's assets.
./scripts/setup.sh
cmake_bin=$(command -v cmake)
cmake_dir=$(dirname "$(dirname "$cmake_bin")")
cmake_version=$(cmake --version | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
cat >android/local.properties <<PROPS
sdk.dir=$ANDROID_HOME
cmake.dir=$cmake_dir
PROPS
cd android
gradle --no-daemon "${QARVO_ANDROID_TASK:-assembleDebug}" \
  -Pqarvo.ndkPath="$ANDROID_NDK_HOME" \
  -Pqarvo.cmakeVersion="$cmake_version" \
  -Pqarvo.sdl2="$SDL2_SOURCE_DIR" \
  -Pqarvo.sdl2Mixer="$SDL2_MIXER_SOURCE_DIR" \
  -Pqarvo.thirdParty="$QARVO_THIRD_PARTY_DIR" \
  -Pqarvo.assets="$root/build/assets" \
  -Pqarvo.res="$root/build/android-res"
echo "android.sh: $(ls "$root"/android/app/build/outputs/apk/*/*.apk 2>/dev/null | tr '\n' ' ')"
