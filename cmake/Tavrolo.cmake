# Small helpers that keep each folder's CMake file down to a list of sources.

add_library(tavrolo_warnings INTERFACE)
target_compile_options(tavrolo_warnings INTERFACE -Wall -Wextra -Wpedantic)

# tavrolo_add_library(<folder> SOURCES ... [DEPENDS ...])
# Defines STATIC library tavrolo_<folder> with alias tavrolo::<folder>.
function(tavrolo_add_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(tavrolo_${folder} STATIC ${ARG_SOURCES})
  add_library(tavrolo::${folder} ALIAS tavrolo_${folder})
  target_include_directories(tavrolo_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tavrolo_${folder} PUBLIC ${ARG_DEPENDS} PRIVATE tavrolo_warnings)
endfunction()

# tavrolo_add_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...])
# A GoogleTest executable registered test by test. Tests run from the program
# directory's neighbourhood; TAVROLO_PROGRAM_DIR tells them where the programs are.
function(tavrolo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main tavrolo_warnings)
  target_compile_definitions(${name} PRIVATE TAVROLO_PROGRAM_DIR="${TAVROLO_PROGRAM_DIR}"
                                             TAVROLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 ${props})
endfunction()

# tavrolo_add_qt_test(<name> SOURCES ... [DEPENDS ...]): a Qt Test executable on the offscreen platform.
function(tavrolo_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Test tavrolo_warnings)
  target_compile_definitions(${name} PRIVATE TAVROLO_PROGRAM_DIR="${TAVROLO_PROGRAM_DIR}"
                                             TAVROLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
