include(GoogleTest)

# trox_library(name SOURCES ... [LIBS ...]): one subsystem's static library, its
# folder's parent on the include path so headers read "base/RefString.h".
function(trox_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# Tests run several times slower under emulation (a cross build's run on this machine):
# their time limits, and their own waits, scale by this factor.
if(CMAKE_CROSSCOMPILING)
  set(default_time_scale 8)
else()
  set(default_time_scale 1)
endif()
set(TROX_TEST_TIME_SCALE ${default_time_scale} CACHE STRING "Factor on the tests' time limits")

# Every test program: `--target trox_tests trox-tool` builds what the tests run
# without the installable files (the data set among them, slow to make under emulation).
add_custom_target(trox_tests)

# trox_test(name LABEL unit|gl|e2e [SERIAL] SOURCES ... [LIBS ...] [ENV ...] [FIXTURES ...]):
# one GoogleTest program, its cases listed individually in ctest; FIXTURES names the
# ctest fixtures its cases need (e.g. dataset, the generated default data set).
function(trox_test name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV;FIXTURES" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${TROX_TEST_TIME_SCALE}")
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(trox_tests ${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TROX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TROX_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TROX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures")
  # An empty ENVIRONMENT value would swallow the property name after it.
  set(properties LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
  if(ARG_ENV)
    list(APPEND properties ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  # For tests that measure what load does to the program: no other test beside them.
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
