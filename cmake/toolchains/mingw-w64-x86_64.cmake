# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers, for
# std::thread and std::jthread) and runs what it builds under Wine: test discovery and CTest go
# through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORNA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORNA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORNA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VORNA_MINGW_TRIPLET}-windres)
set(CMAKE_AR /usr/bin/${VORNA_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${VORNA_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries and packages come from the mingw-w64 tree (and prefixes named explicitly, such as
# GTest_DIR); programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VORNA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static executables need only the system's own DLLs: nothing to copy beside them for Wine.
# In C++23 g++ 12 also emits its now-constexpr std::type_info::operator== into every object,
# which clashes with the same function in the static libstdc++ (GCC bug 110572); the two are
# one definition, so the linker may take either.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--allow-multiple-definition")
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
