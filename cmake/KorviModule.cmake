# korvi_module(<target> [DEPS <libraries...>] [TEST_DEPS <libraries...>] [EXCLUDE <folders...>])
#
# Declares the library of one layout folder: every .cpp below the folder except
# tests/, fuzz/ and the EXCLUDE folders (those a program or plug-in of the
# folder builds itself). Every .cpp below tests/ becomes the GoogleTest program
# <target>_tests, registered with CTest.
function(korvi_module target)
  cmake_parse_arguments(KM "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/(tests|fuzz)/")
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
      add_executable(${target}_tests ${test_sources})
      target_link_libraries(${target}_tests PRIVATE ${target} korvi_test_support ${KM_TEST_DEPS}
        GTest::gmock)
      target_compile_definitions(${target}_tests PRIVATE
        KORVI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KORVI_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${target}_tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
    endif()
  endif()
endfunction()
