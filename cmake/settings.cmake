# Build-time settings, rendered into build_settings.hpp for the program.
set(VADRELO_VERSION "0.1.0" CACHE STRING "Program version")
set(VADRELO_BUILD_FLAVOUR "legacy" CACHE STRING "Build flavour: legacy or modern")
set(VADRELO_DEFAULT_SERVER "" CACHE STRING "Default -server address (empty: http://127.0.0.1:8000)")
set(VADRELO_PINNED_CERTS "" CACHE STRING "Comma-separated base64 DER certificates trusted for the service")

# This toolchain series is the older one, so anything but the two known flavours becomes legacy.
if(NOT VADRELO_BUILD_FLAVOUR STREQUAL "legacy" AND NOT VADRELO_BUILD_FLAVOUR STREQUAL "modern")
  message(STATUS "Build flavour '${VADRELO_BUILD_FLAVOUR}' is not legacy or modern: using legacy")
  set(vadrelo_flavour "legacy")
else()
  set(vadrelo_flavour "${VADRELO_BUILD_FLAVOUR}")
endif()

# Build time: SOURCE_DATE_EPOCH when set (reproducible builds), else configure time. Set
# VADRELO_BUILD_TIME to a value to fix it, or to "none" for an empty build time.
set(VADRELO_BUILD_TIME "" CACHE STRING "Build time (RFC 3339 UTC); empty: SOURCE_DATE_EPOCH or now; none: empty")
if(VADRELO_BUILD_TIME STREQUAL "none")
  set(vadrelo_build_time "")
elseif(NOT VADRELO_BUILD_TIME STREQUAL "")
  set(vadrelo_build_time "${VADRELO_BUILD_TIME}")
else()
  # string(TIMESTAMP) honours SOURCE_DATE_EPOCH itself.
  string(TIMESTAMP vadrelo_build_time "%Y-%m-%dT%H:%M:%SZ" UTC)
endif()

# Debian's MinGW compiler reports 12.0.0 for its 12.2 release; its package knows better.
set(gcc_release "${CMAKE_CXX_COMPILER_VERSION}")
if(WIN32)
  execute_process(COMMAND dpkg-query -W -f=\${Version} g++-mingw-w64-i686-posix
                  OUTPUT_VARIABLE gcc_package RESULT_VARIABLE gcc_package_rc ERROR_QUIET)
  if(gcc_package_rc EQUAL 0 AND gcc_package MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)")
    set(gcc_release "${CMAKE_MATCH_1}")
  endif()
endif()
set(vadrelo_toolchain "GCC ${gcc_release}")
if(WIN32)
  # The MinGW-w64 runtime version comes from its own header.
  file(STRINGS /usr/share/mingw-w64/include/_mingw_mac.h mingw_version REGEX "#define __MINGW64_VERSION_(MAJOR|MINOR|BUGFIX) ")
  set(mingw_parts "")
  foreach(part MAJOR MINOR BUGFIX)
    foreach(line IN LISTS mingw_version)
      if(line MATCHES "__MINGW64_VERSION_${part}[ \t]+([0-9]+)")
        list(APPEND mingw_parts ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(JOIN mingw_parts "." mingw_release)
  if(mingw_release)
    string(APPEND vadrelo_toolchain " MinGW-w64 ${mingw_release}")
  else()
    string(APPEND vadrelo_toolchain " MinGW-w64")
  endif()
endif()
