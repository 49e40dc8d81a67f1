# Wine runs the Windows build's tests. Two base prefixes (64-bit, where the agent runs
# under WOW64, and 32-bit) are made once per build tree by ctest fixtures.
set(VADRELO_WINERUN ${CMAKE_SOURCE_DIR}/tests/e2e/winerun.py)

if(WIN32)
  find_program(WINE_EXECUTABLE wine)
  find_program(WINEBOOT_EXECUTABLE wineboot)
  if(NOT WINE_EXECUTABLE OR NOT WINEBOOT_EXECUTABLE)
    message(FATAL_ERROR "Wine not found: install the Debian packages wine, wine64 and wine32:i386 "
                        "(scripts/bootstrap does); the Windows build's tests run under it.")
  endif()
  set(VADRELO_WINE_ENV
      VADRELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      VADRELO_WIN32_BUILD=${CMAKE_BINARY_DIR})
  foreach(arch win64 win32)
    add_test(NAME wine.prefix.${arch} COMMAND ${Python3_EXECUTABLE} ${VADRELO_WINERUN} mkprefix ${arch})
    set_tests_properties(wine.prefix.${arch} PROPERTIES
      FIXTURES_SETUP wine_${arch} ENVIRONMENT "${VADRELO_WINE_ENV}" TIMEOUT 600 LABELS wine)
  endforeach()
endif()

# A contract test program, run in both prefixes. The runner fails it when it crashes (no
# debugger is started) or ends without the closing PASSED line of every round.
function(vadrelo_wine_contract_test name exe)
  foreach(arch win64 win32)
    string(REPLACE "win" "wine" label ${arch})
    add_test(NAME ${label}.${name} COMMAND ${Python3_EXECUTABLE} ${VADRELO_WINERUN} contract ${arch} ${exe})
    set_tests_properties(${label}.${name} PROPERTIES
      FIXTURES_REQUIRED wine_${arch} ENVIRONMENT "${VADRELO_WINE_ENV}" TIMEOUT 900 LABELS wine)
  endforeach()
endfunction()
