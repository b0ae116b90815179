# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model,
# which has std::thread and std::mutex). Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The AVX2 paths are chosen at run time; GCC may spill their 32-byte registers
# with aligned moves to a stack that Windows aligns to 16 bytes only, so the
# assembler makes every such move an unaligned one. Each function in a section
# of its own, so that the linker drops the unused.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move -ffunction-sections -fdata-sections")

# One file to ship: no MinGW or C++ runtime DLL beside the exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)

# Debian's googletest package ships GoogleTest as source for cross builds; the
# tests build it with this toolchain.
set(BESTITEM_GTEST_SOURCE_DIR /usr/src/googletest)
