# Shared part of the cross toolchains for Debian's multiarch (cmake/toolchain-*.cmake set
# QARVO_CROSS_TRIPLET and QARVO_CROSS_PROCESSOR, then include this): the compilers of
# crossbuild-essential-<arch>, the :<arch> libraries under /usr/lib/<triplet>, and
# qemu-user-static to run what was built (tests, the game), with the multiarch loader.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QARVO_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${QARVO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QARVO_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QARVO_CROSS_TRIPLET})
# Only the target's libraries and packages; headers and CMake files that Debian keeps in
# /usr/include and /usr/share (architecture-independent) are found there as usual.
set(CMAKE_FIND_ROOT_PATH /usr/${QARVO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
set(PKG_CONFIG_EXECUTABLE /usr/bin/${QARVO_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR ${QARVO_CROSS_QEMU})
