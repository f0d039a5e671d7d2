# 32-bit ARM, hard float (Debian's armhf: ARMv7 with VFPv3-D16 and Thumb-2), the nearest
# Debian has to the package's armeabi-v7a: 32-bit size_t, long and pointers, unsigned
# plain char. scripts/arm.sh armhf installs what it needs and builds with this file.
set(QARVO_CROSS_TRIPLET arm-linux-gnueabihf)
set(QARVO_CROSS_PROCESSOR armv7l)
set(QARVO_CROSS_QEMU /usr/bin/qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake)
# GCC notes on every std::map of JSON values that their passing changed in GCC 7.1: true,
# and of no concern to code that GCC 12 builds whole.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
