# korvi_library_sources(<variable> [<subfolders...>])
#
# The library sources of the current layout folder: every .cpp and .c below it
# (or below the given subfolders only) except those in tests/ and fuzz/.
function(korvi_library_sources out)
  set(patterns)
  if(ARGN)
    foreach(folder ${ARGN})
      list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.c)
    endforeach()
  else()
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/(tests|fuzz)/")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# korvi_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <paths...>)
#
# Gives <target> an include root of its own holding only the given files and
# folders (paths from the repository root), so that "folder/file.h" resolves
# for those and fails for everything else. Every library, test program,
# benchmark and program includes through such roots, never through the
# repository root: a header of a library a target does not link is not found.
function(korvi_include_root target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path ${ARGN})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# korvi_module(<target> [FOLDERS <subfolders...>] [EXCLUDE <subfolders...>]
#              [DEPS <libraries...>] [PRIVATE_DEPS <libraries...>]
#              [TEST_DEPS <libraries...>] [TEST_INCLUDES <paths...>]
#              [TEST_AREAS <subfolders of tests/...>] [NO_TESTS])
#
# Declares a library of one layout folder: every .cpp below the folder except
# tests/, fuzz/ and the EXCLUDE folders (those a program, plug-in or another
# library of the folder builds itself), or below the FOLDERS only. Its public
# headers are those of the same files and folders, reached through the
# library's own include root (korvi_include_root); DEPS are what its headers
# expose, PRIVATE_DEPS what only its sources use. Every .cpp below tests/
# becomes the GoogleTest program <target>_tests (see korvi_test_program),
# which also reaches the tests/ headers and the TEST_INCLUDES; NO_TESTS leaves
# the folder's tests to another library of the folder.
#
# With TEST_AREAS, each named subfolder of tests/ is a program of its own,
# <target>_<area>_tests, so that no one program's whole run is the long pole
# of the test run; the .cpp files directly in tests/ are then support code
# that every area program links. A test file anywhere else fails the
# configuration.
function(korvi_module target)
  cmake_parse_arguments(KM "NO_TESTS" "" "FOLDERS;EXCLUDE;DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_INCLUDES;TEST_AREAS" ${ARGN})
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(KM_FOLDERS)
    korvi_library_sources(sources ${KM_FOLDERS})
    set(entries ${KM_FOLDERS})
  else()
    korvi_library_sources(sources)
    foreach(folder ${KM_EXCLUDE})
      list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    file(GLOB found LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
      ${CMAKE_CURRENT_SOURCE_DIR}/*)
    set(entries)
    foreach(entry ${found})
      if(NOT entry IN_LIST KM_EXCLUDE AND NOT entry MATCHES "^(tests|fuzz|CMakeLists.txt)$|[.]c(pp)?$")
        list(APPEND entries ${entry})
      endif()
    endforeach()
  endif()
  list(TRANSFORM entries PREPEND ${here}/)

  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
    target_link_libraries(${target} PRIVATE ${KM_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  korvi_include_root(${target} ${scope} ${entries})
  target_link_libraries(${target} ${scope} ${KM_DEPS})

  if(KORVI_BUILD_TESTS AND NOT KM_NO_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    if(KM_TEST_AREAS)
      file(GLOB support_sources CONFIGURE_DEPENDS ${tests_dir}/*.cpp)
      file(GLOB_RECURSE all_test_sources CONFIGURE_DEPENDS ${tests_dir}/*.cpp)
      set(deps ${target} ${KM_TEST_DEPS})
      if(support_sources)
        # Compiled once, linked whole into every area program (an archive
        # would drop objects nothing names, such as sanitizer suppressions).
        add_library(${target}_test_support OBJECT ${support_sources})
        korvi_test_settings(${target}_test_support DEPS ${target} ${KM_TEST_DEPS}
          INCLUDES ${here}/tests ${KM_TEST_INCLUDES})
        list(APPEND deps ${target}_test_support)
      endif()
      set(claimed ${support_sources})
      foreach(area ${KM_TEST_AREAS})
        file(GLOB_RECURSE area_sources CONFIGURE_DEPENDS ${tests_dir}/${area}/*.cpp)
        if(NOT area_sources)
          message(FATAL_ERROR "${here}/tests/${area} holds no tests")
        endif()
        list(APPEND claimed ${area_sources})
        korvi_test_program(${target}_${area}_tests SOURCES ${area_sources} DEPS ${deps}
          INCLUDES ${here}/tests ${KM_TEST_INCLUDES})
      endforeach()
      list(REMOVE_ITEM all_test_sources ${claimed})
      if(all_test_sources)
        list(JOIN all_test_sources "\n  " stray)
        message(FATAL_ERROR "Test files outside the test areas of ${here} (${KM_TEST_AREAS}):\n  ${stray}")
      endif()
    else()
      file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${tests_dir}/*.cpp)
      if(test_sources)
        korvi_test_program(${target}_tests SOURCES ${test_sources} DEPS ${target} ${KM_TEST_DEPS}
          INCLUDES ${here}/tests ${KM_TEST_INCLUDES})
      endif()
    endif()
  endif()
endfunction()

# korvi_test_settings(<target> [DEPS <libraries...>] [INCLUDES <paths...>])
#
# What every target of test code gets: its include root, the libraries it
# tests, the shared test support and the folders of the sources and data.
function(korvi_test_settings target)
  cmake_parse_arguments(KS "" "" "DEPS;INCLUDES" ${ARGN})
  if(KS_INCLUDES)
    korvi_include_root(${target} PRIVATE ${KS_INCLUDES})
  endif()
  target_link_libraries(${target} PRIVATE ${KS_DEPS} korvi_test_support GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    KORVI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVI_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  if(KORVI_SANITIZE)
    # Test code is set-up and comparisons; the libraries under test keep -O1.
    # -Og compiles it in about half the time.
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# korvi_test_program(<target> SOURCES <files...> [DEPS <libraries...>] [INCLUDES <paths...>])
#
# A GoogleTest program on the shared main() of testing/, registered with CTest
# test by test, and once more as <target>.whole, the whole program in one
# process: faults between tests (a use after free across tests, state one test
# leaves for the next) show only there. Leave those out with `ctest -LE whole`.
function(korvi_test_program target)
  cmake_parse_arguments(KT "" "" "SOURCES;DEPS;INCLUDES" ${ARGN})
  add_executable(${target} ${KT_SOURCES})
  korvi_test_settings(${target} DEPS ${KT_DEPS} INCLUDES ${KT_INCLUDES})
  if(KORVI_SANITIZE)
    # A run starts each program once per test: a fixed-address program has
    # none of the three million relative relocations a position-independent
    # one writes into fresh pages at every start (a third of its start-up).
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  # Fixtures that outside programs make are shared by the run (testing/shared_fixtures.h).
  # The leak check's tracking of __tls_get_addr now and then records a bogus
  # dynamic TLS range for a library loaded at run time and then faults
  # reading it at exit ("Tracer caught signal 11"), failing a passing test.
  set(environment "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1"
      "KORVI_SHARED_FIXTURES=${CMAKE_BINARY_DIR}/shared-fixtures")
  # A hang fails within minutes instead of after CTest's 25-minute default.
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
  add_test(NAME ${target}.whole COMMAND ${target})
  # The whole runs are the longest: a high first cost starts them early.
  set_tests_properties(${target}.whole PROPERTIES LABELS whole COST 10000 TIMEOUT 600
    ENVIRONMENT "${environment}")
endfunction()

# korvi_fuzzer(<target> <fuzz source> MODULES <libraries...> [DEPS <libraries...>])
#
# A libFuzzer program, in a KORVI_FUZZ tree only (clang; nothing otherwise):
# the fuzz source linked with the MODULES it reads through and their DEPS.
# In such a tree every library is built with the fuzzer's coverage
# instrumentation, once for all fuzzers. scripts/fuzz builds and runs one;
# scripts/fuzz-ci runs each briefly over its seeds and kept findings.
function(korvi_fuzzer target source)
  if(NOT KORVI_FUZZ)
    return()
  endif()
  cmake_parse_arguments(KF "" "" "MODULES;DEPS" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${KF_MODULES} ${KF_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KORVI_FUZZERS ${target})
endfunction()
