# The libraries an Android build needs, from their sources (the NDK has zlib, GLES2, EGL,
# the log and threads; nothing else). Given on the command line (scripts/android.sh does):
#   SDL2_SOURCE_DIR         SDL 2 (2.26 or newer)
#   SDL2_MIXER_SOURCE_DIR   SDL_mixer 2 (2.6 or newer)
#   QARVO_THIRD_PARTY_DIR   one folder with the sources of pugixml, tinyobjloader, glm,
#                           nlohmann_json, libpng, libjpeg-turbo and stb, each in a folder of
#                           that name
# The targets made here carry the names the desktop's packages give, so the rest of the
# build is the same on both.
set(QARVO_THIRD_PARTY_NAMES pugixml tinyobjloader glm nlohmann_json libpng libjpeg-turbo stb)
set(missing)
foreach(var SDL2_SOURCE_DIR SDL2_MIXER_SOURCE_DIR QARVO_THIRD_PARTY_DIR)
  if(NOT IS_DIRECTORY "${${var}}")
    list(APPEND missing "${var}")
  endif()
endforeach()
foreach(name ${QARVO_THIRD_PARTY_NAMES})
  if(NOT IS_DIRECTORY "${QARVO_THIRD_PARTY_DIR}/${name}")
    list(APPEND missing "QARVO_THIRD_PARTY_DIR/${name}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Android build: missing source folders: ${missing} (see README, Android)")
endif()
set(tp ${QARVO_THIRD_PARTY_DIR})

# SDL as the shared library the activity loads first (libSDL2.so), SDL_mixer beside it with
# only what the game plays (MP3 through dr_mp3, WAV), nothing that needs more libraries.
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SDL2_SOURCE_DIR} ${CMAKE_BINARY_DIR}/third-party/SDL2)
foreach(opt SAMPLES INSTALL FLAC MOD MIDI OPUS VORBIS CMD VENDORED)
  set(SDL2MIXER_${opt} OFF CACHE BOOL "" FORCE)
endforeach()
set(SDL2MIXER_MP3 ON CACHE BOOL "" FORCE)
set(SDL2MIXER_MP3_DRMP3 ON CACHE BOOL "" FORCE)
set(SDL2MIXER_MP3_MPG123 OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_WAVE ON CACHE BOOL "" FORCE)
add_subdirectory(${SDL2_MIXER_SOURCE_DIR} ${CMAKE_BINARY_DIR}/third-party/SDL2_mixer)

# Header-only ones.
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${tp}/glm)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${tp}/nlohmann_json/include)
set(QARVO_STB_INCLUDE_DIR ${tp}/stb)

# Small ones, one source file each.
add_library(qarvo_pugixml STATIC ${tp}/pugixml/src/pugixml.cpp)
target_include_directories(qarvo_pugixml SYSTEM PUBLIC ${tp}/pugixml/src)
add_library(pugixml::pugixml ALIAS qarvo_pugixml)
add_library(qarvo_tinyobjloader STATIC ${tp}/tinyobjloader/tiny_obj_loader.cc)
target_include_directories(qarvo_tinyobjloader SYSTEM PUBLIC ${tp}/tinyobjloader)
add_library(tinyobjloader::tinyobjloader ALIAS qarvo_tinyobjloader)

# The NDK's own.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_library(QARVO_GLESV2 GLESv2 REQUIRED)
find_library(QARVO_EGL EGL REQUIRED)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_libraries(PkgConfig::GLES INTERFACE ${QARVO_GLESV2} ${QARVO_EGL})

# libpng and libjpeg-turbo through their own CMake files, static, without their tools.
set(PNG_SHARED OFF CACHE BOOL "" FORCE)
set(PNG_STATIC ON CACHE BOOL "" FORCE)
set(PNG_TESTS OFF CACHE BOOL "" FORCE)
set(PNG_EXECUTABLES OFF CACHE BOOL "" FORCE)
set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)
add_subdirectory(${tp}/libpng ${CMAKE_BINARY_DIR}/third-party/libpng EXCLUDE_FROM_ALL)
add_library(PNG::PNG INTERFACE IMPORTED)
target_link_libraries(PNG::PNG INTERFACE png_static ZLIB::ZLIB)
target_include_directories(PNG::PNG SYSTEM INTERFACE ${tp}/libpng ${CMAKE_BINARY_DIR}/third-party/libpng)
set(ENABLE_SHARED OFF CACHE BOOL "" FORCE)
set(ENABLE_STATIC ON CACHE BOOL "" FORCE)
set(WITH_TURBOJPEG OFF CACHE BOOL "" FORCE)
set(WITH_SIMD OFF CACHE BOOL "" FORCE)  # needs NASM for x86_64; the decoder is fast enough
add_subdirectory(${tp}/libjpeg-turbo ${CMAKE_BINARY_DIR}/third-party/libjpeg-turbo EXCLUDE_FROM_ALL)
add_library(JPEG::JPEG INTERFACE IMPORTED)
target_link_libraries(JPEG::JPEG INTERFACE jpeg-static)
target_include_directories(JPEG::JPEG SYSTEM INTERFACE ${tp}/libjpeg-turbo ${CMAKE_BINARY_DIR}/third-party/libjpeg-turbo)

set(QARVO_JAR "")
