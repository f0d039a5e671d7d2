# 64-bit ARM (the package's arm64-v8a) with Debian's cross compiler and :arm64 libraries.
# scripts/arm.sh arm64 installs them and builds with this file.
set(QARVO_CROSS_TRIPLET aarch64-linux-gnu)
set(QARVO_CROSS_PROCESSOR aarch64)
set(QARVO_CROSS_QEMU /usr/bin/qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake)
