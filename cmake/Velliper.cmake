# Helpers shared by every target of the project.

# Warnings for our own code only.
function(velliper_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # What our code logs through GLib is the program's: G_MESSAGES_DEBUG=velliper
  # shows its debug lines.
  target_compile_definitions(${target} PRIVATE G_LOG_DOMAIN="velliper")
endfunction()

# velliper_library(name SOURCES ... [LIBS ...])
# The library of the folder of src/ whose CMakeLists.txt calls it. Its headers
# are included as "folder/name.h". Every link is private, so a library's
# include path reaches its own folder and the folders of the libraries it
# names itself, never theirs: a library names every layer it includes, and an
# include of any other fails to compile. The include root holds a link per
# header, not one to the folder, so "folder/../other/x.h" finds nothing.
function(velliper_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.inc)
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${file} SYMBOLIC)
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  velliper_warnings(${name})
endfunction()

# velliper_resources(name XML file SOURCE_DIRS ... [CONFIGURED ...])
# A library of the files a GResource XML names, compiled in. The C name is
# `name`, registered by hand (`name`_register_resource) or read through
# `name`_get_resource(). CONFIGURED files ("x.in") are configured into the
# build first, with @VARIABLES@ of the project.
function(velliper_resources name)
  cmake_parse_arguments(ARG "" "XML" "SOURCE_DIRS;CONFIGURED" ${ARGN})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_files)
  foreach(file ${ARG_CONFIGURED})
    string(REGEX REPLACE "\\.in$" "" configured ${file})
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${file} ${generated}/${configured} @ONLY)
  endforeach()
  set(dirs)
  foreach(dir ${ARG_SOURCE_DIRS} ${generated})
    list(APPEND dirs --sourcedir=${dir})
  endforeach()
  set(xml ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_XML})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.c)
  execute_process(COMMAND glib-compile-resources --generate-dependencies ${dirs} ${xml}
                  OUTPUT_VARIABLE deps)
  # A file added to the list is a dependency only once the list is read again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xml})
  string(REPLACE "\n" ";" deps "${deps}")
  add_custom_command(
    OUTPUT ${source}
    COMMAND glib-compile-resources --generate-source --manual-register --c-name ${name} ${dirs}
            --target=${source} ${xml}
    DEPENDS ${xml} ${deps})
  add_library(${name} STATIC ${source})
  target_link_libraries(${name} PRIVATE PkgConfig::GIO)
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
  endif()
endfunction()
