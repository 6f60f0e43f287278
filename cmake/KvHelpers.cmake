# Build helpers shared by the deliverables, their tests and the benchmarks.

set(KV_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
# The shared fixtures beside the source tree; the tests and the benchmarks take another
# folder from the environment variable KV_FIXTURES_DIR.
set(KV_FIXTURES_ROOT ${CMAKE_SOURCE_DIR}/../shared/fixtures)

# A deliverable's strings are explicit: no implicit conversion between QString and
# 8-bit text, whose encoding the code must name.
function(kv_explicit_strings)
  foreach(target IN LISTS ARGN)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
  endforeach()
endfunction()

# Precompiled Qt headers for one target; GUI targets get the widget headers too.
# The header is named through the include path, not by its absolute path, so the
# generated precompiled-header source is the same in every checkout and the
# compiler cache serves them all.
function(kv_use_pch target)
  cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
  target_include_directories(${target} PRIVATE ${KV_PCH_DIR})
  if(ARG_GUI)
    target_precompile_headers(${target} PRIVATE <kvpch_gui.h>)
  else()
    target_precompile_headers(${target} PRIVATE <kvpch_core.h>)
  endif()
endfunction()

# Every test executable shares one precompiled header: their flags are the same, and a
# copy for each would cost minutes of compiling and gigabytes of disk.
function(kv_use_test_pch target)
  if(NOT TARGET kvtestpch)
    add_executable(kvtestpch ${KV_PCH_DIR}/kvtestpch.cpp)
    target_link_libraries(kvtestpch PRIVATE kvtestsupport)
    kv_visible_symbols(kvtestpch)
    target_include_directories(kvtestpch PRIVATE ${KV_PCH_DIR})
    target_precompile_headers(kvtestpch PRIVATE <kvpch_test.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM kvtestpch)
endfunction()

# A cold build with KV_UNITY_BUILD compiles a target's sources a few at a time in one
# unit, so that the headers every test includes are parsed once for the batch.
function(kv_unity_build target)
  if(KV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH_SIZE})
  endif()
endfunction()

# The sources of a deliverable: every C++ file and form below the given folders.
function(kv_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Copies a resource folder into the staged tree whenever a file in it changes.
# EXCLUDE takes regular expressions of relative paths that stay behind.
function(kv_stage_resources target src dst)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${src} ${src}/*)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${pattern}")
  endforeach()
  set(outputs)
  foreach(f IN LISTS files)
    add_custom_command(OUTPUT ${dst}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src}/${f} ${dst}/${f}
      DEPENDS ${src}/${f} VERBATIM)
    list(APPEND outputs ${dst}/${f})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# The interface styles: every style sheet is made from one template with the colours and
# corner radii its style gives (<src>/styles.cmake), so that the styles differ in nothing
# else. Made when the build is configured; a change to the template or the styles
# configures again.
function(kv_stage_styles src dst)
  set(KV_STYLES_SOURCE ${src})
  set(KV_STYLES_STAGE ${dst})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src}/styles.cmake)
  include(${src}/styles.cmake)
endfunction()

# One style for kv_stage_styles: name, description, image folder, radii "small;normal;large"
# and NAME=rrggbb colours.
function(kv_style name description images radii)
  set(STYLE_NAME ${name})
  set(STYLE_DESCRIPTION ${description})
  list(GET radii 0 RADIUS_SMALL)
  list(GET radii 1 RADIUS)
  list(GET radii 2 RADIUS_LARGE)
  foreach(colour IN LISTS ARGN)
    string(REPLACE "=" ";" pair ${colour})
    list(GET pair 0 role)
    list(GET pair 1 value)
    set(${role} "#${value}")
  endforeach()
  set(out ${KV_STYLES_STAGE}/${name})
  configure_file(${KV_STYLES_SOURCE}/stylesheet.css.in ${out}/stylesheet.css @ONLY)
  file(GLOB pictures ${KV_STYLES_SOURCE}/images/${images}/*.png)
  foreach(picture IN LISTS pictures)
    get_filename_component(file ${picture} NAME)
    configure_file(${picture} ${out}/images/${file} COPYONLY)
  endforeach()
endfunction()

# Test code, and the deliverables' objects in a build with tests, keep every symbol visible:
# the test programs link a deliverable's code through one shared library made of its objects
# (kv_shared_objects), and an inline function's statics must be one for both sides.
function(kv_visible_symbols)
  set_target_properties(${ARGN} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
endfunction()

# The shared library <library> of the object library <objects>, for the test programs: one
# link of the objects instead of one in each program (the plug-in's take seconds each and
# about 90 MB a program). Nothing replaces their functions at load time, so calls among them
# stay direct and inlined as with hidden symbols. The deliverable itself exports only its
# entry points (the version script <exports>), so that a program loading it sees none of
# the objects' symbols.
function(kv_shared_objects objects library deliverable exports)
  kv_visible_symbols(${objects})
  target_compile_options(${objects} PRIVATE -fno-semantic-interposition)
  add_library(${library} SHARED)
  target_link_libraries(${library} PUBLIC ${objects})
  target_link_options(${deliverable} PRIVATE -Wl,--version-script=${exports})
  set_property(TARGET ${deliverable} APPEND PROPERTY LINK_DEPENDS ${exports})
endfunction()

# Every sub-folder of <dir> (except "support" and "data") that holds C++ files becomes one
# GoogleTest executable named <prefix>_<folder>_tests. A CMakeLists.txt in such a folder is
# included afterwards with KV_TEST_TARGET set, for extra targets the tests need.
# SERIAL: the tests of one executable run one at a time (they write into the resource
# folder beside it); executables still run side by side.
function(kv_add_test_areas dir prefix)
  cmake_parse_arguments(ARG "SERIAL" "" "LIBS" ${ARGN})
  file(GLOB areas LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  foreach(area IN LISTS areas)
    if(NOT IS_DIRECTORY ${dir}/${area} OR area STREQUAL "support" OR area STREQUAL "data")
      continue()
    endif()
    # Only the folder itself: sub-folders hold the sources of extra targets.
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/${area}/*.cpp ${dir}/${area}/*.h ${dir}/${area}/*.qrc)
    if(NOT sources)
      continue()
    endif()
    set(target ${prefix}_${area}_tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE kvtestsupport ${ARG_LIBS})
    kv_visible_symbols(${target})
    # A position-dependent test program has no relocations of its own to apply at each of
    # its hundreds of starts (over a million in a sanitized one that links the plug-in).
    target_link_options(${target} PRIVATE -no-pie)
    # Test helpers are included by their area folder: "<area>/<file>.h".
    target_include_directories(${target} PRIVATE ${dir})
    kv_use_test_pch(${target})
    kv_unity_build(${target})
    set(lock)
    if(ARG_SERIAL)
      set(lock SERIAL)
    endif()
    kv_add_test_batches(${target} ${lock})
    if(EXISTS ${dir}/${area}/CMakeLists.txt)
      set(KV_TEST_TARGET ${target})
      add_subdirectory(${dir}/${area} ${CMAKE_CURRENT_BINARY_DIR}/${area})
    endif()
  endforeach()
endfunction()

# The CTest tests of a test executable, listed when CTest starts (again whenever the
# executable is newer than the list): its cases in batches of one suite each
# (scripts/test-batches). SERIAL: the batches of the executable run one at a time.
function(kv_add_test_batches target)
  cmake_parse_arguments(ARG "SERIAL" "" "" ${ARGN})
  set(lock)
  if(ARG_SERIAL)
    set(lock --lock ${target})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY KV_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  set(environment "$<TARGET_PROPERTY:${target},KV_TEST_ENVIRONMENT>")
  file(GENERATE OUTPUT ${include} CONTENT
"set(executable [==[$<TARGET_FILE:${target}>]==])
set(list [==[${list}]==])
if(NOT EXISTS \"\${list}\" OR \"\${executable}\" IS_NEWER_THAN \"\${list}\")
  execute_process(COMMAND python3 [==[${PROJECT_SOURCE_DIR}/scripts/test-batches]==]
    --executable \"\${executable}\" --output \"\${list}\" --name ${target} ${lock}
    --directory [==[${CMAKE_CURRENT_BINARY_DIR}]==] --env $<JOIN:${environment}, --env >)
endif()
include(\"\${list}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# No audio device here: OpenAL Soft plays into its null back-end while the tests of the
# area (KV_TEST_TARGET, from its CMakeLists.txt) run.
function(kv_audio_test_environment)
  set_property(TARGET ${KV_TEST_TARGET} APPEND PROPERTY KV_TEST_ENVIRONMENT ALSOFT_DRIVERS=null)
endfunction()
