# korvi_library_sources(<variable>)
#
# The library sources of the current layout folder: every .cpp and .c below it
# except those in tests/ and fuzz/.
function(korvi_library_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/(tests|fuzz)/")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# korvi_module(<target> [DEPS <libraries...>] [TEST_DEPS <libraries...>] [EXCLUDE <folders...>])
#
# Declares the library of one layout folder: every .cpp below the folder except
# tests/, fuzz/ and the EXCLUDE folders (those a program or plug-in of the
# folder builds itself). Every .cpp below tests/ becomes the GoogleTest program
# <target>_tests (see korvi_test_program).
function(korvi_module target)
  cmake_parse_arguments(KM "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  korvi_library_sources(sources)
  foreach(folder ${KM_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} ${scope} ${KM_DEPS})

  if(KORVI_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      korvi_test_program(${target}_tests SOURCES ${test_sources} DEPS ${target} ${KM_TEST_DEPS})
    endif()
  endif()
endfunction()

# korvi_test_program(<target> SOURCES <files...> [DEPS <libraries...>])
#
# A GoogleTest program on the shared main() of testing/, registered with CTest
# test by test, and once more as <target>.whole, the whole program in one
# process: faults between tests (a use after free across tests, state one test
# leaves for the next) show only there. Leave those out with `ctest -LE whole`.
function(korvi_test_program target)
  cmake_parse_arguments(KT "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${KT_SOURCES})
  target_link_libraries(${target} PRIVATE ${KT_DEPS} korvi_test_support GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    KORVI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVI_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  set(environment "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${environment}")
  add_test(NAME ${target}.whole COMMAND ${target})
  # The whole runs are the longest: a high first cost starts them early.
  set_tests_properties(${target}.whole PROPERTIES LABELS whole COST 10000 ENVIRONMENT "${environment}")
endfunction()

# korvi_fuzzer(<target> <fuzz source> [DEPS <libraries...>])
#
# A libFuzzer program, with clang only (nothing otherwise): the fuzz source and
# an instrumented copy of the current folder's library sources, linked with
# DEPS. scripts/fuzz builds and runs it.
function(korvi_fuzzer target source)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES Clang)
    return()
  endif()
  cmake_parse_arguments(KF "" "" "DEPS" ${ARGN})
  korvi_library_sources(sources)
  add_executable(${target} ${source} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE ${KF_DEPS})
endfunction()
