# juv_library(NAME <target> [DEPS <targets>...])
#   One static library from every *.cpp of the current folder except *_test.cpp,
#   and, when the folder has *_test.cpp files, one GoogleTest program <target>_test
#   registered with CTest.
function(juv_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  juv_unity(${ARG_NAME} ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(tests)
    juv_tests(NAME ${ARG_NAME}_test SOURCES ${tests} DEPS ${ARG_NAME} ${ARG_TEST_DEPS})
  endif()
endfunction()

# Libraries and test programs compile JUV_UNITY_BATCH of their sources as one
# translation unit (CMake's unity build), so Qt, GoogleTest and our headers
# are parsed once a batch, not once a file, and their templates are
# instantiated once. Names at namespace scope, anonymous namespaces and
# static functions included, are then shared by the files of one batch: a
# helper, constant or type of the same name in two files of a folder fails the
# build (redefinition) or, worse, turns into an overload of the other file's
# function. Give such names a file's own prefix, or keep the file out of the
# batches by naming it in JUV_UNITY_SKIP below. `scripts/unity-clash.py`
# lists the names that files of one folder share, and their file-scope
# using-directives and macros.
# -DJUV_UNITY_BUILD=OFF compiles every file on its own, to tell whether a
# failure comes from a batch.
option(JUV_UNITY_BUILD "compile the sources in batches" ON)
set(JUV_UNITY_BATCH 8 CACHE STRING "sources in one unity batch")
# Files compiled on their own, each with the reason.
set(JUV_UNITY_SKIP
  framework/dialogs/juv_factories_test.cpp)  # GCC 12: false -Wmaybe-uninitialized in a batch
# Test files compiled at -O1 rather than -Og and without the precompiled
# header, each with the reason.
set(JUV_TEST_AT_O1
  # GCC 12: false -Wmaybe-uninitialized at -Og or with the header
  framework/dialogs/juv_factories_test.cpp)
# Libraries compiled file by file all the same: in batches GCC inlines the
# table engine's string handling otherwise, and an append took 2 % more
# instructions than with its files on their own.
set(JUV_UNITY_PLAIN plat_table)
# juv_unity(<target> <sources>...): <target> compiled in unity batches, but
# for the files JUV_UNITY_SKIP names.
function(juv_unity target)
  if(NOT JUV_UNITY_BUILD OR target IN_LIST JUV_UNITY_PLAIN)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${JUV_UNITY_BATCH})
  foreach(source IN LISTS ARGN)
    get_filename_component(source ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(relative IN_LIST JUV_UNITY_SKIP)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# GoogleTest, GoogleMock and the standard headers the tests use, parsed once
# into a precompiled header that every test program reads instead of parsing
# them again in each of its batches. A test program's options must be the
# header's for GCC to take it (it parses the headers itself otherwise, which
# is slower but as correct): the same optimisation, and position-independent
# code in all of them, as Qt asks it of the programs that use it.
set(juv_test_pch_source ${CMAKE_BINARY_DIR}/juv_test_pch.cpp)
if(NOT EXISTS ${juv_test_pch_source})
  file(WRITE ${juv_test_pch_source} "")
endif()
add_library(juv_test_pch OBJECT ${juv_test_pch_source})
target_link_libraries(juv_test_pch PRIVATE GTest::gtest GTest::gmock)
set_target_properties(juv_test_pch PROPERTIES JUV_TEST_PROGRAM ON)
target_precompile_headers(juv_test_pch PRIVATE
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <atomic> <chrono> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <iterator> <map> <memory> <optional> <random> <set> <sstream> <string>
  <thread> <vector>)
# juv_test_options(<target>): what a test program's sources and the
# precompiled header are compiled with.
function(juv_test_options target)
  target_compile_options(${target} PRIVATE -fPIC)
  # The test sources at -Og in the everyday build: they compile in half the
  # time of -O2 (a third less than -O1) and keep the warnings that need the
  # optimiser; the libraries they test stay at -O2.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()
juv_test_options(juv_test_pch)

# juv_tests(NAME <program> SOURCES <files>... [DEPS <targets>...])
function(juv_tests)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE JUV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${ARG_NAME} PROPERTIES JUV_TEST_PROGRAM ON)
  juv_test_options(${ARG_NAME})
  target_precompile_headers(${ARG_NAME} REUSE_FROM juv_test_pch)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(source ${source} ABSOLUTE)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      if(relative IN_LIST JUV_TEST_AT_O1)
        set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -O1
                                    SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
  juv_unity(${ARG_NAME} ${ARG_SOURCES})
  # Labelled by program, so that a run can pick the tests of some folders.
  # LABELS comes first: the list of ENVIRONMENT is spread over what follows.
  gtest_discover_tests(${ARG_NAME}
    PROPERTIES LABELS ${ARG_NAME} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin"
    DISCOVERY_TIMEOUT 60)
endfunction()

# juv_odr_program(<program>)
#   <program>_odr, built by the target odr only: the objects and libraries of
#   <program> linked once more, and the link-time code of what that link
#   takes compared by lto-dump, where two different types of one name fail
#   (JUV_ODR).
function(juv_odr_program program)
  add_executable(${program}_odr EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${program}>)
  get_target_property(libs ${program} LINK_LIBRARIES)
  target_link_libraries(${program}_odr PRIVATE ${libs})
  set_target_properties(${program}_odr PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/odr
    CXX_LINKER_LAUNCHER "bash;${CMAKE_SOURCE_DIR}/cmake/odr_check.sh;${JUV_LTO_DUMP};${CMAKE_BINARY_DIR}")
  add_dependencies(odr ${program}_odr)
endfunction()
