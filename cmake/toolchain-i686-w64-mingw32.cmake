# Cross-build for 32-bit Windows with mingw-w64: for the installer's own build,
# and shipped beside the CMake package for plug-in authors
# (-DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/PluginInstaller/toolchain-i686-w64-mingw32.cmake).
# The -posix compilers: the win32-threads flavour of libstdc++ lacks
# std::mutex and std::thread (GoogleTest needs them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLE i686-w64-mingw32)
find_program(MINGW_CXX ${MINGW_TRIPLE}-g++-posix)
find_program(MINGW_CC ${MINGW_TRIPLE}-gcc-posix)
find_program(MINGW_RC ${MINGW_TRIPLE}-windres)
if(NOT MINGW_CXX OR NOT MINGW_CC OR NOT MINGW_RC)
  message(FATAL_ERROR "${MINGW_TRIPLE}-g++-posix, -gcc-posix or -windres not found (apt-get install g++-mingw-w64-i686)")
endif()
set(CMAKE_C_COMPILER ${MINGW_CC})
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
set(CMAKE_RC_COMPILER ${MINGW_RC})

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are looked for in the target's root first and then on the build
# machine: a package of build tools, such as the plug-in installer's, lives on
# the build machine and is found through CMAKE_PREFIX_PATH.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# No emulator: a build runs no Windows program. A project whose tests run its
# Windows programs sets one itself (the installer's own: a wine session).
