# vadrelo_module(NAME [DEPS targets...] [TEST_DEPS targets...])
# One static library per module directory: every *.cpp there but tests; *_windows.cpp only
# for Windows, fake/*.cpp only for the host. Tests beside the code: *_test.cpp natively,
# *_contract_test.cpp also as a Windows program run under Wine.
set(VADRELO_INCLUDE_ROOT ${CMAKE_SOURCE_DIR}/agent/internal)
set(VADRELO_ALL_MODULES "" CACHE INTERNAL "")

if(WIN32)
  set(VADRELO_TESTDATA_DEF "VADRELO_TESTDATA=\"Z:${CMAKE_SOURCE_DIR}/agent/testdata\"")
else()
  # Tests that start the reference service use the interpreter that has its packages.
  set(VADRELO_TESTDATA_DEF "VADRELO_TESTDATA=\"${CMAKE_SOURCE_DIR}/agent/testdata\""
                           "VADRELO_PYTHON=\"${Python3_EXECUTABLE}\"")
endif()

# Every Windows program: fully static (system DLLs only) with the XP import shims.
function(vadrelo_windows_program target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:vadrelo_xpcompat> $<TARGET_OBJECTS:vadrelo_loader>)
  # The load configuration is found by the linker, not referenced: keep it from --gc-sections.
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--undefined=__load_config_used
                      -Wl,-Map=$<TARGET_FILE:${target}>.map)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/peloadconfig/peloadconfig.py
            $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.map)
endfunction()

# vadrelo_sources(DIR SOURCES TESTS CONTRACT): the *.cpp of DIR sorted into the library's
# sources (*_windows.cpp only for Windows), *_test.cpp and *_contract_test.cpp.
function(vadrelo_sources dir out_sources out_tests out_contract)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(sources "")
  set(tests "")
  set(contract "")
  foreach(f IN LISTS all)
    get_filename_component(base ${f} NAME)
    if(base MATCHES "_contract_test\\.cpp$")
      list(APPEND contract ${f})
    elseif(base MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    elseif(NOT base MATCHES "_windows\\.cpp$" OR WIN32)
      list(APPEND sources ${f})
    endif()
  endforeach()
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
  set(${out_contract} ${contract} PARENT_SCOPE)
endfunction()

function(vadrelo_module name)
  cmake_parse_arguments(arg "" "" "DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  vadrelo_sources(${dir} sources tests contract)
  file(GLOB fake CONFIGURE_DEPENDS ${dir}/fake/*.cpp)
  set(fake_tests "")
  foreach(f IN LISTS fake)
    get_filename_component(base ${f} NAME)
    if(base MATCHES "_test\\.cpp$")
      list(APPEND fake_tests ${f})
    elseif(NOT WIN32)
      list(APPEND sources ${f})
    endif()
  endforeach()

  set(target vadrelo_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${VADRELO_INCLUDE_ROOT})
    target_link_libraries(${target} PUBLIC ${arg_DEPS} Threads::Threads)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${VADRELO_INCLUDE_ROOT})
    target_link_libraries(${target} INTERFACE ${arg_DEPS})
  endif()
  set(VADRELO_ALL_MODULES ${VADRELO_ALL_MODULES} ${target} CACHE INTERNAL "")

  if(NOT BUILD_TESTING)
    return()
  endif()
  if(NOT WIN32 AND (tests OR contract OR fake_tests))
    add_executable(${name}_test ${tests} ${contract} ${fake_tests})
    target_link_libraries(${name}_test PRIVATE ${target} ${arg_TEST_DEPS} vadrelo::gmock vadrelo::gtest_main)
    target_compile_definitions(${name}_test PRIVATE ${VADRELO_TESTDATA_DEF})
    gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit ENVIRONMENT "${VADRELO_SANITIZER_ENV}")
  endif()
  if(WIN32 AND contract)
    add_executable(${name}_contract_test ${contract})
    target_link_libraries(${name}_contract_test PRIVATE ${target} ${arg_TEST_DEPS} vadrelo::gmock vadrelo::gtest_main)
    target_compile_definitions(${name}_contract_test PRIVATE ${VADRELO_TESTDATA_DEF})
    vadrelo_windows_program(${name}_contract_test)
    vadrelo_wine_contract_test(${name}_contract $<TARGET_FILE:${name}_contract_test>)
  endif()
endfunction()

include(GoogleTest)

# Sections that overrun are abandoned by design, so their memory is still held at exit:
# leak reports would be noise. Every other sanitizer finding fails the test.
set(VADRELO_SANITIZER_ENV "ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
