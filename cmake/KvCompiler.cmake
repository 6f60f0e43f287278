# Compiler launcher and flags shared by every target.

find_program(KV_CCACHE ccache)
if(KV_CCACHE)
  # Precompiled headers need the sloppiness to be cacheable; the base folder and the
  # unhashed working folder let every checkout of the tree share one cache.
  set(KV_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${KV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${KV_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KV_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)


if(KV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Every test executable links the plug-in's or the program's objects: gold links them in
  # about half the time of the default linker.
  add_link_options(-fuse-ld=gold)
  # Sanitized builds are for tests: keep them quick to compile and still fast to run. Line
  # tables are all the sanitizers' stack traces need, at half the compile and link time of
  # full debug information.
  foreach(lang CXX C)
    string(REPLACE "-O2" "-O1" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    string(REPLACE "-g" "-g1" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# Fail on undefined symbols in shared libraries instead of at load time.
add_link_options($<$<NOT:$<BOOL:${KV_SANITIZE}>>:-Wl,--no-undefined>)
