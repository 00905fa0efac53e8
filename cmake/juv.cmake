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
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(tests)
    juv_tests(NAME ${ARG_NAME}_test SOURCES ${tests} DEPS ${ARG_NAME} ${ARG_TEST_DEPS})
  endif()
endfunction()

# juv_tests(NAME <program> SOURCES <files>... [DEPS <targets>...])
function(juv_tests)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE JUV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Labelled by program, so that a run can pick the tests of some folders.
  # LABELS comes first: the list of ENVIRONMENT is spread over what follows.
  gtest_discover_tests(${ARG_NAME}
    PROPERTIES LABELS ${ARG_NAME} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin"
    DISCOVERY_TIMEOUT 60)
endfunction()
