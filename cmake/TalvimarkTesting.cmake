# talvimark_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [LABELS <labels...>] [TIMEOUT <s>])
# Builds one Qt Test program and registers it with CTest. Test data is found through the
# TALVIMARK_TEST_DATA compile definition; GUI tests run on the offscreen platform.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

function(talvimark_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    message(FATAL_ERROR "talvimark_add_test(${name}): SOURCES missing")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    TALVIMARK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TALVIMARK_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  talvimark_set_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(TALVIMARK_TSAN)
    list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
