# cmake -DSRC=<repo> -P layers_check.cmake
# The includes the build cannot refuse. Each engine layer sees only its own and lower
# layers' headers through its include tree, but a relative path, a header that only higher
# layers include, or a system header (SDL, GL, EGL are on every include path) gets past
# that. So every source is read here: an engine file includes engine headers by their
# "engine/..." names and only from its own layer or below; the game includes no SDL, GL,
# EGL or file-system header and reaches nothing by a relative path.

# What each engine folder may include (the layers of engine/CMakeLists.txt).
set(base_layer base formats)
set(allowed_base ${base_layer})
set(allowed_formats ${base_layer})
set(allowed_render ${base_layer} render)
set(allowed_audio ${base_layer} audio)
set(scene_layer ${base_layer} render scene actions events)
set(allowed_scene ${scene_layer})
set(allowed_actions ${scene_layer})
set(allowed_events ${scene_layer})
set(allowed_2d ${scene_layer} 2d 3d ui)
set(allowed_3d ${scene_layer} 2d 3d ui)
set(allowed_ui ${scene_layer} 2d 3d ui)
set(allowed_platform ${scene_layer} platform)

set(faults "")
macro(fault file line what)
  string(APPEND faults "  ${file}: ${line}: ${what}\n")
endmacro()

file(GLOB_RECURSE engine_files RELATIVE ${SRC} ${SRC}/engine/*.h ${SRC}/engine/*.cpp ${SRC}/engine/*.c)
foreach(f ${engine_files})
  string(REGEX REPLACE "^engine/([^/]+)/.*" "\\1" folder ${f})
  if(NOT DEFINED allowed_${folder})
    fault(${f} "" "engine/${folder} is in no layer of this check")
    continue()
  endif()
  file(STRINGS ${SRC}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(inc ${includes})
    string(REGEX REPLACE ".*include[ \t]*\"([^\"]*)\".*" "\\1" name "${inc}")
    if(NOT name MATCHES "^engine/([^/]+)/")
      fault(${f} "${name}" "an engine file includes engine headers by their engine/... name only")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    list(FIND allowed_${folder} ${target} at)
    if(at EQUAL -1)
      fault(${f} "${name}" "engine/${folder} cannot see engine/${target} (a higher or a sibling layer)")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE game_files RELATIVE ${SRC} ${SRC}/Classes/*.h ${SRC}/Classes/*.cpp)
foreach(f ${game_files})
  file(STRINGS ${SRC}/${f} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(inc ${includes})
    if(inc MATCHES "include[ \t]*<(SDL|GL|GLES|GLES2|GLES3|EGL|KHR|fstream|filesystem|unistd\\.h|fcntl\\.h|dirent\\.h|sys/)")
      fault(${f} "${inc}" "the game reaches SDL, GL and files only through the engine")
    elseif(inc MATCHES "include[ \t]*\"(\\.\\./|hosts/|tools/|tests/|bench/|stage/)")
      fault(${f} "${inc}" "the game includes only its own folders and engine/...")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes that cross the layers:\n${faults}")
endif()
list(LENGTH engine_files ne)
list(LENGTH game_files ng)
message(STATUS "${ne} engine and ${ng} game files include only what their layer may see")
