# cmake -DJAVAC=... -DSRC=<repo> -DOUT=<dir> -P compile_activity.cmake
get_filename_component(jdk_bin ${JAVAC} DIRECTORY)
set(JAVAP ${jdk_bin}/javap)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${JAVAC} -Xlint:all -Werror -d ${OUT}
    ${SRC}/android/app/src/main/java/com/dremo/qarvo/qarvo.java
    ${SRC}/java/org/qarvo/engine/AdBridge.java
    ${SRC}/tests/android/stand-in/org/libsdl/app/SDLActivity.java
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the phone's activity does not compile:\n${out}")
endif()
execute_process(COMMAND ${JAVAP} -cp ${OUT} com.dremo.qarvo.qarvo RESULT_VARIABLE rc OUTPUT_VARIABLE sig)
foreach(m showBannerStatic hideBannerStatic showInterstitialStatic)
  if(NOT sig MATCHES "public static void ${m}\\(\\);")
    message(FATAL_ERROR "com.dremo.qarvo.qarvo lacks public static void ${m}():\n${sig}")
  endif()
endforeach()
if(NOT sig MATCHES "extends org.libsdl.app.SDLActivity")
  message(FATAL_ERROR "com.dremo.qarvo.qarvo does not extend SDL's activity:\n${sig}")
endif()
message(STATUS "the phone's activity compiles and offers the three ad methods")
