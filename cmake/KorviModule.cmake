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
#              [TEST_DEPS <libraries...>] [TEST_INCLUDES <paths...>] [NO_TESTS])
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
function(korvi_module target)
  cmake_parse_arguments(KM "NO_TESTS" "" "FOLDERS;EXCLUDE;DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_INCLUDES" ${ARGN})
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
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      korvi_test_program(${target}_tests SOURCES ${test_sources} DEPS ${target} ${KM_TEST_DEPS}
        INCLUDES ${here}/tests ${KM_TEST_INCLUDES})
    endif()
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
  if(KT_INCLUDES)
    korvi_include_root(${target} PRIVATE ${KT_INCLUDES})
  endif()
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

# korvi_fuzzer(<target> <fuzz source> MODULES <libraries...> [DEPS <libraries...>])
#
# A libFuzzer program, with clang only (nothing otherwise): the fuzz source and
# an instrumented copy of the library sources of the folder's MODULES, which
# it reaches through their include roots, linked with DEPS. scripts/fuzz
# builds and runs it.
function(korvi_fuzzer target source)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES Clang)
    return()
  endif()
  cmake_parse_arguments(KF "" "" "MODULES;DEPS" ${ARGN})
  set(sources)
  foreach(module ${KF_MODULES})
    get_target_property(module_sources ${module} SOURCES)
    list(APPEND sources ${module_sources})
  endforeach()
  add_executable(${target} ${source} ${sources})
  foreach(module ${KF_MODULES})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/include/${module})
  endforeach()
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE ${KF_DEPS})
endfunction()
