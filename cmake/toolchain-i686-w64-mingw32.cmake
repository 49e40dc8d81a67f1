# 32-bit Windows with MinGW-w64, posix thread model (std::thread needs it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(triple i686-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-posix)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-posix)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "No MinGW-w64 compiler (${triple}-g++-posix) found: install the Debian packages "
                      "g++-mingw-w64-i686-posix and binutils-mingw-w64-i686 (scripts/bootstrap does).")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
