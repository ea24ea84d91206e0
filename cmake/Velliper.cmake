# Helpers shared by every target of the project.

# Warnings for our own code only.
function(velliper_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A library of one folder of src/; its headers are included as "folder/name.h".
function(velliper_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  velliper_warnings(${name})
endfunction()

# Environment of tests that open windows (under Xvfb when there is no display).
set(VELLIPER_GUI_TEST_ENV
    GSK_RENDERER=cairo
    GTK_A11Y=test  # the toolkit's test context keeps accessible names readable
    GSETTINGS_BACKEND=memory
    GDK_BACKEND=x11
    LC_ALL=C.UTF-8
    MESA_SHADER_CACHE_DISABLE=true
    WEBKIT_DISABLE_COMPOSITING_MODE=1
    NO_AT_BRIDGE=1
    G_DEBUG=fatal-criticals)  # a critical warning of the toolkit fails the test

# velliper_add_test(name SOURCES ... LIBS ... [GUI] [TIMEOUT seconds])
# A GoogleTest program registered with CTest. GUI tests run with a fresh
# temporary home and the toolkit initialised by the shared test main.
function(velliper_add_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  velliper_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE velliper_test_gui ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_GUI)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VELLIPER_GUI_TEST_ENV}" RUN_SERIAL ON
                                            LABELS gui)
  else()
    set_tests_properties(${name} PROPERTIES LABELS unit)
    set_property(GLOBAL APPEND PROPERTY VELLIPER_UNIT_TESTS ${name})
  endif()
endfunction()
