# Every outside dependency, found once for all targets.

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network OpenGL Concurrent Xml Test)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
find_package(QuaZip-Qt5 REQUIRED)
find_package(SFML 2.5 REQUIRED COMPONENTS audio system)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

if(KV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
